// The waybill history's logic: the statement from the filters with bound values, the run that
// skips an unchanged statement, the total charge summed as the stored texts read, and the
// waybill number and remark added afterwards.

#include "support/TestSupport.h"

#include "express/waybill/WaybillHistory.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Tests the waybill history logic without a window: WaybillHistoryQuery builds a statement with
// bound values from WaybillHistoryFilters, WaybillHistoryRunner runs it against the database and
// sums the charge texts, and the afterwards edits change one stored row. The fixture's add inserts
// a waybill for a fixed sender and template and returns its running number, read back as the
// current maximum. listed runs a built statement with its values and returns the receiver units in
// result order.
class WaybillHistoryTest : public ::testing::Test {
protected:
    int add(const QString &receiverUnit, const QString &receiverContact, const QVariant &charge,
            const QString &date = QStringLiteral("2024-03-03 00:00:00"), const QString &number = {})
    {
        EXPECT_TRUE(home.db().exec(QStringLiteral("insert into DataKDDTable (收件单位,收件联系人,寄件单位,总费用,寄件日期,"
                                                  "快递单号,模板种类) values(?,?,?,?,?,?,?)"),
                                   {receiverUnit, receiverContact, QStringLiteral("本公司"), charge, date, number,
                                    QStringLiteral("通用快递运单")}));
        return home.db().scalar(QStringLiteral("select max(流水号) from DataKDDTable"))->toInt();
    }
    QStringList listed(const HistoryStatement &st)
    {
        QStringList out;
        for (const QSqlRecord &r : home.db().records(st.sql, st.values))
            out << r.value(QStringLiteral("收件单位")).toString();
        return out;
    }
    TempHome home;
};

} // namespace

// Charges are read as fixed point with four decimals: 12.5 becomes 125000, spaces are dropped so '
// 1 2 ' reads 12, reading stops at the first other sign so '3元' reads 3 and '1e3' reads 1, text
// with no number reads 0, and 0.00005 rounds to 1 at the fourth decimal.
TEST(WaybillCharge, ReadLikeTheStoredTextsSay)
{
    struct Case {
        QString text;
        qint64 value;
    } cases[] = {{"12.5", 125000}, {"", 0}, {"abc", 0}, {"3元", 30000}, {" 1 2 ", 120000},
                 {"-2.25", -22500}, {".5", 5000}, {"0.00005", 1}, {"1e3", 10000}};
    for (const Case &c : cases)
        EXPECT_EQ(waybillChargeValue(c.text), c.value) << c.text.toStdString();
    // The sum text drops trailing zeros: 155000 shows 15.5 and 120000 shows 12.
    EXPECT_EQ(waybillSumText(155000), QStringLiteral("总费用汇总:￥15.5"));
    EXPECT_EQ(waybillSumText(120000), QStringLiteral("总费用汇总:￥12"));
    EXPECT_EQ(waybillSumText(0), QStringLiteral("总费用汇总:￥0"));
}

TEST_F(WaybillHistoryTest, SumsTheChargesOfTheListedRows)
{
    // The charges 12.5, empty, abc, 3元, null and blanks sum to 12.5 + 3 = 15.5 over all six rows.
    add("甲", "", "12.5");
    add("乙", "", "");
    add("丙", "", "abc");
    add("丁", "", "3元");
    add("戊", "", QVariant());
    add("己", "", "  ");
    WaybillHistoryQuery query;
    WaybillHistoryRunner runner(home.db());
    const HistoryStatement st = query.build({});
    QString error;
    // Empty filters list every row, newest running number first.
    ASSERT_EQ(runner.run(st, &error), WaybillHistoryRunner::Ran) << error.toStdString();
    EXPECT_EQ(runner.rowCount(), 6);
    EXPECT_EQ(runner.sumText(), QStringLiteral("总费用汇总:￥15.5"));
    EXPECT_EQ(listed(st).first(), QStringLiteral("己")); // descending by 流水号

    // The same statement does not run again; forgetting it does.
    EXPECT_EQ(runner.run(query.build({}), &error), WaybillHistoryRunner::Unchanged);
    runner.forget();
    EXPECT_EQ(runner.run(query.build({}), &error), WaybillHistoryRunner::Ran);
    // runs() counts only statements actually executed: the first run and the one after forget(),
    // two in all.
    EXPECT_EQ(runner.runs(), 2);

    WaybillHistoryFilters f;
    f.receiver = QStringLiteral("丁");
    // The receiver filter narrows the row count and the sum together, leaving only 丁 with 3.
    ASSERT_EQ(runner.run(query.build(f), &error), WaybillHistoryRunner::Ran);
    EXPECT_EQ(runner.rowCount(), 1);
    EXPECT_EQ(runner.sumText(), QStringLiteral("总费用汇总:￥3"));
}

