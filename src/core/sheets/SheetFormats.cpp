/*
 * Holds the parts shared by the sheet readers. Format ids and format codes are sorted into date,
 * time, date-time or plain number, and numbers and serial day counts are turned into text.
 * RowCollector takes cells by 1-based row and column, drops anything past the clamped limits or
 * the byte budget and hands the rows over in finish. The messages put the path in native
 * separators.
 */
#include "SheetFormats.h"

#include <QDate>
#include <QDir>
#include <QTime>

#include <cmath>
#include <limits>

namespace quillet::sheets {

DateKind builtinDateKind(int id)
{
    // Only id 22 gives date and time together; any id outside these ranges reads as a plain
    // number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57
        || id == 58)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

DateKind formatCodeDateKind(QStringView code)
{
    // "General" shortcuts to None before the scan.
    if (code.compare(u"General", Qt::CaseInsensitive) == 0)
        return DateKind::None;
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        if (c == u';') {
            break; // only the first section (positive numbers) decides
        } else if (c == u'"') {
            // Quoted literal text is skipped, so the d in "0 \"days\"" marks nothing.
            while (++i < code.size() && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The next character is taken literally (escape, padding, fill) and skipped.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QStringView inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            // Elapsed time [h], [mm], [ss]; colours, locales and conditions say nothing.
            if (!inside.isEmpty()) {
                // A bracket counts as elapsed time only when it holds one letter repeated: [h] or
                // [mm] sets time, while [Red] or [$-409] sets nothing.
                const QChar first = inside[0].toLower();
                bool same = true;
                for (QChar ch : inside)
                    same = same && ch.toLower() == first;
                if (same && (first == u'h' || first == u'm' || first == u's'))
                    time = true;
            }
            i = end < 0 ? code.size() : end;
        } else {
            switch (QChar(c).toLower().unicode()) {
            case u'y':
            case u'd':
                date = true;
                break;
            case u'h':
            case u's':
                time = true;
                break;
            case u'm':
                month = true;
                break;
            default:
                break;
            }
        }
    }
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    // "mm:ss" sets both month and time and returns Time; a lone "mmm" falls through to Date.
    if (time)
        return DateKind::Time; // "m" next to h or s counts minutes
    return month ? DateKind::Date : DateKind::None;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // 3.0 gives "3". Integers of magnitude 1e15 or more, and all fractions, use 15 significant
    // digits, so 1e15 gives "1e+15".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString numberText(QStringView stored)
{
    // A plain digit string is kept as written, so "-007" stays "-007". "1.50" is parsed and gives
    // "1.5", and text that does not parse, such as "-" or "abc", comes back unchanged.
    const QStringView digits = stored.startsWith(u'-') ? stored.mid(1) : stored;
    bool plain = !digits.isEmpty();
    for (QChar c : digits)
        plain = plain && c >= u'0' && c <= u'9';
    if (plain)
        return stored.toString();
    bool ok = false;
    const double v = stored.toDouble(&ok);
    return ok ? numberText(v) : stored.toString();
}

QString serialDateText(double serial, DateKind kind, bool date1904)
{
    // 2958465 is 9999-12-31 in the 1900 system.
    if (!(serial >= 0) || serial >= 2958466 || kind == DateKind::None)
        return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    // A fraction that rounds to 86400 s rolls over to midnight of the next day, so 0.9999999 reads
    // as day 1 at 00:00:00.
    qint64 secs = std::llround((serial - double(days)) * 86400.0);
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    QDate d;
    // In the 1900 system, serial 1 gives 1900-01-01, and both 60 and 61 give 1900-03-01. Serial 0
    // leaves d invalid.
    if (date1904)
        d = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(days);
    else if (days >= 1) // serial 60, the 1900 leap day that never was, reads as 1 March
        d = QDate(1899, 12, 31).addDays(days);
    const QString timeText = QTime(0, 0).addSecs(int(secs)).toString(QStringLiteral("HH:mm:ss"));
    const QString dateText = d.toString(QStringLiteral("yyyy-MM-dd"));
    // Day 0 of the 1900 system has no date: serial 0.5 gives "12:00:00" whatever the kind.
    const bool timeOnly = !d.isValid() || (!date1904 && days == 0);
    if (timeOnly || (kind == DateKind::Time && days == 0))
        return timeText;
    if (kind == DateKind::Date)
        return dateText;
    return dateText + u' ' + timeText;
}

// Limits are clamped to at least 1 and at most 1048576 rows and 16384 columns, so maxRows 0 still
// keeps one row.
RowCollector::RowCollector(const SheetReadOptions &options)
    : m_options(options),
      m_maxRows(std::clamp(options.maxRows, 1, 1048576)),
      m_maxColumns(std::clamp(options.maxColumns, 1, 16384))
{
}

void RowCollector::set(int row, int column, QString text)
{
    // Empty texts are never stored, so blank cells only widen a row when a later cell fills it.
    if (text.isEmpty() || row < 1 || row > m_maxRows || column < 1 || column > m_maxColumns || overBudget())
        return;
    if (text.size() > kMaxCellChars)
        text.truncate(kMaxCellChars);
    if (m_rows.size() < row) {
        // m_bytes estimates memory (slots, text and a 32-byte overhead per cell) for overBudget.
        // It only grows.
        m_bytes += (row - m_rows.size()) * qint64(sizeof(QStringList));
        m_rows.resize(row);
    }
    QStringList &r = m_rows[row - 1];
    if (r.size() < column) {
        m_bytes += (column - r.size()) * qint64(sizeof(QString));
        r.resize(column);
    }
    m_bytes += text.size() * qint64(sizeof(QChar)) + 32; // the text and its allocation
    r[column - 1] = std::move(text);
    m_columns = std::max(m_columns, int(r.size()));
}

bool RowCollector::progress(int row)
{
    if (!m_options.progress || row < m_nextReport)
        return true;
    // Reports at most every 500 rows. Once row reaches kRowBeyond, the next report is set to
    // INT_MAX, so none follow.
    m_nextReport = row < kRowBeyond ? row + 500 : std::numeric_limits<int>::max();
    return m_options.progress(row);
}

int boundedNumber(QStringView text)
{
    qint64 n = 0;
    bool any = false;
    // Whitespace around the digits is allowed: "  42 " gives 42, while "4a" and "" give 0. Large
    // values stop at kRowBeyond instead of overflowing.
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            return 0;
        any = true;
        n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), kRowBeyond);
    }
    return any ? int(n) : 0;
}

