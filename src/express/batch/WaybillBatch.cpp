/*
 * Feeds rows of the ReceiverList batch table into waybill documents and keeps that table's
 * listing. waybillRunSpec ties loadReceiverRow, checkReceiverRow and pushReceiverRow into a
 * BatchRunSpec. All three share the caller's ColumnShown test, so only the columns the grid shows
 * beyond the receiver's own are pushed and checked. listReceiverIds lists the default, ungrouped
 * rows, groupedReceiverCounts counts the other rows by group, and clearBatchTable empties either
 * batch table.
 */
#include "WaybillBatch.h"

#include "bills/BillDocument.h"
#include "bills/forms/BillAmount.h"
#include "core/Database.h"
#include "express/persons/ReceiverList.h"
#include "express/waybill/WaybillDocument.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

const QList<ReceiverPushColumn> &receiverShownColumns()
{
    // Built once, on the first call; the list order is the order in which pushReceiverRow pushes
    // the columns.
    static const QList<ReceiverPushColumn> columns = [] {
        const char16_t *pairs[][2] = {
            {u"内件说明", u"zdWPNR"},   {u"件数", u"edtAmount"},    {u"重量", u"edtWeight"},
            {u"费用", u"edtMoney"},     {u"备注", u"zdBz"},         {u"代收金额", u"zdDaisJE"},
            {u"手续费", u"zdShouxuFee"}, {u"体积", u"zdTiJi"},      {u"保价金额", u"zdBJJE"},
            {u"保价费", u"zdBJFee"},    {u"运费", u"zdYunFee"},     {u"送货费", u"zdSongHFee"},
            {u"加急费", u"zdJiaJiFee"}, {u"其他费", u"zdQiTaFee"},  {u"包装费", u"zdBaoZFee"},
            {u"自定义3", u"zdDef3"},    {u"自定义4", u"zdDef4"},    {u"自定义5", u"zdDef5"},
        };
        QList<ReceiverPushColumn> out;
        for (const auto &p : pairs)
            out.append({QString::fromUtf16(p[0]), QString::fromUtf16(p[1])});
        return out;
    }();
    return columns;
}

namespace {

QString col(const BatchRow &row, const char16_t *name)
{
    return row.value(QString::fromUtf16(name));
}

// A missing ColumnShown counts every column as hidden. Then only the receiver's boxes are pushed
// and checkReceiverRow checks nothing.
bool isShown(const ColumnShown &shown, const QString &column)
{
    return shown && shown(column);
}

const QString kAmountColumn = QStringLiteral("金额大写1");

} // namespace

void pushReceiverRow(BillDocument &doc, const BatchRow &row, const ColumnShown &shown)
{
    doc.setValue(WaybillBox::ReceiverUnit, col(row, u"全称"));
    doc.setValue(QStringLiteral("zdSKRLXR"), col(row, u"联系人"));
    doc.setValue(QStringLiteral("edtCountryDest"), col(row, u"国家"));
    doc.setValue(QStringLiteral("zdSKRS"), col(row, u"省"));
    doc.setValue(WaybillBox::ReceiverCity, col(row, u"市")); // the destination rule follows the city
    doc.setValue(QStringLiteral("edtSJRTown"), col(row, u"镇区"));
    doc.setValue(WaybillBox::ReceiverAddress, col(row, u"地址"));
    doc.setValue(QStringLiteral("zdSKRYB"), col(row, u"邮编"));

    const QString phone = col(row, u"电话");
    const QString mobile = col(row, u"手机");
    QString phoneText = phone;
    // When the template does not show the mobile box, the telephone box carries the mobile too.
    // Phone A with mobile B gives "A/B", and an empty phone gives just B. The mobile box is filled
    // either way.
    if (!doc.isShown(WaybillBox::ReceiverMobile) && !mobile.isEmpty())
        phoneText = phone.isEmpty() ? mobile : phone + u'/' + mobile;
    doc.setValue(WaybillBox::ReceiverPhone, phoneText);
    doc.setValue(WaybillBox::ReceiverMobile, mobile);

    if (isShown(shown, QStringLiteral("目的站")) || isShown(shown, QStringLiteral("目的地")))
        doc.setValue(WaybillBox::DestSite, col(row, u"目的站"));
    for (const ReceiverPushColumn &c : receiverShownColumns())
        if (isShown(shown, c.column))
            doc.setValue(c.code, row.value(c.column));
    // The amount is trimmed before it goes to the typed-amount box; checkReceiverRow applies the
    // same trim when judging it.
    if (isShown(shown, kAmountColumn))
        doc.setValue(WaybillBox::AmountTyped, row.value(kAmountColumn).trimmed());
}

QString checkReceiverRow(const BatchRow &row, const ColumnShown &shown)
{
    if (isShown(shown, kAmountColumn)) {
        const QString amount = row.value(kAmountColumn).trimmed();
        // An empty amount passes; only a non-empty text that parseBillAmountText rejects stops the
        // row.
        if (!amount.isEmpty() && !parseBillAmountText(amount))
            return kAmountColumn + QStringLiteral("“") + amount + QStringLiteral("”不是有效的金额");
    }
    return {};
}

