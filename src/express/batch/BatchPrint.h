#pragma once
// One print job over the rows of a batch list. Every row is read and checked before the job
// starts (a bad row is named and nothing is printed); then each row starts from the document
// as it stood when the run began (sender, date, options and the values of columns that are
// not pushed), is pushed into it and printed, with a new page between rows and none after the
// last. A row that vanished is skipped and reported. The job is ended or aborted, and the
// look-ups resumed, whatever happens; a cancel ends the job cleanly after the current page.

#include "bills/PrintEngine.h"
#include "core/Conversions.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillet {

class AppContext;
class BillDocument;

// A batch row: its column values by column name, as stored.
using BatchRow = QHash<QString, QString>;

// The values of a document that a run restores before every row.
class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    explicit DocumentSnapshot(const BillDocument &doc);
    // Puts the document back as it was taken: every value (values set since are emptied), the
    // amount, the currency and the issue date; the derived items follow.
    void restore(BillDocument &doc) const;

private:
    QHash<QString, QString> m_values; // code as given -> value (derived codes left out)
    Cents m_amount = 0;
    QString m_moneyName, m_moneyCode;
    QDate m_issueDate;
};

struct BatchRunReport {
    enum Outcome {
        Printed,   // every remaining row went to the printer
        Refused,   // a row is bad or cannot be printed: nothing printed
        Nothing,   // no row to print (none given, or every one vanished)
        NotStarted, // the printer set-up was cancelled or the job could not start
        Cancelled, // stopped by the clerk after a page; the job was ended cleanly
        Failed,    // the printer failed during the job (it was aborted)
    } outcome = Nothing;
    int pages = 0;         // pages sent in the job
    QList<int> printedIds; // in print order
    QList<int> vanished;   // ids skipped because their row no longer exists
    QStringList badRows;   // one line per bad row, naming it
    QString message;       // what to tell the clerk (empty when everything printed)
};

struct BatchRunSpec {
    QString kind;
    int templateId = 0;
    QString templateName;
    QList<int> ids; // the rows in print order

    // Reads a row; nullopt when it no longer exists. A database failure sets *error.
    std::function<std::optional<BatchRow>(int id, QString *error)> load;
    // The reason a row cannot be printed (empty when it can).
    std::function<QString(const BatchRow &row)> check;
    // Pushes the row into the document (already put back to the run's starting state).
    std::function<void(BillDocument &doc, const BatchRow &row)> push;
    // What the print engine reads from the document.
    std::function<BillValues(const BillDocument &doc)> values;
    // How a row is named in messages ("ID=7", "第3行").
    std::function<QString(int id)> rowName;
    // Called after each page with the pages done and the total; false stops after that page.
    std::function<bool(int done, int total)> progress;
    // Suspends and resumes the form's look-ups around the run.
    std::function<void()> suspendLookups;
    std::function<void()> resumeLookups;
};

// Prints the rows through `engine` on the given document (the form's document: it shows the
// current row while printing and the last one afterwards).
BatchRunReport runBatchPrint(AppContext &ctx, PrintEngine &engine, BillDocument &doc, const BatchRunSpec &spec);

// "调用错误，找不到记录，编号=" + id
QString vanishedRowMessage(int id);

} // namespace quillet
