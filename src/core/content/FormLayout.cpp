#include "FormLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quillet::content {

namespace {

int tenths(double mm)
{
    return int(std::lround(mm * 10.0));
}

bool readRect(const QJsonValue &v, QRectF *out)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    *out = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return out->width() > 0 && out->height() > 0;
}

struct Parser {
    FormDescription f;
    QString error;

    bool fail(const QString &what)
    {
        if (error.isEmpty())
            error = f.source + QStringLiteral(": ") + what;
        return false;
    }

    bool addSlot(const QString &id, const QRectF &r, bool boxed, std::vector<QRectF> cells = {})
    {
        if (id.isEmpty())
            return true;
        if (f.slot(id))
            return fail(QStringLiteral("slot defined twice: ") + id);
        f.slotList.push_back({id, r, boxed, std::move(cells)});
        return true;
    }

    bool element(const QJsonObject &o)
    {
        Element e;
        e.id = o.value(u"id").toString();
        e.text = o.value(u"text").toString(o.value(u"label").toString());
        e.align = o.value(u"align").toString(QStringLiteral("center"));
        e.color = o.value(u"color").toString(QStringLiteral("ink"));
        e.size = o.value(u"size").toDouble(0);
        e.width = o.value(u"width").toDouble(0);
        e.bold = o.value(u"bold").toBool(false);
        e.dash = o.value(u"dash").toBool(false);
        if (o.contains(u"box")) {
            e.kind = Element::Box;
            if (!readRect(o.value(u"box"), &e.rect))
                return fail(QStringLiteral("bad box"));
            f.elements.push_back(e);
            return addSlot(e.id, e.rect, true);
        }
        if (o.contains(u"line")) {
            e.kind = Element::Line;
            const QJsonArray a = o.value(u"line").toArray();
            if (a.size() != 4)
                return fail(QStringLiteral("bad line"));
            e.p1 = {a[0].toDouble(), a[1].toDouble()};
            e.p2 = {a[2].toDouble(), a[3].toDouble()};
            f.elements.push_back(e);
            return true;
        }
        if (o.contains(u"area") || o.contains(u"underline")) {
            const bool under = o.contains(u"underline");
            e.kind = under ? Element::Underline : Element::Area;
            if (!readRect(o.value(under ? u"underline" : u"area"), &e.rect))
                return fail(QStringLiteral("bad area"));
            f.elements.push_back(e);
            return addSlot(e.id, e.rect, false);
        }
        if (o.contains(u"field")) {
            e.kind = Element::Field;
            e.split = o.value(u"lw").toDouble(0);
            if (!readRect(o.value(u"field"), &e.rect) || e.split <= 0 || e.split >= e.rect.width())
                return fail(QStringLiteral("bad field ") + e.id);
            f.elements.push_back(e);
            QRectF value = e.rect;
            value.setLeft(e.rect.left() + e.split);
            return addSlot(e.id, value, true);
        }
        if (o.contains(u"digits")) {
            e.kind = Element::Digits;
            e.split = o.value(u"head").toDouble(0);
            if (!readRect(o.value(u"digits"), &e.rect) || e.text.isEmpty() || e.split <= 0
                || e.split >= e.rect.height())
                return fail(QStringLiteral("bad digits ") + e.id);
            f.elements.push_back(e);
            const int n = int(e.text.size());
            const double w = e.rect.width() / n;
            for (int i = 0; i < n; ++i) {
                const QRectF cell(e.rect.left() + i * w, e.rect.top() + e.split, w, e.rect.height() - e.split);
                if (!addSlot(e.id + QString::number(i), cell, true))
                    return false;
            }
            return true;
        }
        if (o.contains(u"chars")) {
            e.kind = Element::Chars;
            e.count = o.value(u"n").toInt(0);
            if (!readRect(o.value(u"chars"), &e.rect) || e.count < 1)
                return fail(QStringLiteral("bad chars ") + e.id);
            f.elements.push_back(e);
            std::vector<QRectF> cells;
            const double w = e.rect.width() / e.count;
            for (int i = 0; i < e.count; ++i)
                cells.emplace_back(e.rect.left() + i * w, e.rect.top(), w, e.rect.height());
            return addSlot(e.id, e.rect, true, std::move(cells));
        }
        if (o.contains(u"tick")) {
            e.kind = Element::Tick;
            const QJsonArray a = o.value(u"tick").toArray();
            const double side = o.value(u"side").toDouble(4);
            if (a.size() != 2)
                return fail(QStringLiteral("bad tick ") + e.id);
            e.rect = QRectF(a[0].toDouble(), a[1].toDouble(), side, side);
            f.elements.push_back(e);
            return addSlot(e.id, e.rect, true);
        }
        if (o.contains(u"text")) {
            e.kind = Element::Text;
            if (!readRect(o.value(u"rect"), &e.rect))
                return fail(QStringLiteral("bad text rect: ") + e.text);
            f.elements.push_back(e);
            return true;
        }
        return fail(QStringLiteral("unknown element"));
    }

