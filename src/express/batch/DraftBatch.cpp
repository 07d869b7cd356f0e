/*
 * Turns rows of the acceptance-draft batch table MultiPrintCDHP into print input, and fills that
 * table. draftRunSpec ties loadDraftRow, checkDraftRow and pushDraftRow into a BatchRunSpec, and
 * the check and the push share one currency-code cache. readIssueDate is used by both the check
 * and the push. listDraftIds picks the row IDs for the grid or a run, and writeDraftNumbers stamps
 * 票据编号 on them. Import runs from draftImportTargets through matchDraftColumns, which maps sheet
 * titles to columns, to importDraftRows. copyDraftsToBatch fills the list from saved drafts in
 * DataCDHPTable.
 */
#include "DraftBatch.h"

#include "bills/BillDocument.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BankBillKind.h"
#include "bills/forms/BillAmount.h"
#include "bills/history/BillNumbers.h"
#include "core/Database.h"
#include "core/Lookups.h"
#include "core/sheets/SheetReader.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

namespace {

QString col(const BatchRow &row, const char16_t *name)
{
    return row.value(QString::fromUtf16(name));
}

// Column -> box, pushed as they stand.
const std::pair<const char16_t *, const char16_t *> kDraftBoxes[] = {
    {u"收款人全称", u"zdInComp"},   {u"收款人账号", u"zdInBankAcct"}, {u"收款人开户行", u"zdInBank"},
    {u"出票人全称", u"zdOutComp"},  {u"出票人账号", u"zdOutBankAcct"}, {u"付款行名称", u"zdOutBank"},
    {u"付款行地址", u"zdOutBankAddr"}, {u"付款行行号", u"zdOutBankNO"}, {u"承兑协议号", u"zdCDXYBH"},
    {u"备注", u"zdRemark"},
};

} // namespace