std::optional<BatchRow> loadReceiverRow(Database &db, int id, QString *error)
{
    QString e;
    const std::optional<QSqlRecord> record = loadReceiverByID(db, id, &e);
    if (!e.isEmpty()) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    // A query error yields nullopt with *error set. A vanished row yields nullopt with *error
    // untouched.
    if (!record)
        return std::nullopt;
    BatchRow row;
    // Fields are kept as text, and a NULL value becomes an empty text. Unlike the draft list, no
    // date is shortened.
    for (int i = 0; i < record->count(); ++i)
        row.insert(record->fieldName(i), record->value(i).toString());
    return row;
}

QList<int> listReceiverIds(Database &db, const ReceiverListFilter &filter, QString *error)
{
    const QStringList columns = db.columnNames(kReceiverTable);
    const auto real = [&](const QString &name) -> QString {
        for (const QString &c : columns)
            if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return c;
        return {};
    };
    // The default list always holds only rows with a blank or NULL 批打分组; the keyword filter is
    // ANDed on top.
    QString sql = QStringLiteral("select ID from ReceiverList where (trim(批打分组)='' or 批打分组 is null)");
    QVariantList binds;
    const QString keyword = filter.keyword.trimmed();
    if (!keyword.isEmpty()) {
        QStringList pieces;
        // Each '|'-separated field, with empty parts skipped, adds its own bracketed test and its
        // own copy of the keyword bind, and the tests are ORed. Fields "联系人|全称" give two tests and
        // two binds. One unknown field aborts the whole listing with *error.
        for (const QString &f : filter.fields.split(u'|', Qt::SkipEmptyParts)) {
            const QString c = real(f);
            if (c.isEmpty()) {
                if (error)
                    *error = QStringLiteral("没有这一列：") + f;
                return {};
            }
            pieces << (filter.contains ? QStringLiteral("(") + Database::quoteIdentifier(c) + QStringLiteral(" like '%'||?||'%')")
                                       : QStringLiteral("(") + Database::quoteIdentifier(c) + QStringLiteral("=?)"));
            binds << keyword;
        }
        // A keyword with no usable fields adds no condition, so every default row is listed.
        if (!pieces.isEmpty())
            sql += QStringLiteral(" and (") + pieces.join(QStringLiteral(" or ")) + u')';
    }
    // The order name is matched case-insensitively to a real column, and that real name is what
    // gets quoted into the SQL.
    QString order = filter.order.trimmed().isEmpty() ? QStringLiteral("ID") : real(filter.order);
    if (order.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有这一列：") + filter.order;
        return {};
    }
    sql += QStringLiteral(" order by ") + Database::quoteIdentifier(order) + (filter.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QList<int> ids;
    for (const QString &v : db.column(sql, binds, error))
        ids << v.toInt();
    return ids;
}

QList<std::pair<QString, int>> groupedReceiverCounts(Database &db, QString *error)
{
    QList<std::pair<QString, int>> out;
    // trim(批打分组)<>'' leaves out both NULL and blank groups, which are exactly the rows the default
    // list shows, so the two never overlap.
    for (const QSqlRecord &r : db.records(QStringLiteral("select 批打分组, count(*) from ReceiverList where trim(批打分组)<>'' "
                                                         "group by 批打分组 order by 批打分组"),
                                          {}, error))
        out.append({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

bool clearBatchTable(Database &db, const QString &table, QString *error)
{
    // Only these two names may reach the delete statement, because the table name is concatenated
    // into the SQL rather than bound.
    if (table != u"ReceiverList" && table != u"MultiPrintCDHP") {
        if (error)
            *error = QStringLiteral("批量列表没有这个表：") + table;
        return false;
    }
    return db.transaction(
        [&](QString *e) {
            // The sequence step is skipped when no sqlite_sequence table exists. Either failing
            // step makes the transaction body return false.
            if (!db.exec(QStringLiteral("delete from ") + table, {}, e))
                return false;
            // The table counts its IDs in sqlite_sequence: the next row gets ID 1 again.
            return !db.tableExists(QStringLiteral("sqlite_sequence"))
                   || db.exec(QStringLiteral("delete from sqlite_sequence where name=?"), {table}, e);
        },
        error);
}

BatchRunSpec waybillRunSpec(Database &db, int templateId, const QString &templateName, const QList<int> &ids,
                            const ColumnShown &shown)
{
    BatchRunSpec spec;
    spec.kind = kWaybillKind;
    spec.templateId = templateId;
    spec.templateName = templateName;
    spec.ids = ids;
    // load holds db by reference, so db must outlive the spec. check and push each hold their own
    // copy of shown.
    spec.load = [&db](int id, QString *error) { return loadReceiverRow(db, id, error); };
    spec.check = [shown](const BatchRow &row) { return checkReceiverRow(row, shown); };
    spec.push = [shown](BillDocument &doc, const BatchRow &row) { pushReceiverRow(doc, row, shown); };
    spec.values = [](const BillDocument &doc) {
        BillValues values;
        const BillDocument *d = &doc;
        // valueOf keeps a pointer to the document it was made for, so it may only be called while
        // that document lives.
        values.valueOf = [d](const QString &code) {
            const QString v = d->printValue(code);
            // A receiver-unit box still holding kReceiverPrompt prints as empty; the box code is
            // matched case-insensitively.
            if (code.compare(WaybillBox::ReceiverUnit, Qt::CaseInsensitive) == 0 && v == kReceiverPrompt)
                return QString();
            return v;
        };
        return values;
    };
    spec.rowName = [](int id) { return QStringLiteral("编号=") + QString::number(id); };
    return spec;
}

} // namespace quillet
