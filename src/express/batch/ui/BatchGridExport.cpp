#include "BatchGridExport.h"

#include "core/AppContext.h"
#include "core/sheets/SheetWriter.h"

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
    for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            columns << c;
    }
    QStringList header;
    for (int c : columns)
        header << model->headerData(c, Qt::Horizontal).toString();
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << row;
    }
    const QString dir = ctx.getRunPath() + QStringLiteral("Temp/Export/");
    QDir().mkpath(dir);
    const QString path =
        dir + title + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
    QString error;
    if (!writeXlsx(path, header, rows, &error, title.left(31))) {
        ctx.alert(QStringLiteral("数据导出Excel出错,错误提示:") + error);
        return {};
    }
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

} // namespace quillet
