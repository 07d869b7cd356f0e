// The history's list statement, its bounds, the sort rule, the runner and the exact sum.

#include "bills/history/HistoryQuery.h"
#include "core/Database.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Looks up a HistoryKind by its display name, recording a test failure when the name is unknown.
const HistoryKind &kind(const char *name)
{
    const HistoryKind *k = findHistoryKind(QString::fromUtf8(name));
    EXPECT_NE(k, nullptr) << name;
    return *k;
}

// Inserts one 已用 bill. The table name is formatted into the statement while the number, amount
// text and date are bound; the date defaults to 2024-03-15 at midnight.
void addBill(Database &db, const QString &table, const QString &number, const QString &amount,
             const QString &date = QStringLiteral("2024-03-15 00:00:00"))
{
    QString err;
    ASSERT_TRUE(db.exec(QStringLiteral("insert into %1 (票据编号, 金额, 出票日期, 票据状态) values (?, ?, ?, '已用')").arg(table),
                        {number, amount, date}, &err))
        << err.toStdString();
}

} // namespace

// The number filter is trimmed. A contains-filter wraps the value in % with escape '\', while
// exact mode compares with '='. In the wild filter, %, _ and backslash are escaped and the quote
// stays as is, since it is bound. Dates become 00:00:00 to 23:59:59, and " 1,234.5 " reads as
// 1234.5.
TEST(HistoryQuery, FilterSetsGiveStatementsWithBoundValues)
{
    HistoryFilters contains;
    contains.number = QStringLiteral(" 12 ");
    contains.payee = QStringLiteral("华");
    HistoryFilters exact = contains;
    exact.exact = true;
    HistoryFilters wild;
    wild.payee = QStringLiteral("50%_a\\b'");
    HistoryFilters dated;
    dated.anyDate = false;
    dated.from = QDate(2024, 3, 1);
    dated.to = QDate(2024, 3, 15);
    dated.amountFrom = QStringLiteral("100");
    dated.amountTo = QStringLiteral(" 1,234.5 ");
    HistoryFilters second;
    second.second = QStringLiteral("6222");

    const struct {
        const char *kind;
        HistoryFilters filters;
        QString sql;
        QVariantList values;
    } cases[] = {
        {"支票", {}, "SELECT * FROM \"DataZPTable\"", {}},
        {"支票", contains,
         "SELECT * FROM \"DataZPTable\" where 1=1 and \"票据编号\" like ? escape '\\' and \"收款人全称\" like ? escape '\\'",
         {"%12%", "%华%"}},
        {"支票", exact, "SELECT * FROM \"DataZPTable\" where 1=1 and \"票据编号\"=? and \"收款人全称\"=?", {"12", "华"}},
        {"支票", wild, "SELECT * FROM \"DataZPTable\" where 1=1 and \"收款人全称\" like ? escape '\\'",
         {"%50\\%\\_a\\\\b'%"}},
        {"支票", second, "SELECT * FROM \"DataZPTable\" where 1=1 and \"出票人账号\" like ? escape '\\'", {"%6222%"}},
        {"支票", dated,
         "SELECT * FROM \"DataZPTable\" where 1=1 and \"出票日期\">=? and \"出票日期\"<=? and val(\"金额\")>=? and val(\"金额\")<=?",
         {"2024-03-01 00:00:00", "2024-03-15 23:59:59", 100.0, 1234.5}},
        {"进账单", second,
         "SELECT * FROM \"DataJZDTable\" where 1=1 and \"出票人全称\" like ? escape '\\' order by \"流水号\" DESC", {"%6222%"}},
        {"缴款单", second, "SELECT * FROM \"DataJKDTable\" order by \"流水号\" DESC", {}},
        {"境外汇款申请书", contains,
         "SELECT * FROM \"DataJWHTable\" where 1=1 and \"票据编号\" like ? escape '\\' and \"收款人名称\" like ? escape '\\' order by \"流水号\" DESC",
         {"%12%", "%华%"}},
        {"承兑汇票", exact,
         "SELECT * FROM \"DataCDHPTable\" where 1=1 and \"票据编号\"=? and \"收款人全称\"=? order by \"流水号\" DESC", {"12", "华"}},
    };
    // Each case must build exactly the expected SQL and bound values, and mark its dates as valid.
    for (const auto &c : cases) {
        HistoryQuery q(kind(c.kind));
        const HistoryStatement st = q.build(c.filters);
        EXPECT_EQ(st.sql, c.sql) << c.kind << " " << c.sql.toStdString();
        EXPECT_EQ(st.values, c.values) << c.sql.toStdString();
        EXPECT_TRUE(st.datesValid);
    }
    // The "second" filter's column depends on the kind: 出票人账号 for cheques and 出票人全称 for 进账单. 缴款单
    // adds no clause for it, and every kind but the cheque defaults to order by 流水号 DESC.
    EXPECT_EQ(historyKinds().size(), 6);
}

