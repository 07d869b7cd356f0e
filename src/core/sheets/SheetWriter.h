#pragma once
// Writing a table to an .xlsx file: what the grid export hands to the user's spreadsheet program.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

// Writes one sheet: the header in row 1 (bold), then one row per entry of `rows`, each value
// in the same column as its header. Every cell is a text in text format, so account and bill
// numbers keep their leading zeros and every digit; font size 9; columns as wide as their
// texts. The file is written beside `path` and moved into place, so a failed write leaves an
// existing file as it was; a symbolic link, pipe or device at `path` is refused. False with a
// message for the user on failure.
bool writeXlsx(const QString &path, const QStringList &header, const QList<QStringList> &rows,
               QString *error = nullptr, const QString &sheetName = QString());

} // namespace quillet
