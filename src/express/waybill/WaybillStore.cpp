/*
 * Maps a waybill document to and from a row of DataKDDTable. waybillRowValues collects
 * column/value pairs from the document's boxes plus the date, template name and ticked options.
 * saveWaybill updates the row with the given running number, or inserts a new row and reports its
 * new number. loadWaybill fetches one row, and loadWaybillIntoDocument writes it back into the
 * boxes.
 */
#include "WaybillStore.h"

#include "WaybillDocument.h"

#include "bills/BillDocument.h"
#include "core/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace quillet {

WaybillValues waybillRowValues(const BillDocument &doc)
{
    WaybillValues values;
    for (const WaybillColumn &c : waybillColumns()) {
        QString v = doc.value(c.code);
        // The receiver prompt text is stored as empty, so the prompt never becomes a saved unit
        // name.
        if (c.code == WaybillBox::ReceiverUnit && v == kReceiverPrompt)
            v.clear();
        values.append({c.column, v});
    }
    // The date, template and option columns follow the box columns, so they come last in the
    // generated update and insert.
    values.append({QStringLiteral("寄件日期"), toDbDate(doc.issueDate())});
    values.append({QStringLiteral("模板种类"), doc.templateName()});
    values.append({QStringLiteral("其他选项"), doc.freeTicksText()});
    return values;
}

// Every value is bound. Only column names enter the SQL text, after quoting. A name that cannot be
// quoted stops the save with the result still Failed.
WaybillSaveResult saveWaybill(Database &db, int runningNo, const WaybillValues &values)
{
    WaybillSaveResult result;
    QStringList columns;
    QVariantList binds;
    for (const auto &[column, value] : values) {
        const QString quoted = Database::quoteIdentifier(column);
        if (quoted.isEmpty()) {
            result.error = QStringLiteral("invalid column ") + column;
            return result;
        }
        columns << quoted;
        binds << value;
    }
    QString error;
    // A running number of zero or less skips the lookup and counts as "no row", so a new waybill
    // (-1) is always inserted.
    const auto found = runningNo > 0 ? db.scalar(QStringLiteral("select count(*) from DataKDDTable where 流水号=?"),
                                                 {runningNo}, &error)
                                     : std::optional<QVariant>(0);
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    if (found && found->toInt() > 0) {
        QVariantList all = binds;
        all << runningNo;
        // join("=?,") plus a final "=?" gives "a=?,b=?" for columns a and b. The running number is
        // appended to the bound values last to fill the where placeholder.
        if (!db.exec(QStringLiteral("update DataKDDTable set ") + columns.join(QStringLiteral("=?,"))
                         + QStringLiteral("=? where 流水号=?"),
                     all, &error)) {
            result.error = error;
            return result;
        }
        result.outcome = WaybillSaveResult::Edited;
        result.runningNo = runningNo;
        return result;
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // The insert runs through a kept QSqlQuery so that lastInsertId can be read from it afterwards
    // as the new running number.
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral("insert into DataKDDTable (") + columns.join(u',') + QStringLiteral(") values(")
                    + marks.join(u',') + u')',
                binds, &error)) {
        result.error = error;
        return result;
    }
    result.outcome = WaybillSaveResult::Added;
    result.runningNo = q.lastInsertId().toInt();
    return result;
}

std::optional<QSqlRecord> loadWaybill(Database &db, int runningNo, QString *error)
{
    QString err;
    const auto rows = db.records(QStringLiteral("select * from DataKDDTable where 流水号=?"), {runningNo}, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    // No row gives nullopt with *error left untouched, which lets callers tell "not found" from a
    // database error.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void loadWaybillIntoDocument(BillDocument &doc, const QSqlRecord &row)
{
    for (const WaybillColumn &c : waybillColumns()) {
        const QString v = row.value(c.column).toString();
        // The stored amount goes into the typed-amount value, so the document derives the
        // displayed amount from it, as it would from typing.
        if (c.code == WaybillBox::Amount)
            doc.setValue(WaybillBox::AmountTyped, v); // shown as stored, converted again when typed over
        else
            doc.setValue(c.code, v);
    }
    const QDateTime when = fromDbDateTime(row.value(QStringLiteral("寄件日期")));
    // A date that cannot be parsed leaves the document's current issue date in place.
    if (when.isValid())
        doc.setIssueDate(when.date());
    doc.setFreeTicksText(row.value(QStringLiteral("其他选项")).toString());
}

} // namespace quillet
