#pragma once
// The text and geometry rules of overprinting: device position of a distance, line wrapping
// by byte width, cutting at a separator, and the colour numbers templates store.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quillet {

// Device pixels of a distance in tenths of a millimetre at `dpi`:
// round(round(round(d × dpi × 1000 / 25.4) / 1000) / 10), each round to the nearest whole
// number with halves to the even neighbour, in 64-bit integers.
std::int64_t deviceValue(std::int64_t tenths, int dpi);

// Integer division rounded to the nearest whole number, halves to even. den > 0.
std::int64_t divRoundHalfEven(std::int64_t num, std::int64_t den);

// Lines of at most 2n bytes (a character below U+0080 is 1 byte, any other 2); a two-byte
// character that straddles the limit stays whole, making a line of 2n + 1 bytes.
// A surrogate pair is one two-byte character.
QStringList splitByWidth(const QString &text, int n);

// Every occurrence of the separator ends a part; the text after the last one is the last
// part (possibly empty).
QStringList splitByText(const QString &text, const QString &separator);

// True when the trimmed text is not empty and every character of the text as given is 0-9.
bool isAllDigits(const QString &text);

// A stored colour number (decimal, 0x00BBGGRR; system colours have the top bit set and
// print as black). Text that is not a whole number gives black.
QColor colourFromText(const QString &text);

} // namespace quillet
