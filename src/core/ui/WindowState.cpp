#include "WindowState.h"

#include "core/AppContext.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace quillet {

namespace {
bool isNormal(const QWidget *w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}
} // namespace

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
}

void GridColsWidthSave(AppContext &ctx, QTableView *grid, const QString &section)
{
    if (!grid || !grid->model())
        return;
    QList<int> widths;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        widths << (grid->isColumnHidden(i) ? -1 : grid->columnWidth(i));
    ctx.saveGridColumnWidths(section, grid->objectName(), widths);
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
        grid->setColumnHidden(i, w < 1);
        if (w > 0)
            grid->setColumnWidth(i, w);
    }
}

} // namespace quillet
