#pragma once
// Shared by the spreadsheet fuzz targets: the input goes to a file (the readers take paths),
// every sheet is read, and the result must hold the readers' promises.

#include "core/sheets/SheetFormats.h"
#include "core/sheets/SheetReader.h"

#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quillet::fuzz {

inline QString scratchPath(const char *suffix)
{
    return QStringLiteral("/tmp/quillet-fuzz-%1.%2").arg(::getpid()).arg(QString::fromLatin1(suffix));
}

inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
}

inline void checkSheet(const SheetData &sheet, const SheetReadOptions &options)
{
    if (sheet.rowCount() > options.maxRows)
        std::abort();
    int widest = 0;
    for (const QStringList &row : sheet.rows) {
        if (row.size() > options.maxColumns)
            std::abort();
        widest = std::max(widest, int(row.size()));
        for (const QString &cell : row)
            if (cell.size() > sheets::kMaxCellChars)
                std::abort();
    }
    if (widest != sheet.columnCount)
        std::abort();
}

// Reads every sheet (at most a few) of an open file; a failed read must say why.
inline void readAll(SheetFile &file, const SheetReadOptions &options)
{
    const int count = std::min<int>(int(file.sheetNames().size()), 4);
    for (int i = -1; i <= count; ++i) {
        QString error;
        const auto sheet = file.readSheet(i, options, &error);
        if (sheet)
            checkSheet(*sheet, options);
        else if (error.isEmpty())
            std::abort();
    }
}

// Reads the file through the public entry point; a refusal must say why.
inline void openAndReadAll(const QString &path, const SheetReadOptions &options)
{
    QString error;
    const auto file = SheetFile::open(path, &error);
    if (!file) {
        if (error.isEmpty())
            std::abort();
        return;
    }
    readAll(*file, options);
}

// Small limits from the input's first byte, so that the row and column limits are met often.
inline SheetReadOptions optionsFrom(uint8_t byte)
{
    SheetReadOptions options;
    if (byte & 0x80) {
        options.maxRows = 1 + (byte & 0x0F);
        options.maxColumns = 1 + ((byte >> 4) & 0x07);
    }
    return options;
}

} // namespace quillet::fuzz
