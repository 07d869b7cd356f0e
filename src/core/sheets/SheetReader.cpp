#include "SheetReader.h"

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>

namespace quillet {

using namespace sheets;

SheetFile::~SheetFile() = default;

QString SheetData::cell(int row, int column) const
{
    if (row < 1 || row > rows.size())
        return {};
    const QStringList &r = rows[row - 1];
    return column >= 1 && column <= r.size() ? r[column - 1] : QString();
}

std::unique_ptr<SheetFile> SheetFile::open(const QString &path, QString *error)
{
    QString err;
    std::unique_ptr<SheetFile> file;
    const QFileInfo info(path);
    QFile f(path);
    if (path.isEmpty() || !info.exists()) {
        err = missingFileMessage(path);
    } else if (!info.isFile()) {
        err = unsupportedFileMessage(path);
    } else if (!f.open(QIODevice::ReadOnly)) {
        err = unreadableFileMessage(path, f.errorString());
    } else {
        const QByteArray head = f.read(8);
        f.close();
        if (head.isEmpty())
            err = emptyFileMessage(path);
        else if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
            file = openXlsx(path, &err);
        else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            file = openXls(path, &err);
        else
            file = openCsv(path, &err);
    }
    if (!file && error)
        *error = err;
    return file;
}

std::optional<SheetData> readSheetFile(const QString &path, int sheetIndex, const SheetReadOptions &options,
                                       QString *error)
{
    const auto file = SheetFile::open(path, error);
    if (!file)
        return std::nullopt;
    return file->readSheet(sheetIndex < 0 ? file->activeSheet() : sheetIndex, options, error);
}

QString rowLimitMessage(int maxRows)
{
    return QStringLiteral("导入中止，一次最大行数为") + QString::number(maxRows);
}

} // namespace quillet
