/*
 * Keeps window sizes and grid column widths through AppContext and keeps windows inside a visible
 * area. Sizes are saved and restored only for windows in their normal state. Loading resizes the
 * window first and then, if it is already shown, moves it back inside its screen or parent. Column
 * widths are saved as one list per grid, with -1 for a hidden column, and are reapplied column by
 * column.
 */
#include "WindowState.h"

#include "core/AppContext.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace quillet {

namespace {
bool isNormal(const QWidget *w)
{
    // Any one of the three flags makes the state not normal.
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}
} // namespace

QPoint keepOnScreen(QPoint wanted, QSize size, QRect available)
{
    if (!available.isValid())
        return wanted;
    // 64-bit: saved places are read from a file and may be anything.
    const auto clamp = [](qint64 v, qint64 lo, qint64 hi) { return int(std::max(lo, std::min(v, hi))); };
    // Worked example: the area is (0,0) 1920x1080, the size is 800x600 and the wanted place is
    // (5000,-20). Then maxX is 1120 and maxY is 480, so the result is (1120,0). A window wider
    // than the area gets max(0, negative) = 0, so maxX equals the left edge and the window's left
    // side sits on it.
    const qint64 maxX = qint64(available.left()) + std::max(0, available.width() - size.width());
    const qint64 maxY = qint64(available.top()) + std::max(0, available.height() - size.height());
    return {clamp(wanted.x(), available.left(), maxX), clamp(wanted.y(), available.top(), maxY)};
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QRect area;
    if (window->isWindow()) {
        if (const QScreen *screen = window->screen())
            area = screen->availableGeometry();
    } else if (const QWidget *parent = window->parentWidget()) {
        // A child is kept within its parent's own coordinates, so this area starts at (0,0).
        area = parent->rect();
    }
    // The frame's outer size (title bar, borders) is what must fit.
    const QSize size = window->isWindow() ? window->frameGeometry().size() : window->size();
    const QPoint place = keepOnScreen(window->pos(), size, area);
    if (place != window->pos())
        window->move(place);
}

void FormFaceSave(AppContext &ctx, QWidget *window)
{
    if (window && isNormal(window))
        ctx.saveFormSize(window->objectName(), window->size());
}

void FormFaceLoad(AppContext &ctx, QWidget *window)
{
    if (!window || !isNormal(window))
        return;
    const QScreen *screen = window->screen();
    const QSize avail = screen ? screen->size() : QSize();
    window->resize(ctx.loadFormSize(window->objectName(), window->size(), avail));
    if (window->isVisible())
        keepOnScreen(window);
}

bool GridColsWidthSave(AppContext &ctx, QTableView *grid, const QString &section)
{
    if (!grid || !grid->model())
        return false;
    QList<int> widths;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        widths << (grid->isColumnHidden(i) ? -1 : grid->columnWidth(i));
    return ctx.saveGridColumnWidths(section, grid->objectName(), widths);
}

void GridColsWidthLoad(AppContext &ctx, QTableView *grid, const QString &section)
{
    if (!grid)
        return;
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    const auto widths = ctx.loadGridColumnWidths(section, grid->objectName(), count);
    if (!widths)
        return;
    for (int i = 0; i < widths->size(); ++i) {
        const int w = widths->at(i);
        // A stored value below 1 hides the column, and its earlier width is left alone. The loop
        // follows the returned list, not the model's column count.
        grid->setColumnHidden(i, w < 1);
        if (w > 0)
            grid->setColumnWidth(i, w);
    }
}

} // namespace quillet
