// Bill numbers written over several drafts and numbers recorded in advance.

#include "bills/history/BillNumbers.h"

#include <gtest/gtest.h>

using namespace quillet;

// incrementDigitText adds `by` to a run of digits as text. A carry lengthens the run ("99"+1 →
// "100"), leading zeros are kept ("0099" → "0100"), and values beyond 64 bits work:
// 18446744073709551615 plus itself gives 36893488147419103230. Text with a non-digit, or empty
// text, gives an empty result.
TEST(BillNumbers, DigitRunIncrementsAsTextWithoutOverflow)
{
    const struct {
        const char *digits;
        quint64 by;
        const char *out;
    } cases[] = {
        {"0", 1, "1"},
        {"0099", 1, "0100"},
        {"99", 1, "100"},
        {"0012", 2, "0014"},
        {"999999999999999999999999999999", 1, "1000000000000000000000000000000"},
        {"123456789012345678901234567890", 1, "123456789012345678901234567891"},
        {"18446744073709551615", 18446744073709551615ull, "36893488147419103230"},
        {"12a", 1, ""},
        {"", 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(incrementDigitText(QString::fromUtf8(c.digits), c.by), QString::fromUtf8(c.out)) << c.digits;
}

// writeBillNumbers returns the given number of consecutive bill numbers starting at `first`,
// keeping text before and after the digits. Full-width digits come out as ASCII digits ("ＡＢ００１２" →
// "ＡＢ0012"), and a 30-digit run carries without overflow.
TEST(BillNumbers, WrittenNumbersKeepPrefixAndSuffix)
{
    const struct {
        const char *first;
        QStringList out;
    } cases[] = {
        {"AB0012C", {"AB0012C", "AB0013C", "AB0014C"}},
        {"0099", {"0099", "0100", "0101"}},
        {"99", {"99", "100", "101"}},
        {"A1B2", {"12A1B2", "13A1B2", "14A1B2"}},
        {"ＡＢ００１２", {"ＡＢ0012", "ＡＢ0013", "ＡＢ0014"}},
        {"X123456789012345678901234567899", {"X123456789012345678901234567899", "X123456789012345678901234567900",
                                             "X123456789012345678901234567901"}},
    };
    for (const auto &c : cases) {
        const BillNumberList r = writeBillNumbers(QString::fromUtf8(c.first), 3);
        EXPECT_TRUE(r.error.isEmpty()) << c.first;
        EXPECT_EQ(r.numbers, c.out) << c.first;
    }
    // Text with no digits, empty text and a decimal point each give an error and no numbers.
    for (const char *bad : {"ABC", "", "A1.5"}) {
        const BillNumberList r = writeBillNumbers(QString::fromUtf8(bad), 3);
        EXPECT_TRUE(r.numbers.isEmpty()) << bad;
        EXPECT_FALSE(r.error.isEmpty()) << bad;
    }
}

TEST(BillNumbers, RecordedRangeIsPaddedCutAndLimited)
{
    // The prefix " A " is trimmed to "A" and each number is zero-padded to width 8, so 1 becomes
    // "A00000001".
    const BillNumberList ok = recordedBillNumbers(QStringLiteral("1"), QStringLiteral("100"), 8, QStringLiteral(" A "));
    ASSERT_TRUE(ok.error.isEmpty());
    ASSERT_EQ(ok.numbers.size(), 100);
    EXPECT_EQ(ok.numbers.first(), QStringLiteral("A00000001"));
    EXPECT_EQ(ok.numbers.last(), QStringLiteral("A00000100"));
    // A number longer than the width keeps only its last 8 digits: "123456789" → "23456789".
    EXPECT_EQ(recordedBillNumbers(QStringLiteral("123456789"), QStringLiteral("123456789"), 8, {}).numbers,
              QStringList{QStringLiteral("23456789")});

    // A range of 101 numbers is refused as too many, while the 100-number range above is accepted.
    // A reversed range, non-digits, an empty end, a minus sign and a value too large to read are
    // each refused with their own error and no numbers.
    const struct {
        const char *from, *to;
        QString error;
    } refused[] = {
        {"1", "101", kRecordTooMany},
        {"5", "3", kRecordBadRange},
        {"12x", "20", kRecordNotNumbers},
        {"1", "", kRecordNotNumbers},
        {"-1", "5", kRecordNotNumbers},
        {"1", "99999999999999999999999", kRecordNotNumbers},
    };
    for (const auto &c : refused) {
        const BillNumberList r = recordedBillNumbers(QString::fromUtf8(c.from), QString::fromUtf8(c.to), 8, {});
        EXPECT_EQ(r.error, c.error) << c.from << ".." << c.to;
        EXPECT_TRUE(r.numbers.isEmpty());
    }
}
