#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using quillet::test::runCli;

TEST(CliAmount, ArgumentsAndStream)
{
    auto r = runCli({"amount", "1234.56", "１２３４．５"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.out), "壹仟贰佰叁拾肆元伍角陆分\n壹仟贰佰叁拾肆元伍角整\n");

    r = runCli({"amount", "-"}, "1\n0.5\r\nabc\n\n-3\n10.05");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.out), "壹元整\n伍角整\nerror: not an amount: abc\nerror: not an amount: \n"
                                        "error: not an amount: -3\n壹拾元零伍分\n");
}

TEST(CliAmount, LongStreamKeepsOrder)
{
    QByteArray in;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        in += QByteArray::number(i) + ".5\n";
        expected += (i == 0 ? QStringLiteral("伍角整") : QString()) + u'\n';
    }
    const auto r = runCli({"amount", "-"}, in);
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    ASSERT_EQ(lines.size(), 20001);
    EXPECT_EQ(lines[0], "伍角整");
    EXPECT_EQ(lines[19999], "壹万玖仟玖佰玖拾玖元伍角整");
}

TEST(CliAmount, BoxesAndDate)
{
    auto r = runCli({"amount-boxes", "123.4", "5"});
    EXPECT_EQ(QString::fromUtf8(r.out), "零零壹贰叁肆零\n");
    r = runCli({"amount-boxes", "1234567890", "9", "0.00"});
    EXPECT_EQ(QString::fromUtf8(r.out), "超出位数限制\n");
    r = runCli({"amount-boxes", "x", "5"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());

    r = runCli({"date", "2024-01-05"});
    EXPECT_EQ(QString::fromUtf8(r.out), "贰零贰肆 零壹 零伍\n");
    r = runCli({"date", "2024-10-31"});
    EXPECT_EQ(QString::fromUtf8(r.out), "贰零贰肆 零壹拾 叁拾壹\n");
    r = runCli({"date", "2024-02-30"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(r.out.isEmpty());

    r = runCli({"no-such-command"});
    EXPECT_EQ(r.exitCode, 2);
}
