/*
 * Turns one ckControl row joined with its catalogue entry into a DesignItem, then into the pixel
 * boxes design mode draws. buildItemBoxes picks the text and converts the tenths through the
 * ViewScale. When BreakNum is positive it splits the text into lines with splitByWidth. When
 * FitParam gives a character pitch, it also splits each line into one box per character. Every box
 * name is built from the item code, so line and character boxes can be traced back to their item.
 */
#include "ItemBoxes.h"

#include "bills/PrintText.h"

#include <QVariant>

namespace quillet::design {

DesignItem DesignItem::fromRecord(const QSqlRecord &r)
{
    const auto v = [&](const char *name) { return r.value(QLatin1String(name)); };
    DesignItem d;
    d.id = v("ID").toInt();
    d.code = v("CtlName").toString();
    d.caption = v("CtlCName").toString();
    // Only queries joined with the catalogue carry these two columns, so they are checked before
    // being read.
    d.label = r.contains(QStringLiteral("ctlLabel")) ? v("ctlLabel").toString() : QString();
    d.sample = r.contains(QStringLiteral("ctlData")) ? v("ctlData").toString() : QString();
    d.initValue = v("InitValue").toString();
    d.x = v("CtlX").toLongLong();
    d.y = v("CtlY").toLongLong();
    d.w = v("CtlW").toLongLong();
    d.h = v("CtlH").toLongLong();
    d.lineHeight = v("CtlLH").toLongLong();
    d.srcW = v("SrcW").toInt();
    d.srcH = v("SrcH").toInt();
    d.fontName = v("CtlFontName").toString();
    d.fontSize = v("CtlFontSize").toInt();
    d.breakFontSize = v("BreakFontSize").toInt();
    // Any positive stored flag counts as set.
    d.bold = v("Bold").toInt() > 0;
    d.italic = v("Italic").toInt() > 0;
    d.underline = v("UnderLine").toInt() > 0;
    d.fitParam = v("FitParam").toString().trimmed();
    d.breakNum = v("BreakNum").toString().trimmed();
    d.align = v("Align").toString().trimmed();
    // Only exactly 1 marks the item as printed; 0, null or any other number gives false,
    // overriding the struct's default of true.
    d.needPrint = v("NeedPrint").toInt() == 1;
    return d;
}

QString designText(const DesignItem &item)
{
    QString t = item.initValue.trimmed();
    if (t.isEmpty())
        t = item.sample.trimmed();
    if (t.isEmpty())
        t = item.label.trimmed();
    return t;
}

int alignOf(const QString &align)
{
    const QString a = align.trimmed();
    // The trimmed text is compared exactly, so " 1 " is centre while "01" is left.
    return a == u"1" ? 1 : a == u"2" ? 2 : 0;
}

std::vector<ItemBox> buildItemBoxes(const DesignItem &item, const ViewScale &scale, bool fullLoad)
{
    std::vector<ItemBox> out;
    const QString text = designText(item);
    if (text.isEmpty())
        return out;
    const int x = scale.toPixels(item.x);
    const int y = scale.toPixels(item.y);
    // A stored size of 0 falls back to the entry-screen size, which is already in pixels and is
    // used without scaling.
    const int w = item.w != 0 ? scale.toPixels(item.w) : item.srcW;
    const int h = item.h != 0 ? scale.toPixels(item.h) : item.srcH;
    // At 0.5 mm per pixel, an item without a line height gets 45 tenths, which is 9 pixels, on a
    // full load, and 50 tenths, which is 10 pixels, on a repaint.
    const int pitch = scale.toPixels(item.lineHeight > 0 ? item.lineHeight : (fullLoad ? 45 : 50));
    bool fitOk = false;
    const double fit = item.fitParam.toDouble(&fitOk);
    // A FitParam above 25 tenths sets a per-character pitch; "30" at 0.5 mm per pixel gives 6
    // pixels. A value of 25 or less, or text that is not a number, gives 0 and no character boxes.
    const int charPitch = fitOk && fit > 25 ? scale.toPixels(std::int64_t(roundHalfEven(fit))) : 0;
    bool breakOk = false;
    const int breakNum = item.breakNum.toInt(&breakOk);

    ItemBox base;
    base.code = item.code;
    base.fontName = item.fontName;
    base.bold = !fullLoad && item.bold;
    base.italic = !fullLoad && item.italic;
    base.underline = !fullLoad && item.underline;
    base.align = alignOf(item.align);

    std::vector<ItemBox> lines;
    const QStringList parts = breakOk && breakNum > 0 ? splitByWidth(text, breakNum) : QStringList{text};
    // Several parts each get a row one pitch high, stacked down from y and drawn at breakFontSize;
    // three lines at y 20 with pitch 9 sit at 20, 29 and 38. A single part keeps the item's own
    // box and font size.
    if (parts.size() > 1) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            ItemBox b = base;
            b.name = item.code + u'L' + QString::number(i);
            b.text = parts[i];
            b.rect = QRect(x, y + int(i) * pitch, w, pitch);
            b.fontSize = item.breakFontSize;
            lines.push_back(b);
        }
    } else {
        ItemBox b = base;
        b.name = item.code;
        b.text = text;
        b.rect = QRect(x, y, w, h);
        b.fontSize = item.fontSize;
        lines.push_back(b);
    }
    // A pitch below 1 pixel means no character boxes; this covers no FitParam and a pitch that
    // rounds to 0 at a coarse scale.
    if (charPitch < 1)
        return lines;
    for (const ItemBox &line : lines) {
        int k = 0;
        for (qsizetype pos = 0; pos < line.text.size(); ++k) {
            // A surrogate pair stays together in one box, so a character outside the BMP is not
            // cut; a high surrogate at the very end stays alone.
            const qsizetype len = line.text.at(pos).isHighSurrogate() && pos + 1 < line.text.size() ? 2 : 1;
            ItemBox c = line;
            c.name = line.name + u'R' + QString::number(k + 1);
            c.text = line.text.mid(pos, len);
            // Each character box is charPitch wide and placed k pitches right of its line's left
            // edge, at the line's height; numbering starts at R1.
            c.rect = QRect(line.rect.x() + k * charPitch, line.rect.y(), charPitch, line.rect.height());
            out.push_back(c);
            pos += len;
        }
    }
    return out;
}

} // namespace quillet::design
