/*
 * Runs a batch print. runBatchPrint first loads and checks every row, then rehearses the first row
 * on a recorder that draws nothing. Only after that does it print each row through the engine
 * inside one job. Before each row, a DocumentSnapshot taken at the start puts the document back,
 * so values pushed for one row cannot carry into the next. JobGuard binds the job to scope: it
 * suspends look-ups when built, and when destroyed it aborts a started job that was not closed and
 * resumes look-ups, whichever return is taken.
 */
#include "BatchPrint.h"

#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintSurface.h"
#include "core/AppContext.h"

#include <vector>

namespace quillet {

// Derived codes are left out because restoring the others brings them back.
DocumentSnapshot::DocumentSnapshot(const BillDocument &doc)
    : m_amount(doc.amount()), m_moneyName(doc.moneyName()), m_moneyCode(doc.moneyCode()), m_issueDate(doc.issueDate())
{
    for (const QString &code : doc.codes())
        if (!doc.isDerived(code))
            m_values.insert(code, doc.value(code));
}

// Runs under a Loading guard. A code missing from the snapshot but holding a value is emptied
// first; then only the values that differ are set again, followed by the currency, amount and
// issue date.
void DocumentSnapshot::restore(BillDocument &doc) const
{
    const BillDocument::Loading loading(doc);
    for (const QString &code : doc.codes())
        if (!doc.isDerived(code) && !m_values.contains(code) && !doc.value(code).isEmpty())
            doc.setValue(code, QString());
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        if (doc.value(it.key()) != it.value())
            doc.setValue(it.key(), it.value());
    doc.setMoney(m_moneyName, m_moneyCode);
    doc.setAmount(m_amount);
    doc.setIssueDate(m_issueDate);
}

QString vanishedRowMessage(int id)
{
    return QStringLiteral("调用错误，找不到记录，编号=") + QString::number(id);
}

namespace {

// Ends the job (or aborts it when it did not finish) and resumes the look-ups on every way out.
class JobGuard {
public:
    JobGuard(PrintEngine &engine, const BatchRunSpec &spec) : m_engine(engine), m_spec(spec)
    {
        if (m_spec.suspendLookups)
            m_spec.suspendLookups();
    }
    // A job is aborted only when it began and was neither ended nor aborted, and look-ups are
    // resumed on every path.
    ~JobGuard()
    {
        if (m_started && !m_closed)
            m_engine.AbortPrint();
        if (m_spec.resumeLookups)
            m_spec.resumeLookups();
    }
    JobGuard(const JobGuard &) = delete;
    JobGuard &operator=(const JobGuard &) = delete;
    void started() { m_started = true; }
    bool end()
    {
        // Marked closed before ending, so a failed PrinterTransEnd is reported through the return
        // value and not followed by an abort in the destructor.
        m_closed = true;
        return m_engine.PrinterTransEnd();
    }
    void abort()
    {
        m_closed = true;
        m_engine.AbortPrint();
    }

private:
    PrintEngine &m_engine;
    const BatchRunSpec &m_spec;
    bool m_started = false;
    bool m_closed = false;
};

// The rehearsal's recorder keeps nothing, so a long run costs no memory.
class CheckingSurface : public RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // Draw calls succeed while the surface is active but record nothing.
    bool drawText(std::int64_t, std::int64_t, const QString &) override { return isActive(); }
    bool drawLine(std::int64_t, std::int64_t, std::int64_t, std::int64_t, int, const QColor &) override
    {
        return isActive();
    }
};

QString nameOf(const BatchRunSpec &spec, int id)
{
    // Without a rowName callback, a row is named like "ID=7".
    return spec.rowName ? spec.rowName(id) : QStringLiteral("ID=") + QString::number(id);
}

} // namespace

