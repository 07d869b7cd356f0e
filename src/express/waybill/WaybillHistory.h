#pragma once
// The waybill history's logic, without windows: the list statement built from the filters
// with every value bound, the run that skips a statement unchanged since the last run, the
// total charge summed exactly the way the stored texts read as numbers, and the two
// afterwards-edits (waybill number, remark) of one row.

#include "bills/history/HistoryQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

class Database;

struct WaybillHistoryFilters {
    bool exact = false; // "精确查询"; otherwise "模糊查询" (contains)
    QString number;     // 快递单号
    QString sender;     // 寄件单位 or 寄件联系人
    QString receiver;   // 收件单位 or 收件联系人
    QString templateName; // 模板种类
    bool anyDate = true;  // "不限日期"
    QDate from, to;       // 寄件日期
};

class WaybillHistoryQuery {
public:
    WaybillHistoryQuery();
    // A click on a grid title: only a column of DataKDDTable is taken (false otherwise).
    bool setSortColumn(const QString &column);
    QString sortColumn() const { return m_sortColumn; }
    // The list statement (always descending by the sort column) and, as its amountSql, the
    // total charges of the same rows that are neither null nor blank.
    HistoryStatement build(const WaybillHistoryFilters &filters) const;

private:
    QString m_sortColumn;
};

// A stored charge read as a number the way the history sums it: blanks ignored, the leading
// number taken ("3元" is 3), anything else 0. In ten-thousandths.
qint64 waybillChargeValue(const QString &text);
// "总费用汇总:￥" and the sum, without trailing zeros ("15.5", "12").
QString waybillSumText(qint64 tenThousandths);

class WaybillHistoryRunner {
public:
    enum Outcome { Ran, Unchanged, NotRun, Failed };
    explicit WaybillHistoryRunner(Database &db) : m_db(db) {}
    // Runs the statement's count and sum when it differs from the last one that ran; dates
    // not valid: NotRun.
    Outcome run(const HistoryStatement &st, QString *error = nullptr);
    void forget() { m_last.reset(); } // "刷新", "全 部", the delete commands
    qint64 rowCount() const { return m_rows; }
    qint64 sum() const { return m_sum; }
    QString sumText() const { return waybillSumText(m_sum); }
    int runs() const { return m_runs; }

private:
    Database &m_db;
    std::optional<HistoryStatement> m_last;
    qint64 m_rows = 0;
    qint64 m_sum = 0;
    int m_runs = 0;
};

// "补录入单号" and "补录备注": the answer is stored as typed on that one row. An empty answer
// changes nothing (Skipped); a failure is Failed with the provider's text in *error.
enum class WaybillEdit { Updated, Skipped, Failed };
WaybillEdit setWaybillNumberAfterwards(Database &db, int runningNo, const QString &answer, QString *error = nullptr);
WaybillEdit setWaybillRemarkAfterwards(Database &db, int runningNo, const QString &answer, QString *error = nullptr);

inline const QString kWaybillNumberPrompt = QStringLiteral("补录,输入已发出的快递单号");
inline const QString kWaybillRemarkPrompt = QStringLiteral("补录,输入备注内容:");

} // namespace quillet
