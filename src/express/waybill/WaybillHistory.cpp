/*
 * Builds the SQL that lists saved waybills from the history filters, counts and totals the listed
 * rows, and writes a late waybill number or remark onto one stored row. WaybillHistoryQuery turns
 * the filters into a HistoryStatement with every typed value bound. WaybillHistoryRunner runs the
 * statement's count and its charge column, and sums the charges with waybillChargeValue in
 * ten-thousandths. It keeps the last statement that ran so that an identical one is skipped until
 * forget() is called. Both statements take the same bound values in the same order.
 */
#include "WaybillHistory.h"

#include "core/Database.h"
#include "core/Lookups.h"
#include "core/Schema.h"

#include <QSqlQuery>

namespace quillet {

namespace {

// The charge column that amountSql reads and that the runner sums.
const QString kSumColumn = QStringLiteral("总费用");

QString quoted(const QString &column)
{
    return Database::quoteIdentifier(column);
}

// Shared by both afterwards-edits. It returns Skipped without touching the database when the
// answer is empty or the running number is not positive. A statement that runs but changes no row
// counts as Failed, because the row has gone.
WaybillEdit setColumnAfterwards(Database &db, const QString &column, int runningNo, const QString &answer,
                                QString *error)
{
    if (answer.isEmpty() || runningNo <= 0)
        return WaybillEdit::Skipped;
    QString err;
    int changed = 0;
    // The column is quoted, not bound, so only fixed column names from the callers reach this
    // text; `changed` receives the number of rows the update touched.
    if (!db.exec(QStringLiteral("update DataKDDTable set %1=? where 流水号=?").arg(quoted(column)), {answer, runningNo},
                 &err, &changed)) {
        if (error)
            *error = err;
        return WaybillEdit::Failed;
    }
    // A zero count means no row has that running number, for example one deleted from the history
    // after it was listed.
    if (changed == 0) {
        if (error)
            *error = QStringLiteral("该快递单已不存在（流水号：") + QString::number(runningNo) + u')';
        return WaybillEdit::Failed;
    }
    return WaybillEdit::Updated;
}

} // namespace

// Until a grid title is clicked, the list is sorted by running number.
WaybillHistoryQuery::WaybillHistoryQuery() : m_sortColumn(QStringLiteral("流水号")) {}

// The column name is checked against the DataKDDTable definition before it is stored, so build()
// never quotes an unknown column into the order clause. On a miss, the previous sort column stays.
bool WaybillHistoryQuery::setSortColumn(const QString &column)
{
    const TableDef *table = findTable(QStringLiteral("DataKDDTable"));
    const ColumnDef *def = table ? table->column(column) : nullptr;
    if (!def)
        return false;
    // The name is stored as the table definition spells it, not as the caller passed it.
    m_sortColumn = def->name;
    return true;
}

// Each filter that is not blank after trimming adds one " and (...)" clause and its values, in the
// same order as its placeholders. The clauses therefore join after the "where 1=1" of sql and
// after the non-blank test of amountSql alike.
HistoryStatement WaybillHistoryQuery::build(const WaybillHistoryFilters &f) const
{
    HistoryStatement st;
    QString where;
    QVariantList values;

    // In exact mode the trimmed text must equal the column. Otherwise it is wrapped by
    // likeContains and matched with the shared escape clause, so wildcard characters the clerk
    // types are matched literally.
    const auto oneColumn = [&](const QString &column, const QString &text) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (f.exact) {
            where += QStringLiteral(" and (%1=?)").arg(quoted(column));
            values << t;
        } else {
            where += QStringLiteral(" and (%1 like ?%2)").arg(quoted(column), kLikeEscape);
            values << likeContains(t);
        }
    };
    // A sender or receiver matches on either the unit or the contact column, so the text is bound
    // twice, once for each placeholder.
    const auto eitherColumn = [&](const QString &a, const QString &b, const QString &text) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (f.exact) {
            where += QStringLiteral(" and ((%1=?) or (%2=?))").arg(quoted(a), quoted(b));
            values << t << t;
        } else {
            where += QStringLiteral(" and ((%1 like ?%3) or (%2 like ?%3))").arg(quoted(a), quoted(b), kLikeEscape);
            values << likeContains(t) << likeContains(t);
        }
    };
    oneColumn(QStringLiteral("快递单号"), f.number);
    eitherColumn(QStringLiteral("寄件单位"), QStringLiteral("寄件联系人"), f.sender);
    eitherColumn(QStringLiteral("收件单位"), QStringLiteral("收件联系人"), f.receiver);
    // Dates filter only when "any date" is off. A missing bound, or an end before the start, marks
    // the statement not valid; the runner then returns NotRun, and no date clause is added.
    if (!f.anyDate) {
        if (!f.from.isValid() || !f.to.isValid() || f.to < f.from) {
            st.datesValid = false;
            st.dateError = QStringLiteral("日期选择有误:\"%1>%2\"")
                               .arg(f.from.toString(QStringLiteral("yyyy-MM-dd")),
                                    f.to.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            // Stored dates are "yyyy-MM-dd HH:mm:ss" texts: the bounds compare as text.
            where += QStringLiteral(" and 寄件日期>=? and 寄件日期<=?");
            // The start is bound at 00:00:00 and the end at 23:59:59, so rows from anywhere in the
            // last chosen day still compare as within the range.
            values << f.from.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                   << f.to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        }
    }
    oneColumn(QStringLiteral("模板种类"), f.templateName);

    // "1=1" lets every filter clause begin with " and" whether or not another one precedes it.
    st.sql = QStringLiteral("SELECT * FROM DataKDDTable");
    if (!where.isEmpty())
        st.sql += QStringLiteral(" where 1=1") + where;
    st.sql += QStringLiteral(" order by %1 DESC").arg(quoted(m_sortColumn));
    // Only non-blank charges are selected. The same where text and the same values follow, so the
    // total covers exactly the listed rows.
    st.amountSql = QStringLiteral("SELECT %1 FROM DataKDDTable where %1 is not null and trim(%1)<>''").arg(quoted(kSumColumn))
                   + where;
    st.values = values;
    return st;
}