BatchRunReport runBatchPrint(AppContext &ctx, PrintEngine &engine, BillDocument &doc, const BatchRunSpec &spec)
{
    BatchRunReport report;

    // Every row is read and checked before anything is printed.
    struct Row {
        int id;
        BatchRow values;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(spec.ids.size()));
    for (int id : spec.ids) {
        QString error;
        // A read error refuses the whole run at once, even when earlier rows read well.
        std::optional<BatchRow> row = spec.load(id, &error);
        if (!error.isEmpty()) {
            report.outcome = BatchRunReport::Refused;
            report.message = QStringLiteral("错误，") + error;
            return report;
        }
        if (!row) {
            report.vanished << id;
            continue;
        }
        if (spec.check) {
            const QString why = spec.check(*row);
            if (!why.isEmpty()) {
                report.badRows << nameOf(spec, id) + QStringLiteral("：") + why;
                continue;
            }
        }
        rows.push_back({id, std::move(*row)});
    }
    QStringList vanishedLines;
    for (int id : report.vanished)
        vanishedLines << vanishedRowMessage(id);
    // All rows are checked before refusing, so the message names every bad row, one per line, and
    // not just the first.
    if (!report.badRows.isEmpty()) {
        report.outcome = BatchRunReport::Refused;
        report.message = QStringLiteral("以下条目有错误，没有打印任何单据，请修正或删除后再打印：\r\n")
                         + report.badRows.join(QStringLiteral("\r\n"));
        return report;
    }
    // When every id vanished, the message lists the vanished rows; otherwise it says there is
    // nothing to print.
    if (rows.empty()) {
        report.outcome = BatchRunReport::Nothing;
        report.message = vanishedLines.isEmpty() ? QStringLiteral("没有要打印的条目！")
                                                  : vanishedLines.join(QStringLiteral("\r\n"));
        return report;
    }

    // Taken after the checks and before any push, so each restore goes back to the document the
    // clerk had.
    const DocumentSnapshot start(doc);

    // A rehearsal of the first row on a recorder: a template whose items cannot print stops the
    // run before anything reaches the printer. (Rows differ only in values, which were checked.)
    {
        // The recorder copies the printer's DPI and vertical offset, so the rehearsal lays items
        // out as the real job would.
        CheckingSurface recorder(engine.surface().dpiX(), engine.surface().dpiY(), engine.surface().physicalOffsetY());
        PrintEngine rehearsal(ctx, recorder);
        // The hook answers Ok at once, so the rehearsal raises no printer set-up dialog.
        rehearsal.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
        if (rehearsal.PrintPrepare(spec.kind, spec.templateId, spec.templateName) != PrepareResult::Ready
            || !rehearsal.PrinterTransBegin(1)) {
            report.outcome = BatchRunReport::NotStarted;
            return report; // said by the engine
        }
        const Row &row = rows.front();
        start.restore(doc);
        spec.push(doc, row.values);
        const SendResult sent = rehearsal.SendCheckToPrinter(spec.values(doc));
        rehearsal.AbortPrint();
        // No items, a failed item or nothing printed refuses the run. With printed 0 and failed 0
        // the row is given kNothingToPrintMessage; with any failure it is "有项目无法打印".
        if (sent.noItems || sent.failed > 0 || sent.printed == 0) {
            start.restore(doc);
            report.outcome = BatchRunReport::Refused;
            report.badRows << nameOf(spec, row.id) + QStringLiteral("：")
                                  + (sent.printed == 0 && !sent.failed ? kNothingToPrintMessage
                                                                       : QStringLiteral("有项目无法打印"));
            report.message = QStringLiteral("没有打印任何单据：\r\n") + report.badRows.join(QStringLiteral("\r\n"));
            return report;
        }
    }

    start.restore(doc);
    JobGuard job(engine, spec);
    const PrepareResult prepared = engine.PrintPrepare(spec.kind, spec.templateId, spec.templateName);
    if (prepared != PrepareResult::Ready || !engine.PrinterTransBegin(1)) {
        report.outcome = BatchRunReport::NotStarted;
        return report;
    }
    // Set only once the job has begun, so a run whose set-up was cancelled is not aborted in the
    // guard's destructor.
    job.started();

    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        start.restore(doc);
        spec.push(doc, rows[size_t(i)].values);
        const SendResult sent = engine.SendCheckToPrinter(spec.values(doc));
        if (sent.failed > 0 || sent.noItems) {
            job.abort();
            report.outcome = BatchRunReport::Failed;
            report.message = nameOf(spec, rows[size_t(i)].id) + QStringLiteral("：打印失败，打印任务已中止。");
            return report;
        }
        ++report.pages;
        report.printedIds << rows[size_t(i)].id;
        const bool last = i + 1 == total;
        // Progress is asked only between rows. A false answer ends the job normally after that
        // page; with 5 rows and false at (2, 5), two pages are printed and the outcome is
        // Cancelled if the end succeeds.
        if (!last && spec.progress && !spec.progress(i + 1, total)) {
            report.outcome = job.end() ? BatchRunReport::Cancelled : BatchRunReport::Failed;
            report.message = QStringLiteral("已取消，打印了") + QString::number(report.pages) + QStringLiteral("张。");
            return report;
        }
        // A new page is started only between rows, never after the last one.
        if (!last && !engine.NewCheckPage()) {
            job.abort();
            report.outcome = BatchRunReport::Failed;
            report.message = QStringLiteral("打印机错误，打印任务已中止。");
            return report;
        }
    }
    // The final call reports completion; its answer is ignored since nothing is left to stop.
    if (spec.progress)
        spec.progress(total, total);
    if (!job.end()) {
        report.outcome = BatchRunReport::Failed;
        report.message = QStringLiteral("打印机错误，打印任务没有完成。");
        return report;
    }
    report.outcome = BatchRunReport::Printed;
    // Rows that vanished are still told to the clerk even though everything else printed.
    if (!vanishedLines.isEmpty())
        report.message = QStringLiteral("以下条目已不存在，已跳过：\r\n") + vanishedLines.join(QStringLiteral("\r\n"));
    return report;
}

} // namespace quillet
