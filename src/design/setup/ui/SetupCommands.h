#pragma once
// The main window's commands of this area: the dictionaries (BaseSet, also behind the
// tool button tbDict) and the bill printer lock (mLockPrinter).

class QWidget;

namespace quillet {

class AppContext;
class Tfm_Main;

void installSetupCommands(Tfm_Main &main);

// Opens the entry-field layout window for a template (design mode's "【填写项目设置】"); open
// bill forms of the templates changed there are laid out again afterwards.
void openEntryFieldLayout(AppContext &ctx, int templateId, QWidget *parent = nullptr);

} // namespace quillet
