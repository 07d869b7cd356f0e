#pragma once
// Spreadsheet files read as rows of cell texts: .xlsx, .xls (and the OLE files of the same
// family) and .csv. The kind of file is told by its first bytes, not by its name.
//
// Cell texts are what the imports store: text as written; whole numbers without a point or
// an exponent; digit strings exactly as written (account and phone numbers keep every
// digit); dates as "yyyy-MM-dd", date/times as "yyyy-MM-dd HH:mm:ss", times as "HH:mm:ss";
// booleans as "TRUE"/"FALSE"; formula cells by their cached result.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

// The imports take one sheet of at most this many rows (title row included) at a time.
inline constexpr int kSheetMaxRows = 6000;
// Cells past this column are not read (the imports look at the first 61 titles).
inline constexpr int kSheetMaxColumns = 256;

struct SheetReadOptions {
    // Rows past this row number are not read and the sheet is marked truncated, so a huge
    // sheet costs no more than this many rows. At most 1048576.
    int maxRows = kSheetMaxRows;
    int maxColumns = kSheetMaxColumns;
    // Called every few hundred rows with the row number reached; false cancels the read.
    std::function<bool(int row)> progress;
};

struct SheetData {
    QString name;
    // rows[0] is row 1. Each row holds its cells up to its last non-empty one; trailing
    // empty rows are dropped, so rows.size() is the last used row.
    QList<QStringList> rows;
    int columnCount = 0;    // the widest row
    bool truncated = false; // the sheet has used rows past maxRows

    int rowCount() const { return int(rows.size()); }
    // Row and column from 1; empty outside the used range.
    QString cell(int row, int column) const;
};

class SheetFile {
public:
    enum class Kind { Xlsx, Xls, Csv };

    virtual ~SheetFile();
    virtual Kind kind() const = 0;
    // Worksheet names in workbook order (a .csv has one, named after the file).
    virtual QStringList sheetNames() const = 0;
    // The sheet shown when the file was last saved.
    virtual int activeSheet() const { return 0; }
    // Reads one sheet; nullopt with the reason when the sheet cannot be read or the read
    // was cancelled.
    virtual std::optional<SheetData> readSheet(int index, const SheetReadOptions &options = {},
                                               QString *error = nullptr) = 0;

    // Opens a file, or gives nothing and a message for the user when it is missing,
    // unreadable, damaged, protected by a password or of a kind not read here.
    static std::unique_ptr<SheetFile> open(const QString &path, QString *error = nullptr);
};

// Opens the file and reads one sheet (-1: the active one).
std::optional<SheetData> readSheetFile(const QString &path, int sheetIndex = -1,
                                       const SheetReadOptions &options = {}, QString *error = nullptr);

// What the imports tell when a sheet goes past their row limit:
// "导入中止，一次最大行数为6000".
QString rowLimitMessage(int maxRows = kSheetMaxRows);

} // namespace quillet
