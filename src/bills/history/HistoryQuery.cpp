#include "bills/history/HistoryQuery.h"

#include "bills/forms/BankBillKind.h"
#include "bills/forms/BillAmount.h"
#include "core/Database.h"
#include "core/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quillet {

namespace {

HistoryKind makeKind(const BankBillKind &bill, const QString &second, const QString &payee,
                     HistorySortRule rule = HistorySortRule::AlwaysDesc)
{
    HistoryKind k;
    k.kind = bill.kind;
    k.table = bill.table;
    // The acceptance draft's number box is labelled and listed as 票据编号, so it matches that.
    k.numberColumn = QStringLiteral("票据编号");
    k.secondColumn = second;
    k.payeeColumn = payee;
    k.sortRule = rule;
    return k;
}

QString quoted(const QString &identifier)
{
    return u'"' + identifier + u'"';
}

// The text matched literally inside LIKE ... ESCAPE '\'.
QString likeContains(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'%';
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'%';
    return out;
}

} // namespace

const QList<HistoryKind> &historyKinds()
{
    static const QList<HistoryKind> kinds{
        makeKind(chequeKind(), QStringLiteral("出票人账号"), QStringLiteral("收款人全称"),
                 HistorySortRule::FlipEachQuery),
        makeKind(depositSlipKind(), QStringLiteral("出票人全称"), QStringLiteral("收款人全称")),
        makeKind(wireTransferKind(), QStringLiteral("出票人全称"), QStringLiteral("收款人全称")),
        makeKind(cashSlipKind(), QString(), QStringLiteral("收款人全称")),
        makeKind(remittanceKind(), QStringLiteral("汇款人名称"), QStringLiteral("收款人名称")),
        makeKind(acceptanceDraftKind(), QStringLiteral("出票人全称"), QStringLiteral("收款人全称")),
    };
    return kinds;
}

