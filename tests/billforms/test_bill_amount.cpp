// The amount and date of a bank bill as its boxes show them.

#include "bills/forms/BillAmount.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(BillAmount, CommittedTextsAreExactAmountsOrRefused)
{
    // Empty and blank text commits as zero. Full-width digits, commas and points are accepted. The
    // largest amount is 999999999.99, which is 99999999999 cents, and leading zeros do not hide a
    // larger value. A third decimal, a sign, a letter, an inner space or comma groups of other
    // than three digits are refused, and any status other than Ok must carry zero cents.
    const struct {
        const char *text;
        BillAmountCheck::Status status;
        Cents cents;
    } cases[] = {
        {"", BillAmountCheck::Ok, 0},
        {"  ", BillAmountCheck::Ok, 0},
        {"1234.5", BillAmountCheck::Ok, 123450},
        {" 1234.56 ", BillAmountCheck::Ok, 123456},
        {".5", BillAmountCheck::Ok, 50},
        {"1.", BillAmountCheck::Ok, 100},
        {"0001", BillAmountCheck::Ok, 100},
        {"1,234", BillAmountCheck::Ok, 123400},
        {"12,345,678.90", BillAmountCheck::Ok, 1234567890},
        {"１２３４．５", BillAmountCheck::Ok, 123450},
        {"１，２３４．５", BillAmountCheck::Ok, 123450},
        {"999999999.99", BillAmountCheck::Ok, 99999999999},
        {"1000000000", BillAmountCheck::OutOfRange, 0},
        {"00001000000000.00", BillAmountCheck::OutOfRange, 0},
        {"123456789012345678", BillAmountCheck::OutOfRange, 0},
        // Refused, never cut, rounded or cleaned.
        {"12.345", BillAmountCheck::NotANumber, 0},
        {"0.009", BillAmountCheck::NotANumber, 0},
        {"999999999.999", BillAmountCheck::NotANumber, 0},
        {"-5", BillAmountCheck::NotANumber, 0},
        {"+5", BillAmountCheck::NotANumber, 0},
        {"1O0", BillAmountCheck::NotANumber, 0},
        {"1,2,3.4", BillAmountCheck::NotANumber, 0},
        {"1234,5", BillAmountCheck::NotANumber, 0},
        {",123", BillAmountCheck::NotANumber, 0},
        {"1 234", BillAmountCheck::NotANumber, 0},
        {"1.2.3", BillAmountCheck::NotANumber, 0},
        {".", BillAmountCheck::NotANumber, 0},
        {"abc", BillAmountCheck::NotANumber, 0},
        {"100元", BillAmountCheck::NotANumber, 0},
    };
    for (const auto &c : cases) {
        const BillAmountCheck r = checkBillAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.cents, c.cents) << c.text;
    }
}

// The eleven boxes run from 亿 down to 分. For example, 123450 cents is 1234.50, whose highest digit
// 1 sits in 千 at index 4 + 1, so ￥ lands in 万 at index 4.
TEST(BillAmount, DigitBoxesCarryTheMarkLeftOfTheHighestDigit)
{
    const QString y = QStringLiteral("￥");
    //                       亿  千万 百万 十万 万  千  百  十  元  角  分
    const struct {
        Cents cents;
        QStringList boxes;
    } cases[] = {
        {123450, {"", "", "", "", y, "1", "2", "3", "4", "5", "0"}},
        {5, {"", "", "", "", "", "", "", "", y, "0", "5"}},
        {50, {"", "", "", "", "", "", "", "", y, "5", "0"}},
        {100000, {"", "", "", "", y, "1", "0", "0", "0", "0", "0"}},
        {99999999999, {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}}, // no room for the mark
        {0, QStringList(11)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountDigitBoxes(c.cents, y), c.boxes) << c.cents;
    // An empty mark leaves its box empty.
    EXPECT_EQ(amountDigitBoxes(123450, QString())[4], QString());
}

TEST(BillAmount, CapitalsAndFiguresFollowTheCurrencyOptions)
{
    const QString rmb = QStringLiteral("人民币");
    // The currency name is prefixed only in these cases: 人民币 when both flags are set, and other
    // names such as 美元 when the first flag is set.
    EXPECT_EQ(amountCapitals(123450, rmb, true, false), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(amountCapitals(123450, rmb, true, true), QStringLiteral("人民币壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(amountCapitals(123450, rmb, false, true), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(amountCapitals(123450, QStringLiteral("美元"), true, false), QStringLiteral("美元壹仟贰佰叁拾肆元伍角整"));
    // 整 is appended only when the 分 digit is zero, so 5 cents reads just 伍分.
    EXPECT_EQ(amountCapitals(5, rmb, false, false), QStringLiteral("伍分"));
    // Figures always show two decimals and thousands commas, and the symbol comes first only when
    // the last flag is true.
    EXPECT_EQ(amountFigures(123450, QStringLiteral("￥"), true), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(amountFigures(123450, QStringLiteral("USD"), false), QStringLiteral("1,234.50"));
}

TEST(BillAmount, EntryRefusesLettersFullWidthSpaceAndMinus)
{
    // A u"" literal includes its terminating null, which the if skips in both loops.
    for (const char16_t c : u"0123456789,.+/*@")
        if (c)
            EXPECT_FALSE(amountKeyRefused(QChar(c))) << char(c);
    // Letters, space, minus, tilde, full-width digit and point, and CJK characters are refused as
    // keys, even though checkBillAmount accepts full-width digits in pasted text.
    for (const char16_t c : u"Aa -z~１．中")
        if (c)
            EXPECT_TRUE(amountKeyRefused(QChar(c))) << int(c);
}

TEST(BillAmount, DateInFiguresOrCapitals)
{
    const QDate d(2009, 12, 5);
    const BillDateTexts capitals = billDateTexts(d, true, true);
    // In capitals the year is read digit by digit, the month in tens (12 gives 壹拾贰) and the day
    // padded with 零. The stub fields stay in figures.
    EXPECT_EQ(capitals.year, QStringLiteral("贰零零玖"));
    EXPECT_EQ(capitals.month, QStringLiteral("壹拾贰"));
    EXPECT_EQ(capitals.day, QStringLiteral("零伍"));
    EXPECT_EQ(capitals.stubYear, QStringLiteral("2009"));
    EXPECT_EQ(capitals.stubMonth, QStringLiteral("12"));
    EXPECT_EQ(capitals.stubDay, QStringLiteral("05"));
    EXPECT_EQ(capitals.iso, QStringLiteral("2009-12-05"));
    const BillDateTexts figures = billDateTexts(d, false);
    EXPECT_EQ(figures.year + figures.month + figures.day, QStringLiteral("20091205"));
    // With figures and the third flag set, the year shrinks to its last two digits.
    EXPECT_EQ(billDateTexts(d, false, true).year, QStringLiteral("09"));
}
