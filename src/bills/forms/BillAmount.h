#pragma once
// The amount and the date of a bank bill as its boxes show them: the amount checked against
// the bill limit and written in figures, in capitals and into the eleven digit boxes, all from
// one value in cents; the date in figures or capitals; the amount entry's key rule.

#include "core/Conversions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

struct BillAmountCheck {
    enum Status { Ok, NotANumber, OutOfRange } status = Ok;
    Cents cents = 0;
};

// The one reading of an amount the clerk or a script gives: blanks around it are ignored;
// digits (full-width too), at most one point ("." or "．") and at most two decimals;
// thousands separators ("," or "，") only where they belong ("1,234.50"). Anything else
// (a sign, a letter, a third decimal, "1,2,3") is refused, never cut or cleaned.
std::optional<Cents> parseBillAmountText(QStringView text);

// A committed amount: empty is 0; text that parseBillAmountText refuses is NotANumber;
// from one thousand million on: OutOfRange.
BillAmountCheck checkBillAmount(const QString &text);

inline const QString kAmountNotANumber = QStringLiteral("金额只能为数值，例如：123.50");
inline const QString kAmountOutOfRange = QStringLiteral("金额值必须介于0~1,000,000,000之间！");
inline const QString kAmountTitle = QStringLiteral("金额输入");
inline const QString kAmountKeyRefused =
    QStringLiteral("请输入合法的数值，全角的数字、字母、标点符号可不行哦\r如果打开了全角，请shift+空格键切换或者试试小键盘吧~");

// The eleven digit boxes 亿 … 分 (in digitBoxCodes() order): integer digits from the units
// box leftwards, the two decimals, and `mark` (when not empty) in the first empty box going
// left from 角. All empty for 0.
QStringList amountDigitBoxes(Cents cents, const QString &mark);

// The capitals, with the money name in front when asked; for "人民币" the name stays only
// when `keepRenminbi` is set too.
QString amountCapitals(Cents cents, const QString &moneyName, bool withMoneyName, bool keepRenminbi);
// "1,234.50", with the money code in front when asked.
QString amountFigures(Cents cents, const QString &moneyCode, bool withMoneyCode);

// The amount entry refuses a typed character from "A" (65) on, which takes in every letter,
// every full-width character and the signs after the digits' block, and also " " and "-".
bool amountKeyRefused(QChar c);

struct BillDateTexts {
    QString year, month, day;          // the main part
    QString stubYear, stubMonth, stubDay; // always in figures
    QString iso;                       // "YYYY-MM-DD"
};
// Capitals for the main part when `chinese`; otherwise figures, the year cut to its last two
// digits when `twoDigitYear`.
BillDateTexts billDateTexts(const QDate &date, bool chinese, bool twoDigitYear = false);

} // namespace quillet
