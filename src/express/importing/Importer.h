#pragma once
// Storing the rows of a spreadsheet in the address book (CKPersonalInfoTable) or the batch
// list (ReceiverList): reading each row through the matched columns, the duplicate checks,
// the log ImportLog.txt, progress and cancelling. Rows are stored in batches, one
// transaction each, so a cancel or a crash leaves only whole rows. Values are always bound.

#include "ImportMatching.h"
#include "core/IniFile.h"

#include <QHash>
#include <QString>

#include <functional>

namespace quillet {

class Database;
struct SheetData;

// Texts of the import.
namespace ImportText {
inline const QString RowLimit = QStringLiteral("导入中止，一次最大行数为6000");
inline const QString NoCriteria =
    QStringLiteral("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？");
inline const QString NoCriteriaCaption = QStringLiteral("重复匹配确认");
inline const QString NoIdentity =
    QStringLiteral("收、发件单位名称、联系人、地址不能同时为空，请选择有效的Excel数据文件并匹配项目！");
inline const QString AskStop = QStringLiteral("需要中止导出操作吗？");
inline const QString AskStopCaption = QStringLiteral("询问");
inline const QString DuplicateCaption = QStringLiteral("记录已经存在");
inline const QString NoData = QStringLiteral("导入完成，所选数据文件不存在有效数据！");
inline const QString Invalid = QStringLiteral("无效行，联系人、电话、全称均为空！");
inline const QString FinishedCaption = QStringLiteral("导入结束");
} // namespace ImportText

// The largest row number of a sheet that is imported (row 1 holds the titles).
inline constexpr int kImportMaxRow = 6000;

// ImportLog.txt: sections INFO (File, Total, Finish), LOG and ERR (one key "N" + row each).
class ImportLog {
public:
    explicit ImportLog(const QString &path);
    const QString &path() const { return m_ini.path(); }
    // Erases the three sections and writes File and Total.
    void begin(const QString &fileName, int dataRows);
    void log(int row, const QString &text);
    void error(int row, const QString &text);
    void finish(const QString &message);
    bool flush(QString *error = nullptr);
    const IniFile &ini() const { return m_ini; }

private:
    IniFile m_ini;
};

struct ImportOptions {
    ImportScene scene = ImportScene::AddressBook;
    // Item (as in importPriority) -> column from 1; absent or below 1: no column.
    QHash<QString, int> columns;
    // "判断重复" and its criteria 单位全称 / 联系人 / 联系电话.
    bool checkDuplicates = true;
    bool byName = true, byContact = true, byPhone = true;
    // "发现重复记录弹出提示确认"
    bool askOnDuplicate = false;
    // "订单号" / "会员名": append the row's order number / member ID to the remark.
    bool orderIdOn = false, memberIdOn = false;
    // Unit type of the address-book scene: the fixed text, or the row's cell.
    bool unitTypeFixed = true;
    QString unitTypeText;
    // Rows per transaction; progress and cancelling come between batches.
    int batchRows = 200;
};

// The fields of one row, by item name, as stored (trimmed; telephone and mobile without
// their first "'"; remark with order number and member ID appended when asked).
QHash<QString, QString> readImportRow(const SheetData &sheet, int row, const ImportOptions &options);

// The question put for a duplicate row when asking is on.
QString duplicateQuestion(const QHash<QString, QString> &row, bool byContact);
// The closing message.
QString finishMessage(int stored, int skipped);

struct ImportCallbacks {
    // After each batch: rows handled so far, the data rows to handle. False stops the run
    // (what was stored stays).
    std::function<bool(int done, int total)> progress;
    // A duplicate when asking is on: true skips the row, false stores it anyway.
    std::function<bool(const QString &question)> skipDuplicate;
};

struct ImportOutcome {
    int dataRows = 0;  // rows below the titles
    int stored = 0;
    int skipped = 0;   // duplicates, invalid and blank rows, rows that failed
    int blank = 0;     // fully blank rows among the skipped ones
    bool rowLimitHit = false; // stopped at row 6000
    bool cancelled = false;
    bool failed = false; // the run itself failed (not a row): `error` says why
    QString error;
    QString message; // the closing message (also written as INFO/Finish)
};

// Stores the rows 2 to the last used row (at most row 6000) of `sheet`. `fileName` goes to
// the log. The log is written and flushed whatever happens.
ImportOutcome runImport(Database &db, const SheetData &sheet, const ImportOptions &options, ImportLog &log,
                        const QString &fileName, const ImportCallbacks &callbacks = {});

// The table column each import item is stored in, for the scene (item -> column).
QHash<QString, QString> importItemColumns(ImportScene scene);

} // namespace quillet
