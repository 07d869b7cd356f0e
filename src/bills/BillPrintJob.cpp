/*
 * Prints a bill in two passes. rehearseBill runs the same engine calls against a RecordingSurface
 * at the real surface's resolution and offset, then aborts it. Only when that pass printed
 * something with no failure does printBill repeat the calls on the real engine and end the job.
 */
#include "BillPrintJob.h"

#include "PrintSurface.h"

#include "core/AppContext.h"

namespace quillet {

bool rehearseBill(AppContext &ctx, const BillPrintRequest &request, PrintSurface &real)
{
    // Matching dpi and Y offset makes the rehearsal measure and place text as the real page would.
    RecordingSurface recorder(real.dpiX(), real.dpiY(), real.physicalOffsetY());
    PrintEngine rehearsal(ctx, recorder);
    // The set-up dialog belongs to the real job.
    rehearsal.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
    if (rehearsal.PrintPrepare(request.kind, request.templateId, request.templateName) != PrepareResult::Ready)
        return false;
    if (!rehearsal.PrinterTransBegin(1))
        return false;
    const SendResult sent = rehearsal.SendCheckToPrinter(request.values);
    // The recording is always aborted, never ended, whatever the send returned.
    rehearsal.AbortPrint();
    if (sent.noItems || sent.failed > 0)
        return false; // said already
    if (sent.printed == 0) {
        ctx.alert(kNothingToPrintMessage);
        return false;
    }
    return true;
}

BillPrintOutcome printBill(AppContext &ctx, PrintEngine &engine, const BillPrintRequest &request)
{
    if (!rehearseBill(ctx, request, engine.surface()))
        return BillPrintOutcome::Refused;
    switch (engine.PrintPrepare(request.kind, request.templateId, request.templateName)) {
    case PrepareResult::Ready:
        break;
    case PrepareResult::Cancelled:
        return BillPrintOutcome::Cancelled;
    case PrepareResult::PrinterError:
    case PrepareResult::NoPrinter:
        return BillPrintOutcome::Failed;
    default:
        return BillPrintOutcome::Refused;
    }
    // Copies are clamped, so 0 becomes 1 and 80 becomes 50.
    if (!engine.PrinterTransBegin(std::clamp(request.copies, 1, kMaxCopies)))
        return BillPrintOutcome::Failed;
    const SendResult sent = engine.SendCheckToPrinter(request.values);
    if (sent.failed > 0 || sent.printed == 0) {
        engine.AbortPrint();
        return BillPrintOutcome::Failed;
    }
    return engine.PrinterTransEnd() ? BillPrintOutcome::Printed : BillPrintOutcome::Failed;
}

} // namespace quillet