TEST_F(WaybillHistoryTest, ReceiverFilterMatchesUnitOrContactExactlyOrContained)
{
    add("张三公司", "李四", "1");
    add("华东贸易", "张三", "1");
    add("其他", "王五", "1");
    WaybillHistoryQuery query;
    WaybillHistoryFilters f;
    // The filter text is trimmed; exact matches a row whose unit or contact equals 张三, which is
    // only the second row, by its contact, while contains also finds 张三公司, newer rows first.
    f.receiver = QStringLiteral(" 张三 ");
    f.exact = true;
    EXPECT_EQ(listed(query.build(f)), QStringList{QStringLiteral("华东贸易")});
    f.exact = false;
    EXPECT_EQ(listed(query.build(f)), (QStringList{QStringLiteral("华东贸易"), QStringLiteral("张三公司")}));
    // A quote or a LIKE sign is plain text, never SQL.
    f.receiver = QStringLiteral("x' or '1'='1");
    // Both come back empty because no stored unit or contact holds them as text.
    EXPECT_TRUE(listed(query.build(f)).isEmpty());
    f.receiver = QStringLiteral("%");
    EXPECT_TRUE(listed(query.build(f)).isEmpty());
}

TEST_F(WaybillHistoryTest, DatesTemplateNumberAndSortColumn)
{
    add("三月", "", "1", "2024-03-03 10:00:00", "SF1");
    add("四月", "", "1", "2024-04-01 00:00:00", "SF22");
    WaybillHistoryQuery query;
    WaybillHistoryFilters f;
    // With dates on, 1 to 31 March includes the row at 3 March 10:00 and excludes the one at 1
    // April.
    f.anyDate = false;
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 31);
    EXPECT_EQ(listed(query.build(f)), QStringList{QStringLiteral("三月")});
    // An end before the start marks the statement invalid with the date error text, and the runner
    // refuses it with NotRun.
    f.to = QDate(2024, 2, 1);
    const HistoryStatement bad = query.build(f);
    EXPECT_FALSE(bad.datesValid);
    EXPECT_TRUE(bad.dateError.startsWith(QStringLiteral("日期选择有误:")));
    WaybillHistoryRunner runner(home.db());
    EXPECT_EQ(runner.run(bad), WaybillHistoryRunner::NotRun);

    f = {};
    // The number filter matches contained text by default, so SF2 finds SF22, while exact finds
    // nothing.
    f.number = QStringLiteral("SF2");
    EXPECT_EQ(listed(query.build(f)), QStringList{QStringLiteral("四月")});
    f.exact = true;
    EXPECT_TRUE(listed(query.build(f)).isEmpty());
    f = {};
    // The template filter also matches contained text.
    f.templateName = QStringLiteral("快递");
    EXPECT_EQ(listed(query.build(f)).size(), 2);
    f.templateName = QStringLiteral("别的");
    EXPECT_TRUE(listed(query.build(f)).isEmpty());

    // Only an existing column name is taken as sort column, and a rejected name leaves the sort as
    // it was; the statement quotes the column and sorts descending, so 四月 comes before 三月 by code
    // point.
    EXPECT_FALSE(query.setSortColumn(QStringLiteral("收件单位; drop table DataKDDTable")));
    ASSERT_TRUE(query.setSortColumn(QStringLiteral("收件单位")));
    const HistoryStatement sorted = query.build({});
    EXPECT_TRUE(sorted.sql.endsWith(QStringLiteral("order by \"收件单位\" DESC")));
    EXPECT_EQ(listed(sorted), (QStringList{QStringLiteral("四月"), QStringLiteral("三月")}));
}

TEST_F(WaybillHistoryTest, NumberAndRemarkAddedAfterwardsChangeOneRowAsTyped)
{
    const int a = add("甲", "", "1");
    const int b = add("乙", "", "1");
    QString error;
    // The number is stored exactly as typed, quote included, and only in row a; an empty number is
    // Skipped and stores nothing.
    EXPECT_EQ(setWaybillNumberAfterwards(home.db(), a, QStringLiteral("A'1"), &error), WaybillEdit::Updated);
    EXPECT_EQ(home.db().scalar("select 快递单号 from DataKDDTable where 流水号=?", {a})->toString(), QStringLiteral("A'1"));
    EXPECT_EQ(home.db().scalar("select 快递单号 from DataKDDTable where 流水号=?", {b})->toString(), QString());
    EXPECT_EQ(setWaybillNumberAfterwards(home.db(), b, QString(), &error), WaybillEdit::Skipped);
    EXPECT_EQ(home.db().scalar("select 快递单号 from DataKDDTable where 流水号=?", {b})->toString(), QString());
    // The remark is stored as typed in the same way, here with a trailing quote.
    EXPECT_EQ(setWaybillRemarkAfterwards(home.db(), b, QStringLiteral("到付'"), &error), WaybillEdit::Updated);
    EXPECT_EQ(home.db().scalar("select 备注 from DataKDDTable where 流水号=?", {b})->toString(), QStringLiteral("到付'"));
    // A row deleted meanwhile is a failure, not a silent success.
    EXPECT_EQ(setWaybillRemarkAfterwards(home.db(), 999, QStringLiteral("x"), &error), WaybillEdit::Failed);
    // The failure also fills the error text.
    EXPECT_FALSE(error.isEmpty());
}
