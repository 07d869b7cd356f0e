#pragma once
// The acceptance-draft history in picking mode: its open commands hidden, "添加选中到批打"
// and "添加所有到批打" copying saved drafts onto the draft batch list with a batch group.

#include <QString>

class QWidget;

namespace quillet {

class AppContext;
class TfmSearchHistory;

// A new history window of the acceptance drafts set up for picking; the caller shows it.
TfmSearchHistory *openDraftPicking(AppContext &ctx, const QString &group, QWidget *parent = nullptr);

} // namespace quillet
