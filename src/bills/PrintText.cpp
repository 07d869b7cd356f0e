#include "PrintText.h"

namespace quillet {

std::int64_t divRoundHalfEven(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    std::int64_t r = num % den; // same sign as num
    if (r < 0) {                // floor division
        q -= 1;
        r += den;
    }
    const std::int64_t twice = 2 * r;
    if (twice > den || (twice == den && (q & 1)))
        ++q;
    return q;
}

std::int64_t deviceValue(std::int64_t tenths, int dpi)
{
    // d × dpi × 1000 / 25.4 = d × dpi × 10000 / 254
    const std::int64_t a = divRoundHalfEven(tenths * dpi * 10000, 254);
    const std::int64_t b = divRoundHalfEven(a, 1000);
    return divRoundHalfEven(b, 10);
}

namespace {

// Length in UTF-16 units and byte width of the character starting at i.
struct Glyph {
    int units;
    int bytes;
};

Glyph glyphAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.unicode() < 0x80)
        return {1, 1};
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 2};
    return {1, 2};
}

int byteWidth(const QString &text, qsizetype from)
{
    int bytes = 0;
    for (qsizetype i = from; i < text.size();) {
        const Glyph g = glyphAt(text, i);
        bytes += g.bytes;
        i += g.units;
    }
    return bytes;
}

} // namespace

QStringList splitByWidth(const QString &text, int n)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const int limit = 2 * n;
    if (n < 1 || byteWidth(text, 0) <= limit)
        return {text};
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (byteWidth(text, pos) <= limit) {
            lines << text.mid(pos);
            break;
        }
        // n characters first, then one more while the line is short of 2n bytes.
        qsizetype end = pos;
        int bytes = 0, chars = 0;
        while (end < text.size() && (chars < n || bytes < limit)) {
            const Glyph g = glyphAt(text, end);
            bytes += g.bytes;
            end += g.units;
            ++chars;
        }
        lines << text.mid(pos, end - pos);
        pos = end;
    }
    return lines;
}

QStringList splitByText(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

bool isAllDigits(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QColor colourFromText(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFFFFLL)
        return Qt::black;
    const auto n = quint32(v);
    if (n & 0x80000000u) // a system colour: window text and the like
        return Qt::black;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

} // namespace quillet
