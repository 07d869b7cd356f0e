// .xls (and the other OLE workbooks of that family) through libfreexl, which gives cells as
// numbers, UTF-8 texts and already formatted dates.

#include "SheetFormats.h"

#include <QFile>

#include <freexl.h>

namespace quillet::sheets {

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件头无效");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("读取出错，文件可能不完整");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有工作簿");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字编码无法识别");
    default:
        return QStringLiteral("freexl 错误 %1").arg(code);
    }
}

// An encrypted .xlsx is an OLE file holding a stream named "EncryptedPackage".
bool isEncryptedPackage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > (qint64(64) << 20))
        return false;
    QByteArray marker; // the stream name in UTF-16LE
    for (char c : QByteArrayView("EncryptedPackage"))
        marker.append(c).append('\0');
    return f.readAll().contains(marker);
}

class XlsFile final : public SheetFile {
public:
    XlsFile(const QString &path, const void *handle, QStringList names)
        : m_path(path), m_handle(handle), m_names(std::move(names))
    {
    }
    ~XlsFile() override { freexl_close(m_handle); }

    Kind kind() const override { return Kind::Xls; }
    QStringList sheetNames() const override { return m_names; }
    std::optional<SheetData> readSheet(int index, const SheetReadOptions &options, QString *error) override
    {
        QString err;
        auto data = read(index, options, &err);
        if (!data && error)
            *error = err;
        return data;
    }

private:
    std::optional<SheetData> read(int index, const SheetReadOptions &options, QString *error)
    {
        if (index < 0 || index >= m_names.size()) {
            *error = noSuchSheetMessage(index);
            return std::nullopt;
        }
        unsigned int rowsTotal = 0;
        unsigned short colsTotal = 0;
        int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(m_handle, &rowsTotal, &colsTotal);
        if (rc != FREEXL_OK) {
            *error = damagedFileMessage(m_path, freexlError(rc));
            return std::nullopt;
        }
        RowCollector rows(options);
        const unsigned int lastRow = std::min<unsigned int>(rowsTotal, unsigned(rows.maxRows()));
        const unsigned short lastCol = std::min<unsigned short>(colsTotal, static_cast<unsigned short>(
                                                                               std::min(rows.maxColumns(), 65535)));
        for (unsigned int r = 0; r < lastRow; ++r) {
            if (!rows.progress(int(r) + 1)) {
                *error = cancelledMessage();
                return std::nullopt;
            }
            for (unsigned short c = 0; c < lastCol; ++c)
                rows.set(int(r) + 1, c + 1, cellText(r, c));
        }
        bool truncated = false;
        for (unsigned int r = lastRow; r < rowsTotal && !truncated; ++r)
            for (unsigned short c = 0; c < lastCol && !truncated; ++c)
                truncated = !cellText(r, c).isEmpty();
        return rows.finish(m_names[index], truncated);
    }

    QString cellText(unsigned int row, unsigned short col) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, row, col, &v) != FREEXL_OK)
            return {};
        switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        default:
            return {};
        }
    }

    QString m_path;
    const void *m_handle;
    QStringList m_names;
};

} // namespace

std::unique_ptr<SheetFile> openXls(const QString &path, QString *error)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = isEncryptedPackage(path) ? passwordFileMessage(path) : damagedFileMessage(path, freexlError(rc));
        return nullptr;
    }
    unsigned int password = 0, count = 0;
    freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password);
    if (password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = passwordFileMessage(path);
        return nullptr;
    }
    QStringList names;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
        for (unsigned int i = 0; i < count && i < 65535; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                break;
            names << (name ? QString::fromUtf8(name) : QString());
        }
    }
    if (names.isEmpty()) {
        freexl_close(handle);
        *error = damagedFileMessage(path, QStringLiteral("没有工作表"));
        return nullptr;
    }
    return std::make_unique<XlsFile>(path, handle, names);
}

} // namespace quillet::sheets
