/*
 * Prints a template's calibration sheet. calibrationMarks lays out the crosshair grid.
 * printCalibrationSheet loads the template and its items through DesignStore, sets orientation and
 * paper size, and opens a one-page job. It then draws the millimetre grid, the item boxes, the
 * crosshairs and a closing note. Drawing goes through SheetPainter, which adds the template's
 * offset to tenths of a millimetre and converts them to device units. The first drawing call that
 * fails stops all further drawing, and any failure aborts a job that is active.
 */
#include "CalibrationSheet.h"

#include "DesignStore.h"

#include "bills/PrintSurface.h"
#include "bills/PrintText.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlRecord>

#include <algorithm>

namespace quillet::design {

QList<CalibrationMark> calibrationMarks(int pageWidth, int pageHeight)
{
    QList<CalibrationMark> out;
    int n = 0;
    // Marks start at 200 and step by 400, and a mark is kept only while it is at least 100 inside
    // the page edge. For a 2300 x 1270 page, x takes the values 200, 600, 1000, 1400, 1800 and
    // 2200, and y takes 200, 600 and 1000. That gives 18 marks numbered row by row, from "1
    // (20,20)" to "18 (220,100)".
    for (int y = 200; y <= pageHeight - 100; y += 400)
        for (int x = 200; x <= pageWidth - 100; x += 400) {
            ++n;
            out.append({n, x, y,
                        QString::number(n) + QStringLiteral(" (") + QString::number(x / 10) + u','
                            + QString::number(y / 10) + u')'});
        }
    return out;
}

namespace {

class SheetPainter {
public:
    SheetPainter(PrintSurface &s, std::int64_t dx, std::int64_t dy) : m_s(s), m_dx(dx), m_dy(dy) {}

    std::int64_t devX(std::int64_t x) const { return deviceValue(x + m_dx, m_s.dpiX()); }
    // Only the vertical coordinate has physicalOffsetY subtracted after conversion; X gets no such
    // correction.
    std::int64_t devY(std::int64_t y) const { return deviceValue(y + m_dy, m_s.dpiY()) - m_s.physicalOffsetY(); }
    // A stroke never converts to less than one device unit, so thin lines still print at low
    // resolutions.
    int width(int tenths) const { return std::max<int>(1, int(deviceValue(tenths, m_s.dpiX()))); }

    bool line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int w, const QColor &c)
    {
        return m_s.drawLine(devX(x1), devY(y1), devX(x2), devY(y2), width(w), c);
    }
    bool text(std::int64_t x, std::int64_t y, const QString &t, int size, const QColor &c)
    {
        PrintFont f;
        f.name = QStringLiteral("宋体");
        f.size = size;
        f.colour = c;
        m_s.setFont(f);
        return m_s.drawText(devX(x), devY(y), t);
    }

private:
    PrintSurface &m_s;
    std::int64_t m_dx, m_dy;
};

} // namespace

bool printCalibrationSheet(AppContext &ctx, int templateId, PrintSurface &surface, QString *error)
{
    // fail records the reason and aborts only an active job, so failures before begin() leave the
    // surface untouched.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (surface.isActive())
            surface.abort();
        return false;
    };
    DesignStore store(ctx, templateId);
    QString err;
    const auto info = store.loadTemplate(&err);
    if (!info)
        return fail(err);
    // An empty code asks for all of the template's printable items. Only the error text tells a
    // failure apart from an empty list.
    const auto items = store.items({}, &err);
    if (!err.isEmpty())
        return fail(QStringLiteral("读取打印项目失败:") + err);
    if (!surface.setLandscape(info->landscape) || !surface.setPaperSize(info->pageWidth, info->pageHeight))
        return fail(QStringLiteral("打印出错，请检查打印机是否可用！"));
    if (!surface.begin(1, QStringLiteral("校准纸-") + info->name))
        return fail(QStringLiteral("打印出错，请检查打印机是否可用！"));

    const int W = info->pageWidth, H = info->pageHeight;
    SheetPainter p(surface, info->xMove, info->yMove);
    bool ok = true;
    // The millimetre grid: every millimetre faint, every 5 mm stronger, every centimetre
    // stronger still and numbered along the top and left edges.
    for (int x = 0; x <= W && ok; x += 10) {
        const QColor c = x % 100 == 0 ? QColor(150, 150, 150) : x % 50 == 0 ? QColor(190, 190, 190) : QColor(225, 225, 225);
        ok = p.line(x, 0, x, H, 1, c);
        // Labels skip the origin and give millimetres: the line at x = 300 tenths is labelled 30.
        if (ok && x % 100 == 0 && x > 0)
            ok = p.text(x + 5, 5, QString::number(x / 10), 6, QColor(120, 120, 120));
    }
    for (int y = 0; y <= H && ok; y += 10) {
        const QColor c = y % 100 == 0 ? QColor(150, 150, 150) : y % 50 == 0 ? QColor(190, 190, 190) : QColor(225, 225, 225);
        ok = p.line(0, y, W, y, 1, c);
        if (ok && y % 100 == 0 && y > 0)
            ok = p.text(5, y + 5, QString::number(y / 10), 6, QColor(120, 120, 120));
    }
    // The items' boxes where the template prints them.
    const QColor itemColour(0, 150, 255);
    for (const DesignItem &item : items) {
        if (!ok)
            break;
        if (!item.needPrint)
            continue;
        // An item without a stored size is drawn as a 200 x 40 box (20 x 4 mm) so that it still
        // shows.
        const std::int64_t w = item.w > 0 ? item.w : 200, h = item.h > 0 ? item.h : 40;
        ok = p.line(item.x, item.y, item.x + w, item.y, 2, itemColour) && p.line(item.x + w, item.y, item.x + w, item.y + h, 2, itemColour)
             && p.line(item.x + w, item.y + h, item.x, item.y + h, 2, itemColour) && p.line(item.x, item.y + h, item.x, item.y, 2, itemColour)
             && p.text(item.x + 5, item.y + 5, item.label.isEmpty() ? item.code : item.label, 6, itemColour);
    }
    // Crosshairs at their stated places.
    for (const CalibrationMark &m : calibrationMarks(W, H)) {
        if (!ok)
            break;
        ok = p.line(m.x - kCrossArm, m.y, m.x + kCrossArm, m.y, kCrossWidth, Qt::black)
             && p.line(m.x, m.y - kCrossArm, m.x, m.y + kCrossArm, kCrossWidth, Qt::black)
             && p.text(m.x + 15, m.y + 15, m.label, 7, Qt::black);
    }
    // The note sits 120 tenths above the bottom edge. On a page shorter than 180 tenths it stays
    // at y = 60.
    if (ok)
        ok = p.text(250, std::max(60, H - 120),
                    QStringLiteral("校准纸：") + info->fullName + QStringLiteral("  当前整体偏移 右移") + QString::number(info->xMove)
                        + QStringLiteral(" 下移") + QString::number(info->yMove)
                        + QStringLiteral("(0.1毫米)。对着光叠在空白票据上，量出票据格子比纸上方框偏右、偏下多少，填入整体偏移窗口的“校准纸读数”。"),
                    7, Qt::black);
    if (!ok)
        return fail(QStringLiteral("打印出错，请检查打印机是否可用！"));
    if (!surface.end())
        return fail(QStringLiteral("打印出错，请检查打印机是否可用！"));
    return true;
}

} // namespace quillet::design
