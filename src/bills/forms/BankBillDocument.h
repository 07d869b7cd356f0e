#pragma once
// The bank bill kinds' rules over a bill document: which items are derived and how (figures,
// capitals, digit boxes, date texts, stub copies), which items the options hide, what the
// print engine gets, the stored columns and reading a stored row back.

#include "BankBillStore.h"

#include "bills/PrintEngine.h"
#include "core/Conversions.h"

#include <QDate>
#include <QDateTime>

#include <optional>

class QSqlRecord;

namespace quillet {

class BillDocument;
struct BankBillKind;

// The item codes a bank bill derives from its amount, date, options and copied boxes.
QStringList bankDerivedCodes(const BankBillKind &kind);

// Makes `doc` follow the kind's rules: derived codes and the deriver (derives at once).
void attachBankRules(const BankBillKind &kind, BillDocument &doc);

// What the print engine reads: shown values, the kind's print skips, the currency code.
BillValues bankPrintValues(const BankBillKind &kind, const BillDocument &doc);

// The stored columns of the bill (the status "已用" where the kind writes it).
BillColumnValues bankColumns(const BankBillKind &kind, const BillDocument &doc);

// Reads a stored row into the document (values, amount, currency, date, free ticks) and sets
// its state from the row's status. The currency's code is looked up by the caller.
void loadBankColumns(const BankBillKind &kind, BillDocument &doc, const QSqlRecord &row);

// The plain amount ("100.00") behind an amount box of a bill with several amounts, and the
// date ("yyyy-MM-dd") behind a due-date box, are kept under the box's code with this ending.
QString plainValueCode(const QString &code);

// Sets one of the kind's summed amounts (0 empties it) and the bill's amount to their total.
// False, and nothing changed, when the total would reach the bill limit.
bool setAmountPart(const BankBillKind &kind, BillDocument &doc, const QString &code, Cents cents);
Cents amountPart(const BillDocument &doc, const QString &code);

// A due date as the clerk types it: "N天后" or "+N" (days after `issue`), or a date with ".",
// "/" or "-" in year-month-day order (a month and day alone take the issue year); also a
// date written with 年, 月 and 日 in figures. Nullopt when it cannot be read.
std::optional<QDate> readDueDate(const QString &text, const QDate &issue);
// 贰零壹零年零壹月壹拾肆日
QString dueDateCapitals(const QDate &date);
inline const QString kDueDateMessage = QStringLiteral(
    "请输入正确的日期格式(如：2009.12.15 或 2009-12-15 ),若是出票后的多少天，请输入如：+180 就代表开票日期的180天后.");
// The due-date rule on the box's text: a text that is empty or holds "年" is left as it is
// (true); a readable one becomes its capitals, with the date kept behind it (true); anything
// else is left as typed (false: the caller shows kDueDateMessage).
bool applyDueDate(const BankBillKind &kind, BillDocument &doc);

// The overseas remittance's date in one of its formats; any other format gives "YYYY-MM-DD".
QString remittanceDateText(const QDateTime &when, const QString &format);
inline const QString kDefaultRemittanceDateFormat = QStringLiteral("YYYY年MM月DD日");
const QStringList &remittanceDateFormats();
// The time of day of the issue date ("hh:mm"), kept as a document value, and the option
// value holding the date format.
inline const QString kIssueTimeCode = QStringLiteral("SelDate#time");
inline const QString kDateFormatCode = QStringLiteral("cfgDateFormat");

} // namespace quillet
