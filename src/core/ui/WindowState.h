#pragma once
// Window sizes and grid column widths kept in Config.ini.

#include <QString>

class QWidget;
class QTableView;

namespace quillet {

class AppContext;

// Only a window in its normal state (neither maximised nor minimised) is saved or sized.
void FormFaceSave(AppContext &ctx, QWidget *window);
void FormFaceLoad(AppContext &ctx, QWidget *window);
// Widths under the section, keys grid name + ".W" + column; -1 for a hidden column.
void GridColsWidthSave(AppContext &ctx, QTableView *grid, const QString &section);
void GridColsWidthLoad(AppContext &ctx, QTableView *grid, const QString &section);

} // namespace quillet
