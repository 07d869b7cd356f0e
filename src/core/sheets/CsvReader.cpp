// .csv (and tab-separated text): UTF-8 with or without BOM, UTF-16 with BOM, else GB18030.
// Quoted fields may hold delimiters, quotes ("") and line breaks. Texts are kept exactly as
// written, so digit strings keep their leading zeros and every digit; ="..." (the usual way
// to keep digits as text in a .csv) reads as the text inside.
//
// The file is read and decoded in blocks and parsed as it comes, so a read stops at the row
// limit however long the file is.

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace quillet::sheets {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;
// Without a byte-order mark the encoding is decided on this much text after the first byte
// that is not ASCII (ASCII reads the same either way).
constexpr qsizetype kSniffBytes = 64 * 1024;
// Past the row limit, blank lines are passed over for at most this much text.
constexpr qint64 kBlankTailChars = 1 << 20;

bool looksLikeText(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    if (head.contains('\0'))
        return false;
    // A web page or XML saved under a spreadsheet's name is not a table we can read.
    QByteArrayView v(head);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    v = v.trimmed();
    return !v.startsWith('<');
}

// The first line's delimiter: a tab when it has more tabs than commas.
QChar guessDelimiter(QStringView text)
{
    int commas = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    return tabs > commas ? QChar(u'\t') : QChar(u',');
}

QString cellValue(QString field)
{
    if (field.size() >= 3 && field.startsWith(u"=\"") && field.endsWith(u'"'))
        return field.mid(2, field.size() - 3);
    return field;
}

// Turns the file's bytes into text block by block: a byte-order mark decides the encoding;
// without one, UTF-8 when the first non-ASCII text is valid UTF-8, else GB18030.
class Decoder {
public:
    QString decode(QByteArrayView bytes, bool atEnd)
    {
        if (!m_started) {
            m_started = true;
            if (bytes.startsWith("\xEF\xBB\xBF")) {
                m_decoder.emplace(QStringDecoder::Utf8);
                bytes = bytes.sliced(3);
            } else if (bytes.startsWith("\xFF\xFE")) {
                m_decoder.emplace(QStringDecoder::Utf16LE);
                bytes = bytes.sliced(2);
            } else if (bytes.startsWith("\xFE\xFF")) {
                m_decoder.emplace(QStringDecoder::Utf16BE);
                bytes = bytes.sliced(2);
            }
        }
        if (m_decoder)
            return (*m_decoder)(bytes);
        m_pending.append(bytes);
        qsizetype firstHigh = 0;
        while (firstHigh < m_pending.size() && uchar(m_pending[firstHigh]) < 0x80)
            ++firstHigh;
        if (firstHigh == m_pending.size()) { // all ASCII so far
            QString text = QString::fromLatin1(m_pending);
            m_pending.clear();
            return text;
        }
        if (!atEnd && m_pending.size() - firstHigh < kSniffBytes)
            return {};
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString probe = utf8(QByteArrayView(m_pending).sliced(firstHigh));
        if (!utf8.hasError()) {
            m_decoder.emplace(QStringDecoder::Utf8);
        } else {
            m_decoder.emplace("GB18030");
            if (!m_decoder->isValid())
                m_decoder.emplace("GBK");
        }
        const QByteArray pending = std::move(m_pending);
        m_pending.clear();
        return (*m_decoder)(pending);
    }

private:
    bool m_started = false;
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_pending;
};

class CsvFile final : public SheetFile {
public:
    explicit CsvFile(const QString &path) : m_path(path), m_name(QFileInfo(path).completeBaseName()) {}

    Kind kind() const override { return Kind::Csv; }
    QStringList sheetNames() const override { return {m_name}; }
    std::optional<SheetData> readSheet(int index, const SheetReadOptions &options, QString *error) override
    {
        QString err;
        auto data = read(index, options, &err);
        if (!data && error)
            *error = err;
        return data;
    }

private:
    std::optional<SheetData> read(int index, const SheetReadOptions &options, QString *error) const;

    QString m_path;
    QString m_name;
};

// The field parser, fed text in pieces.
class CsvParser {
public:
    explicit CsvParser(RowCollector &rows) : m_rows(rows) {}

    enum class State { More, Truncated, Cancelled, Done };

    // Parses as much of `text` as can be decided; the rest is kept for the next call.
    State feed(QString text, bool atEnd)
    {
        m_text += text;
        if (!m_delimiter) {
            if (!atEnd && m_text.size() < kBlockBytes && !m_text.contains(u'\n') && !m_text.contains(u'\r'))
                return State::More;
            m_delimiter = guessDelimiter(m_text);
        }
        const QChar delimiter = *m_delimiter;
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const QChar c = m_text[i];
            // A quote or a carriage return at the end of the text waits for the next character.
            if ((c == u'"' || c == u'\r') && i + 1 == n && !atEnd)
                break;
            if (m_quoted) {
                if (c == u'"') {
                    if (i + 1 < n && m_text[i + 1] == u'"') {
                        add(u'"');
                        ++i;
                    } else {
                        m_quoted = false;
                    }
                } else {
                    add(c);
                }
            } else if (c == u'"' && m_field.isEmpty() && !m_wasQuoted) {
                m_quoted = m_wasQuoted = true;
            } else if (c == delimiter) {
                if (!flush())
                    return State::Truncated;
                m_col = std::min(m_col + 1, kRowBeyond);
            } else if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && i + 1 < n && m_text[i + 1] == u'\n')
                    ++i;
                if (!flush())
                    return State::Truncated;
                m_row = std::min(m_row + 1, kRowBeyond);
                m_col = 1;
                if (!m_rows.progress(m_row))
                    return State::Cancelled;
            } else {
                add(c);
            }
            if (m_row > m_rows.maxRows() && (m_pastLimit += 1) > kBlankTailChars)
                return State::Truncated; // a long tail past the limit is not looked through
        }
        m_text.remove(0, i);
        if (!atEnd)
            return State::More;
        if ((!m_field.isEmpty() || m_wasQuoted) && !flush())
            return State::Truncated;
        return State::Done;
    }

