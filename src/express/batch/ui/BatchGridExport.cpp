/*
 * Shared helpers for the batch windows. exportBatchGrid writes a grid's visible columns and all of
 * its model rows to an .xlsx file. keepBatchWindowLayout restores the window and column layout,
 * saves it again on close, and builds the grid's right-click menu. deleteBatchRows asks first,
 * then deletes rows by key. None of them keeps state between calls; each works only through the
 * AppContext and widgets it is given.
 */
#include "BatchGridExport.h"

#include "core/ui/TfrmGridConfig.h"
#include "core/ui/WindowState.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/sheets/SheetWriter.h"

#include <QAction>
#include <QDialog>
#include <QAbstractItemModel>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

namespace quillet {

QString exportBatchGrid(AppContext &ctx, QTableView *grid, const QString &title, bool open)
{
    QAbstractItemModel *model = grid->model();
    // Header and values in the same (visible, on-screen) column order.
    QList<int> columns;
    // Header sections are walked in visual order and each is mapped to its logical model column,
    // so a column the user dragged to the front is exported first. For example, visual order 2,0,1
    // with column 0 hidden gives columns [2,1].
    for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            columns << c;
    }
    QStringList header;
    for (int c : columns)
        header << model->headerData(c, Qt::Horizontal).toString();
    QList<QStringList> rows;
    // Rows come from the model's rowCount, so only rows the model has already loaded are written.
    // Each cell is its display text, as shown on screen.
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << row;
    }
    const QString dir = ctx.getRunPath() + QStringLiteral("Temp/Export/");
    QDir().mkpath(dir);
    // The name is the title plus a timestamp with one-second resolution. Two exports with the same
    // title in the same second therefore get the same path.
    const QString path =
        dir + title + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
    QString error;
    // The sheet name is the title cut to its first 31 characters, the longest sheet name Excel
    // accepts.
    if (!writeXlsx(path, header, rows, &error, title.left(31))) {
        ctx.alert(QStringLiteral("数据导出Excel出错,错误提示:") + error);
        // An empty result tells the caller the export failed and the user has already seen why.
        return {};
    }
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

void keepBatchWindowLayout(AppContext &ctx, QDialog *window, QTableView *grid, std::function<void()> printSelected,
                           std::function<void()> deleteSelected)
{
    const QString section = window->objectName();
    FormFaceLoad(ctx, window);
    GridColsWidthLoad(ctx, grid, section);
    // section is copied, so the layout is saved under the name the window had when this ran. ctx
    // is captured by reference, so the AppContext must outlive the window.
    QObject::connect(window, &QDialog::finished, window, [&ctx, window, grid, section] {
        FormFaceSave(ctx, window);
        GridColsWidthSave(ctx, grid, section);
    });
    // With ActionsContextMenu the right-click menu is exactly the actions added to the grid below,
    // in the order they were added.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *print = new QAction(QStringLiteral("【批量打印选中】条目"), grid);
    QObject::connect(print, &QAction::triggered, grid, std::move(printSelected));
    auto *columns = new QAction(QStringLiteral("【隐藏/显示】表格列"), grid);
    QObject::connect(columns, &QAction::triggered, grid, [&ctx, grid, section] {
        // The column chooser edits the same section name that the width save and load use.
        TfrmGridConfig dlg(ctx, grid, section, grid);
        dlg.exec();
    });
    auto *remove = new QAction(QStringLiteral("删除选中条目"), grid);
    QObject::connect(remove, &QAction::triggered, grid, std::move(deleteSelected));
    grid->addActions({print, columns, remove});
}

bool deleteBatchRows(AppContext &ctx, const QString &table, const QString &keyColumn, const QList<int> &ids,
                     const QString &question)
{
    // The empty check runs first, so no question is asked when there is nothing to delete. The
    // alert's third argument makes it a yes/no question, and its answer gates the delete.
    if (ids.isEmpty() || !ctx.alert(question, QStringLiteral("确认"), true))
        return false;
    QVariantList keys;
    for (int id : ids)
        keys << id;
    QString error;
    if (!ctx.db().deleteByKeys(table, keyColumn, keys, nullptr, &error))
        ctx.alert(QStringLiteral("删除失败！") + error, QStringLiteral("错误"));
    // True means a delete was attempted, whether or not the database reported an error; callers
    // reload on true.
    return true;
}

} // namespace quillet
