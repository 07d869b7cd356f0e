#pragma once
// Importing the Windows program's database into this program's database: every table the
// program knows, row by row with every value bound, then the upgrade steps, all in one
// transaction so that a failed import leaves the database as it was.

#include "Migrator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace quillet {

class Database;

// Where imported rows come from: the Windows program's Jet database, or (benchmarks, tests) a
// source made in memory.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    virtual QStringList tableNames() const = 0;
    // Calls `row` with each row's values, in the order of the column names given in *columns
    // (set before the first call). False with *error when the table cannot be read whole, or
    // when `row` returned false.
    virtual bool readTable(const QString &table, QStringList *columns,
                           const std::function<bool(const QVariantList &values)> &row,
                           QString *error) = 0;
    // Rows the table holds, -1 when not known beforehand (only for progress).
    virtual qint64 rowCount(const QString &table) const
    {
        Q_UNUSED(table);
        return -1;
    }
};

struct ImportReport {
    struct Table {
        QString name;    // the program's spelling
        qint64 rows = 0; // rows imported
    };
    QList<Table> tables;        // in the order they were read
    QStringList skippedTables;  // tables of the source the program does not know
    QStringList skippedColumns; // "table.column" of columns the program does not know
    qint64 catalogueAdded = 0;  // current catalogue rows the imported catalogue lacked
    Migrator::Result upgrade;   // the upgrade steps run after the rows
    qint64 totalRows() const;
    // One line per table ("DataZPTable 3"), then the skipped names.
    QString summary() const;
};

// (position, maximum, text) while importing.
using ImportProgress = std::function<void(qint64 done, qint64 total, const QString &text)>;

// Replaces the rows of every table the source holds and the program knows by the source's
// rows, then runs the upgrade steps (without the sample database). Keys are kept. Rows of the
// current item catalogue that the imported one lacks are added; template picture references
// are reduced to bare file names (the pictures lie in Image/). Template
// cache files recorded by the source are dropped (they are built again on use). Everything is
// one transaction: on any failure (a table that cannot be read whole, a row refused, an upgrade
// step failed) nothing is changed and *error says why.
bool importWindowsDatabase(Database &db, ImportSource &source, const QString &appVersion, ImportReport *report,
                           QString *error, const ImportProgress &progress = {});

// The bare file name of a stored picture reference ("Image\\zp7.jpg", "../x/zp7.jpg" ->
// "zp7.jpg"); empty when nothing usable is left.
QString pictureFileName(const QString &stored);

// The template pictures of an imported installation brought into the program's Image folder.
struct PictureCopy {
    QStringList copied;  // file names copied
    QStringList kept;    // already in the Image folder: left as they are
    QStringList missing; // named by a template but not found in the installation
    QStringList failed;  // could not be copied ("name: reason")
};
// Copies the pictures that templates name (CKTypeTable.ImgFile) from the installation's Image
// folder (beside the data folder that holds `sourceDatabase`, names compared without regard to
// case) into `imageDir`. Files already there are never replaced; only bare file names are used,
// so nothing is read or written outside the two Image folders.
PictureCopy copyTemplatePictures(Database &db, const QString &sourceDatabase, const QString &imageDir);

// The data file of an older installation: "data/EPData.ini" beside the program file, the
// names compared without regard to case. Empty when there is none.
QString findInstallationDatabase(const QString &programFile);
// The advisory check of the upgrade window's second step: one of its four messages.
QString upgradeEnvironmentMessage(const QString &programFile);
// The database to import for a chosen path: the path itself when it is a Jet file (the
// Windows program's EPData.ini chosen directly), else the installation's data file (beside
// the chosen program file, or inside the chosen installation folder).
QString importSourceFor(const QString &chosenPath);

} // namespace quillet
