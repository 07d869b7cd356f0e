#pragma once
// How every bill is printed: the job is first rehearsed on the recorder, so that a failing
// item or a job with nothing to print stops before anything reaches the printer; then the
// real job runs. Nothing counts as printed unless the page went to the printer.

#include "PrintEngine.h"

#include <QString>

namespace quillet {

class AppContext;

// Copies of one bill in one job.
inline constexpr int kMaxCopies = 50;

struct BillPrintRequest {
    QString kind;
    int templateId = 0;
    QString templateName;
    int copies = 1;
    BillValues values;
};

enum class BillPrintOutcome {
    Printed,   // the job went to the printer
    Refused,   // stopped before the printer: no template, an item failed, nothing to print
    Cancelled, // the clerk cancelled the printer set-up
    Failed,    // the printer failed
};

// Rehearses on a recorder at the real surface's resolution; true when every item printed and
// at least one did. Its messages are the ones the real job would give.
bool rehearseBill(AppContext &ctx, const BillPrintRequest &request, PrintSurface &real);

// Rehearses, then prints on the engine's surface. Every failure has been shown to the clerk.
BillPrintOutcome printBill(AppContext &ctx, PrintEngine &engine, const BillPrintRequest &request);

inline const QString kNothingToPrintMessage = QStringLiteral("没有可打印的内容，请先填写票据！");

} // namespace quillet
