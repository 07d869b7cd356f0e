/*
 * Draws form pictures from form descriptions with pixel-exact rules and text, a check overlay that
 * marks each item's screen and ink rectangles, a splash picture and a desktop background.
 * FormCanvas binds a QPainter to one image and converts millimetres to pixels with the form's
 * scale, rounding every position. generateAll runs the steps in order: it checks fonts, then loads
 * and validates every form, and only then creates folders and writes files. Each form yields one
 * JPEG saved under its image name and each copy name, plus an optional PNG overlay. The splash and
 * background are written last.
 */
#include "FormPainter.h"

#include "WrapCheck.h"
#include "core/content/ShippedContent.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillet::formgen {

using namespace quillet::content;

namespace {

// Both families must be installed; generateAll stops before drawing anything when either is
// missing.
const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kSans = QStringLiteral("Noto Sans CJK SC");

// px rounds half away from zero: 2.5 mm at scale 4 gives 10 pixels, and 0.125 mm gives 1.
int px(double mm, double scale)
{
    return int(std::lround(mm * scale));
}

// The painter begins on the image in the constructor and ends when the canvas is destroyed, so the
// image must outlive the canvas.
class FormCanvas {
public:
    FormCanvas(const FormDescription &f, QImage *image) : f(f), p(image), s(f.scale)
    {
        // With antialiasing off, rules fill whole pixels; text alone is smoothed.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }

    // "ink" and "accent" map to the form's own colours; any other name goes to QColor as given.
    QColor color(const QString &name) const
    {
        if (name == u"ink")
            return QColor(f.inkColor);
        if (name == u"accent")
            return QColor(f.accentColor);
        return QColor(name);
    }

    // Rules are whole pixels: a rule at x covers the pixel round(x * scale) and, when thicker,
    // the pixels before it, so the blank inside a box never starts under a rule.
    int thickness(double widthMm) const { return std::max(1, px(widthMm, s)); }

    void vline(double x, double y1, double y2, double width, const QColor &c, bool dash = false)
    {
        // Worked case at scale 4: a 0.5 mm rule at x = 10 mm is 2 pixels wide and covers pixels 39
        // and 40, ending on round(40).
        const int w = thickness(width);
        const int x0 = px(x, s) - (w - 1);
        // segments passes inclusive pixel ends, hence the +1 on the length.
        segments(y1, y2, dash, [&](int a, int b) { p.fillRect(x0, a, w, b - a + 1, c); });
    }
    void hline(double x1, double x2, double y, double width, const QColor &c, bool dash = false)
    {
        const int w = thickness(width);
        const int y0 = px(y, s) - (w - 1);
        segments(x1, x2, dash, [&](int a, int b) { p.fillRect(a, y0, b - a + 1, w, c); });
    }
    template <typename F>
    void segments(double from, double to, bool dash, F draw)
    {
        // Dashes are 1.8 mm long and start every 3 mm, with the last clipped to the end. From 0 to
        // 5 mm this gives 0–1.8 and 3–4.8.
        if (!dash) {
            draw(px(from, s), px(to, s));
            return;
        }
        for (double a = from; a < to; a += 3.0)
            draw(px(a, s), px(std::min(a + 1.8, to), s));
    }
    // Because thickness grows back from the rounded pixel, the top and left rules lie outside the
    // rectangle and the right and bottom rules inside it.
    void box(const QRectF &r, double width, const QColor &c)
    {
        hline(r.left(), r.right(), r.top(), width, c);
        hline(r.left(), r.right(), r.bottom(), width, c);
        vline(r.left(), r.top(), r.bottom(), width, c);
        vline(r.right(), r.top(), r.bottom(), width, c);
    }

    QFont font(double sizeMm, bool bold) const
    {
        QFont font(kSerif);
        // The pixel size never drops below 6, however small the millimetre size.
        font.setPixelSize(std::max(6, px(sizeMm, s)));
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    }

    QRect pixels(const QRectF &r) const
    {
        // Right and bottom edges are exclusive, so two cells sharing an edge never share a pixel.
        return QRect(QPoint(px(r.left(), s), px(r.top(), s)), QPoint(px(r.right(), s) - 1, px(r.bottom(), s) - 1));
    }

    void text(const QString &t, const QRectF &r, double sizeMm, const QString &align, bool bold, const QColor &c)
    {
        p.setFont(font(sizeMm, bold));
        p.setPen(c);
        // Vertical text puts one character, centred, in each equal slice of the height.
        if (align == u"vertical") {
            const qsizetype n = t.size();
            const double step = r.height() / double(n);
            for (qsizetype i = 0; i < n; ++i)
                p.drawText(pixels(QRectF(r.left(), r.top() + i * step, r.width(), step)), Qt::AlignCenter, t.mid(i, 1));
            return;
        }
        int flags = Qt::AlignVCenter;
        flags |= align == u"left" ? Qt::AlignLeft : align == u"right" ? Qt::AlignRight : Qt::AlignHCenter;
        QRect box = pixels(r);
        // Left and right alignment keep text 0.6 mm off the side.
        if (align == u"left")
            box.adjust(px(0.6, s), 0, 0, 0);
        else if (align == u"right")
            box.adjust(0, 0, -px(0.6, s), 0);
        p.drawText(box, flags, t);
    }

    void draw(const Element &e)
    {
        const QColor c = color(e.color);
        const double label = e.size > 0 ? e.size : f.labelSize;
        switch (e.kind) {
        case Element::Box:
            box(e.rect, e.width, c);
            break;
        case Element::Line:
            // A line counts as vertical when its x values agree within 1e-9; any other line is
            // drawn horizontal at p1's y.
            if (std::abs(e.p1.x() - e.p2.x()) < 1e-9)
                vline(e.p1.x(), std::min(e.p1.y(), e.p2.y()), std::max(e.p1.y(), e.p2.y()), e.width, c, e.dash);
            else
                hline(std::min(e.p1.x(), e.p2.x()), std::max(e.p1.x(), e.p2.x()), e.p1.y(), e.width, c, e.dash);
            break;
        case Element::Underline:
            hline(e.rect.left(), e.rect.right(), e.rect.bottom(), e.width, c);
            break;
        // Area elements draw nothing.
        case Element::Area:
            break;
        case Element::Text:
            text(e.text, e.rect, label, e.align, e.bold, c);
            break;
        case Element::Field: {
            box(e.rect, e.width, c);
            // The split offset places the divider, and the label sits in the left cell of that
            // width.
            vline(e.rect.left() + e.split, e.rect.top(), e.rect.bottom(), e.width, c);
            text(e.text, QRectF(e.rect.left(), e.rect.top(), e.split, e.rect.height()), label,
                 e.align == u"center" ? QStringLiteral("center") : e.align, e.bold, c);
            break;
        }
        case Element::Digits: {
            box(e.rect, e.width, c);
            // split is the header height. Each character of the text gets an equal column, for
            // example 8 characters in 40 mm give 5 mm columns. The rule after "元" is 0.5 mm in the
            // accent colour to mark the decimal point.
            const double head = e.split;
            hline(e.rect.left(), e.rect.right(), e.rect.top() + head, 0, c);
            const qsizetype n = e.text.size();
            const double w = e.rect.width() / double(n);
            const qsizetype point = e.text.indexOf(u'元');
            for (qsizetype i = 1; i < n; ++i) {
                const bool decimal = point >= 0 && i == point + 1;
                vline(e.rect.left() + i * w, e.rect.top(), e.rect.bottom(), decimal ? 0.5 : 0,
                      decimal ? QColor(f.accentColor) : c);
            }
            // Without a set size, the default is the smaller of the two limits: a 6 mm header with
            // 5 mm columns gives min(3.3, 3.5) = 3.3 mm.
            const double size = e.size > 0 ? e.size : std::min(head * 0.55, w * 0.7);
            for (qsizetype i = 0; i < n; ++i)
                text(e.text.mid(i, 1), QRectF(e.rect.left() + i * w, e.rect.top(), w, head), size,
                     QStringLiteral("center"), false, c);
            break;
        }
        case Element::Chars: {
            box(e.rect, e.width, c);
            // count equal cells are divided by width-0 rules, which thickness turns into 1 pixel.
            const double w = e.rect.width() / e.count;
            for (int i = 1; i < e.count; ++i)
                vline(e.rect.left() + i * w, e.rect.top(), e.rect.bottom(), 0, c);
            break;
        }
        case Element::Tick: {
            box(e.rect, e.width, c);
            if (!e.text.isEmpty()) {
                // The caption area starts 0.8 mm right of the box and is one label size wider than
                // the character count.
                const double width = label * (double(e.text.size()) + 1);
                text(e.text, QRectF(e.rect.right() + 0.8, e.rect.top() - 1, width, e.rect.height() + 2), label,
                     QStringLiteral("left"), e.bold, c);
            }
            break;
        }
        }
    }

private:
    const FormDescription &f;
    QPainter p;
    double s;
};

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile out(path);
    // A short write fails just like a failed open, and error names the path.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

} // namespace

bool fontsAvailable(QString *error)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &family : {kSerif, kSans}) {
        if (!families.contains(family)) {
            if (error)
                *error = QStringLiteral("font not installed: ") + family;
            return false;
        }
    }
    return true;
}

