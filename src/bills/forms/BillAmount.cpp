#include "BillAmount.h"

namespace quillet {

BillAmountCheck checkBillAmount(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {BillAmountCheck::Ok, 0};
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    // A plain decimal: digits with at most one point and at least one digit.
    const qsizetype point = t.indexOf(u'.');
    if (!isDecimalText(t))
        return {BillAmountCheck::NotANumber, 0};
    QString whole = point < 0 ? t : t.left(point);
    QString frac = point < 0 ? QString() : t.mid(point + 1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    frac = (frac + QStringLiteral("00")).left(2); // cut, not rounded
    if (whole.size() > 9)
        return {BillAmountCheck::OutOfRange, 0};
    const auto cents = parseAmount((whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + frac);
    if (!cents)
        return {BillAmountCheck::NotANumber, 0};
    if (negative && *cents != 0)
        return {BillAmountCheck::OutOfRange, 0};
    if (*cents >= kBillAmountLimitCents)
        return {BillAmountCheck::OutOfRange, 0};
    return {BillAmountCheck::Ok, *cents};
}

QStringList amountDigitBoxes(Cents cents, const QString &mark)
{
    // 亿 千万 百万 十万 万 千 百 十 元 角 分
    QStringList boxes(11);
    if (cents <= 0)
        return boxes;
    Cents whole = cents / 100;
    boxes[9] = QString::number(cents % 100 / 10);
    boxes[10] = QString::number(cents % 10);
    for (int i = 8; whole > 0 && i >= 0; --i, whole /= 10)
        boxes[i] = QString::number(whole % 10);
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
    return c.unicode() >= u'A' || c == u' ' || c == u'-';
}

BillDateTexts billDateTexts(const QDate &date, bool chinese, bool twoDigitYear)
{
    BillDateTexts t;
    t.stubYear = date.toString(QStringLiteral("yyyy"));
    t.stubMonth = date.toString(QStringLiteral("MM"));
    t.stubDay = date.toString(QStringLiteral("dd"));
    t.iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (chinese) {
        t.year = datePartToChinese(t.stubYear);
        t.month = datePartToChinese(t.stubMonth);
        t.day = datePartToChinese(t.stubDay);
    } else {
        t.year = twoDigitYear ? t.stubYear.right(2) : t.stubYear;
        t.month = t.stubMonth;
        t.day = t.stubDay;
    }
    return t;
}

} // namespace quillet
