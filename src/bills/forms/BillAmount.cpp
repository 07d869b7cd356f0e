/*
 * Turns the amount a clerk types into integer cents and renders that one value as digit boxes,
 * capitals and figures, plus the texts of a bill's date. parseBillAmountText does all the reading;
 * checkBillAmount adds the empty case and the bill limit on top of it. The display functions all
 * take cents, so the capitals, the figures and the digit boxes cannot disagree about the amount.
 */
#include "BillAmount.h"

#include <QRegularExpression>

namespace quillet {

std::optional<Cents> parseBillAmountText(QStringView text)
{
    QString t;
    t.reserve(text.size());
    // Full-width digits, point and comma are mapped to their ASCII forms before any check, so
    // "１２３．５" is read as "123.5"; every other character is copied through unchanged and then
    // refused by the checks below.
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            t.append(QChar(u'0' + (u - u'０')));
        else if (u == u'．')
            t.append(u'.');
        else if (u == u'，')
            t.append(u',');
        else
            t.append(c);
    }
    // The text is split at the first point; a second point stays inside frac and fails the digit
    // check.
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    const QString frac = point < 0 ? QString() : t.mid(point + 1);
    // "." alone or more than two decimals is refused; "5." passes with an empty fraction and gives
    // 500 cents.
    if (frac.size() > 2 || (whole.isEmpty() && frac.isEmpty()))
        return std::nullopt;
    for (QChar c : frac)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // The whole part: digits, or groups of three after a first group of one to three.
    QString digits;
    if (whole.contains(u',')) {
        const QStringList groups = whole.split(u',');
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype n = groups[i].size();
            // The first group holds one to three digits and every later group exactly three:
            // "1,234" passes, while "12,34" and "1234,567" are refused.
            if (i == 0 ? (n < 1 || n > 3) : n != 3)
                return std::nullopt;
            digits += groups[i];
        }
    } else {
        digits = whole;
    }
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // Leading zeros are dropped, keeping a single "0", so the length limit counts only significant
    // digits.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // The digit count is capped before the multiplication below is reached.
    if (digits.size() > 15)
        return std::nullopt; // no amount a bill or the capitals can carry
    Cents cents = 0;
    for (QChar c : digits)
        cents = cents * 10 + (c.unicode() - u'0');
    // The fraction is padded to two digits: "5" becomes "50" and "" becomes "00". For "1,234.5"
    // the result is 1234 * 100 + 50 = 123450 cents.
    const QString f = (frac + QStringLiteral("00")).left(2);
    return cents * 100 + (f[0].unicode() - u'0') * 10 + (f[1].unicode() - u'0');
}

BillAmountCheck checkBillAmount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {BillAmountCheck::Ok, 0};
    const auto cents = parseBillAmountText(text);
    if (!cents) {
        // A plain number too long to read is out of range, not a typing error.
        static const QRegularExpression longNumber(QStringLiteral("^[0-9]{16,}(\\.[0-9]{0,2})?$"));
        return {longNumber.match(text.trimmed()).hasMatch() ? BillAmountCheck::OutOfRange
                                                            : BillAmountCheck::NotANumber,
                0};
    }
    // The comparison is >=, so the limit itself is refused.
    if (*cents >= kBillAmountLimitCents)
        return {BillAmountCheck::OutOfRange, 0};
    return {BillAmountCheck::Ok, *cents};
}

QStringList amountDigitBoxes(Cents cents, const QString &mark)
{
    // 亿 千万 百万 十万 万 千 百 十 元 角 分
    QStringList boxes(11);
    // Zero or a negative amount gives eleven empty strings.
    if (cents <= 0)
        return boxes;
    Cents whole = cents / 100;
    // For 123450 cents, boxes[9] (角) is "5" and boxes[10] (分) is "0"; the loop then writes 4, 3,
    // 2, 1 into boxes 8 down to 5.
    boxes[9] = QString::number(cents % 100 / 10);
    boxes[10] = QString::number(cents % 10);
    // The loop stops at box 0 (亿) whatever digits remain.
    for (int i = 8; whole > 0 && i >= 0; --i, whole /= 10)
        boxes[i] = QString::number(whole % 10);
    // Box 9 always holds a digit for a positive amount, so the mark lands just left of the leading
    // digit: for 1234.50 that is boxes[4].
    if (!mark.isEmpty())
        for (int i = 9; i >= 0; --i)
            if (boxes[i].isEmpty()) {
                boxes[i] = mark;
                break;
            }
    return boxes;
}

QString amountCapitals(Cents cents, const QString &moneyName, bool withMoneyName, bool keepRenminbi)
{
    QString text = amountToChinese(cents);
    if (withMoneyName)
        text.prepend(moneyName);
    const QString renminbi = QStringLiteral("人民币");
    // Only the first "人民币" is removed, and only when the money name is exactly that and
    // keepRenminbi is off.
    if (moneyName == renminbi && !keepRenminbi) {
        const qsizetype at = text.indexOf(renminbi);
        if (at >= 0)
            text.remove(at, renminbi.size());
    }
    return text;
}

QString amountFigures(Cents cents, const QString &moneyCode, bool withMoneyCode)
{
    const QString figures = formatAmount(cents, true);
    return withMoneyCode ? moneyCode + figures : figures;
}

bool amountKeyRefused(QChar c)
{
    // Any code unit from 'A' (65) upwards is refused, together with space and minus.
    return c.unicode() >= u'A' || c == u' ' || c == u'-';
}

BillDateTexts billDateTexts(const QDate &date, bool chinese, bool twoDigitYear)
{
    BillDateTexts t;
    // The stub parts are always taken in figures from the date, whatever the main part uses.
    t.stubYear = date.toString(QStringLiteral("yyyy"));
    t.stubMonth = date.toString(QStringLiteral("MM"));
    t.stubDay = date.toString(QStringLiteral("dd"));
    t.iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (chinese) {
        t.year = datePartToChinese(t.stubYear);
        t.month = datePartToChinese(t.stubMonth);
        t.day = datePartToChinese(t.stubDay);
    } else {
        // With twoDigitYear only the last two characters of the four-digit year are kept.
        t.year = twoDigitYear ? t.stubYear.right(2) : t.stubYear;
        t.month = t.stubMonth;
        t.day = t.stubDay;
    }
    return t;
}

} // namespace quillet
