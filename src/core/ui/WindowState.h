#pragma once
// Window sizes and grid column widths kept in Config.ini.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class QTableView;

namespace quillet {

class AppContext;

// Where a window of `size` wanted at `wanted` goes so that it lies wholly inside `available`
// (a saved place from a larger screen would open it out of sight). A window larger than the
// area keeps its top-left corner (title bar and first controls) inside.
QPoint keepOnScreen(QPoint wanted, QSize size, QRect available);
// The same for a widget: a top-level window is kept on its screen's available area, a child
// window (a bill form in the frame) inside its parent.
void keepOnScreen(QWidget *window);

// Only a window in its normal state (neither maximised nor minimised) is saved or sized.
void FormFaceSave(AppContext &ctx, QWidget *window);
// Sizes are limited to the screen; a window already shown is kept on its screen.
void FormFaceLoad(AppContext &ctx, QWidget *window);
// Widths under the section, keys grid name + ".W" + column; -1 for a hidden column. False
// when they could not be stored.
bool GridColsWidthSave(AppContext &ctx, QTableView *grid, const QString &section);
void GridColsWidthLoad(AppContext &ctx, QTableView *grid, const QString &section);

} // namespace quillet
