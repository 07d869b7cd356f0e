#pragma once
// Pieces the three readers share: how values become cell texts, how rows are gathered within
// the limits, and the messages for files that cannot be read. Not for use outside sheets/.

#include "SheetReader.h"

namespace quillet::sheets {

// What a number format shows of a date/time serial.
enum class DateKind { None, Date, Time, DateTime };

// The date kind of a built-in number format id (14-22, 45-47 and the Chinese 27-36, 50-58).
DateKind builtinDateKind(int numFmtId);
// The date kind of a format code: date and time tokens outside quotes, escapes and
// brackets ("yyyy\"年\"m\"月\"d\"日\"" is a date, "0.00E+00" and "[Red]0" are not).
DateKind formatCodeDateKind(QStringView code);

// A number as a cell text: whole numbers below 10^15 without point or exponent, others with
// at most 15 significant digits.
QString numberText(double value);
// A stored number text: a plain digit string is kept exactly; anything else as numberText.
QString numberText(QStringView stored);
// A date serial (days since 1899-12-30, or since 1904-01-01) as text of the given kind;
// a serial out of the calendar's range reads as a number.
QString serialDateText(double serial, DateKind kind, bool date1904);

// The longest cell text kept (the spreadsheet programs' own limit); longer texts are cut.
inline constexpr qsizetype kMaxCellChars = 32767;
// Memory the gathered rows of one sheet may take; a sheet needing more is refused.
inline constexpr qint64 kMaxSheetBytes = qint64(64) << 20;
// Row numbers read from a file are clamped to one past the largest sheet.
inline constexpr int kRowBeyond = 1048577;

// Gathers cells into rows within the read limits and the memory budget.
class RowCollector {
public:
    explicit RowCollector(const SheetReadOptions &options);
    int maxRows() const { return m_maxRows; }
    int maxColumns() const { return m_maxColumns; }
    // Row and column from 1. Empty texts and cells past the limits are ignored; texts past
    // kMaxCellChars are cut.
    void set(int row, int column, QString text);
    // Counts memory a reader holds for the sheet besides the rows.
    void charge(qint64 bytes) { m_bytes += bytes; }
    // The sheet has outgrown kMaxSheetBytes: the reader stops and refuses it.
    bool overBudget() const { return m_bytes > kMaxSheetBytes; }
    // Reports progress when due; false when the caller asked to cancel.
    bool progress(int row);
    SheetData finish(const QString &name, bool truncated);

private:
    const SheetReadOptions &m_options;
    int m_maxRows;
    int m_maxColumns;
    int m_nextReport = 0;
    QList<QStringList> m_rows;
    int m_columns = 0;
    qint64 m_bytes = 0;
};

// A row or column number from a file's text, clamped to [0, kRowBeyond]; 0 when it is not a
// number.
int boundedNumber(QStringView text);

// Messages for the user (the path is shown as the system writes it).
QString missingFileMessage(const QString &path);
QString unreadableFileMessage(const QString &path, const QString &reason);
QString emptyFileMessage(const QString &path);
QString damagedFileMessage(const QString &path, const QString &detail);
QString passwordFileMessage(const QString &path);
QString unsupportedFileMessage(const QString &path);
QString tooLargeFileMessage(const QString &path);
QString cancelledMessage();
QString noSuchSheetMessage(int index);

// Most bytes read from one part of a file (an .xlsx entry as unpacked, a .csv), so that a
// small file cannot make the reader work through gigabytes.
inline constexpr qint64 kMaxPartBytes = qint64(256) << 20;

std::unique_ptr<SheetFile> openXlsx(const QString &path, QString *error);
std::unique_ptr<SheetFile> openXls(const QString &path, QString *error);
std::unique_ptr<SheetFile> openCsv(const QString &path, QString *error);

} // namespace quillet::sheets
