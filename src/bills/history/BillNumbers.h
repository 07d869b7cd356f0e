#pragma once
// Bill numbers made from a first number: the numbers written afterwards over several drafts
// (prefix, digit run, suffix) and the numbers recorded in advance from a range.

#include <QString>
#include <QStringList>

namespace quillet {

// The decimal digit run plus `by`, as a string: never overflows, keeps leading zeros
// ("0099" + 1 = "0100") and grows only when it must ("99" + 1 = "100"). Empty when
// `digits` is not all ASCII digits.
QString incrementDigitText(const QString &digits, quint64 by = 1);

struct BillNumberList {
    QStringList numbers;
    QString error; // the message to show; numbers is empty then
};

// Numbers for `count` rows from the first one typed: its digits (full-width ones folded)
// form D; the text before the first occurrence of D is the prefix and after it the suffix
// (when D does not occur as one piece: no prefix, the whole answer as the suffix). Row i gets
// prefix + (D + i, padded to D's length) + suffix.
BillNumberList writeBillNumbers(const QString &first, int count);

inline const QString kRecordNotNumbers = QStringLiteral("请输入合法的编号范围，只能是数字！");
inline const QString kRecordTooMany = QStringLiteral("一次不能导入超过100张！");
inline const QString kRecordBadRange = QStringLiteral("编号范围输入错误！");
inline constexpr int kRecordMaxNumbers = 100;

// The numbers recorded in advance from `fromText` to `toText` (whole numbers): each padded
// on the left with zeros and cut to its last `width` characters (4 to 20), after the trimmed
// prefix (at most 3 characters). At most 100 numbers.
BillNumberList recordedBillNumbers(const QString &fromText, const QString &toText, int width,
                                   const QString &prefix);

} // namespace quillet
