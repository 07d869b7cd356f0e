#pragma once
// The batch windows' "导出到Excel": the listed rows in the grid's visible columns, written to an
// .xlsx file under Temp/Export/ and opened in the user's spreadsheet program.

#include <QString>

class QTableView;

namespace quillet {

class AppContext;

// The file written, or empty (the failure has been shown).
QString exportBatchGrid(AppContext &ctx, QTableView *grid, const QString &title, bool open = true);

} // namespace quillet
