#pragma once
// Amounts, dates and small text routines shared by every window and the print engine.
// Amounts are held as 64-bit cents (fen); no binary floating point is involved.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace quillet {

using Cents = std::int64_t;

// Largest amount the capital-letter table can spell: 13 integer digits.
inline constexpr Cents kMaxSpellableCents = 999'999'999'999'999;
// Bill forms refuse one thousand million or more.
inline constexpr Cents kBillAmountLimitCents = 100'000'000'000;

// A plain decimal text ("1234", "1234.5", ".5", "0.125") to cents, rounding half away from
// zero past the second decimal. Signs, blanks, separators and a second point are refused.
std::optional<Cents> parseAmount(QStringView text);
// What a clerk types: full-width digits and points and thousands commas are accepted;
// anything else that is not part of a plain number is refused.
std::optional<Cents> parseTypedAmount(QStringView text);

// 壹仟贰佰叁拾肆元伍角陆分 for 123456 cents; "零元整" for 0; empty past kMaxSpellableCents.
QString amountToChinese(Cents cents);

// One capital digit per box: the integer part padded to `places` digits, then the decimals
// that `decimalFormat` asks for ("0": none, ".0"/"0.0": one, anything else: two).
// "零" for a zero amount, "超出位数限制" when the integer part has more than `places` digits.
// `fill` is accepted for callers' sake and has no effect.
QString amountToBoxDigits(Cents cents, int places, QStringView decimalFormat, QStringView fill = {});
// The same from a text; "," is removed first. An amount that is not a number gives an empty text.
QString amountToBoxDigits(QStringView amountText, int places, QStringView decimalFormat,
                          QStringView fill = {});

// Year (four digits), month or day (one or two digits) in capitals as bills write them:
// "2024" 贰零贰肆, "05" 零伍, "10" 零壹拾, "31" 叁拾壹. Out-of-range values give an empty text;
// a non-digit gives an empty text and *ok = false.
QString datePartToChinese(QStringView part, bool *ok = nullptr);

// Typed amount cleaned to digits and points: full-width digits and points become ASCII,
// "," and every other character are dropped.
QString normalizeAmountText(QStringView text);

// "1234.50", or "1,234.50" with thousands separators; always "," and "." whatever the locale.
QString formatAmount(Cents cents, bool thousands);

// "a,,b" at "," gives a, "", b; an empty text gives one empty entry.
QStringList splitText(const QString &text, const QString &delimiter);

// Not blank, only digits and at most one point, at least one digit. " 12" is not decimal.
bool isDecimalText(QStringView text);
bool isDigitText(QStringView text);

// Regular files in `folder` whose names match `mask` (wildcards, case ignored), sorted.
QStringList listFiles(const QString &folder, const QString &mask);

} // namespace quillet