    bool item(const QJsonObject &o)
    {
        Placement p;
        p.code = o.value(u"code").toString();
        p.slot = o.value(u"slot").toString();
        if (p.code.isEmpty() || p.slot.isEmpty())
            return fail(QStringLiteral("item without code or slot"));
        if (f.placement(p.code))
            return fail(QStringLiteral("item placed twice: ") + p.code);
        const QJsonArray t = o.value(u"trim").toArray();
        if (t.size() == 4)
            p.trim = QMarginsF(t[0].toDouble(), t[1].toDouble(), t[2].toDouble(), t[3].toDouble());
        p.size = o.value(u"size").toDouble(f.fontSize);
        p.pad = o.value(u"pad").toDouble(1.0);
        p.breakNum = o.value(u"break").toInt(0);
        p.breakSize = o.value(u"bfs").toDouble(0);
        p.lineHeight = o.value(u"lh").toDouble(0);
        p.lines = o.value(u"lines").toInt(2);
        p.pitch = o.value(u"pitch").toBool(false);
        p.center = o.value(u"center").toBool(false);
        p.fullWidth = o.value(u"full").toBool(false);
        p.bold = o.value(u"bold").toBool(false);
        p.show = o.value(u"show").toBool(true);
        p.init = o.value(u"init").toString();
        f.items.push_back(p);
        return true;
    }

    bool parse(const QByteArray &json)
    {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        if (!doc.isObject())
            return fail(pe.errorString());
        const QJsonObject o = doc.object();
        f.kind = o.value(u"kind").toString();
        f.describe = o.value(u"describe").toString();
        f.image = o.value(u"image").toString();
        for (const QJsonValue &v : o.value(u"copies").toArray())
            f.copies << v.toString();
        f.checkBoxs = o.value(u"checkBoxs").toString();
        f.hvPrint = o.value(u"hvPrint").toString(QStringLiteral("0"));
        const QJsonArray paper = o.value(u"paper").toArray();
        f.paperWidth = paper.at(0).toDouble();
        f.paperHeight = paper.at(1).toDouble();
        f.scale = o.value(u"scale").toDouble(4);
        const QJsonObject font = o.value(u"font").toObject();
        f.fontName = font.value(u"name").toString(QStringLiteral("宋体"));
        f.fontSize = font.value(u"size").toDouble(10);
        f.labelSize = o.value(u"labelSize").toDouble(3);
        const QJsonObject colors = o.value(u"colors").toObject();
        f.paperColor = colors.value(u"paper").toString(QStringLiteral("#ffffff"));
        f.inkColor = colors.value(u"ink").toString(QStringLiteral("#000000"));
        f.accentColor = colors.value(u"accent").toString(f.inkColor);
        // Options are an array of [name, value] pairs so that their order is kept.
        for (const QJsonValue &v : o.value(u"options").toArray()) {
            const QJsonArray pair = v.toArray();
            if (pair.size() != 2)
                return fail(QStringLiteral("bad option"));
            f.options.append({pair[0].toString(), pair[1].toString()});
        }
        if (f.kind.isEmpty() || f.describe.isEmpty() || f.image.isEmpty() || f.paperWidth <= 0
            || f.paperHeight <= 0 || f.scale <= 0)
            return fail(QStringLiteral("kind, describe, image, paper and scale are required"));
        for (const QJsonValue &v : o.value(u"draw").toArray())
            if (!element(v.toObject()))
                return false;
        for (const QJsonValue &v : o.value(u"items").toArray())
            if (!item(v.toObject()))
                return false;
        return true;
    }
};

} // namespace

double pointsToMm(double pointSize)
{
    return pointSize * 25.4 / 72.0;
}

double printShiftMm(double pointSize)
{
    return pointsToMm(pointSize);
}

QSize FormDescription::pictureSize() const
{
    return {int(std::lround(paperWidth * scale)), int(std::lround(paperHeight * scale))};
}

int FormDescription::paperWidthTenths() const
{
    return tenths(paperWidth);
}

int FormDescription::paperHeightTenths() const
{
    return tenths(paperHeight);
}

const Slot *FormDescription::slot(const QString &id) const
{
    for (const Slot &s : slotList)
        if (s.id == id)
            return &s;
    return nullptr;
}