private:
    void add(QChar c)
    {
        if (m_field.size() < kMaxCellChars)
            m_field += c;
    }
    // Hands the field over; false once a row past the limit has content.
    bool flush()
    {
        QString value = m_wasQuoted ? m_field : cellValue(m_field);
        m_field.clear();
        m_wasQuoted = false;
        if (m_row > m_rows.maxRows())
            return value.isEmpty();
        m_rows.set(m_row, m_col, std::move(value));
        return true;
    }

    RowCollector &m_rows;
    std::optional<QChar> m_delimiter;
    QString m_text;
    QString m_field;
    bool m_quoted = false;    // inside a quoted field
    bool m_wasQuoted = false; // the field began with a quote
    int m_row = 1, m_col = 1;
    qint64 m_pastLimit = 0;
};

std::optional<SheetData> CsvFile::read(int index, const SheetReadOptions &options, QString *error) const
{
    if (index != 0) {
        *error = noSuchSheetMessage(index);
        return std::nullopt;
    }
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QFileInfo::exists(m_path) ? unreadableFileMessage(m_path, f.errorString())
                                           : missingFileMessage(m_path);
        return std::nullopt;
    }
    RowCollector rows(options);
    CsvParser parser(rows);
    Decoder decoder;
    qint64 total = 0;
    for (;;) {
        const QByteArray block = f.read(kBlockBytes);
        if (block.isEmpty() && f.error() != QFileDevice::NoError) {
            *error = unreadableFileMessage(m_path, f.errorString());
            return std::nullopt;
        }
        total += block.size();
        if (total > kMaxPartBytes || rows.overBudget()) {
            *error = tooLargeFileMessage(m_path);
            return std::nullopt;
        }
        const bool atEnd = block.isEmpty();
        const CsvParser::State state = parser.feed(decoder.decode(block, atEnd), atEnd);
        switch (state) {
        case CsvParser::State::More:
            continue;
        case CsvParser::State::Cancelled:
            *error = cancelledMessage();
            return std::nullopt;
        case CsvParser::State::Truncated:
        case CsvParser::State::Done:
            break;
        }
        if (rows.overBudget()) {
            *error = tooLargeFileMessage(m_path);
            return std::nullopt;
        }
        return rows.finish(m_name, state == CsvParser::State::Truncated);
    }
}

} // namespace

std::unique_ptr<SheetFile> openCsv(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = unreadableFileMessage(path, f.errorString());
        return nullptr;
    }
    if (!looksLikeText(f.read(8192))) {
        *error = unsupportedFileMessage(path);
        return nullptr;
    }
    return std::make_unique<CsvFile>(path);
}

} // namespace quillet::sheets
