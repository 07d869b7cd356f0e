/*
 * Reads and writes rows of the batch list, guided by the schema's description of ReceiverList.
 * appendReceiverRow checks every given column against that description before building an insert
 * with one bound value per column. addReceiverAndGoods fills such a row from a party.
 * loadReceiverByID fetches a stored row, and receiverPerson reads it back into a party by column
 * name.
 */
#include "ReceiverList.h"

#include "core/Database.h"
#include "core/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

QStringList receiverColumns()
{
    // Key columns are left out because the database assigns them. A table missing from the schema
    // gives an empty list.
    QStringList out;
    if (const TableDef *t = findTable(kReceiverTable))
        for (const ColumnDef &c : t->columns)
            if (c.type != ColumnType::Key)
                out << c.name;
    return out;
}

int appendReceiverRow(Database &db, const QList<std::pair<QString, QString>> &values, QString *error)
{
    const TableDef *table = findTable(kReceiverTable);
    QStringList columns, marks;
    QVariantList bound;
    // Every name must be a known non-key column. The first one that isn't stops the append before
    // any SQL runs, so nothing is written.
    for (const auto &[name, value] : values) {
        const ColumnDef *c = table ? table->column(name) : nullptr;
        if (!c || c->type == ColumnType::Key) {
            if (error)
                *error = QStringLiteral("批量列表没有这一列：") + name;
            return -1;
        }
        // The column is written with the table's own spelling, quoted, rather than the caller's
        // text.
        columns << Database::quoteIdentifier(c->name);
        marks << QStringLiteral("?");
        // Null texts are bound as empty strings, so the row stores '' instead of NULL.
        bound << (value.isNull() ? QStringLiteral("") : value);
    }
    QSqlQuery q = db.query();
    // With no values at all, "default values" still adds a row and returns its ID.
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("insert into ReceiverList default values")
                            : QStringLiteral("insert into ReceiverList(") + columns.join(u',') + QStringLiteral(") values(")
                                  + marks.join(u',') + u')';
    if (!db.run(q, sql, bound, error))
        return -1;
    return q.lastInsertId().toInt();
}

int addReceiverAndGoods(Database &db, const TPersonKDD *p, QString *error)
{
    // A missing party, or one whose contact, name and address are all empty, gives 0. This keeps
    // "nothing to add" apart from a failure (-1).
    if (!p || (p->Contactor.isEmpty() && p->Name.isEmpty() && p->Address.isEmpty()))
        return 0;
    return appendReceiverRow(db,
                             {{QStringLiteral("全称"), p->Name},
                              {QStringLiteral("省"), p->Province},
                              {QStringLiteral("市"), p->City},
                              {QStringLiteral("地址"), p->Address},
                              {QStringLiteral("镇区"), p->Town},
                              {QStringLiteral("电话"), p->Phone},
                              {QStringLiteral("联系人"), p->Contactor},
                              {QStringLiteral("邮编"), p->Zipcode},
                              {QStringLiteral("手机"), p->Handset},
                              {QStringLiteral("国家"), p->Country},
                              {QStringLiteral("内件说明"), p->GoodsNote},
                              {QStringLiteral("备注"), p->Remark},
                              {QStringLiteral("目的站"), p->DestSite},
                              {QStringLiteral("批打分组"), QStringLiteral("")}},
                             error);
}

std::optional<QSqlRecord> loadReceiverByID(Database &db, int id, QString *error)
{
    // A failed query and a missing row both give nothing. Only *error tells them apart.
    const QList<QSqlRecord> rows = db.records(QStringLiteral("select * from ReceiverList where ID=?"), {id}, error);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

TPersonKDD receiverPerson(const QSqlRecord &r)
{
    TPersonKDD p;
    // A column the record lacks reads as an empty string, since an invalid QVariant converts to
    // empty text.
    auto text = [&](const char16_t *column) { return r.value(QString::fromUtf16(column)).toString(); };
    p.Name = text(u"全称");
    p.Contactor = text(u"联系人");
    p.Phone = text(u"电话");
    p.Handset = text(u"手机");
    p.Country = text(u"国家");
    p.Province = text(u"省");
    p.City = text(u"市");
    p.Town = text(u"镇区");
    p.Address = text(u"地址");
    p.Zipcode = text(u"邮编");
    p.GoodsNote = text(u"内件说明");
    p.DestSite = text(u"目的站");
    p.Remark = text(u"备注");
    return p;
}

} // namespace quillet