const Placement *FormDescription::placement(const QString &code) const
{
    for (const Placement &p : items)
        if (p.code.compare(code, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QRectF FormDescription::itemRect(const Placement &p) const
{
    const Slot *s = slot(p.slot);
    return s ? s->rect.marginsRemoved(p.trim) : QRectF();
}

QRect FormDescription::pixelRect(const QRectF &mm) const
{
    // Rules are drawn on the pixel at the rounded edge (a thick rule also on the pixel before it),
    // so the blank inside starts one pixel after the left and top edges and ends one pixel
    // before the right and bottom ones.
    const int l = int(std::lround(mm.left() * scale));
    const int t = int(std::lround(mm.top() * scale));
    const int r = int(std::lround(mm.right() * scale));
    const int b = int(std::lround(mm.bottom() * scale));
    return QRect(l + 1, t + 1, std::max(1, r - l - 2), std::max(1, b - t - 2));
}

ItemGeometry FormDescription::geometry(const Placement &p) const
{
    ItemGeometry g;
    const QRectF r = itemRect(p);
    const Slot *s = slot(p.slot);
    const double em = pointsToMm(p.size);
    g.fontSize = int(std::lround(p.size));
    g.breakFontSize = g.fontSize;

    double block = em;
    if (p.breakNum > 0) {
        const double bfs = p.breakSize > 0 ? p.breakSize : std::max(6.0, p.size - 2);
        const double bem = pointsToMm(bfs);
        const double lh = p.lineHeight > 0 ? p.lineHeight : std::round(bem * 1.4 * 2) / 2;
        g.breakFontSize = int(std::lround(bfs));
        g.breakNum = QString::number(p.breakNum);
        g.ctlLH = tenths(lh);
        block = std::max(em, (p.lines - 1) * lh + bem);
    }

    double inkLeft = r.left() + p.pad;
    double inkRight = r.right() - p.pad;
    if (p.pitch && s && !s->cells.empty()) {
        const double cell = s->cells.front().width();
        inkLeft = r.left() + (cell - em / 2) / 2;
        inkRight = r.right() - (cell - em / 2) / 2;
        g.fitParam = QString::number(tenths(cell));
    } else if (p.center) {
        const double glyph = p.fullWidth ? em : em / 2;
        inkLeft = r.left() + (r.width() - glyph) / 2;
        inkRight = r.right();
    }
    const double top = r.top() + (r.height() - block) / 2;

    g.ctlX = tenths(inkLeft - printShiftMm(p.size));
    g.ctlY = tenths(top);
    g.ctlW = std::max(1, tenths(inkRight - inkLeft));
    g.ctlH = std::max(1, tenths(block));
    g.ink = QRectF(inkLeft, top, inkRight - inkLeft, block);

    const QRect px = pixelRect(r);
    g.srcX = px.x();
    g.srcY = px.y();
    g.srcW = px.width();
    g.srcH = px.height();
    return g;
}

std::optional<FormDescription> parseForm(const QByteArray &json, const QString &source, QString *error)
{
    Parser p;
    p.f.source = source;
    if (!p.parse(json)) {
        if (error)
            *error = p.error;
        return std::nullopt;
    }
    return std::move(p.f);
}

QStringList checkForm(const FormDescription &f)
{
    QStringList problems;
    const QRectF paper(0, 0, f.paperWidth, f.paperHeight);
    const QRect picture(QPoint(0, 0), f.pictureSize());
    for (const Slot &s : f.slotList)
        if (!paper.contains(s.rect))
            problems << QStringLiteral("slot %1 lies outside the paper").arg(s.id);
    for (const Placement &p : f.items) {
        if (!f.slot(p.slot)) {
            problems << QStringLiteral("item %1 names unknown slot %2").arg(p.code, p.slot);
            continue;
        }
        const ItemGeometry g = f.geometry(p);
        const QRect print(g.ctlX, g.ctlY, g.ctlW, g.ctlH);
        if (g.ctlX < 0 || g.ctlY < 0 || g.ctlX + g.ctlW > f.paperWidthTenths()
            || g.ctlY + g.ctlH > f.paperHeightTenths())
            problems << QStringLiteral("item %1 prints outside the paper").arg(p.code);
        if (!picture.contains(QRect(g.srcX, g.srcY, g.srcW, g.srcH)))
            problems << QStringLiteral("item %1 lies outside the picture").arg(p.code);
        const QRectF slotRect = f.itemRect(p).adjusted(-0.05, -0.05, 0.05, 0.05);
        if (!slotRect.contains(g.ink))
            problems << QStringLiteral("item %1 does not fit its slot %2").arg(p.code, p.slot);
    }
    return problems;
}

} // namespace quillet::content
