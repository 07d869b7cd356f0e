/*
 * Stores and reads bank-bill rows in the table a BankBillKind names, and looks up parties' banks
 * and accounts in CKPersonalInfoTable. saveBankBill checks the table and every column against the
 * schema's TableDef before it builds any SQL, so identifiers come only from the schema and all
 * values travel as bound parameters. It then decides, inside one transaction, whether the running
 * number already has a row to update or needs a new one. The read functions return the first
 * matching record, nullopt, or an empty list, and leave any database error text in the caller's
 * string.
 */
#include "BankBillStore.h"

#include "BankBillKind.h"

#include "core/Database.h"
#include "core/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

namespace {

// The quoted table name, or empty when the schema does not know it.
QString tableName(const BankBillKind &kind)
{
    // findTable is asked first, so an unknown table yields an empty string; every caller tests
    // isEmpty() before putting the name into SQL.
    return findTable(kind.table) ? Database::quoteIdentifier(kind.table) : QString();
}

} // namespace

BillSaveResult saveBankBill(Database &db, const BankBillKind &kind, int runningNo, const BillColumnValues &values)
{
    BillSaveResult result;
    // The TableDef is kept for the column checks below, while the quoted name is what goes into
    // the statements.
    const TableDef *def = findTable(kind.table);
    const QString table = tableName(kind);
    if (!def || table.isEmpty()) {
        result.error = QStringLiteral("unknown table ") + kind.table;
        return result;
    }
    QStringList columns;
    QVariantList bound;
    // Any unknown column ends the call before the transaction opens, with outcome still at its
    // Failed default. columns and bound are filled in step, so the n-th placeholder always meets
    // the n-th value.
    for (const auto &[column, value] : values) {
        if (!def->column(column)) {
            result.error = QStringLiteral("unknown column ") + column;
            return result;
        }
        columns << Database::quoteIdentifier(column);
        bound << value;
    }

    // The lambda's return value decides commit or rollback; err points at result.error, so a
    // database failure inside it reaches the caller.
    const bool ok = db.transaction(
        [&](QString *err) {
            const auto status =
                db.records(QStringLiteral("select 票据状态 from ") + table + QStringLiteral(" where 流水号=?"),
                           {runningNo}, err);
            // records reports failure only through *err, and an empty list alone could mean either
            // no row or a failed query, so the error is checked first.
            if (!err->isEmpty())
                return false;
            // A row with this running number is edited; no row, for instance for a running number
            // of -1, falls through to the insert.
            if (!status.isEmpty()) {
                // Returning false rolls the transaction back, but outcome is already Voided, which
                // the code after the transaction keeps apart from a failure.
                if (kind.refusesVoided && status.first().value(0).toString() == kStatusVoided) {
                    result.outcome = BillSaveResult::Voided;
                    return false;
                }
                QStringList sets;
                for (const QString &c : columns)
                    sets << c + QStringLiteral("=?");
                // The values are followed by the running number for the where clause: columns a
                // and b give "update T set a=?,b=? where 流水号=?" with arguments (va, vb,
                // runningNo).
                QVariantList args = bound;
                args << runningNo;
                if (!db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(u',')
                                 + QStringLiteral(" where 流水号=?"),
                             args, err))
                    return false;
                result.outcome = BillSaveResult::Edited;
                result.runningNo = runningNo;
                return true;
            }
            // The query object is kept outside run so that its lastInsertId can be read once the
            // insert has succeeded.
            QSqlQuery q = db.query();
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            if (!db.run(q,
                        QStringLiteral("insert into ") + table + u'(' + columns.join(u',')
                            + QStringLiteral(") values(") + marks.join(u',') + u')',
                        bound, err))
                return false;
            result.outcome = BillSaveResult::Added;
            // The new row's running number comes from the driver's last insert id.
            result.runningNo = q.lastInsertId().toInt();
            return true;
        },
        &result.error);
    // Every rollback except the voided refusal is reported as Failed.
    if (!ok && result.outcome != BillSaveResult::Voided)
        result.outcome = BillSaveResult::Failed;
    // A voided row is a refusal, not an error, so any text the rolled-back transaction left behind
    // is dropped and the caller sees only the outcome.
    if (result.outcome == BillSaveResult::Voided)
        result.error.clear();
    return result;
}

std::optional<QSqlRecord> loadBankBill(Database &db, const BankBillKind &kind, int runningNo, QString *error)
{
    // nullopt stands both for no row and for a failed query; callers tell the two apart by whether
    // *error was set.
    const QString table = tableName(kind);
    if (table.isEmpty())
        return std::nullopt;
    const auto rows = db.records(QStringLiteral("select * from ") + table + QStringLiteral(" where 流水号=?"),
                                 {runningNo}, error);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QSqlRecord> findRecordedNumber(Database &db, const BankBillKind &kind, const QString &number)
{
    const QString table = tableName(kind);
    // A blank number returns nullopt without a query; the number is trimmed both here and in the
    // bound value.
    if (table.isEmpty() || number.trimmed().isEmpty())
        return std::nullopt;
    // Only a number still unused: a number recorded twice never leads to a written bill.
    const auto rows = db.records(QStringLiteral("select * from ") + table
                                     + QStringLiteral(" where 票据编号=? and 票据状态=? order by 流水号"),
                                 {number.trimmed(), kStatusUnused});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QPair<QString, QString>> findDrawerAccount(Database &db, const QString &name, QString *error)
{
    // Both sides are trimmed, and "order by 全称,ID limit 1" picks the earliest stored record when
    // several parties share the name.
    const auto rows = db.records(
        QStringLiteral("select 开户银行,开户行账号 from CKPersonalInfoTable where trim(全称)=? order by 全称,ID limit 1"),
        {name.trimmed()}, error);
    if (rows.isEmpty())
        return std::nullopt;
    return QPair<QString, QString>(rows.first().value(0).toString(), rows.first().value(1).toString());
}

QStringList loadAccountsByCompany(Database &db, const QString &name, QString *error)
{
    QStringList out;
    // An empty name returns an empty list without touching the database.
    if (name.trimmed().isEmpty())
        return out;
    // Null and empty accounts are left out; the rest come distinct and sorted.
    for (const QSqlRecord &r : db.records(QStringLiteral("select distinct 开户行账号 from CKPersonalInfoTable where 全称=? "
                                                         "and 开户行账号 is not null and 开户行账号<>'' order by 开户行账号"),
                                          {name.trimmed()}, error))
        out << r.value(0).toString();
    return out;
}

QStringList loadBankNamesByAccount(Database &db, const QString &account, QString *error)
{
    QStringList out;
    if (account.trimmed().isEmpty())
        return out;
    // More than one distinct bank means one account recorded under two banks, which the form
    // reports through duplicateBankMessage.
    for (const QSqlRecord &r : db.records(QStringLiteral("select distinct 开户银行 from CKPersonalInfoTable where 开户行账号=? "
                                                         "order by 开户银行"),
                                          {account.trimmed()}, error))
        out << r.value(0).toString();
    return out;
}

QString duplicateBankMessage(const QStringList &banks)
{
    // The banks are joined with commas after the fixed message text.
    return QStringLiteral("异常：查询到账号中同一个账号对应两个银行的错误数据,") + banks.join(u',');
}

} // namespace quillet