// Whitespace anywhere is dropped first, then an optional sign, whole digits, and up to four
// decimals are read. Reading stops at the first other character. For example, "12.34567" reads
// whole 12 and frac 3456; the fifth decimal 7 rounds up, giving 123457. "3元" gives 30000, and
// "abc" or "." gives 0.
qint64 waybillChargeValue(const QString &text)
{
    QString t;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            t.append(c);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    qint64 whole = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        // The check runs before each further digit, so the multiplication below stays within
        // qint64.
        if (whole > 99'999'999'999'999LL)
            return 0; // no charge is that large: read as nothing rather than overflow
        whole = whole * 10 + (t[i].unicode() - u'0');
        any = true;
    }
    qint64 frac = 0;
    int places = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            any = true;
            // Only the fifth decimal decides rounding: 5 to 9 adds one ten-thousandth. Any digits
            // after it are consumed but ignored.
            if (places < 4) {
                frac = frac * 10 + (t[i].unicode() - u'0');
                ++places;
            } else if (places == 4) {
                roundUp = t[i] >= u'5';
                ++places;
            }
        }
    }
    if (!any)
        return 0;
    // Fewer than four decimals are scaled up: ".5" has places 1 and frac 5, which becomes 5000.
    for (int p = std::min(places, 4); p < 4; ++p)
        frac *= 10;
    const qint64 value = whole * 10000 + frac + (roundUp ? 1 : 0);
    return negative ? -value : value;
}

// The value is split into whole units and four decimals, and trailing zeros are trimmed. For
// example, 155000 gives "15" and "5000", which trims to "15.5"; 120000 gives "12" with no point;
// -5000 gives "-0.5".
QString waybillSumText(qint64 v)
{
    const bool negative = v < 0;
    const qint64 a = negative ? -v : v;
    QString text = QString::number(a / 10000);
    QString frac = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        text += u'.' + frac;
    return QStringLiteral("总费用汇总:￥") + (negative ? QStringLiteral("-") : QString()) + text;
}

// A statement with invalid dates never reaches the database. A statement equal to the last one
// that ran returns Unchanged and keeps the stored row count and sum.
WaybillHistoryRunner::Outcome WaybillHistoryRunner::run(const HistoryStatement &st, QString *error)
{
    if (!st.datesValid)
        return NotRun;
    if (m_last && *m_last == st)
        return Unchanged;
    QString err;
    // The list statement is wrapped as a subquery, so its order clause and bound values are used
    // unchanged for the count.
    const auto count = m_db.scalar(QStringLiteral("select count(*) from (") + st.sql + u')', st.values, &err);
    // A count that comes back empty without an error text is still a failure and is reported with
    // a generic text.
    if (!err.isEmpty() || !count) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("database error") : err;
        return Failed;
    }
    const QStringList charges = m_db.column(st.amountSql, st.values, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return Failed;
    }
    // The charges are summed in ten-thousandths, so decimal text adds without floating-point
    // rounding.
    qint64 sum = 0;
    for (const QString &c : charges)
        sum += waybillChargeValue(c);
    // The row count, the sum and the last statement change only here, after both queries succeed;
    // a failure leaves the previous results in place.
    m_rows = count->toLongLong();
    m_sum = sum;
    m_last = st;
    ++m_runs;
    return Ran;
}

WaybillEdit setWaybillNumberAfterwards(Database &db, int runningNo, const QString &answer, QString *error)
{
    return setColumnAfterwards(db, QStringLiteral("快递单号"), runningNo, answer, error);
}

WaybillEdit setWaybillRemarkAfterwards(Database &db, int runningNo, const QString &answer, QString *error)
{
    return setColumnAfterwards(db, QStringLiteral("备注"), runningNo, answer, error);
}

} // namespace quillet
