#pragma once
// Which spreadsheet column feeds which field of an import: the table of accepted column titles
// (MatchColumn), the titles of a sheet's first row and the automatic matching by priority.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillet {

class Database;
struct SheetData;

// Where the rows of an import go.
enum class ImportScene { AddressBook, BatchList };

// The scene every MatchColumn row uses.
inline const QString kMatchScene = QStringLiteral("收件信息导入");
// Titles are read from the first columns of row 1 only.
inline constexpr int kImportMaxColumns = 61;

struct MatchColumnDefault {
    QString item;
    QString sources;
};
// The default rows, in the order they are written.
const QList<MatchColumnDefault> &matchColumnDefaults();

// Deletes every row and writes the default rows, in one transaction. False with
// "MatchColumn表格初始化数据失败!" (and the provider's text) on failure.
bool resetMatchColumns(Database &db, QString *error = nullptr);
// Makes sure the table can be read and holds rules: a table that is missing, cannot be read
// or has no row of the scene is created and reset. False when that fails.
bool ensureMatchColumns(Database &db, QString *error = nullptr);

// The accepted titles of an item (first row of the scene, item name compared without regard
// to letter case); the item name itself when there is no row, the read fails or it is empty.
QString acceptedTitles(Database &db, const QString &item);

// Whether a column title is accepted: the entries of `accepted` are split at ","; empty ones
// are skipped; an entry with "*" matches a title that contains it with the "*" removed,
// others a title equal to it; letter case is ignored. The first matching entry decides.
bool MatchColumnOK(const QString &accepted, const QString &title);

// One title of a sheet's first row, with its column number from 1.
struct SheetTitle {
    int column = 0;
    QString title;
    QString entry() const; // "列" + column + ":" + title
};
// The non-empty trimmed titles of row 1, columns 1 to 61.
QList<SheetTitle> readSheetTitles(const SheetData &sheet);
// "Excel的[" + sheet + "]没有可识别的列(...)!"
QString noTitlesMessage(const QString &sheetName);
// The column number of a box entry "列n:title"; -1 for anything else (an empty box).
int entryColumn(const QString &entry);

// Items in the order they are offered a title, for the scene.
QStringList importPriority(ImportScene scene);

// Automatic matching: each title, in column order, goes to the first item of the priority
// list that has no column yet and accepts it. Item -> column; unmatched items are absent.
QHash<QString, int> autoNewMatchProperty(const QList<SheetTitle> &titles, ImportScene scene,
                                         const std::function<QString(const QString &item)> &accepted);
// The same with the accepted titles read from the database.
QHash<QString, int> autoNewMatchProperty(Database &db, const QList<SheetTitle> &titles, ImportScene scene);

// The editor's cleaning of accepted titles: "'" and "?" removed, "，" → ",", ",," → "," twice,
// trimmed.
QString cleanSourceNames(const QString &text);

} // namespace quillet