SheetData RowCollector::finish(const QString &name, bool truncated)
{
    SheetData out;
    out.name = name;
    // The rows are moved out, so a second finish would return none.
    out.rows = std::move(m_rows);
    out.columnCount = m_columns;
    out.truncated = truncated;
    return out;
}

namespace {
QString shown(const QString &path)
{
    // Paths in messages use the platform's separators.
    return QDir::toNativeSeparators(path);
}
} // namespace

QString missingFileMessage(const QString &path)
{
    return QStringLiteral("找不到文件：") + shown(path);
}

QString unreadableFileMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("无法读取文件：") + shown(path) + QStringLiteral("（") + reason + QStringLiteral("）");
}

QString emptyFileMessage(const QString &path)
{
    return QStringLiteral("文件是空的：") + shown(path);
}

QString damagedFileMessage(const QString &path, const QString &detail)
{
    QString m = QStringLiteral("文件已损坏或不完整，无法读取：") + shown(path);
    if (!detail.isEmpty())
        m += QStringLiteral("（") + detail + QStringLiteral("）");
    return m;
}

QString passwordFileMessage(const QString &path)
{
    return QStringLiteral("文件设有密码，请先在表格软件中取消密码再读取：") + shown(path);
}

QString unsupportedFileMessage(const QString &path)
{
    return QStringLiteral("不支持的文件格式，只能读取 xlsx、xls 和 csv 文件：") + shown(path);
}

QString tooLargeFileMessage(const QString &path)
{
    return QStringLiteral("文件太大，无法读取：") + shown(path);
}

QString cancelledMessage()
{
    return QStringLiteral("读取已取消");
}

QString noSuchSheetMessage(int index)
{
    // The index is 0-based, and the message counts from 1.
    return QStringLiteral("工作表不存在：第%1个").arg(index + 1);
}

} // namespace quillet::sheets