QDate readIssueDate(const QString &text)
{
    QString t = text.trimmed();
    // A blank text gives an invalid date, which pushDraftRow takes as keeping the document's issue
    // date and checkDraftRow does not report.
    if (t.isEmpty())
        return {};
    // Unifies the separators so one set of dash formats covers slash and dot input: a text written
    // as yyyy/M/d becomes yyyy-M-d.
    t.replace(u'/', u'-').replace(u'.', u'-');
    const QDateTime dt = fromDbDateTime(t);
    if (dt.isValid())
        return dt.date();
    // When fromDbDateTime cannot read the whole text, only the day part before a blank or a 'T' is
    // tried, so a time it cannot read does not reject the date.
    const QString day = t.section(u' ', 0, 0).section(u'T', 0, 0);
    // Single- and double-digit month and day are both accepted and the first format that reads
    // wins; when none reads, the invalid QDate below counts as unreadable.
    for (const char *f : {"yyyy-M-d", "yyyy-MM-dd", "yyyy-M-dd", "yyyy-MM-d"}) {
        const QDate d = QDate::fromString(day, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

void pushDraftRow(BillDocument &doc, const BatchRow &row, const MoneyCodeOf &moneyCode)
{
    const BankBillKind &kind = acceptanceDraftKind();
    // The text columns go to their boxes untrimmed, in kDraftBoxes order.
    for (const auto &[column, code] : kDraftBoxes)
        doc.setValue(QString::fromUtf16(code), col(row, column));
    // An empty or unreadable date of issue keeps the document's own issue date; checkDraftRow
    // reports the unreadable case before a run.
    const QDate issue = readIssueDate(col(row, u"出票日期"));
    if (issue.isValid())
        doc.setIssueDate(issue);
    // The due text is set, trimmed, before applyDueDate is called, so the completion works on this
    // row's value.
    doc.setValue(kind.dueDateCode, col(row, u"汇票到期日").trimmed());
    applyDueDate(kind, doc);
    // An empty currency keeps the document's currency; with no lookup given, the code is set
    // empty.
    const QString money = col(row, u"币种").trimmed();
    if (!money.isEmpty())
        doc.setMoney(money, moneyCode ? moneyCode(money) : QString());
    // Only the cents are used and the check's status is not looked at here; checkDraftRow is where
    // a bad amount is reported.
    doc.setAmount(checkBillAmount(col(row, u"金额").trimmed()).cents);
}

QString checkDraftRow(const BatchRow &row, const MoneyCodeOf &moneyCode)
{
    // Every problem is collected rather than stopping at the first, and the texts are joined with
    // '；'. An empty result means the row may print.
    QStringList why;
    const QString amount = col(row, u"金额").trimmed();
    const BillAmountCheck check = checkBillAmount(amount);
    if (check.status == BillAmountCheck::NotANumber)
        why << QStringLiteral("金额“") + amount + QStringLiteral("”：") + kAmountNotANumber;
    else if (check.status == BillAmountCheck::OutOfRange)
        why << QStringLiteral("金额“") + amount + QStringLiteral("”：") + kAmountOutOfRange;
    const QString issueText = col(row, u"出票日期").trimmed();
    const QDate issue = readIssueDate(issueText);
    if (!issueText.isEmpty() && !issue.isValid())
        why << QStringLiteral("出票日期“") + issueText + QStringLiteral("”不是有效的日期");
    const QString due = col(row, u"汇票到期日").trimmed();
    // A due text holding '年' is not checked. Otherwise an absolute date is tried first. Then
    // readDueDate resolves a relative text from the row's date of issue, or from today when that
    // date is missing or unreadable. An empty optional counts as unreadable.
    if (!due.isEmpty() && !due.contains(u'年')) {
        // Stored due dates are ISO texts; typed ones may be relative ("+30", "30天后").
        const QDate dueDate = readIssueDate(due).isValid() ? readIssueDate(due)
                                                           : readDueDate(due, issue.isValid() ? issue : QDate::currentDate())
                                                                 .value_or(QDate());
        if (!dueDate.isValid())
            why << QStringLiteral("汇票到期日“") + due + QStringLiteral("”不是有效的日期");
    }
    const QString money = col(row, u"币种").trimmed();
    // An unknown currency is reported only when a lookup is given; without one, every currency
    // passes.
    if (!money.isEmpty() && moneyCode && moneyCode(money).isEmpty())
        why << QStringLiteral("币种“") + money + QStringLiteral("”不存在");
    return why.join(QStringLiteral("；"));
}

const QStringList &draftFilterColumns()
{
    static const QStringList columns{QStringLiteral("票据编号"),   QStringLiteral("收款人全称"), QStringLiteral("收款人账号"),
                                     QStringLiteral("收款人开户行"), QStringLiteral("出票人全称"), QStringLiteral("出票人账号"),
                                     QStringLiteral("付款行名称"), QStringLiteral("付款行行号"), QStringLiteral("批打分组"),
                                     QStringLiteral("模板种类")};
    return columns;
}

QList<int> listDraftIds(Database &db, const QString &column, bool contains, const QString &key, const QString &order,
                        bool descending, QString *error)
{
    const QStringList columns = db.columnNames(kDraftBatchTable);
    // Names from the caller are matched case-insensitively against the table's real columns, and
    // only the real spelling is quoted into the SQL. The key itself goes only as a bind value. For
    // example, an order of "id" becomes "ID".
    const auto real = [&](const QString &name) -> QString {
        for (const QString &c : columns)
            if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return c;
        return {};
    };
    QString sql = QStringLiteral("select ID from MultiPrintCDHP");
    QVariantList binds;
    // A blank key means no filter, so in that case the filter column is never checked.
    if (!key.trimmed().isEmpty()) {
        const QString c = real(column);
        if (c.isEmpty()) {
            if (error)
                *error = QStringLiteral("没有这一列：") + column;
            return {};
        }
        // contains wraps the bound key as '%'||?||'%' in a like; otherwise the column must equal
        // the key exactly.
        sql += contains ? QStringLiteral(" where (") + Database::quoteIdentifier(c) + QStringLiteral(" like '%'||?||'%')")
                        : QStringLiteral(" where (") + Database::quoteIdentifier(c) + QStringLiteral("=?)");
        binds << key.trimmed();
    }
    const QString by = order.trimmed().isEmpty() ? QStringLiteral("ID") : real(order);
    if (by.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有这一列：") + order;
        return {};
    }
    sql += QStringLiteral(" order by ") + Database::quoteIdentifier(by) + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QList<int> ids;
    // A database failure is left to db.column to report through error; the loop takes whatever it
    // returned.
    for (const QString &v : db.column(sql, binds, error))
        ids << v.toInt();
    return ids;
}

std::optional<BatchRow> loadDraftRow(Database &db, int id, QString *error)
{
    QString e;
    // A query error gives nullopt with *error set. A missing row gives nullopt with *error
    // untouched, so callers tell the two apart by the error text.
    const QList<QSqlRecord> rows = db.records(QStringLiteral("select * from MultiPrintCDHP where ID=?"), {id}, &e);
    if (!e.isEmpty()) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    if (rows.isEmpty())
        return std::nullopt;
    BatchRow row;
    const QSqlRecord &r = rows.first();
    // Every field is kept as text, so a NULL value becomes an empty text.
    for (int i = 0; i < r.count(); ++i) {
        QString v = r.value(i).toString();
        // Dates come back as stored ("2024-05-20 00:00:00"): the day is what prints.
        if ((r.fieldName(i) == u"出票日期" || r.fieldName(i) == u"汇票到期日") && v.endsWith(QStringLiteral(" 00:00:00")))
            v.chop(9);
        row.insert(r.fieldName(i), v);
    }
    return row;
}

BatchRunSpec draftRunSpec(Database &db, int templateId, const QString &templateName, const QList<int> &ids)
{
    BatchRunSpec spec;
    const BankBillKind &kind = acceptanceDraftKind();
    spec.kind = kind.kind;
    spec.templateId = templateId;
    spec.templateName = templateName;
    spec.ids = ids;
    // The check and push lambdas each hold a copy of moneyCode, and the copies share this one
    // cache. Each currency name is therefore looked up in the database once per spec, unknown
    // names (empty code) included.
    auto codes = std::make_shared<QHash<QString, QString>>();
    MoneyCodeOf moneyCode = [&db, codes](const QString &name) {
        const auto it = codes->constFind(name);
        if (it != codes->constEnd())
            return *it;
        const QString code = getMoneyCodeByName(db, name);
        codes->insert(name, code);
        return code;
    };
    // The load lambda and moneyCode hold db by reference, so db must outlive the returned spec and
    // every call made through it.
    spec.load = [&db](int id, QString *error) { return loadDraftRow(db, id, error); };
    spec.check = [moneyCode](const BatchRow &row) { return checkDraftRow(row, moneyCode); };
    spec.push = [moneyCode](BillDocument &doc, const BatchRow &row) { pushDraftRow(doc, row, moneyCode); };
    spec.values = [&kind](const BillDocument &doc) { return bankPrintValues(kind, doc); };
    spec.rowName = [](int id) { return QStringLiteral("ID=") + QString::number(id); };
    return spec;
}

bool writeDraftNumbers(Database &db, const QList<int> &ids, const QString &first, QString *error)
{
    // An empty id list succeeds without touching the database.
    if (ids.isEmpty())
        return true;
    QStringList numbers;
    // A single row takes `first` exactly as typed. Only several rows go through writeBillNumbers,
    // which must give one number per id; otherwise the whole write is refused before any update.
    if (ids.size() == 1) {
        numbers << first;
    } else {
        const BillNumberList list = writeBillNumbers(first, int(ids.size()));
        if (!list.error.isEmpty() || list.numbers.size() != ids.size()) {
            if (error)
                *error = list.error.isEmpty() ? QStringLiteral("票据编号错误") : list.error;
            return false;
        }
        numbers = list.numbers;
    }
    // numbers[i] goes to ids[i]. The first failing update returns false out of the transaction
    // body and ends the loop.
    return db.transaction(
        [&](QString *e) {
            for (int i = 0; i < ids.size(); ++i)
                if (!db.exec(QStringLiteral("update MultiPrintCDHP set 票据编号=? where ID=?"), {numbers[i], ids[i]}, e))
                    return false;
            return true;
        },
        error);
}

const QList<DraftImportTarget> &draftImportTargets()
{
    // Built once, on the first call. The order of defs is the order of the returned list, and it
    // is also the column order importDraftRows inserts.
    static const QList<DraftImportTarget> targets = [] {
        struct Def {
            const char16_t *column, *box, *caption;
            std::initializer_list<const char16_t *> titles;
        };
        const Def defs[] = {
            {u"票据编号", u"cbCheckNO", u"票据编号:", {u"票据编号", u"编号"}},
            {u"出票日期", u"cbCheckDate", u"出票日期:", {u"出票日期", u"开票日期"}},
            {u"汇票到期日", u"cbTimeoutDate", u"汇票到期日:", {u"汇票到期日", u"汇票到期日期", u"到期日期"}},
            {u"币种", u"cbMoneyType", u"币种:", {u"币种", u"货币名称", u"货币"}},
            {u"金额", u"cbAmount", u"金额:", {u"金额", u"总金额", u"承兑金额"}},
            {u"收款人全称", u"cbInComp", u"收款人全称:", {u"收款人全称", u"收款单位", u"收款公司", u"收款单位全称"}},
            {u"收款人账号", u"cbInBankAcct", u"收款人账号:", {u"收款人账号", u"收款人帐号", u"收款账号", u"收款帐号"}},
            {u"收款人开户行", u"cbInBankName", u"收款人开户行:", {u"收款人开户行", u"收款银行", u"收款人银行", u"收款人开户银行"}},
            {u"自定义3", u"cbDef3", u"自定义3:", {u"自定义3", u"自定义三"}},
            {u"自定义2", u"cbDef2", u"自定义2:", {u"自定义2", u"自定义二"}},
            {u"自定义1", u"cbDef1", u"自定义1:", {u"自定义1", u"自定义一"}},
            {u"出票人全称", u"cbOutComp", u"出票人全称:", {u"出票人全称", u"出票公司全称", u"出票公司"}},
            {u"付款行行号", u"cbOutBankNO", u"付款行行号:", {u"出票银行行号", u"付款行行号"}},
            {u"付款行名称", u"cbOutBankName", u"付款行全称:", {u"付款行全称", u"付款行名称", u"付款银行", u"出票人银行"}},
            {u"付款行地址", u"cbOutBankAddr", u"付款行地址:", {u"付款行地址", u"出票人银行地址"}},
            {u"出票人账号", u"cbOutBankAcct", u"出票人账号:", {u"出票人账号", u"出票人帐号", u"出票账号", u"付款账号"}},
            {u"承兑协议号", u"cbCDXYNO", u"承兑协议号:", {u"承兑协议编号", u"承兑协议号"}},
            {u"批打分组", u"cbGroups", u"分组:", {u"分组", u"批打分组"}},
        };
        QList<DraftImportTarget> out;
        for (const Def &d : defs) {
            // The titles stay as written; matchDraftColumns compares them with lower-cased sheet
            // titles.
            DraftImportTarget t{QString::fromUtf16(d.column), QString::fromUtf16(d.box), QString::fromUtf16(d.caption), {}};
            for (const char16_t *title : d.titles)
                t.titles << QString::fromUtf16(title);
            out.append(t);
        }
        return out;
    }();
    return targets;
}

QStringList draftColumnEntries(const QStringList &titles)
{
    QStringList entries;
    // Only the first 61 titles are offered. A blank title is skipped but keeps its position, so
    // titles {"金额", " ", "币种"} give "列1:金额" and "列3:币种".
    for (int i = 0; i < titles.size() && i < 61; ++i)
        if (!titles[i].trimmed().isEmpty())
            entries << QStringLiteral("列") + QString::number(i + 1) + u':' + titles[i].trimmed();
    return entries;
}

QHash<QString, int> matchDraftColumns(const QStringList &titles)
{
    QHash<QString, int> matching;
    for (int i = 0; i < titles.size() && i < 61; ++i) {
        // Runs of blanks are halved until single, so "收款   单位" (three blanks) becomes "收款 单位"
        // after two passes.
        QString title = titles[i].trimmed().toLower();
        while (title.contains(QStringLiteral("  ")))
            title.replace(QStringLiteral("  "), QStringLiteral(" "));
        if (title.isEmpty())
            continue;
        // The stored number is 1-based (i + 1), which is the column numbering importDraftRows
        // passes to sheet.cell.
        for (const DraftImportTarget &t : draftImportTargets())
            if (t.titles.contains(title))
                matching.insert(t.column, i + 1); // a later column replaces an earlier one
    }
    return matching;
}

DraftImportResult importDraftRows(Database &db, const SheetData &sheet, const QHash<QString, int> &matching)
{
    DraftImportResult result;
    QStringList columns;
    for (const DraftImportTarget &t : draftImportTargets())
        columns << t.column;
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << Database::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    // Every target column is inserted for each row, with 票据状态 fixed to '0'. The statement text is
    // built once and reused with the one query q for all rows.
    const QString sql = QStringLiteral("insert into MultiPrintCDHP(") + quoted.join(u',') + QStringLiteral(",票据状态) values(")
                        + marks.join(u',') + QStringLiteral(",'0')");
    QSqlQuery q = db.query();
    // Row 1 holds the titles, so data starts at row 2 and stops at kSheetMaxRows. Rows past that
    // limit are dropped and only flagged through truncated.
    const int last = std::min(sheet.rowCount(), kSheetMaxRows);
    result.truncated = sheet.truncated || sheet.rowCount() > kSheetMaxRows;
    for (int r = 2; r <= last; ++r) {
        QVariantList binds;
        for (const QString &c : columns) {
            const int n = matching.value(c, 0);
            // Unmatched columns get an empty text rather than NULL, and matched cells are trimmed.
            binds << (n > 0 ? sheet.cell(r, n).trimmed() : QString(QStringLiteral("")));
        }
        QString error;
        // A failing row is counted and the import goes on with the next one; rows stored before it
        // stay.
        if (db.run(q, sql, binds, &error)) {
            ++result.stored;
        } else {
            ++result.failed;
            const int payee = matching.value(QStringLiteral("收款人全称"), 0);
            const int amount = matching.value(QStringLiteral("金额"), 0);
            // Failures are keyed N1, N2, … in the order they occur. The raw payee and amount cells
            // identify the row, and they are empty when those columns are not matched.
            result.errors.append({QStringLiteral("N") + QString::number(result.failed),
                                  (payee ? sheet.cell(r, payee) : QString()) + QStringLiteral(",金额:")
                                 + (amount ? sheet.cell(r, amount) : QString()) + QStringLiteral(",错误：") + error});
        }
    }
    result.message = QStringLiteral("导入完成，共有 ") + QString::number(result.stored) + QStringLiteral(" 条导入成功！")
                     + QStringLiteral("\r\n");
    if (result.failed > 0)
        result.message += QStringLiteral(" 其中跳过了") + QString::number(result.failed)
                          + QStringLiteral(" 条重复的或无效(空数据或数据格式错误)的记录！");
    // The row-limit notice goes in front of the counts.
    if (result.truncated)
        result.message = rowLimitMessage() + QStringLiteral("\r\n") + result.message;
    return result;
}

int copyDraftsToBatch(Database &db, const QList<int> &runningNumbers, const QString &group, int *copied, QString *error)
{
    static const QString columns = QStringLiteral(
        "模板种类,票据编号,出票日期,承兑协议号,币种,金额,汇票到期日,收款人全称,收款人账号,收款人开户行,出票人全称,"
        "出票人账号,付款行名称,付款行地址,付款行行号,自定义1,自定义2,自定义3,其他选项");
    // Copies with INSERT … SELECT, one statement per running number, with the group as the first
    // bind. A number without a saved draft inserts nothing and adds 0, without error.
    const QString sql = QStringLiteral("insert into MultiPrintCDHP (") + columns + QStringLiteral(",批打分组) select ")
                        + columns + QStringLiteral(",? from DataCDHPTable where 流水号=?");
    // The default list is the empty group: a null name is stored as an empty text.
    const QString groupText = group.isNull() ? QStringLiteral("") : group;
    int n = 0;
    for (int number : runningNumbers) {
        int affected = 0;
        // No transaction wraps the loop. On a failure the rows copied so far stay, *copied reports
        // them, and -1 is returned.
        if (!db.exec(sql, {groupText, number}, error, &affected)) {
            if (copied)
                *copied = n;
            return -1;
        }
        // affected can exceed 1 when more than one row of DataCDHPTable has that 流水号.
        n += affected;
    }
    if (copied)
        *copied = n;
    return n;
}

} // namespace quillet