TEST(HistoryQuery, ReversedDatesAreReportedAndNeverRun)
{
    // A from date after the to date marks the statement invalid, and the message quotes both
    // dates.
    HistoryQuery q(kind("支票"));
    HistoryFilters f;
    f.anyDate = false;
    f.from = QDate(2024, 3, 15);
    f.to = QDate(2024, 3, 1);
    const HistoryStatement st = q.build(f);
    EXPECT_FALSE(st.datesValid);
    EXPECT_EQ(st.dateError, QStringLiteral("日期选择有误:\"2024-03-15>2024-03-01\""));

    test::TempHome home;
    HistoryRunner runner(home.db());
    // An invalid statement is not run at all.
    EXPECT_EQ(runner.run(st), HistoryRunner::NotRun);
    // The same filters with "不限日期" ticked run at once: nothing unrun was remembered.
    f.anyDate = true;
    // Ticking 不限日期 makes the same filters run straight away, because the unrun statement was not
    // remembered.
    EXPECT_EQ(runner.run(q.build(f)), HistoryRunner::Ran);
}

TEST(HistoryQuery, InvalidAmountBoundsAreRefusedAndAddNothing)
{
    // Multiple dots, a lone dot, letters, a minus sign, an exponent, three decimals and full-width
    // text each mark both bounds invalid and add no clause or value.
    for (const char *bad : {"1.2.3", ".", "12a", "-5", "1e3", "0.001", "１.2.3"}) {
        HistoryQuery q(kind("支票"));
        HistoryFilters f;
        f.amountFrom = QString::fromUtf8(bad);
        f.amountTo = QString::fromUtf8(bad);
        const HistoryStatement st = q.build(f);
        EXPECT_TRUE(st.amountFromInvalid) << bad;
        EXPECT_TRUE(st.amountToInvalid) << bad;
        EXPECT_EQ(st.sql, QStringLiteral("SELECT * FROM \"DataZPTable\"")) << bad;
        EXPECT_TRUE(st.values.isEmpty()) << bad;
    }
    // An empty bound yields no cents, a blank one is not invalid, and "0.10" reads as 10 cents.
    EXPECT_EQ(readHistoryAmountBound(QString()).cents, std::nullopt);
    EXPECT_FALSE(readHistoryAmountBound(QStringLiteral("  ")).invalid);
    EXPECT_EQ(readHistoryAmountBound(QStringLiteral("0.10")).cents, 10);
}

// setSortColumn accepts only a column of the kind itself, and a refused column leaves the list
// unsorted. For the cheque, each build with the same column flips DESC, ASC, DESC, while the draft
// stays DESC.
TEST(HistoryQuery, SortColumnsAreWhitelistedAndTheChequeFlipsOnEveryQuery)
{
    HistoryQuery cheque(kind("支票"));
    EXPECT_FALSE(cheque.setSortColumn(QStringLiteral("金额; drop table DataZPTable")));
    EXPECT_FALSE(cheque.setSortColumn(QStringLiteral("汇款人名称"))); // another kind's column
    EXPECT_EQ(cheque.build({}).sql, QStringLiteral("SELECT * FROM \"DataZPTable\""));
    ASSERT_TRUE(cheque.setSortColumn(QStringLiteral("金额")));
    EXPECT_TRUE(cheque.build({}).sql.endsWith(QStringLiteral(" order by \"金额\" DESC")));
    EXPECT_TRUE(cheque.build({}).sql.endsWith(QStringLiteral(" order by \"金额\" ASC")));
    EXPECT_TRUE(cheque.build({}).sql.endsWith(QStringLiteral(" order by \"金额\" DESC")));

    HistoryQuery draft(kind("承兑汇票"));
    ASSERT_TRUE(draft.setSortColumn(QStringLiteral("汇票到期日")));
    EXPECT_TRUE(draft.build({}).sql.endsWith(QStringLiteral(" order by \"汇票到期日\" DESC")));
    EXPECT_TRUE(draft.build({}).sql.endsWith(QStringLiteral(" order by \"汇票到期日\" DESC")));
}

// Every range ends today (2024-03-15). Last3Days starts on the 13th, LastWeek on the 9th,
// LastMonth on 2024-02-14, Last3Months on 2023-12-16 and LastYear on 2023-03-16. ThisMonth and
// ThisYear start on the first day, and OtherDate runs no query but proposes 548 days back.
TEST(HistoryQuery, DateTreeNodes)
{
    const QDate today(2024, 3, 15);
    const struct {
        HistoryDateNode node;
        QDate from;
        bool query;
    } cases[] = {
        {HistoryDateNode::Today, today, true},
        {HistoryDateNode::Last3Days, QDate(2024, 3, 13), true},
        {HistoryDateNode::LastWeek, QDate(2024, 3, 9), true},
        {HistoryDateNode::LastMonth, QDate(2024, 2, 14), true},
        {HistoryDateNode::Last3Months, QDate(2023, 12, 16), true},
        {HistoryDateNode::LastYear, QDate(2023, 3, 16), true},
        {HistoryDateNode::ThisMonth, QDate(2024, 3, 1), true},
        {HistoryDateNode::ThisYear, QDate(2024, 1, 1), true},
        {HistoryDateNode::OtherDate, today.addDays(-548), false},
    };
    for (const auto &c : cases) {
        const HistoryDateRange r = historyDateRange(c.node, today);
        EXPECT_EQ(r.from, c.from) << int(c.node);
        EXPECT_EQ(r.to, today) << int(c.node);
        EXPECT_EQ(r.query, c.query) << int(c.node);
    }
    EXPECT_EQ(historyDateNodeNames().size(), 9);
    EXPECT_EQ(historyDateNodeNames().last(), QStringLiteral("其他日期"));
}

