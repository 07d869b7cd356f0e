#pragma once
// The commands of the import and recognition windows: "省市代码设置(&O)" (MenuSsSet), the
// address book's "Excel导入", the waybill form's "地址串识别(&W)"; and the openers the batch
// window calls (its import and its recognition).

#include "express/address/ui/TfrmMatchAddr.h"

#include <functional>

class QWidget;

namespace quillet {

class AppContext;
class Tfm_Main;

// MenuSsSet opens the province/city codes window; the address book's "Excel导入" opens the
// import in the address-book scene and reloads the book afterwards; the waybill form's
// recognition button opens the recognition window in waybill mode over that form.
void installImportCommands(Tfm_Main &main);

// Set by the batch list window while it exists (and cleared when it closes): `open` tells that
// it is there, `reload` lists its rows again. The import into the batch list and the
// recognition window's batch mode use them when their opener passes none.
MatchAddrBatchHooks &batchListHooks();

// The batch window's import: batch scene locked, "判断重复" unticked; `reload` (or else the
// installed batchListHooks().reload) lists its rows again.
void openBatchImport(AppContext &ctx, QWidget *parent, std::function<void()> reload = {});

// The batch window's "识别复制串或输入": the recognition window in batch mode; "2.0 粘贴不关闭"
// adds a row to the batch list and keeps the window open. `hooks` (or else the installed
// batchListHooks()) tell whether the batch window still exists and reload its rows.
void openBatchRecognition(AppContext &ctx, QWidget *parent, const MatchAddrBatchHooks &hooks = {});

} // namespace quillet
