#include "Conversions.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace quillet {

namespace {

constexpr char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";
// Ten digit capitals, then the place units; position 25 is the unit of the fen digit.
constexpr char16_t kAmountTable[] = u"零壹贰叁肆伍陆柒捌玖-万仟佰拾亿仟佰拾万仟佰拾元角分";
static_assert(sizeof(kAmountTable) / sizeof(char16_t) == 27);

struct Replacement {
    std::u16string_view from;
    char16_t to;
};
// Applied in this order, each to the whole text.
constexpr std::array<Replacement, 12> kCleanUp{{
    {u"零仟", u'零'},
    {u"零佰", u'零'},
    {u"零拾", u'零'},
    {u"零零零", u'零'},
    {u"零零", u'零'},
    {u"零亿", u'亿'},
    {u"零万", u'万'},
    {u"零元", u'元'},
    {u"亿万", u'亿'},
    {u"零角", u'零'},
    {u"零分", u'整'},
    {u"零整", u'整'},
}};

// Replaces every occurrence, left to right without overlap, in place; returns the new length.
int replaceAll(char16_t *buf, int len, std::u16string_view from, char16_t to)
{
    const int n = int(from.size());
    const char16_t first = from[0];
    int i = 0;
    while (i < len && buf[i] != first)
        ++i;
    int out = i;
    while (i < len) {
        if (buf[i] == first && i + n <= len && std::u16string_view(buf + i, n) == from) {
            buf[out++] = to;
            i += n;
        } else {
            buf[out++] = buf[i++];
        }
    }
    return out;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Rounds cents to `decimals` (0, 1 or 2) places, half away from zero; amounts are never negative.
Cents roundCents(Cents cents, int decimals)
{
    if (decimals >= 2)
        return cents;
    const Cents unit = decimals == 1 ? 10 : 100;
    return (cents + unit / 2) / unit;
}

QString digitsOf(std::uint64_t v)
{
    return QString::number(qulonglong(v));
}

} // namespace

std::optional<Cents> parseAmount(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    Cents whole = 0;
    int intDigits = 0;
    int fracDigits = 0;
    int frac[3] = {0, 0, 0};
    bool point = false;
    bool anyDigit = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (isAsciiDigit(c)) {
            anyDigit = true;
            const int d = c.unicode() - u'0';
            if (!point) {
                if (whole == 0 && d == 0)
                    continue; // leading zeros do not count as digits
                if (++intDigits > 13)
                    return std::nullopt;
                whole = whole * 10 + d;
            } else {
                if (fracDigits < 3)
                    frac[fracDigits] = d;
                ++fracDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    Cents cents = whole * 100 + frac[0] * 10 + frac[1];
    if (frac[2] >= 5)
        ++cents; // half away from zero on the third decimal
    return cents;
}

std::optional<Cents> parseTypedAmount(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            plain.append(QChar(u'0' + (u - u'０')));
        else if (u == u'．' || u == u'。')
            plain.append(u'.');
        else if (u == u',' || u == u'，')
            continue;
        else
            plain.append(c);
    }
    return parseAmount(plain);
}

QString amountToChinese(Cents cents)
{
    if (cents == 0)
        return QStringLiteral("零元整");
    if (cents < 0 || cents > kMaxSpellableCents)
        return {};
    char digits[20];
    int len = 0;
    for (Cents v = cents; v > 0; v /= 10)
        digits[len++] = char('0' + v % 10);
    char16_t buf[48];
    int out = 0;
    for (int i = 0; i < len; ++i) {
        const int d = digits[len - 1 - i] - '0';
        buf[out++] = kAmountTable[d];
        buf[out++] = kAmountTable[i - len + 26];
    }
    for (const auto &r : kCleanUp)
        out = replaceAll(buf, out, r.from, r.to);
    return QString(reinterpret_cast<const QChar *>(buf), out);
}

QString amountToBoxDigits(Cents cents, int places, QStringView decimalFormat, QStringView)
{
    if (cents == 0)
        return QStringLiteral("零");
    if (cents < 0)
        return {};
    int decimals = 2;
    if (decimalFormat == u"0")
        decimals = 0;
    else if (decimalFormat == u".0" || decimalFormat == u"0.0")
        decimals = 1;
    const Cents rounded = roundCents(cents, decimals);
    std::uint64_t whole = std::uint64_t(rounded);
    int fracValue = 0;
    if (decimals == 2) {
        whole = rounded / 100;
        fracValue = int(rounded % 100);
    } else if (decimals == 1) {
        whole = rounded / 10;
        fracValue = int(rounded % 10);
    }
    QString intPart = digitsOf(whole);
    if (intPart.size() > places)
        return QStringLiteral("超出位数限制");
    intPart = QString(places - intPart.size(), u'0') + intPart;
    QString text = intPart;
    if (decimals > 0)
        text += QString::number(fracValue).rightJustified(decimals, u'0');
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        result.append(QChar(kDigits[c.unicode() - u'0']));
    return result;
}

QString amountToBoxDigits(QStringView amountText, int places, QStringView decimalFormat,
                          QStringView fill)
{
    QString plain = amountText.toString();
    plain.remove(u',');
    const auto cents = parseAmount(plain.trimmed());
    if (!cents)
        return {};
    return amountToBoxDigits(*cents, places, decimalFormat, fill);
}

QString datePartToChinese(QStringView part, bool *ok)
{
    if (ok)
        *ok = true;
    for (QChar c : part) {
        if (!isAsciiDigit(c)) {
            if (ok)
                *ok = false;
            return {};
        }
    }
    if (part.isEmpty())
        return {};
    if (part.size() > 2) {
        QString out;
        for (QChar c : part)
            out.append(QChar(kDigits[c.unicode() - u'0']));
        return out;
    }
    const int v = part.toInt();
    const QChar tens = QChar(kDigits[v / 10]);
    const QChar units = QChar(kDigits[v % 10]);
    if (v >= 1 && v <= 9)
        return QStringLiteral("零") + units;
    if (v == 10 || v == 20 || v == 30)
        return QStringLiteral("零") + tens + QStringLiteral("拾");
    if ((v >= 11 && v <= 19) || (v >= 21 && v <= 29) || v == 31)
        return tens + QStringLiteral("拾") + units;
    return {};
}

QString normalizeAmountText(QStringView text)
{
    const QStringView t = text.trimmed();
    QString out;
    out.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            out.append(QChar(u'0' + (u - u'０')));
        else if (u == u'．' || u == u'。' || u == u'.')
            out.append(u'.');
        else if (isAsciiDigit(c))
            out.append(c);
    }
    return out;
}

QString formatAmount(Cents cents, bool thousands)
{
    const bool negative = cents < 0;
    const std::uint64_t v = negative ? std::uint64_t(-(cents + 1)) + 1 : std::uint64_t(cents);
    QString whole = digitsOf(v / 100);
    if (thousands) {
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    const int frac = int(v % 100);
    return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + QChar(u'0' + frac / 10)
           + QChar(u'0' + frac % 10);
}

QStringList splitText(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {text};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

bool isDecimalText(QStringView text)
{
    if (text.trimmed().isEmpty())
        return false;
    int points = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == u'.')
            ++points;
        else if (isAsciiDigit(c))
            ++digits;
        else
            return false;
    }
    return points <= 1 && digits > 0;
}

bool isDigitText(QStringView text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

QStringList listFiles(const QString &folder, const QString &mask)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setNameFilters({mask.isEmpty() ? QStringLiteral("*") : mask});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

} // namespace quillet
