/*
 * Runs the command-line tool through runCli, with arguments and an optional standard input, and
 * checks its exit code, standard output and standard error. The amount command reads amounts from
 * its arguments or, given "-", line by line from standard input. It writes exactly one output line
 * per input line: the line is empty for a refused amount, the reason goes to stderr under the line
 * number, and the tool exits 1 if any line was refused. The tests also cover amount-boxes, date,
 * an unknown command and how the address command reports errors.
 */
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using quillet::test::runCli;

TEST(CliAmount, ArgumentsAndStream)
{
    // Full-width digits and the full-width point read like ASCII ones; 1234.5 has no cents, so its
    // capitals end in 整.
    auto r = runCli({"amount", "1234.56", "１２３４．５"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.out), "壹仟贰佰叁拾肆元伍角陆分\n壹仟贰佰叁拾肆元伍角整\n");

    // A refused line gives an empty output line and its reason, with the line number, on stderr.
    r = runCli({"amount", "-"}, "1\n0.5\r\nabc\n\n-3\n10.05");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.out), "壹元整\n伍角整\n\n\n\n壹拾元零伍分\n");
    EXPECT_TRUE(r.err.contains("line 3: not an amount")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("line 5: not an amount")) << r.err.toStdString();
}

// One reading of an amount for the whole program: exact amounts only, never cut or rounded.
TEST(CliAmount, AmountStrings)
{
    // Each case runs the tool once with a single argument; a refused case must exit 1, print
    // exactly one empty line and give a reason on stderr.
    const struct {
        const char *text;
        const char *capitals; // null: refused
    } cases[] = {
        {"１２３４．５", "壹仟贰佰叁拾肆元伍角整"},
        {"1,234.50", "壹仟贰佰叁拾肆元伍角整"},
        {" 12.3 ", "壹拾贰元叁角整"},
        {"0", "零元整"},
        {"9999999999999.99", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"12.345", nullptr},
        {"1,2,3.4", nullptr},
        {"-5", nullptr},
        {"1O0", nullptr},
        {"1.2.3", nullptr},
        {"", nullptr},
        {"10000000000000", nullptr}, // past what the capitals can spell
    };
    for (const auto &c : cases) {
        const auto r = runCli({"amount", QString::fromUtf8(c.text)});
        if (c.capitals) {
            EXPECT_EQ(r.exitCode, 0) << c.text << ": " << r.err.toStdString();
            EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8(c.capitals) + u'\n') << c.text;
        } else {
            EXPECT_EQ(r.exitCode, 1) << c.text;
            EXPECT_EQ(r.out, "\n") << c.text;
            EXPECT_FALSE(r.err.isEmpty()) << c.text;
        }
    }
}

TEST(CliAmount, StreamKeepsOneOutputLinePerInputLine)
{
    // A NUL byte, bytes that are not UTF-8 and an endless line each give their own empty line.
    QByteArray in("1\n2");
    in += '\0';
    in += "3\n4\n\xff\xfe\n" + QByteArray(100000, '7') + "\n5";
    const auto r = runCli({"amount", "-"}, in);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.out), "壹元整\n\n肆元整\n\n\n伍元整\n");
    for (const char *line : {"line 2:", "line 4:", "line 5:"})
        EXPECT_TRUE(r.err.contains(line)) << line << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("line 1:"));
}

TEST(CliAmount, LongStreamKeepsOrder)
{
    QByteArray in;
    QString expected;
    // Every input is i.5, so the last line is 19999.5; the output is checked by its line count and
    // by its first and last lines.
    for (int i = 0; i < 20000; ++i) {
        in += QByteArray::number(i) + ".5\n";
        expected += (i == 0 ? QStringLiteral("伍角整") : QString()) + u'\n';
    }
    const auto r = runCli({"amount", "-"}, in);
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    // The final newline leaves an empty tail after the split, so 20000 lines give 20001 entries.
    ASSERT_EQ(lines.size(), 20001);
    EXPECT_EQ(lines[0], "伍角整");
    EXPECT_EQ(lines[19999], "壹万玖仟玖佰玖拾玖元伍角整");
}

TEST(CliAmount, BoxesAndDate)
{
    // With 5 integer places, 123.4 is padded with two leading 零, then followed by its 角 and 分
    // digits, 肆 and 零.
    auto r = runCli({"amount-boxes", "123.4", "5"});
    EXPECT_EQ(QString::fromUtf8(r.out), "零零壹贰叁肆零\n");
    // A 10-digit integer part cannot fit 9 places: the tool exits 1, prints nothing on stdout and
    // puts the over-limit message on stderr.
    r = runCli({"amount-boxes", "1234567890", "9", "0.00"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("超出位数限制")));
    for (const char *bad : {"x", "12.345", "-5"}) {
        r = runCli({"amount-boxes", bad, "5"});
        EXPECT_NE(r.exitCode, 0) << bad;
        EXPECT_TRUE(r.out.isEmpty()) << bad;
    }

    r = runCli({"date", "2024-01-05"});
    EXPECT_EQ(QString::fromUtf8(r.out), "贰零贰肆 零壹 零伍\n");
    // Month 10 is written 零壹拾 and day 31 is written 叁拾壹: a part below ten or a whole ten gets a
    // leading 零.
    r = runCli({"date", "2024-10-31"});
    EXPECT_EQ(QString::fromUtf8(r.out), "贰零贰肆 零壹拾 叁拾壹\n");
    // February 30 does not exist, so the date is refused rather than rolled over into March.
    r = runCli({"date", "2024-02-30"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(r.out.isEmpty());

    // An unknown command exits 2, which sets it apart from the exit code 1 used for refused input.
    r = runCli({"no-such-command"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CliErrors, GoToStandardErrorWithTheLineNumber)
{
    quillet::test::TempHome home;
    // The address command keeps its line-aligned {"error": ...} object and says why on stderr.
    const auto r = runCli({"--home", home.path(), "address"}, "not json\n\"张三 13800138000\"\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.count('\n'), 2);
    EXPECT_TRUE(r.err.contains("line 1: not JSON")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("line 2"));
}