const HistoryKind *findHistoryKind(const QString &kind)
{
    for (const auto &k : historyKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const QStringList &historyDateNodeNames()
{
    static const QStringList names{"今天", "最近三天", "最近一周", "最近一个月", "最近三个月",
                                   "最近一年", "本月内", "本年度内", "其他日期"};
    return names;
}

HistoryDateRange historyDateRange(HistoryDateNode node, const QDate &today)
{
    switch (node) {
    case HistoryDateNode::Today: return {today, today};
    case HistoryDateNode::Last3Days: return {today.addDays(-2), today};
    case HistoryDateNode::LastWeek: return {today.addDays(-6), today};
    case HistoryDateNode::LastMonth: return {today.addDays(-30), today};
    case HistoryDateNode::Last3Months: return {today.addDays(-90), today};
    case HistoryDateNode::LastYear: return {today.addDays(-365), today};
    case HistoryDateNode::ThisMonth: return {QDate(today.year(), today.month(), 1), today};
    case HistoryDateNode::ThisYear: return {QDate(today.year(), 1, 1), today};
    case HistoryDateNode::OtherDate: return {today.addDays(-548), today, false};
    }
    return {today, today};
}

HistoryAmountBound readHistoryAmountBound(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (const auto cents = parseBillAmountText(t))
        return {cents, false};
    return {std::nullopt, true};
}

HistoryQuery::HistoryQuery(const HistoryKind &kind) : m_kind(kind)
{
    if (m_kind.sortRule == HistorySortRule::AlwaysDesc) {
        m_sortColumn = QStringLiteral("流水号");
        m_direction = QStringLiteral("DESC");
    }
}

bool HistoryQuery::setSortColumn(const QString &column)
{
    const TableDef *table = findTable(m_kind.table);
    const ColumnDef *def = table ? table->column(column) : nullptr;
    if (!def)
        return false;
    m_sortColumn = def->name;
    return true;
}

HistoryStatement HistoryQuery::build(const HistoryFilters &f)
{
    HistoryStatement st;
    QString where;
    QVariantList values;

    auto textFilter = [&](const QString &column, const QString &text) {
        const QString t = text.trimmed();
        if (column.isEmpty() || t.isEmpty())
            return;
        if (f.exact) {
            where += QStringLiteral(" and %1=?").arg(quoted(column));
            values << t;
        } else {
            where += QStringLiteral(" and %1 like ? escape '\\'").arg(quoted(column));
            values << likeContains(t);
        }
    };
    textFilter(m_kind.numberColumn, f.number);
    textFilter(m_kind.secondColumn, f.second);
    textFilter(m_kind.payeeColumn, f.payee);

    if (!f.anyDate) {
        if (!f.from.isValid() || !f.to.isValid() || f.to < f.from) {
            st.datesValid = false;
            st.dateError = QStringLiteral("日期选择有误:\"%1>%2\"")
                               .arg(f.from.toString(QStringLiteral("yyyy-MM-dd")),
                                    f.to.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            // Stored dates are "yyyy-MM-dd HH:mm:ss" texts, so the bounds compare as text.
            where += QStringLiteral(" and %1>=? and %1<=?").arg(quoted(m_kind.dateColumn));
            values << f.from.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                   << f.to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        }
    }

    // Amounts are plain texts ("1234.50"); val() reads them as numbers. A bound in cents
    // divided by 100 is the same double val() makes of the same decimal text.
    auto amountBound = [&](const QString &text, const char *op, bool *invalid) {
        const HistoryAmountBound b = readHistoryAmountBound(text);
        *invalid = b.invalid;
        if (!b.cents)
            return;
        where += QStringLiteral(" and val(%1)%2?").arg(quoted(m_kind.amountColumn), QLatin1String(op));
        values << double(*b.cents) / 100.0;
    };
    amountBound(f.amountFrom, ">=", &st.amountFromInvalid);
    amountBound(f.amountTo, "<=", &st.amountToInvalid);

    const QString from = QStringLiteral("SELECT * FROM ") + quoted(m_kind.table);
    st.sql = from;
    if (!where.isEmpty())
        st.sql += QStringLiteral(" where 1=1") + where;
    if (!m_sortColumn.isEmpty()) {
        if (m_kind.sortRule == HistorySortRule::FlipEachQuery)
            m_direction = m_direction == QLatin1String("DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
        st.sql += QStringLiteral(" order by %1 %2").arg(quoted(m_sortColumn), m_direction);
    }
    st.amountSql = QStringLiteral("SELECT %1 FROM %2").arg(quoted(m_kind.amountColumn), quoted(m_kind.table));
    if (!where.isEmpty())
        st.amountSql += QStringLiteral(" where 1=1") + where;
    st.values = values;
    return st;
}

QString historyCountText(qint64 rows)
{
    return QStringLiteral("( 共检索到 %1条记录)").arg(rows);
}

QString historySumText(Cents sum)
{
    return QStringLiteral("金额汇总:￥") + amountFigures(sum, QString(), false);
}

Cents sumAmountTexts(const QStringList &texts)
{
    Cents sum = 0;
    for (const QString &t : texts) {
        const auto cents = parseBillAmountText(t);
        if (!cents)
            continue; // not an amount: counts as 0
        Cents next = 0;
        if (__builtin_add_overflow(sum, *cents, &next))
            return sum; // beyond any real total; keep what was summed
        sum = next;
    }
    return sum;
}

HistoryRunner::Outcome HistoryRunner::run(const HistoryStatement &st, QString *error,
                                          const std::function<bool(const HistoryStatement &, QString *)> &loadRows)
{
    if (!st.datesValid)
        return NotRun;
    if (m_last && *m_last == st)
        return Unchanged;

    QString err;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    if (!m_db.run(q, st.amountSql, st.values, &err)) {
        if (error)
            *error = err;
        return Failed;
    }
    qint64 rows = 0;
    QStringList amounts;
    while (q.next()) {
        ++rows;
        amounts << q.value(0).toString();
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return Failed;
    }
    if (loadRows && !loadRows(st, &err)) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("database error") : err;
        return Failed;
    }
    m_rows = rows;
    m_sum = sumAmountTexts(amounts);
    m_last = st;
    ++m_runs;
    return Ran;
}

} // namespace quillet
