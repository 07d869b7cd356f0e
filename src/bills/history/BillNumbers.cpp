#include "bills/history/BillNumbers.h"

#include <algorithm>

namespace quillet {

namespace {

bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Full-width digits and point to their ASCII forms, one character for one.
QString foldDigits(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF0E))
            c = u'.';
    }
    return out;
}

} // namespace

QString incrementDigitText(const QString &digits, quint64 by)
{
    if (!allDigits(digits))
        return {};
    QString out = digits;
    quint64 carry = by;
    for (qsizetype i = out.size() - 1; i >= 0 && carry > 0; --i) {
        const quint64 d = quint64(out[i].unicode() - u'0') + carry % 10;
        carry = carry / 10 + d / 10;
        out[i] = QChar(u'0' + int(d % 10));
    }
    if (carry > 0)
        out.prepend(QString::number(carry));
    return out;
}

BillNumberList writeBillNumbers(const QString &first, int count)
{
    BillNumberList r;
    const QString folded = foldDigits(first);
    QString d;
    for (const QChar c : folded)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            d += c;
    if (!allDigits(d)) {
        r.error = QStringLiteral("错误,Error=\"%1\"不含可递增的数字编号").arg(first);
        return r;
    }
    QString prefix, suffix = first;
    const qsizetype at = folded.indexOf(d);
    if (at >= 0) {
        prefix = first.left(at);
        suffix = first.mid(at + d.size());
    }
    for (int i = 0; i < count; ++i)
        r.numbers << prefix + incrementDigitText(d, quint64(i)) + suffix;
    return r;
}

BillNumberList recordedBillNumbers(const QString &fromText, const QString &toText, int width,
                                   const QString &prefix)
{
    BillNumberList r;
    const QString a = fromText.trimmed(), b = toText.trimmed();
    bool okA = false, okB = false;
    const quint64 first = allDigits(a) ? a.toULongLong(&okA) : 0;
    const quint64 last = allDigits(b) ? b.toULongLong(&okB) : 0;
    if (!okA || !okB) {
        r.error = kRecordNotNumbers;
        return r;
    }
    if (last >= first && last - first >= quint64(kRecordMaxNumbers)) {
        r.error = kRecordTooMany;
        return r;
    }
    if (last < first) {
        r.error = kRecordBadRange;
        return r;
    }
    width = std::clamp(width, 4, 20);
    const QString head = prefix.trimmed().left(3);
    for (quint64 n = first; n <= last; ++n)
        r.numbers << head + QString::number(n).rightJustified(width, u'0').right(width);
    return r;
}

} // namespace quillet
