// batch: prints the rows of a spreadsheet on waybills or acceptance drafts, one page a row, in
// one job, through the same column matching and bill documents as the batch windows.

#include "Cli.h"

#include "bills/BillDocument.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/forms/BankBillKind.h"
#include "core/AppContext.h"
#include "core/Database.h"
#include "core/SafeOutput.h"
#include "core/sheets/SheetReader.h"
#include "express/importing/ImportMatching.h"
#include "express/importing/Importer.h"
#include "express/batch/BatchDocuments.h"
#include "express/batch/BatchPrint.h"
#include "express/batch/DraftBatch.h"
#include "express/batch/WaybillBatch.h"
#include "express/persons/ReceiverList.h"
#include "express/waybill/WaybillDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace quillet::cli {
namespace {

// The usage text is shown after "usage: batch" whenever parsing fails, and it is handed to the
// registrar as the command's help line.
const char *const kUsage = "--kind 快递单|承兑汇票 [--template NAME] --rows FILE.xlsx|.xls|.csv --pdf OUT.pdf";

// Each field holds the raw text of its option, and empty means the option was not given; only
// --template may stay empty after parse succeeds.
struct Options {
    QString kind, templateName, rows, pdf;
};

// Returns an empty text on success, else the reason. Every option takes the next argument as its
// value, a repeated option keeps its last value, and any argument that is not one of the four
// names fails. For example, ["--kind", "快递单", "--rows"] gives "--rows needs a value".
QString parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        QString *into = nullptr;
        if (a == u"--kind")
            into = &o.kind;
        else if (a == u"--template")
            into = &o.templateName;
        else if (a == u"--rows")
            into = &o.rows;
        else if (a == u"--pdf")
            into = &o.pdf;
        else
            return QStringLiteral("unknown option: ") + a;
        // The name is recognised before the value is checked, so an unknown last argument is
        // reported as unknown rather than as lacking a value.
        if (i + 1 >= args.size())
            return a + QStringLiteral(" needs a value");
        *into = args[++i];
    }
    // --template is optional: an empty name goes on to chooseTemplate unchanged.
    if (o.kind.isEmpty())
        return QStringLiteral("--kind is required");
    if (o.rows.isEmpty())
        return QStringLiteral("--rows is required");
    if (o.pdf.isEmpty())
        return QStringLiteral("--pdf is required");
    return {};
}

// Waybill titles: the batch list's own column names (case ignored; the first matching column
// of the sheet is taken), then the import window's title rules of the batch scene for the
// columns still without one ("收件人姓名" → 联系人, "*电话*" → 电话, …).
QHash<QString, int> matchReceiverColumns(Database &db, const SheetData &sheet)
{
    // The values are 1-based sheet column numbers (i + 1), the form sheet.cell takes in batch.
    QHash<QString, int> matching;
    // batch only calls this after checking that the sheet has at least two rows, so first() always
    // has a title row to read.
    const QStringList titles = sheet.rows.first();
    const QStringList columns = receiverColumns();
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles[i].trimmed();
        // Titles are trimmed and compared without case, and the 批打分组 column is never matched. For
        // titles ["联系人", "联系人"], the column 联系人 maps to 1 and the second sheet column stays
        // unused.
        for (const QString &c : columns)
            if (c != u"批打分组" && c.compare(title, Qt::CaseInsensitive) == 0 && !matching.contains(c))
                matching.insert(c, i + 1);
    }
    // When the match columns cannot be made ready, only the exact-name matches are returned and no
    // title rules are applied.
    if (!ensureMatchColumns(db))
        return matching;
    const QHash<QString, QString> itemColumns = importItemColumns(ImportScene::BatchList);
    const QHash<QString, int> byRules = autoNewMatchProperty(db, readSheetTitles(sheet), ImportScene::BatchList);
    for (auto it = byRules.constBegin(); it != byRules.constEnd(); ++it) {
        // A rule key with no batch-list column maps to an empty text and is skipped, as is any
        // column already matched by its name.
        const QString column = itemColumns.value(it.key());
        if (column.isEmpty() || column == u"批打分组" || matching.contains(column))
            continue;
        // A sheet column already taken by its exact name is not read twice.
        bool taken = false;
        // This is a linear scan over the sheet columns already matched; std::as_const keeps the
        // QHash from detaching.
        for (int c : std::as_const(matching))
            taken = taken || c == it.value();
        if (!taken)
            matching.insert(column, it.value());
    }
    return matching;
}