// Elements are drawn in list order onto the paper colour, so later ones paint over earlier ones.
QImage paintForm(const FormDescription &f)
{
    QImage image(f.pictureSize(), QImage::Format_RGB32);
    image.fill(QColor(f.paperColor));
    FormCanvas canvas(f, &image);
    for (const Element &e : f.elements)
        canvas.draw(e);
    return image;
}

QImage paintOverlay(const FormDescription &f, const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    for (const Placement &item : f.items) {
        const ItemGeometry g = f.geometry(item);
        const QRect screen(g.srcX, g.srcY, g.srcW, g.srcH);
        // Shown items get a solid red screen rectangle, a blue ink rectangle scaled from
        // millimetres, and their code. Hidden items get only a dotted grey rectangle.
        p.setPen(QPen(item.show ? QColor(220, 0, 0) : QColor(150, 150, 150), 1,
                      item.show ? Qt::SolidLine : Qt::DotLine));
        p.drawRect(screen.adjusted(0, 0, -1, -1));
        if (!item.show)
            continue;
        const QRectF ink(g.ink.left() * f.scale, g.ink.top() * f.scale, g.ink.width() * f.scale,
                         g.ink.height() * f.scale);
        p.setPen(QPen(QColor(0, 0, 230), 1));
        p.drawRect(ink);
        QFont font(kSans);
        font.setPixelSize(9);
        p.setFont(font);
        p.drawText(screen.topLeft() + QPoint(1, 9), item.code);
    }
    return out;
}

