#pragma once
// Storing and reading bank bills in their kind's table. Column names come only from the
// kind's entry; every value is bound.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlRecord;

namespace quillet {

class Database;
struct BankBillKind;

inline const QString kStatusUnused = QStringLiteral("未用");
inline const QString kStatusUsed = QStringLiteral("已用");
inline const QString kStatusVoided = QStringLiteral("作废");

using BillColumnValues = QList<QPair<QString, QVariant>>;

struct BillSaveResult {
    enum Outcome { Added, Edited, Voided, Failed } outcome = Failed;
    int runningNo = -1; // 流水号 of the row written
    QString error;
};

// Edits the row of `runningNo`, or appends one when there is none; a voided row is refused
// when the kind says so. The columns must belong to the kind's table.
BillSaveResult saveBankBill(Database &db, const BankBillKind &kind, int runningNo, const BillColumnValues &values);

// The row of one running number; nullopt when there is none or on error (*error set).
std::optional<QSqlRecord> loadBankBill(Database &db, const BankBillKind &kind, int runningNo,
                                       QString *error = nullptr);

// The drawer's bank and account (开户银行, 开户行账号) by its full name; nullopt when there is
// no such party or on error (*error set).
std::optional<QPair<QString, QString>> findDrawerAccount(Database &db, const QString &name, QString *error = nullptr);

// The distinct accounts of a party by its full name, and the distinct banks of an account;
// both empty for an empty argument (and on error, *error set).
QStringList loadAccountsByCompany(Database &db, const QString &name, QString *error = nullptr);
QStringList loadBankNamesByAccount(Database &db, const QString &account, QString *error = nullptr);
// What the bank look-up of an account found more than one of: the message to show.
QString duplicateBankMessage(const QStringList &banks);

// The first row recorded in advance with that bill number and still unused.
std::optional<QSqlRecord> findRecordedNumber(Database &db, const BankBillKind &kind, const QString &number);

} // namespace quillet
