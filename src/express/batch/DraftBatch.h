#pragma once
// The acceptance-draft batch list (MultiPrintCDHP): how a row goes into the draft's document,
// the check of every row before a run, numbering the rows, matching a spreadsheet's titles to
// the columns and storing its rows, and copying saved drafts onto the list.

#include "BatchPrint.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillet {

class Database;
struct SheetData;

inline const QString kDraftBatchTable = QStringLiteral("MultiPrintCDHP");
inline const QString kNothingSelectedToPrint = QStringLiteral("没有选中要打印的列表项目！");

// The currency code of a currency name; empty when the name is unknown.
using MoneyCodeOf = std::function<QString(const QString &moneyName)>;

// A date of issue as the list holds it: ISO date or date/time, with "-", "/" or "."; invalid
// when it cannot be read.
QDate readIssueDate(const QString &text);

// Puts the row into the draft's document: payee, drawer, paying bank, agreement number and
// remark into their boxes; the date of issue (when not empty), then the due date with its
// completion; the currency (when not empty) and the amount.
void pushDraftRow(BillDocument &doc, const BatchRow &row, const MoneyCodeOf &moneyCode);
// Why the row cannot be printed: an amount that is not a number or out of range, a date of
// issue or a due date that cannot be read, an unknown currency.
QString checkDraftRow(const BatchRow &row, const MoneyCodeOf &moneyCode);

// The filter columns of the draft list, in list order.
const QStringList &draftFilterColumns();
// The listed rows: every row, or those whose filter column contains (or equals) the key;
// ordered by a column of the table ("ID" when empty). Nothing, with *error, for a column
// that is not the table's.
QList<int> listDraftIds(Database &db, const QString &column, bool contains, const QString &key, const QString &order,
                        bool descending, QString *error = nullptr);

std::optional<BatchRow> loadDraftRow(Database &db, int id, QString *error = nullptr);

BatchRunSpec draftRunSpec(Database &db, int templateId, const QString &templateName, const QList<int> &ids);

// "登记票据编号": writes `first` into the rows (one row), or the numbers counted on from it
// (several rows: prefix + digits + i + suffix) in the order given, in one transaction.
// False with *error (the message to show) when the answer holds no digits or the database fails.
bool writeDraftNumbers(Database &db, const QList<int> &ids, const QString &first, QString *error = nullptr);

// The import's target columns in box order, with the titles each accepts.
struct DraftImportTarget {
    QString column;
    QString box;
    QString caption;
    QStringList titles;
};
const QList<DraftImportTarget> &draftImportTargets();
// Column entries "列" + n + ":" + title for the non-empty titles of row 1 (columns 1…61).
QStringList draftColumnEntries(const QStringList &titles);
// Matches titles (lower-cased, trimmed, double blanks made single) to the targets; a later
// column with a matching title replaces an earlier one. Target column -> column number (from 1).
QHash<QString, int> matchDraftColumns(const QStringList &titles);

struct DraftImportResult {
    int stored = 0;
    int failed = 0;
    bool truncated = false; // the sheet goes past the row limit
    // Key "N" + n, value payee + ",金额:" + amount + ",错误：" + error.
    QList<std::pair<QString, QString>> errors;
    QString message;        // "导入完成，共有 n 条导入成功！…"
};
// Stores rows 2… of the sheet with the matched columns (unmatched ones empty) and 票据状态 "0".
DraftImportResult importDraftRows(Database &db, const SheetData &sheet, const QHash<QString, int> &matching);

// Copies saved drafts (DataCDHPTable, by 流水号) onto the list with the given batch group.
// The rows copied, or -1 with *error (rows copied before the error stay, *copied tells how many).
int copyDraftsToBatch(Database &db, const QList<int> &runningNumbers, const QString &group, int *copied = nullptr,
                      QString *error = nullptr);

} // namespace quillet
