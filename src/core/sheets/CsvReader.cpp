// .csv (and tab-separated text): UTF-8 with or without BOM, UTF-16 with BOM, else GB18030.
// Quoted fields may hold delimiters, quotes ("") and line breaks. Texts are kept exactly as
// written, so digit strings keep their leading zeros and every digit; ="..." (the usual way
// to keep digits as text in a .csv) reads as the text inside.

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quillet::sheets {

namespace {

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8(bytes);
        if (!utf8.hasError())
            return s;
    }
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        gb = QStringDecoder("GBK");
    return gb(bytes);
}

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
    std::optional<SheetData> read(int index, const SheetReadOptions &options, QString *error) const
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
        if (f.size() > kMaxPartBytes) {
            *error = tooLargeFileMessage(m_path);
            return std::nullopt;
        }
        const QString text = decodeText(f.readAll());
        const QChar delimiter = guessDelimiter(text);

        RowCollector rows(options);
        int row = 1, col = 1;
        bool truncated = false;
        QString field;
        bool quoted = false;     // inside a quoted field
        bool wasQuoted = false;  // the field began with a quote
        // Hands the field over; false once a row past the limit has content.
        auto flush = [&]() {
            QString value = wasQuoted ? field : cellValue(field);
            field.clear();
            wasQuoted = false;
            if (row > rows.maxRows())
                return value.isEmpty();
            rows.set(row, col, std::move(value));
            return true;
        };
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
            } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == delimiter) {
                if (!flush()) {
                    truncated = true;
                    break;
                }
                ++col;
            } else if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                    ++i;
                if (!flush()) {
                    truncated = true;
                    break;
                }
                ++row;
                col = 1;
                if (!rows.progress(row)) {
                    *error = cancelledMessage();
                    return std::nullopt;
                }
            } else {
                field += c;
            }
        }
        if (!truncated && (!field.isEmpty() || wasQuoted) && !flush())
            truncated = true;
        return rows.finish(m_name, truncated);
    }

    QString m_path;
    QString m_name;
};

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
