#pragma once
// The bill history's list statement, built from the filters without any window: per-kind
// columns, contains/exact filters, date and amount bounds, the sort rule, every value bound.
// A small runner runs a statement only when it differs from the last one that ran, and
// works out the row count and the exact amount sum.

#include "core/Conversions.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quillet {

class Database;

enum class HistorySortRule {
    FlipEachQuery, // the cheque's: every query with a sort column flips its direction
    AlwaysDesc,    // the others: by the sort column (流水号 until a title is clicked), descending
};

struct HistoryKind {
    QString kind;         // "支票"
    QString table;        // "DataZPTable"
    QString numberColumn; // the bill-number filter's column
    QString secondColumn; // the second filter's column, or empty when the window has none
    QString payeeColumn;
    QString amountColumn = QStringLiteral("金额");
    QString dateColumn = QStringLiteral("出票日期");
    HistorySortRule sortRule = HistorySortRule::AlwaysDesc;
};

// The six bank kinds with a history, the cheque first.
const QList<HistoryKind> &historyKinds();
const HistoryKind *findHistoryKind(const QString &kind);

// The quick date tree, in its order.
enum class HistoryDateNode { Today, Last3Days, LastWeek, LastMonth, Last3Months, LastYear, ThisMonth, ThisYear, OtherDate };
const QStringList &historyDateNodeNames(); // "今天" … "其他日期"
struct HistoryDateRange {
    QDate from, to;
    bool query = true; // "其他日期" only sets the dates
};
HistoryDateRange historyDateRange(HistoryDateNode node, const QDate &today);

inline const QString kInvalidNumber = QStringLiteral("非法数字");
inline const QString kOtherDateHint = QStringLiteral("请选择右侧限定的起始年月日~再点击【查询】按钮");

// An amount bound box: empty is no bound; anything parseBillAmountText refuses is invalid
// (the box then shows "非法数字" and adds no condition).
struct HistoryAmountBound {
    std::optional<Cents> cents;
    bool invalid = false;
};
HistoryAmountBound readHistoryAmountBound(const QString &text);

struct HistoryFilters {
    bool exact = false; // "精确查询"; otherwise "模糊查询" (contains)
    QString number, second, payee;
    bool anyDate = true; // "不限日期"
    QDate from, to;
    QString amountFrom, amountTo;
};

struct HistoryStatement {
    QString sql;          // the list statement
    QVariantList values;  // its bound values, in order
    QString amountSql;    // the amounts of the same rows, for the sum
    bool datesValid = true;
    QString dateError;    // "日期选择有误:\"d1>d2\"" when the range is reversed
    bool amountFromInvalid = false, amountToInvalid = false;
    bool operator==(const HistoryStatement &o) const { return sql == o.sql && values == o.values; }
};

inline const QString kDateErrorTitle = QStringLiteral("日期输入");

// The builder keeps the sort column and direction, as the window does.
class HistoryQuery {
public:
    explicit HistoryQuery(const HistoryKind &kind);
    const HistoryKind &kind() const { return m_kind; }

    // A click on a grid title; only a column of the kind's table is taken (false otherwise).
    bool setSortColumn(const QString &column);
    QString sortColumn() const { return m_sortColumn; }
    QString sortDirection() const { return m_direction; }

    // The statement for the filters; on the cheque's rule this flips the direction first.
    HistoryStatement build(const HistoryFilters &f);

private:
    HistoryKind m_kind;
    QString m_sortColumn;
    QString m_direction;
};

// "( 共检索到 n条记录)" and "金额汇总:￥1,234.50".
QString historyCountText(qint64 rows);
QString historySumText(Cents sum);

// The exact sum of stored amount texts; a text that is not an amount counts as 0.
Cents sumAmountTexts(const QStringList &texts);

// Runs a statement when it differs from the last one that ran successfully.
class HistoryRunner {
public:
    enum Outcome { Ran, Unchanged, NotRun, Failed };
    explicit HistoryRunner(Database &db) : m_db(db) {}

    // `loadRows` (optional) lets the grid take the statement as part of the run; a false
    // return (with its error) fails the run. Dates not valid: NotRun, nothing remembered.
    Outcome run(const HistoryStatement &st, QString *error = nullptr,
                const std::function<bool(const HistoryStatement &, QString *)> &loadRows = {});
    void forget() { m_last.reset(); } // "刷新", "全 部" and the delete commands
    qint64 rowCount() const { return m_rows; }
    Cents sum() const { return m_sum; }
    int runs() const { return m_runs; }

private:
    Database &m_db;
    std::optional<HistoryStatement> m_last;
    qint64 m_rows = 0;
    Cents m_sum = 0;
    int m_runs = 0;
};

} // namespace quillet
