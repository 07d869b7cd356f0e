#pragma once
// What differs between the history windows, as data: caption, filters and their pickers, the
// form a bill opens in, the export title, the row colours and the extra commands. One window
// runs every kind from its entry here; a later kind (the waybills) is one more entry.
// The actions on stored bills (void, renumber, record in advance, clear) live here too, free of
// any window, each with its values bound.

#include "bills/history/HistoryQuery.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace quillet {

class Database;

// What the second filter's picker puts into the box.
enum class HistoryPickField { Name, Account };

struct HistoryWindowKind {
    QString windowName;     // "TfmSearch_ZP": its upper case names the Config.ini section
    QString caption;        // "支票查询"
    HistoryKind query;      // table, filter columns, sort rule
    QString itemName;       // "支票": the word in the delete question
    QString secondLabel;    // "出票帐号：", or empty when the window has no second filter
    QString secondPickerTitle;
    HistoryPickField secondPickField = HistoryPickField::Name;
    QString dblOpenKey;     // "ZPView_DBLOPEN" in the user settings
    QString formCommand;    // the main window's new-bill command that opens the kind's form
    QString formKind;       // the BankBillKind name of that form
    QString exportTitle;    // "支票历史开票"
    QStringList maskedColumns; // shown as dots and left out of exports
    bool statusColours = false;
    bool chequeQueryError = false; // "数据库错误,Error=" titled "失败" (else the two-box report)
    bool voids = false;
    QString voidCaption = QStringLiteral("作废选中(&F)");
    bool modifiesNumber = false;
    QString modifyMenuName = QStringLiteral("nModifyNO");
    bool recordsNumbers = false;
    QString recordBankColumn;   // the drawer's bank column of the recorded rows
    QString recordPickerTitle;  // "选取支票账户"
    bool writesNumbers = false; // "登记票据编号" over several rows
};

const QList<HistoryWindowKind> &historyWindowKinds();
const HistoryWindowKind *findHistoryWindowKind(const QString &kind);
// The history command's kind ("mZPSearch" → 支票); null for another command.
const HistoryWindowKind *historyWindowKindForCommand(const QString &command);

// Row colours by status: background and text.
struct HistoryRowColours {
    QColor background, text;
};
HistoryRowColours historyRowColours(const QString &status, bool selected);

// Rows actually changed; -1 with *error on failure.
int voidHistoryBills(Database &db, const HistoryKind &kind, const QVariantList &runningNos, QString *error);
int setHistoryBillNumber(Database &db, const HistoryKind &kind, const QVariantList &runningNos,
                         const QString &number, QString *error);
// Deletes the whole table; the count, or -1 with *error.
int clearHistoryTable(Database &db, const HistoryKind &kind, QString *error);

inline const QString kVoidNothingSelected = QStringLiteral("没有点中要作废的票据!（按住ctrl+点击，可多选哦）");
inline const QString kClearQuestion = QStringLiteral("清空操作将删除所有保存的历史开票数据，确定要清空吗？");
inline const QString kOpenCloseQuestion = QStringLiteral("自动关闭已打开的单据吗？");
inline const QString kOpenCloseFirst = QStringLiteral("请先关闭正在编辑的单据模块！");
inline const QString kRecordDone = QStringLiteral("登记结束！");

// The drawer of numbers recorded in advance.
struct RecordedDrawer {
    QString name, bank, account, templateName;
};
// One failure message per number not written (an existing number is never written twice);
// `progress` sees each number before it is written. The count written goes to *written.
QStringList recordHistoryNumbers(Database &db, const HistoryWindowKind &kind, const QStringList &numbers,
                                 const RecordedDrawer &drawer, int *written,
                                 const std::function<void(const QString &)> &progress = {});
QString recordFailedMessage(const QString &number, const QString &error);

} // namespace quillet