// The steps run in a fixed order: arguments, output target, sheet, program folder, column
// matching, rows, template, document and run spec, then the output file, the print and the commit.
// The output is written only after everything before it has passed. Usage errors return 2, other
// failures return fail's code, and success returns 0.
int batch(const QStringList &args, const QString &home)
{
    Options o;
    if (const QString e = parse(args, o); !e.isEmpty())
        return fail(e + QStringLiteral("\nusage: batch ") + QString::fromUtf8(kUsage), 2);
    // The kind must equal one of the two kind texts exactly; no short codes are taken here.
    const bool waybill = o.kind == kWaybillKind;
    if (!waybill && o.kind != acceptanceDraftKind().kind)
        return fail(QStringLiteral("--kind must be 快递单 or 承兑汇票, not ") + quotedForMessage(o.kind), 2);

    // The output folder and target are checked before the sheet is read, so a bad --pdf fails
    // before any work is done.
    const QFileInfo out(o.pdf);
    if (!out.absoluteDir().exists())
        return fail(QStringLiteral("no such folder: ") + out.absolutePath());
    if (const QString why = checkOutputTarget(o.pdf); !why.isEmpty())
        return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + why);

    QString error;
    const std::optional<SheetData> sheet = readSheetFile(o.rows, -1, {}, &error);
    if (!sheet)
        return fail(QStringLiteral("cannot read ") + o.rows + QStringLiteral(": ") + error);
    // A sheet cut off at the row limit refuses the whole run instead of printing only part of it.
    if (sheet->truncated)
        return fail(rowLimitMessage() + QStringLiteral(" (") + o.rows + QStringLiteral("); nothing printed"));
    // Row 1 holds the titles, so at least one row must lie below it.
    if (sheet->rowCount() < 2)
        return fail(QStringLiteral("no rows below the title row in ") + o.rows);

    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(QStringLiteral("cannot open the program folder: ") + error);
    const QStringList titles = sheet->rows.first();
    // Waybill titles are matched with the database's import rules as well; acceptance drafts are
    // matched from the titles alone.
    const QHash<QString, int> matching = waybill ? matchReceiverColumns(ctx->db(), *sheet) : matchDraftColumns(titles);
    if (matching.isEmpty())
        return fail(QStringLiteral("no title of ") + o.rows + QStringLiteral(" matches a column of the batch list"));

    // Rows by their row number; fully blank rows are left out and counted.
    QHash<int, BatchRow> rows;
    QList<int> order;
    int blank = 0;
    // Rows are 1-based and include rowCount. For titles plus three rows with row 3 blank, order
    // becomes [2, 4] and blank becomes 1.
    for (int r = 2; r <= sheet->rowCount(); ++r) {
        BatchRow row;
        bool any = false;
        for (auto it = matching.constBegin(); it != matching.constEnd(); ++it) {
            const QString v = sheet->cell(r, it.value()).trimmed();
            any = any || !v.isEmpty();
            // Every matched column gets an entry, including an empty text, so each row carries the
            // same keys.
            row.insert(it.key(), v);
        }
        if (!any) {
            ++blank;
            continue;
        }
        // QHash keeps no order, so `order` records the sheet order in which the run visits the
        // rows.
        rows.insert(r, row);
        order << r;
    }
    if (order.isEmpty())
        return fail(QStringLiteral("every row of ") + o.rows + QStringLiteral(" is empty in the matched columns"));

    const TemplateChoice tpl = chooseTemplate(*ctx, o.kind, o.templateName);
    // An id of zero or below means no template was found, and tpl.error gives the reason.
    if (tpl.id <= 0)
        return fail(tpl.error);

    std::unique_ptr<BillDocument> doc = waybill ? makeWaybillDocument(*ctx, tpl.id, tpl.name)
                                                : makeDraftDocument(*ctx, tpl.id, tpl.name);
    // The waybill spec is told which batch-list columns the sheet supplies; the draft spec is
    // given only the row order.
    BatchRunSpec spec = waybill ? waybillRunSpec(ctx->db(), tpl.id, tpl.name, order,
                                                 [&matching](const QString &c) { return matching.contains(c); })
                                : draftRunSpec(ctx->db(), tpl.id, tpl.name, order);
    // The loader hands out the rows prepared above, so the run never rereads the sheet. A row
    // number it does not hold yields nullopt and leaves the error text untouched. `rows` is
    // captured by reference, and it outlives runBatchPrint as a local of this function.
    spec.load = [&rows](int r, QString *) -> std::optional<BatchRow> {
        const auto it = rows.constFind(r);
        return it == rows.constEnd() ? std::nullopt : std::optional<BatchRow>(*it);
    };
    // Rows are named by their sheet number in messages; row 5 becomes "第5行".
    spec.rowName = [](int r) { return QStringLiteral("第") + QString::number(r) + QStringLiteral("行"); };

    // The PDF is written to file.writePath(); o.pdf is replaced only by a successful commit, so
    // every failing return below leaves it as it was.
    SafeOutputFile file(o.pdf);
    if (!file.open())
        return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + file.errorString());
    std::unique_ptr<PrinterSurface> surface = PrinterSurface::pdf(file.writePath());
    PrintEngine engine(*ctx, *surface);
    // The setup hook answers Ok for every surface without asking.
    engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
    const BatchRunReport report = runBatchPrint(*ctx, engine, *doc, spec);
    // Any outcome other than Printed fails before the commit, so the earlier file stays in place.
    if (report.outcome != BatchRunReport::Printed)
        return fail((report.message.isEmpty() ? QStringLiteral("printing could not start") : report.message)
                    + QStringLiteral("\nnothing printed"));
    // The surface must be destroyed before the commit so that the committed file holds a finished
    // PDF.
    surface.reset(); // closes the PDF
    if (!file.commit())
        return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + file.errorString());
    // Blank rows are reported on standard error only after a successful run.
    if (blank > 0)
        std::fprintf(stderr, "quillet-cli: note: %d blank row(s) left out\n", blank);
    writeOut(QString::number(report.pages) + QStringLiteral(" page(s) printed to ") + o.pdf + u'\n');
    return 0;
}

// Registers the command under the name "batch" when the program starts.
const Registrar r({QStringLiteral("batch"), QString::fromUtf8(kUsage), batch});

} // namespace
} // namespace quillet::cli
