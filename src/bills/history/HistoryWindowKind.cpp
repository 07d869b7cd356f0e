#include "bills/history/HistoryWindowKind.h"

#include "bills/forms/BankBillKind.h"
#include "bills/forms/BankBillStore.h"
#include "core/Database.h"

namespace quillet {

namespace {

HistoryWindowKind entry(const BankBillKind &bill, const char *suffix, const QString &caption,
                        const QString &formCommand, const QString &exportTitle)
{
    HistoryWindowKind k;
    k.windowName = QStringLiteral("TfmSearch_") + QLatin1String(suffix);
    k.caption = caption;
    k.query = *findHistoryKind(bill.kind);
    k.itemName = bill.kind;
    k.dblOpenKey = QLatin1String(suffix) + QStringLiteral("View_DBLOPEN");
    k.formCommand = formCommand;
    k.formKind = bill.kind;
    k.exportTitle = exportTitle;
    return k;
}

QList<HistoryWindowKind> buildKinds()
{
    QList<HistoryWindowKind> kinds;

    HistoryWindowKind zp = entry(chequeKind(), "ZP", QStringLiteral("支票查询"), QStringLiteral("m_new_zp"),
                                 QStringLiteral("支票历史开票"));
    zp.secondLabel = QStringLiteral("出票帐号：");
    zp.secondPickerTitle = QStringLiteral("选择支票账户");
    zp.secondPickField = HistoryPickField::Account;
    zp.maskedColumns = {QStringLiteral("支付密码")};
    zp.statusColours = true;
    zp.chequeQueryError = true;
    zp.voids = true;
    zp.modifiesNumber = true;
    zp.recordsNumbers = true;
    zp.recordBankColumn = QStringLiteral("付款行名称");
    zp.recordPickerTitle = QStringLiteral("选取支票账户");
    kinds << zp;

    HistoryWindowKind jzd = entry(depositSlipKind(), "JZD", QStringLiteral("进账单查询"), QStringLiteral("m_new_jzd"),
                                  QStringLiteral("进账单历史开票"));
    jzd.secondLabel = QStringLiteral("出票单位：");
    jzd.secondPickerTitle = QStringLiteral("选择出票单位");
    kinds << jzd;

    HistoryWindowKind dhd = entry(wireTransferKind(), "DHD", QStringLiteral("电汇单查询"), QStringLiteral("m_new_dhd"),
                                  QStringLiteral("电汇单历史开票"));
    dhd.secondLabel = QStringLiteral("汇款/申请单位：");
    dhd.secondPickerTitle = QStringLiteral("选择汇款或申请单位");
    dhd.statusColours = true;
    dhd.voids = true;
    dhd.voidCaption = QStringLiteral("作废选中");
    dhd.modifiesNumber = true;
    dhd.modifyMenuName = QStringLiteral("N3");
    dhd.recordsNumbers = true;
    dhd.recordBankColumn = QStringLiteral("出票人开户行");
    dhd.recordPickerTitle = QStringLiteral("选取单位账户");
    kinds << dhd;

    HistoryWindowKind jkd = entry(cashSlipKind(), "JKD", QStringLiteral("现金缴款单查询"), QStringLiteral("m_new_JKD"),
                                  QStringLiteral("缴款单历史开票"));
    kinds << jkd;

    HistoryWindowKind jwh = entry(remittanceKind(), "JWH", QStringLiteral("境外汇款申请书查询"),
                                  QStringLiteral("m_new_JWH"), QStringLiteral("境外汇款申请书历史开票"));
    jwh.secondLabel = QStringLiteral("汇款/申请单位：");
    jwh.secondPickerTitle = QStringLiteral("选择汇款或申请单位");
    jwh.statusColours = true;
    jwh.voids = true;
    jwh.voidCaption = QStringLiteral("作废选中");
    kinds << jwh;

    HistoryWindowKind cdhp = entry(acceptanceDraftKind(), "CDHP", QStringLiteral("承兑汇票查询"),
                                   QStringLiteral("m_new_cdhp"), QStringLiteral("承兑汇票历史开票"));
    cdhp.secondLabel = QStringLiteral("出票单位：");
    cdhp.secondPickerTitle = QStringLiteral("选择付款单位");
    cdhp.statusColours = true;
    cdhp.voids = true;
    cdhp.writesNumbers = true;
    kinds << cdhp;
    return kinds;
}

// "?,?,?" for n values.
QString placeholders(qsizetype n)
{
    QString s;
    s.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

// Runs `sqlHead + "(?,…)"` over the keys in slices inside one transaction; rows changed.
int updateByKeys(Database &db, const QString &sqlHead, const QVariantList &leading, const QVariantList &keys,
                 QString *error)
{
    constexpr qsizetype kSlice = 500;
    int total = 0;
    const bool ok = db.transaction(
        [&](QString *err) {
            for (qsizetype at = 0; at < keys.size(); at += kSlice) {
                const QVariantList slice = keys.mid(at, kSlice);
                int changed = 0;
                if (!db.exec(sqlHead + u'(' + placeholders(slice.size()) + u')', leading + slice, err, &changed))
                    return false;
                total += changed;
            }
            return true;
        },
        error);
    return ok ? total : -1;
}

} // namespace

const QList<HistoryWindowKind> &historyWindowKinds()
{
    static const QList<HistoryWindowKind> kinds = buildKinds();
    return kinds;
}

const HistoryWindowKind *findHistoryWindowKind(const QString &kind)
{
    for (const auto &k : historyWindowKinds())
        if (k.query.kind == kind)
            return &k;
    return nullptr;
}

const HistoryWindowKind *historyWindowKindForCommand(const QString &command)
{
    for (const BankBillKind *bill : bankBillKinds())
        if (!bill->historyCommand.isEmpty() && bill->historyCommand == command)
            return findHistoryWindowKind(bill->kind);
    return nullptr;
}

HistoryRowColours historyRowColours(const QString &status, bool selected)
{
    if (selected)
        return {QColor(Qt::blue), QColor(Qt::white)};
    if (status == kStatusVoided)
        return {QColor(Qt::red), QColor(Qt::white)};
    if (status == kStatusUsed)
        return {QColor(Qt::yellow), QColor(Qt::black)};
    return {QColor(Qt::white), QColor(Qt::black)};
}

int voidHistoryBills(Database &db, const HistoryKind &kind, const QVariantList &runningNos, QString *error)
{
    return updateByKeys(db,
                        // Rows already voided are not counted as voided now.
                        QStringLiteral("update %1 set 票据状态=? where ifnull(票据状态,'')<>? and 流水号 in")
                            .arg(Database::quoteIdentifier(kind.table)),
                        {kStatusVoided, kStatusVoided}, runningNos, error);
}

int setHistoryBillNumber(Database &db, const HistoryKind &kind, const QVariantList &runningNos,
                         const QString &number, QString *error)
{
    return updateByKeys(db,
                        QStringLiteral("update %1 set 票据编号=? where 流水号 in")
                            .arg(Database::quoteIdentifier(kind.table)),
                        {number}, runningNos, error);
}

int clearHistoryTable(Database &db, const HistoryKind &kind, QString *error)
{
    int deleted = 0;
    if (!db.exec(QStringLiteral("delete from ") + Database::quoteIdentifier(kind.table), {}, error, &deleted))
        return -1;
    return deleted;
}

QString recordFailedMessage(const QString &number, const QString &error)
{
    return QStringLiteral("登记票据“") + number + QStringLiteral("”失败！可能该票据号码已经登记过了！") + error;
}

QStringList recordHistoryNumbers(Database &db, const HistoryWindowKind &kind, const QStringList &numbers,
                                 const RecordedDrawer &drawer, int *written,
                                 const std::function<void(const QString &)> &progress)
{
    QStringList failures;
    int count = 0;
    const QString table = Database::quoteIdentifier(kind.query.table);
    const QString bank = Database::quoteIdentifier(kind.recordBankColumn);
    for (const QString &number : numbers) {
        if (progress)
            progress(number);
        QString error;
        // The table has no unique key: a number already there is refused here, never written twice.
        const auto found = db.scalar(QStringLiteral("select count(*) from %1 where 票据编号=?").arg(table), {number},
                                     &error);
        if (!found) {
            failures << recordFailedMessage(number, error);
            continue;
        }
        if (found->toLongLong() > 0) {
            failures << recordFailedMessage(number, QString());
            continue;
        }
        if (!db.exec(QStringLiteral("insert into %1 (票据编号,票据状态,模板种类,出票人全称,出票人账号,%2,金额) "
                                    "values(?,?,?,?,?,?,?)")
                         .arg(table, bank),
                     {number, kStatusUnused, drawer.templateName, drawer.name, drawer.account, drawer.bank,
                      QStringLiteral("0")},
                     &error)) {
            failures << recordFailedMessage(number, error);
            continue;
        }
        ++count;
    }
    if (written)
        *written = count;
    return failures;
}

} // namespace quillet
