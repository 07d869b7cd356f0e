/*
 * Table tests for the shared text and amount routines. They cover parsing amounts into integer
 * cents, spelling cents in Chinese capitals, spreading an amount over a fixed number of box
 * digits, spelling date parts, normalising and formatting amount text, GBK byte widths, file
 * listing and the text cipher. Most tests loop over a table of input and expected output, printing
 * the input on failure.
 */
#include "core/Cipher.h"
#include "core/Conversions.h"
#include "core/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

namespace {
// A refused string is a test failure here and returns -1; amountToChinese turns -1 into an empty
// string, so the capitals check fails as well.
Cents cents(const char *text)
{
    const auto c = parseAmount(QString::fromUtf8(text));
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(-1);
}
} // namespace

TEST(AmountCapitals, Table)
{
    const struct {
        const char *amount;
        const char *capitals;
    } cases[] = {
        {"0", "零元整"},
        {"0.01", "壹分"},
        {"0.1", "壹角整"},
        {"0.5", "伍角整"},
        {"1", "壹元整"},
        {"10.05", "壹拾元零伍分"},
        {"100", "壹佰元整"},
        {"1002.3", "壹仟零贰元叁角整"},
        {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
        {"100000", "壹拾万元整"},
        {"1000001", "壹佰万零壹元整"},
        {"100000000", "壹亿元整"},
        {"100000100", "壹亿零壹佰元整"},
        {"100010000", "壹亿零壹万元整"},
        {"101000", "壹拾万壹仟元整"},
        {"10000000.5", "壹仟万元伍角整"},
        {"999999999.99", "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // decimal rounding, not binary: the third decimal rounds half away from zero
        {"1.005", "壹元零壹分"},
        {"0.285", "贰角玖分"},
        {"0.284", "贰角捌分"},
    };
    // Zeros between spoken digits collapse into a single 零: 1000001 gives 壹佰万零壹元, and 10.05 gives
    // 壹拾元零伍分. The decimal 1.005 is just below 1.005 as a binary double, yet it gives 101 cents, so
    // rounding works on the decimal text.
    for (const auto &c : cases)
        EXPECT_EQ(amountToChinese(cents(c.amount)), QString::fromUtf8(c.capitals)) << c.amount;
}

TEST(AmountCapitals, BeyondTheUnitTableIsEmpty)
{
    // kMaxSpellableCents is the largest value that has capitals; one cent more, or any negative
    // value, gives an empty string instead of a partial spelling.
    EXPECT_FALSE(amountToChinese(kMaxSpellableCents).isEmpty());
    EXPECT_TRUE(amountToChinese(kMaxSpellableCents + 1).isEmpty());
    EXPECT_TRUE(amountToChinese(-1).isEmpty());
}

TEST(AmountParsing, AcceptsPlainAndTypedRefusesTheRest)
{
    // parseAmount takes plain ASCII digits with an optional leading or trailing point.
    // parseTypedAmount also accepts full-width digits, the ideographic full stop as the point,
    // thousands commas and surrounding blanks.
    EXPECT_EQ(parseAmount(u"1234.5"), 123450);
    EXPECT_EQ(parseAmount(u".5"), 50);
    EXPECT_EQ(parseAmount(u"12."), 1200);
    EXPECT_EQ(parseAmount(u"0012"), 1200);
    EXPECT_EQ(parseTypedAmount(u"１２３４．５"), 123450);
    EXPECT_EQ(parseTypedAmount(u" 1,234.00 "), 123400);
    EXPECT_EQ(parseTypedAmount(u"１２３。５"), 12350);
    // The 14-digit amount is refused for its size; signs, inner blanks and letters are refused in
    // any position.
    for (const char16_t *bad : {u"", u".", u"1.2.3", u"-12", u"+1", u"12a", u"1 2", u"abc",
                                u"12345678901234"})
        EXPECT_FALSE(parseTypedAmount(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(AmountBoxes, Table)
{
    const struct {
        const char *amount;
        int places;
        const char *format;
        const char *boxes;
    } cases[] = {
        {"123.4", 5, ".00", "零零壹贰叁肆零"},
        {"123.4", 5, "", "零零壹贰叁肆零"},
        {"123.4", 5, "0", "零零壹贰叁"},
        {"123.5", 5, "0", "零零壹贰肆"},
        {"123.45", 5, ".0", "零零壹贰叁伍"},
        {"123.4", 5, "0.0", "零零壹贰叁肆"},
        {"1,234.5", 6, "0.00", "零零壹贰叁肆伍零"},
        {"1234567890", 9, "0.00", "超出位数限制"},
        {"0", 9, "0.00", "零"},
        {"0", 3, "0", "零"},
        {"999.995", 3, "0.00", "超出位数限制"},
    };
    // places counts integer digits, and the format decides how many fraction digits follow and how
    // the amount is rounded: with "0", 123.5 rounds to 124 and gives 零零壹贰肆. 999.995 rounds to
    // 1000.00, which needs 4 places, so it is over the limit; zero prints a single 零 whatever the
    // places.
    for (const auto &c : cases)
        EXPECT_EQ(amountToBoxDigits(QString::fromUtf8(c.amount), c.places, QString::fromUtf8(c.format), u"x"),
                  QString::fromUtf8(c.boxes))
            << c.amount << " " << c.places << " " << c.format;
    EXPECT_TRUE(amountToBoxDigits(u"-5", 5, u"0.00").isEmpty());
}

TEST(DateCapitals, Parts)
{
    const struct {
        const char *part;
        const char *capitals;
    } cases[] = {
        {"1", "零壹"},  {"05", "零伍"},   {"09", "零玖"},   {"10", "零壹拾"}, {"11", "壹拾壹"},
        {"19", "壹拾玖"}, {"20", "零贰拾"}, {"21", "贰拾壹"}, {"29", "贰拾玖"}, {"30", "零叁拾"},
        {"31", "叁拾壹"}, {"00", ""},       {"32", ""},       {"2024", "贰零贰肆"}, {"1999", "壹玖玖玖"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(datePartToChinese(QString::fromUtf8(c.part)), QString::fromUtf8(c.capitals)) << c.part;
    // ok starts true, so the check proves that the call sets it to false for a part with a
    // non-digit.
    bool ok = true;
    EXPECT_TRUE(datePartToChinese(u"20a4", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(TextRoutines, NormaliseFormatSplitAndTests)
{
    // Full-width characters are mapped to ASCII, and commas, blanks, the 元 sign and the minus sign
    // are dropped, so -12 comes back as 12.
    EXPECT_EQ(normalizeAmountText(u"１２３．５"), u"123.5");
    EXPECT_EQ(normalizeAmountText(u"1,234.00元"), u"1234.00");
    EXPECT_EQ(normalizeAmountText(u"  "), u"");
    EXPECT_EQ(normalizeAmountText(u"-12"), u"12");

    // The flag adds thousands separators; cents are always shown with two decimals, so 5 cents
    // prints as 0.05.
    EXPECT_EQ(formatAmount(123450, false), u"1234.50");
    EXPECT_EQ(formatAmount(123450, true), u"1,234.50");
    EXPECT_EQ(formatAmount(99999999999, true), u"999,999,999.99");
    EXPECT_EQ(formatAmount(5, true), u"0.05");
    EXPECT_EQ(formatAmount(100000, true), u"1,000.00");

    // Empty fields are kept, a trailing one included, and an empty input is a single empty field.
    EXPECT_EQ(splitText("a,,b", ","), QStringList({"a", "", "b"}));
    EXPECT_EQ(splitText("a,", ","), QStringList({"a", ""}));
    EXPECT_EQ(splitText("", ","), QStringList({""}));

    EXPECT_TRUE(isDecimalText(u"12."));
    EXPECT_TRUE(isDecimalText(u"0.5"));
    for (const char16_t *no : {u" 12", u".", u"1.2.3", u"", u"  ", u"1a"})
        EXPECT_FALSE(isDecimalText(no));
    EXPECT_TRUE(isDigitText(u"0123"));
    EXPECT_FALSE(isDigitText(u"1.2"));
    EXPECT_FALSE(isDigitText(u"12 "));
}

TEST(TextRoutines, GbkWidths)
{
    // Each CJK character counts two bytes and each ASCII character one, giving 2+2+1+1 = 6; in the
    // second string the two CJK characters and the a take 5 of the 8 bytes.
    EXPECT_EQ(textWidthBytes(u"支票a1"), 6);
    EXPECT_EQ(gbkByteLength(u"支票￥€a"), 8);
    EXPECT_EQ(gbkByteLength(QString(QChar(0x00A5))), 2); // ¥ counts as ￥
    // A two-byte character is never split: 5 bytes hold 支票a exactly, while 3 bytes hold only 支,
    // because 票 would need a fourth byte.
    EXPECT_EQ(leftByGbkBytes(QStringLiteral("支票ab"), 5), QStringLiteral("支票a"));
    EXPECT_EQ(leftByGbkBytes(QStringLiteral("支票ab"), 3), QStringLiteral("支"));
}

TEST(Files, List)
{
    QTemporaryDir dir;
    for (const char *name : {"b.JPG", "a.jpg", "c.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    QDir(dir.path()).mkdir("sub.jpg");
    // The match ignores letter case and the result is sorted by name. A directory whose name
    // matches is left out, and a missing folder gives an empty list.
    EXPECT_EQ(listFiles(dir.path(), "*.jpg"), QStringList({"a.jpg", "b.JPG"}));
    EXPECT_TRUE(listFiles(dir.filePath("missing"), "*").isEmpty());
}

TEST(Cipher, KnownVectorsAndRoundTrip)
{
    // Fixed outputs for the key "key" pin the cipher. The output grows in steps of 16 hex digits:
    // empty and 5-character inputs give 16, and a 10-character input gives 32.
    EXPECT_EQ(encipherText("hello", "key"), "2A646728039A20D0");
    EXPECT_EQ(encipherText("", "key"), "8B4A17922B1280E3");
    EXPECT_EQ(encipherText("abcdefgh12", "key"), "6B9A734CE1B70571CAE722FA23A13636");
    for (const QString &plain : {QStringLiteral("hello"), QStringLiteral("abcdefgh12"), QStringLiteral("服务中心 8:00")})
        EXPECT_EQ(decipherText(encipherText(plain, "密钥"), "密钥"), plain);
    // Empty input, odd-length text and non-hex digits all decipher to an empty string.
    EXPECT_EQ(decipherText("", "key"), "");
    EXPECT_EQ(decipherText("ABC", "key"), "");
    EXPECT_EQ(decipherText("ZZ", "key"), "");
}
