/*
 * Stores the data rows of a sheet into the address book or the batch list and records what
 * happened in an ImportLog. runImport drives the run: it begins the log, optionally loads the
 * duplicate keys already stored, and prepares one insert from insertSql. It then handles rows in
 * batches, each in one db.transaction, reading every row through readImportRow and the columns in
 * ImportOptions. The Target tables tie each table column to the item it is filled from; insertSql
 * and the bind loop both walk them in the same order, so the two must stay in step. Counts, the
 * closing message and the log are written whether the run ends normally, is cancelled or fails.
 */
#include "Importer.h"

#include "core/Database.h"
#include "core/TPerson.h"
#include "core/sheets/SheetReader.h"

#include <QSet>

#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

namespace quillet {

namespace {

// Same rule as in the matching code: code points up to 0x20 are cut from both ends, so a cell of
// only spaces and tabs reads as empty.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString key(int row)
{
    // Row 5 becomes "N5".
    return u'N' + QString::number(row);
}

const QString kInfo = QStringLiteral("INFO");
const QString kLog = QStringLiteral("LOG");
const QString kErr = QStringLiteral("ERR");

// Table column <- item of the row, per scene.
struct Target {
    const char16_t *column;
    const char16_t *item;
};

// The order here is the column order of the address-book insert; the table column "分组" is filled
// from the item "批打分组", and "扩展信息" from "备注".
const Target kPersonTargets[] = {
    {u"全称", u"单位全称"},   {u"助记码", u"助记码"},       {u"国家", u"国家"},         {u"省", u"省"},
    {u"市", u"市"},           {u"镇区", u"镇区"},           {u"地址", u"地址"},         {u"邮编", u"邮政编码"},
    {u"联系人", u"联系人"},   {u"电话", u"电话"},           {u"手机", u"手机"},         {u"开户行账号", u"银行账号"},
    {u"开户银行", u"开户银行"}, {u"开户行行号", u"银行行号"}, {u"开户行地址", u"银行地址"}, {u"分组", u"批打分组"},
    {u"单位类型", u"单位类型"}, {u"扩展信息", u"备注"},
};

const Target kReceiverTargets[] = {
    {u"全称", u"单位全称"}, {u"国家", u"国家"},         {u"省", u"省"},             {u"市", u"市"},
    {u"镇区", u"镇区"},     {u"地址", u"地址"},         {u"邮编", u"邮政编码"},     {u"联系人", u"联系人"},
    {u"电话", u"电话"},     {u"手机", u"手机"},         {u"批打分组", u"批打分组"}, {u"目的站", u"目的站"},
    {u"内件说明", u"物品内容"}, {u"重量", u"重量"},     {u"件数", u"件数"},         {u"费用", u"费用"},
    {u"备注", u"备注"},     {u"保价金额", u"保价金额"}, {u"保价费", u"保价费"},     {u"体积", u"体积"},
    {u"包装费", u"包装费"}, {u"代收金额", u"代收金额"}, {u"手续费", u"手续费"},     {u"运费", u"运费"},
    {u"送货费", u"送货费"}, {u"加急费", u"加急费"},     {u"其他费", u"其他费"},     {u"自定义3", u"自定义3"},
    {u"自定义4", u"自定义4"}, {u"自定义5", u"自定义5"}, {u"金额大写1", u"金额大写1"},
};

template<size_t N>
QList<Target> targets(const Target (&t)[N])
{
    return QList<Target>(std::begin(t), std::end(t));
}

QList<Target> targetsOf(ImportScene scene)
{
    return scene == ImportScene::AddressBook ? targets(kPersonTargets) : targets(kReceiverTargets);
}

QString insertSql(ImportScene scene)
{
    QStringList cols, marks;
    for (const Target &t : targetsOf(scene)) {
        cols << QString::fromUtf16(t.column);
        marks << QStringLiteral("?");
    }
    // The address book gets an extra "排序" column written as the literal 0, so its statement has
    // one column more than it has bound values: 19 columns for 18 placeholders.
    QString table = QStringLiteral("ReceiverList");
    if (scene == ImportScene::AddressBook) {
        table = QStringLiteral("CKPersonalInfoTable");
        cols << QStringLiteral("排序");
        marks << QStringLiteral("0");
    }
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + cols.join(u',') +
           QStringLiteral(") values(") + marks.join(u',') + u')';
}

// The duplicate key of a row under the ticked criteria. The stored texts are compared
// without regard to letter case, as the look-ups of the address book do.
QString duplicateKey(const ImportOptions &o, const QString &name, const QString &contact, const QString &phone)
{
    QString k;
    if (o.byName)
        k += name.toCaseFolded();
    // 0x1f separates the three parts and is written even when a criterion is off, so fields cannot
    // run into each other. With only name and phone ticked, "Acme" and "123" give "acme", two
    // separators, then "123", while "Acme1" with "23" gives a different key.
    k += QChar(0x1f);
    if (o.byContact)
        k += contact.toCaseFolded();
    k += QChar(0x1f);
    if (o.byPhone)
        k += phone.toCaseFolded();
    return k;
}

bool anyCriterion(const ImportOptions &o)
{
    return o.byName || o.byContact || o.byPhone;
}

} // namespace

ImportLog::ImportLog(const QString &path) : m_ini(path) {}

void ImportLog::begin(const QString &fileName, int dataRows)
{
    // Erasing first keeps entries from an earlier run in the same file from mixing with this
    // run's.
    m_ini.eraseSection(kInfo);
    m_ini.eraseSection(kLog);
    m_ini.eraseSection(kErr);
    m_ini.setValue(kInfo, QStringLiteral("File"), QStringLiteral("数据文件来源:") + fileName);
    m_ini.setValue(kInfo, QStringLiteral("Total"),
                   QStringLiteral("本次任务数据共有：") + QString::number(dataRows) + QStringLiteral("行"));
}

void ImportLog::log(int row, const QString &text)
{
    m_ini.setValue(kLog, key(row), text);
}

void ImportLog::error(int row, const QString &text)
{
    m_ini.setValue(kErr, key(row), text);
}

void ImportLog::finish(const QString &message)
{
    m_ini.setValue(kInfo, QStringLiteral("Finish"), message);
}

bool ImportLog::flush(QString *error)
{
    return m_ini.flush(error);
}

QHash<QString, QString> readImportRow(const SheetData &sheet, int row, const ImportOptions &options)
{
    QHash<QString, QString> v;
    // Items whose column is below 1 are left out, so a later v.value for them gives an empty
    // string.
    for (auto it = options.columns.cbegin(); it != options.columns.cend(); ++it)
        if (it.value() >= 1)
            v.insert(it.key(), trimmed(sheet.cell(row, it.value())));
    // v[item] creates the telephone and mobile entries even when they have no column. Only the
    // first "'" is removed, wherever it is: "'0755'88" becomes "0755'88".
    for (const QString item : {QStringLiteral("电话"), QStringLiteral("手机")}) {
        QString &s = v[item];
        const qsizetype q = s.indexOf(u'\'');
        if (q >= 0)
            s.remove(q, 1);
    }
    // v[...] also creates the remark entry, so it is always present. A remark "fragile" with order
    // number "A1" gives "fragile 订单号:A1;"; with an empty remark the outer trim leaves "订单号:A1;".
    // The member ID is appended after the order number in the same way.
    QString &remark = v[QStringLiteral("备注")];
    const QString order = v.value(QStringLiteral("订单号"));
    if (options.orderIdOn && !order.isEmpty())
        remark = trimmed(trimmed(remark) + QStringLiteral(" 订单号:") + order + u';');
    const QString member = v.value(QStringLiteral("会员ID"));
    if (options.memberIdOn && !member.isEmpty())
        remark = trimmed(trimmed(remark) + QStringLiteral(" 会员ID:") + member + u';');
    if (options.scene == ImportScene::AddressBook) {
        QString &type = v[QStringLiteral("单位类型")];
        // A fixed type uses the option text unless it is blank, and then PersonKind::Counterparty.
        // Otherwise the cell keeps PersonKind::Own only on an exact match, and every other value,
        // blank included, becomes Counterparty.
        if (options.unitTypeFixed)
            type = trimmed(options.unitTypeText).isEmpty() ? PersonKind::Counterparty : trimmed(options.unitTypeText);
        else
            type = type == PersonKind::Own ? PersonKind::Own : PersonKind::Counterparty;
    }
    return v;
}

QString duplicateQuestion(const QHash<QString, QString> &row, bool byContact)
{
    const QString ending = QStringLiteral("已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！");
    const QString name = row.value(QStringLiteral("单位全称"));
    // byContact adds the contact in parentheses after the unit name; the ending is the same in
    // both forms.
    if (byContact)
        return QStringLiteral("单位\"") + name + QStringLiteral("(联系人:") + row.value(QStringLiteral("联系人")) +
               QStringLiteral(")\"") + ending;
    return QStringLiteral("单位\"") + name + u'"' + ending;
}

QString finishMessage(int stored, int skipped)
{
    QString m = QStringLiteral("导入结束，共有 ") + QString::number(stored) + QStringLiteral(" 条导入成功！") +
                QStringLiteral("\r\n");
    // The second line is added only when something was skipped; that count covers duplicates,
    // invalid rows and failed inserts alike.
    if (skipped > 0)
        m += QStringLiteral(" 其中跳过了") + QString::number(skipped) +
             QStringLiteral(" 条重复的或无效(单位、联系人、电话都为空)的记录！");
    return m;
}

ImportOutcome runImport(Database &db, const SheetData &sheet, const ImportOptions &options, ImportLog &log,
                        const QString &fileName, const ImportCallbacks &callbacks)
{
    ImportOutcome out;
    const int lastRow = sheet.rowCount();
    // Row 1 holds the titles, so a sheet of 0 or 1 rows has no data rows.
    out.dataRows = std::max(0, lastRow - 1);
    log.begin(fileName, out.dataRows);
    // A sheet of 7000 rows gives lastImported 6000 and toHandle 5999 data rows. overLimit is also
    // set when the reader itself cut the sheet short (truncated).
    const int lastImported = std::min(lastRow, kImportMaxRow);
    const int toHandle = std::max(0, lastImported - 1);
    const bool overLimit = lastRow > kImportMaxRow || sheet.truncated;

    const QString table =
        options.scene == ImportScene::AddressBook ? QStringLiteral("CKPersonalInfoTable") : QStringLiteral("ReceiverList");
    // With duplicate checking ticked but no criterion chosen, no check is made at all.
    const bool checking = options.checkDuplicates && anyCriterion(options);

    // The keys already stored, read once; the rows stored by this run are added as they go.
    QSet<QString> existing;
    if (checking) {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        QString err;
        // A failed read sets failed, which skips the prepare and every batch; the log is still
        // finished and flushed below.
        if (!db.run(q, QStringLiteral("select 全称,联系人,电话 from ") + table, {}, &err)) {
            out.failed = true;
            out.error = err;
        }
        // Stored rows are keyed with the same duplicateKey as the sheet rows, from 全称, 联系人 and 电话,
        // so both sides fold letter case the same way.
        while (!out.failed && q.next())
            existing.insert(duplicateKey(options, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    }

    const QList<Target> targets = targetsOf(options.scene);
    QSqlQuery insert = db.query();
    // Prepared once and reused for every row; each row's values are bound in the order of targets.
    if (!out.failed && !insert.prepare(insertSql(options.scene))) {
        out.failed = true;
        out.error = insert.lastError().text();
    }

    int row = 2;
    while (!out.failed && row <= lastImported) {
        // With batchRows 200 and row 2, batchEnd is 201, then 202 to 401 and so on. A batchRows of
        // 0 or below still takes one row per batch.
        const int batchEnd = std::min(lastImported, row + std::max(1, options.batchRows) - 1);
        int stored = 0, skipped = 0, blank = 0;
        QList<QString> added;
        QString err;
        const bool ok = db.transaction(
            [&](QString *) {
                for (int r = row; r <= batchEnd; ++r) {
                    // rows is indexed from 0, so sheet row r is rows[r-1]; a row past the stored
                    // list has no cells and counts as blank.
                    const QStringList cells = r - 1 < sheet.rows.size() ? sheet.rows.at(r - 1) : QStringList();
                    bool isBlank = true;
                    for (const QString &c : cells)
                        if (!trimmed(c).isEmpty()) {
                            isBlank = false;
                            break;
                        }
                    QHash<QString, QString> v = readImportRow(sheet, r, options);
                    const QString name = v.value(QStringLiteral("单位全称"));
                    const QString contact = v.value(QStringLiteral("联系人"));
                    const QString phone = v.value(QStringLiteral("电话"));
                    // A row with none of name, contact and telephone is skipped as invalid even if
                    // other cells, such as the address, are filled. blank counts only those among
                    // them with no text in any cell, matched or not.
                    if (name.isEmpty() && contact.isEmpty() && phone.isEmpty()) {
                        log.log(r, ImportText::Invalid);
                        ++skipped;
                        if (isBlank)
                            ++blank;
                        continue;
                    }
                    if (checking) {
                        const QString k = duplicateKey(options, name, contact, phone);
                        if (existing.contains(k)) {
                            // The row is skipped when asking is off or no skipDuplicate callback
                            // is set; only a callback that returns false stores the duplicate.
                            const bool skip = !options.askOnDuplicate || !callbacks.skipDuplicate ||
                                              callbacks.skipDuplicate(duplicateQuestion(v, options.byContact));
                            if (skip) {
                                // The log text depends only on whether a contact is present, not
                                // on which criteria built the key.
                                if (!contact.isEmpty())
                                    log.log(r, QStringLiteral("重复，单位：") + name + QStringLiteral(",联系人：") +
                                                   contact + QStringLiteral(",电话：") + phone);
                                else
                                    log.log(r, QStringLiteral("无效行，地址：") + v.value(QStringLiteral("地址")));
                                ++skipped;
                                continue;
                            }
                        }
                    }
                    // The group is cleared, but the row is still stored, with an empty group.
                    if (options.scene == ImportScene::AddressBook &&
                        trimmed(v.value(QStringLiteral("批打分组"))) == kDefaultIssuerGroup) {
                        // The default issuer is chosen in the address book only: one party at a time.
                        v[QStringLiteral("批打分组")].clear();
                        log.log(r, QStringLiteral("分组“默认出票人”未导入，默认出票人请在地址簿中设置，单位：") + name);
                    }
                    // Bind order follows targets, the same order insertSql used for the
                    // placeholders.
                    for (const Target &t : targets)
                        insert.addBindValue(v.value(QString::fromUtf16(t.item)));
                    // A failed insert is logged in ERR, counted as skipped, and the batch goes on.
                    // The callback still returns true, so only a failure reported by
                    // db.transaction itself fails the batch.
                    if (!insert.exec()) {
                        log.error(r, QStringLiteral("错误，单位：") + name + QStringLiteral(",联系人：") + contact +
                                         QStringLiteral(",电话：") + phone);
                        ++skipped;
                        continue;
                    }
                    ++stored;
                    // Adding the key after a successful insert makes a later row of the same sheet
                    // with the same key a duplicate too. added remembers only keys new in this
                    // batch, so they can be taken back.
                    if (checking) {
                        const QString k = duplicateKey(options, name, contact, phone);
                        if (!existing.contains(k)) {
                            existing.insert(k);
                            added << k;
                        }
                    }
                }
                return true;
            },
            &err);
        // The batch counters are added only after ok, so a failed batch contributes none of its
        // rows to stored or skipped.
        if (!ok) {
            // Nothing of this batch was kept.
            for (const QString &k : added)
                existing.remove(k);
            out.failed = true;
            out.error = err;
            break;
        }
        out.stored += stored;
        out.skipped += skipped;
        out.blank += blank;
        row = batchEnd + 1;
        // row - 2 is the number of data rows handled: after a first batch of 200, row is 202 and
        // progress gets 200 of toHandle. A false return after the last batch is not a cancel,
        // since row is then beyond lastImported.
        if (callbacks.progress && !callbacks.progress(row - 2, toHandle) && row <= lastImported) {
            out.cancelled = true;
            break;
        }
    }
    // rowLimitHit is reported only for a run that got through every row it may handle.
    if (!out.failed && !out.cancelled && overLimit)
        out.rowLimitHit = true;
    out.message = finishMessage(out.stored, out.skipped);
    // On failure the provider's error comes first, then the usual counts.
    log.finish(out.failed ? QStringLiteral("意外导入错误,E=") + out.error + QStringLiteral("\r\n") + out.message
                          : out.message);
    QString flushError;
    log.flush(&flushError);
    return out;
}

QHash<QString, QString> importItemColumns(ImportScene scene)
{
    QHash<QString, QString> out;
    // This is the inverse of the Target table, item to column; "排序" has no item and is not
    // included.
    for (const Target &t : targetsOf(scene))
        out.insert(QString::fromUtf16(t.item), QString::fromUtf16(t.column));
    return out;
}

} // namespace quillet
