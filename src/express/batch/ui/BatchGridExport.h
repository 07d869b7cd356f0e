#pragma once
// The batch windows' "导出到Excel": the listed rows in the grid's visible columns, written to an
// .xlsx file under Temp/Export/ and opened in the user's spreadsheet program.

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QTableView;

namespace quillet {

class AppContext;

// The file written, or empty (the failure has been shown).
QString exportBatchGrid(AppContext &ctx, QTableView *grid, const QString &title, bool open = true);

// The batch windows' place, size and column layout: restored now, kept when the window closes
// (under the window's name), and the grid's right-click menu: print the selected rows, the
// column chooser ("【隐藏/显示】表格列"), delete the selected rows.
void keepBatchWindowLayout(AppContext &ctx, QDialog *window, QTableView *grid, std::function<void()> printSelected,
                           std::function<void()> deleteSelected);

// The batch windows' delete commands: asks `question`, then deletes the rows of `table` whose
// `keyColumn` is one of `ids` (values bound); a failure is shown as "删除失败！" with the reason.
// Nothing is asked when there is no row. False when nothing was tried (no row, or the clerk said no).
bool deleteBatchRows(AppContext &ctx, const QString &table, const QString &keyColumn, const QList<int> &ids,
                     const QString &question);

} // namespace quillet