TEST(HistoryRunner, RunsAStatementOnceAndAgainAfterRefresh)
{
    test::TempHome home;
    addBill(home.db(), "DataZPTable", "0001", "0.10");
    addBill(home.db(), "DataZPTable", "0002", "0.10");
    addBill(home.db(), "DataZPTable", "0003", "0.10");
    addBill(home.db(), "DataZPTable", "0004", "abc", "2023-01-01 00:00:00"); // not a number: counts as 0

    HistoryQuery q(kind("支票"));
    HistoryRunner runner(home.db());
    int loads = 0;
    // Counts each load and reports success, so the test can tell a real load from a repeat that
    // was skipped.
    const auto load = [&](const HistoryStatement &, QString *) { return ++loads, true; };
    EXPECT_EQ(runner.run(q.build({}), nullptr, load), HistoryRunner::Ran);
    EXPECT_EQ(runner.rowCount(), 4);
    // Sums are integer cents: three bills of 0.10 give 30, and the "abc" amount adds 0.
    EXPECT_EQ(runner.sum(), 30);
    EXPECT_EQ(historyCountText(runner.rowCount()), QStringLiteral("( 共检索到 4条记录)"));
    EXPECT_EQ(historySumText(runner.sum()), QStringLiteral("金额汇总:￥0.30"));
    // The same statement run again is Unchanged and does not load; forget() clears the remembered
    // statement, so the next run loads again.
    EXPECT_EQ(runner.run(q.build({}), nullptr, load), HistoryRunner::Unchanged);
    EXPECT_EQ(loads, 1);
    runner.forget(); // 【刷新】
    EXPECT_EQ(runner.run(q.build({}), nullptr, load), HistoryRunner::Ran);
    EXPECT_EQ(loads, 2);

    // The date filter drops the 2023 bill and the lower bound 0.1 keeps the three 0.10 bills,
    // leaving 3 rows.
    HistoryFilters f;
    f.anyDate = false;
    f.from = f.to = QDate(2024, 3, 15);
    f.amountFrom = QStringLiteral("0.1");
    EXPECT_EQ(runner.run(q.build(f)), HistoryRunner::Ran);
    EXPECT_EQ(runner.rowCount(), 3);

    // A failed load is a failure, and the statement is not remembered.
    HistoryFilters g;
    g.number = QStringLiteral("0001");
    QString err;
    EXPECT_EQ(runner.run(q.build(g), &err, [](const HistoryStatement &, QString *e) {
        *e = QStringLiteral("boom");
        return false;
    }),
              HistoryRunner::Failed);
    EXPECT_EQ(err, QStringLiteral("boom"));
    // Because the failed statement was not remembered, running it again gives Ran rather than
    // Unchanged.
    EXPECT_EQ(runner.run(q.build(g)), HistoryRunner::Ran);
    EXPECT_EQ(runner.rowCount(), 1);

    // Wildcards typed into a filter match themselves only.
    addBill(home.db(), "DataZPTable", "5%_9", "1");
    addBill(home.db(), "DataZPTable", "5a19", "1");
    // % and _ are escaped, so "5%_" matches "5%_9" but not "5a19".
    g.number = QStringLiteral("5%_");
    EXPECT_EQ(runner.run(q.build(g)), HistoryRunner::Ran);
    EXPECT_EQ(runner.rowCount(), 1);
}

TEST(HistoryRunner, SumsAHundredThousandCentsExactly)
{
    test::TempHome home;
    QString err;
    // A recursive query inserts 100000 bills of 0.01.
    ASSERT_TRUE(home.db().exec(QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                    "insert into DataJZDTable (票据编号, 金额, 出票日期) select i, '0.01', '2024-03-15 00:00:00' from n"),
                               {}, &err))
        << err.toStdString();
    HistoryQuery q(kind("进账单"));
    HistoryRunner runner(home.db());
    ASSERT_EQ(runner.run(q.build({}), &err), HistoryRunner::Ran) << err.toStdString();
    EXPECT_EQ(runner.rowCount(), 100000);
    // Summing in integer cents gives exactly 100000, shown as 1,000.00 with a thousands separator.
    EXPECT_EQ(runner.sum(), 100000);
    EXPECT_EQ(historySumText(runner.sum()), QStringLiteral("金额汇总:￥1,000.00"));
}

TEST(HistoryRunner, SumTreatsNonAmountsAsZero)
{
    EXPECT_EQ(sumAmountTexts({"0.10", "0.10", "0.10"}), 30);
    // "1,234.50" is 123450 cents and "7" is 700, while the empty text, "x" and "1.2.3" count as 0,
    // totalling 124150.
    EXPECT_EQ(sumAmountTexts({"1,234.50", "", "x", "1.2.3", "7"}), 124150);
}