QImage paintSplash()
{
    // The splash has a fixed pixel size with hand-placed coordinates; none of it depends on a form
    // description.
    QImage image(370, 249, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 370, 249);
    g.setColorAt(0, QColor(0x1d, 0x4f, 0x73));
    g.setColorAt(1, QColor(0x23, 0x6b, 0x58));
    p.fillRect(image.rect(), g);

    // A few blank forms fanned out, the way a clerk keeps them on the desk.
    for (int i = 0; i < 3; ++i) {
        // save and restore undo each sheet's translate and rotate, so the next sheet starts from
        // the unrotated origin.
        p.save();
        p.translate(262 + i * 6, 150 - i * 14);
        p.rotate(-12 + i * 8);
        const QRectF sheet(-62, -26, 124, 52);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        p.setBrush(QColor(255, 255, 255, 40 + i * 20));
        p.drawRoundedRect(sheet, 3, 3);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        for (int row = 0; row < 3; ++row)
            p.drawLine(QPointF(-54, -12 + row * 12), QPointF(54, -12 + row * 12));
        for (int cell = 0; cell < 8; ++cell)
            p.drawRect(QRectF(10 + cell * 5.5, 12, 5.5, 8));
        p.restore();
    }

    QFont title(kSans);
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 58, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillet"));
    QFont sub(kSans);
    sub.setPixelSize(19);
    p.setFont(sub);
    p.setPen(QColor(0xe4, 0xf0, 0xea));
    p.drawText(QRect(30, 118, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("票据与快递单套打"));
    QFont small(kSans);
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(0xc8, 0xdc, 0xd4));
    p.drawText(QRect(30, 205, 320, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动，请稍候……"));
    return image;
}

QImage paintBackground()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, 800);
    g.setColorAt(0, QColor(0xee, 0xf2, 0xf5));
    g.setColorAt(1, QColor(0xd8, 0xe1, 0xe8));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Starting at -800 lets the 45-degree lines cover the whole width, including the lower-left
    // corner.
    for (int x = -800; x < 1280; x += 48)
        p.drawLine(x, 800, x + 800, 0);
    QFont mark(kSans);
    mark.setPixelSize(40);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(QColor(0xc3, 0xcf, 0xd8));
    p.drawText(QRect(0, 660, 1230, 60), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Quillet"));
    QFont sub(kSans);
    sub.setPixelSize(20);
    p.setFont(sub);
    p.drawText(QRect(0, 712, 1230, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("票据与快递单套打"));
    return image;
}

// Encoding goes to memory, so one JPEG serves a form's image and all its copies.
QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    writer.write(image);
    return bytes;
}

bool generateAll(const QString &outDir, const QString &formsFolder, const QString &overlayDir, QStringList *written,
                 QString *error)
{
    // Every form is checked before any folder is created, so a bad form leaves the output
    // untouched. Otherwise the first failure stops the run, and written keeps the paths saved so
    // far.
    if (!fontsAvailable(error))
        return false;
    const auto forms = loadForms(error, formsFolder);
    if (!forms)
        return false;
    for (const FormDescription &f : *forms) {
        const QStringList problems = checkForm(f) + checkWrapWidths(f);
        if (!problems.isEmpty()) {
            if (error)
                *error = f.source + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
            return false;
        }
    }
    // The overlay folder is created only when a path is given.
    if (!QDir().mkpath(outDir) || (!overlayDir.isEmpty() && !QDir().mkpath(overlayDir))) {
        if (error)
            *error = QStringLiteral("cannot create the output folders");
        return false;
    }
    const auto put = [&](const QString &dir, const QString &name, const QByteArray &bytes) {
        const QString path = QDir(dir).filePath(name);
        if (!writeFile(path, bytes, error))
            return false;
        if (written)
            written->append(path);
        return true;
    };
    for (const FormDescription &f : *forms) {
        const QImage picture = paintForm(f);
        const QByteArray jpeg = encodeJpeg(picture);
        for (const QString &name : QStringList{f.image} + f.copies)
            if (!put(outDir, name, jpeg))
                return false;
        if (!overlayDir.isEmpty()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            paintOverlay(f, picture).save(&buffer, "PNG");
            // The overlay takes the image's base name plus "_overlay.png".
            if (!put(overlayDir, QFileInfo(f.image).completeBaseName() + QStringLiteral("_overlay.png"), png))
                return false;
        }
    }
    // The && stops after a failed splash, so the background is then not written.
    return put(outDir, QStringLiteral("Sys_boot.jpg"), encodeJpeg(paintSplash()))
           && put(outDir, QStringLiteral("sys_bg.jpg"), encodeJpeg(paintBackground()));
}

} // namespace quillet::formgen
