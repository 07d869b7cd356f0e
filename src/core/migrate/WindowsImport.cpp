/*
 * Imports a database of the Windows program into the program's own database. Each source table
 * that the program's schema knows is emptied and refilled row by row inside one transaction.
 * Stored picture paths are then cut to bare file names, and catalogue rows the import lacks are
 * added back. Last, the Migrator brings the result up to the current layout. Helpers copy the
 * template pictures from the installation's Image folder and find the installation's data file
 * from a chosen program file or folder.
 */
#include "WindowsImport.h"

#include "core/Database.h"
#include "core/Schema.h"
#include "JetDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>

#include <QSqlError>
#include <QSqlQuery>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillet {

namespace {

// Compares without regard to case and returns the program's definition, so the target table is
// always spelled as the schema spells it. Null when the program has no such table.
const TableDef *knownTable(const QString &name)
{
    for (const TableDef &t : mainSchema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Columns of the source that are not carried over although the program knows them.
bool dropped(const TableDef &table, const QString &column)
{
    // The Windows program's cache file names mean nothing here; the cache is built again.
    return table.name == u"CKTypeTable" && column.compare(u"IniFile", Qt::CaseInsensitive) == 0;
}

// A floating-point value bound to a text column would be stored with 15 digits: an account
// number kept as a number would lose its last digits. It is written out exactly instead.
QVariant asText(const QVariant &value)
{
    // Only doubles are rewritten; integers, strings and nulls pass through unchanged.
    if (value.typeId() != QMetaType::Double)
        return value;
    const double v = value.toDouble();
    // A whole number below 9e18 fits a qlonglong exactly, so 13912345678.0 becomes "13912345678"
    // with no decimal point or exponent. Infinity and NaN fail isfinite and fall to the shortest
    // form.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
        return QString::number(qlonglong(v));
    // A fraction gets the shortest text that reads back to the same double, e.g. 0.1 gives "0.1".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Sums the rows inserted over the imported tables; skipped tables are not in `tables`, so they add
// nothing.
qint64 ImportReport::totalRows() const
{
    qint64 n = 0;
    for (const Table &t : tables)
        n += t.rows;
    return n;
}

// Writes one "name count" line per imported table, then the catalogue and skipped lines only when
// they have something to say, all joined by newlines.
QString ImportReport::summary() const
{
    QStringList lines;
    for (const Table &t : tables)
        lines << t.name + u' ' + QString::number(t.rows);
    if (catalogueAdded > 0)
        lines << QStringLiteral("NameDict 补充当前版本的项目 %1").arg(catalogueAdded);
    if (!skippedTables.isEmpty())
        lines << QStringLiteral("未导入的表: ") + skippedTables.join(QStringLiteral(", "));
    if (!skippedColumns.isEmpty())
        lines << QStringLiteral("未导入的列: ") + skippedColumns.join(QStringLiteral(", "));
    return lines.join(u'\n');
}

// Returns false with *error when the source has no known table, when reading the catalogue fails,
// or when any step inside the transaction fails. The report is written whether or not the import
// succeeded.
bool importWindowsDatabase(Database &db, ImportSource &source, const QString &appVersion, ImportReport *report,
                           QString *error, const ImportProgress &progress)
{
    ImportReport r;
    const QStringList tables = source.tableNames();
    // The progress maximum counts only known tables. A negative row count from the source is taken
    // as zero.
    qint64 total = 0;
    for (const QString &t : tables)
        if (knownTable(t))
            total += std::max<qint64>(0, source.rowCount(t));
    qint64 done = 0;
    if (std::none_of(tables.begin(), tables.end(), [](const QString &t) { return knownTable(t) != nullptr; })) {
        if (error)
            *error = QStringLiteral("数据库中没有本软件的数据表，不是Windows版软件的数据库");
        return false;
    }

    // Lets the picture and catalogue repairs below run only when their table was imported.
    QSet<QString> knownNames; // tables of the source that are imported, in lower case
    for (const QString &t : tables)
        if (const TableDef *def = knownTable(t))
            knownNames.insert(def->name.toLower());
    QString catalogueError;
    // Read before the transaction because the NameDict delete below clears it. These are the rows
    // the program's database held before the import.
    const QList<QSqlRecord> currentCatalogue = db.records(
        QStringLiteral("select CheckTypeName,CtlName,CtlLabel,CtlType,CtlData,PrintItem,ShowOrd,Groups from NameDict "
                       "order by ID"),
        {}, &catalogueError);
    // Only an error message counts as failure; an empty catalogue simply skips the re-adding step.
    if (!catalogueError.isEmpty()) {
        if (error)
            *error = QStringLiteral("NameDict: ") + catalogueError;
        return false;
    }

    const bool ok = db.transaction(
        [&](QString *err) {
            for (const QString &sourceName : tables) {
                const TableDef *def = knownTable(sourceName);
                if (!def) {
                    r.skippedTables << sourceName;
                    continue;
                }
                const QString table = Database::quoteIdentifier(def->name);
                // Rows already in the program's table are replaced, not merged with the imported
                // ones.
                if (!db.exec(QStringLiteral("delete from ") + table, {}, err))
                    return false;
                if (progress)
                    progress(done, total, def->name);

                QStringList sourceColumns;
                std::vector<int> take; // source positions carried over, in insert order
                std::vector<ColumnType> types; // the program's column types, in the same order
                std::optional<QSqlQuery> insert;
                qint64 rows = 0;
                QString rowError;
                // readTable calls this once per source row and fills sourceColumns before the
                // first call. That is why the insert is prepared lazily on the first row.
                const auto addRow = [&](const QVariantList &values) {
                    if (!insert) {
                        QStringList names, marks;
                        // Unknown columns are reported as skipped; dropped columns are left out
                        // silently. take and types stay parallel to the placeholder positions.
                        for (int i = 0; i < sourceColumns.size(); ++i) {
                            const ColumnDef *c = def->column(sourceColumns[i]);
                            if (!c) {
                                r.skippedColumns << def->name + u'.' + sourceColumns[i];
                                continue;
                            }
                            if (dropped(*def, c->name))
                                continue;
                            take.push_back(i);
                            types.push_back(c->type);
                            names << Database::quoteIdentifier(c->name);
                            marks << QStringLiteral("?");
                        }
                        insert.emplace(db.query());
                        // With no mapped column, "default values" still inserts one row per source
                        // row, so the row counts match the source.
                        const QString sql = names.isEmpty()
                                                ? QStringLiteral("insert into ") + table + QStringLiteral(" default values")
                                                : QStringLiteral("insert into ") + table + u'(' + names.join(u',')
                                                      + QStringLiteral(") values(") + marks.join(u',') + u')';
                        if (!insert->prepare(sql)) {
                            rowError = def->name + QStringLiteral(": ") + insert->lastError().text();
                            return false;
                        }
                    }
                    // Placeholder k takes source value take[k]. A row shorter than the header
                    // yields an empty QVariant from value().
                    for (size_t k = 0; k < take.size(); ++k)
                        insert->bindValue(int(k), types[k] == ColumnType::Text ? asText(values.value(take[k]))
                                                                               : values.value(take[k]));
                    if (!insert->exec()) {
                        // The row number counts from 1, so a failure on the third row of a table
                        // reads 第 3 行.
                        rowError = QStringLiteral("表 %1 第 %2 行导入失败：").arg(def->name).arg(rows + 1)
                                   + insert->lastError().text();
                        return false;
                    }
                    ++rows;
                    ++done;
                    // done is shared across tables, so this reports every 2000 rows overall,
                    // besides the report at the start of each table.
                    if (progress && done % 2000 == 0)
                        progress(done, total, def->name);
                    return true;
                };
                if (!source.readTable(sourceName, &sourceColumns, addRow, err)) {
                    // rowError replaces whatever readTable wrote, so the message names the table
                    // and row.
                    if (!rowError.isEmpty() && err)
                        *err = rowError;
                    return false;
                }
                // Columns of a table without rows are still worth naming when unknown.
                if (!insert)
                    for (const QString &c : sourceColumns)
                        if (!def->column(c))
                            r.skippedColumns << def->name + u'.' + c;
                r.tables.append({def->name, rows});
            }

            // Pictures are looked up by bare file name inside Image/.
            if (knownNames.contains(QStringLiteral("cktypetable"))) {
                // Matches paths containing a slash or a backslash, and the names "." and "..".
                // pictureFileName turns the first two into bare names and the last two into empty
                // text.
                QString readError;
                const QList<QSqlRecord> pictures = db.records(
                    QStringLiteral("select CheckTypeID,ImgFile from CKTypeTable where ImgFile like '%/%' "
                                   "or ImgFile like '%\\%' or ImgFile in ('.','..')"),
                    {}, &readError);
                if (!readError.isEmpty()) {
                    if (err)
                        *err = QStringLiteral("CKTypeTable: ") + readError;
                    return false;
                }
                for (const QSqlRecord &p : pictures)
                    if (!db.exec(QStringLiteral("update CKTypeTable set ImgFile=? where CheckTypeID=?"),
                                 {pictureFileName(p.value(1).toString()), p.value(0)}, err))
                        return false;
            }

            // The item catalogue of an older version lacks items added since: the current
            // catalogue's rows that the imported one does not name are added back (an imported
            // row is never changed).
            if (!currentCatalogue.isEmpty() && knownNames.contains(QStringLiteral("namedict"))) {
                // The not-exists test keys on CheckTypeName and CtlName, so a current row is added
                // only when the imported catalogue has no row of the same kind and name.
                // numRowsAffected then adds 0 or 1 to the count.
                QSqlQuery add = db.query();
                if (!add.prepare(QStringLiteral(
                        "insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,CtlData,PrintItem,ShowOrd,Groups) "
                        "select ?,?,?,?,?,?,?,? where not exists "
                        "(select 1 from NameDict where CheckTypeName=? and CtlName=?)"))) {
                    if (err)
                        *err = QStringLiteral("NameDict: ") + add.lastError().text();
                    return false;
                }
                for (const QSqlRecord &c : currentCatalogue) {
                    // The last two values repeat the kind and name for the not-exists test.
                    const QVariantList values = {c.value(0), c.value(1), c.value(2), c.value(3), c.value(4),
                                                 c.value(5), c.value(6), c.value(7), c.value(0), c.value(1)};
                    for (int i = 0; i < values.size(); ++i)
                        add.bindValue(i, values[i]);
                    if (!add.exec()) {
                        if (err)
                            *err = QStringLiteral("NameDict: ") + add.lastError().text();
                        return false;
                    }
                    r.catalogueAdded += add.numRowsAffected();
                }
            }

            // The imported data is brought up to the current layout in the same transaction.
            Migrator migrator(db, nullptr, appVersion);
            // force runs every step whatever version the imported data carries. With no sample
            // database, only the main one is upgraded. A partial upgrade fails the whole import.
            r.upgrade = migrator.run(true);
            if (!r.upgrade.ok()) {
                if (err)
                    *err = r.upgrade.message;
                return false;
            }
            return true;
        },
        error);
    // The final 100% report is sent only on success.
    if (progress && ok)
        progress(total, total, QString());
    if (report)
        *report = r;
    return ok;
}

namespace {

// The entry of `dir` named `name` without regard to case, empty when none.
QString entryIgnoringCase(const QDir &dir, const QString &name, QDir::Filters filters)
{
    // The exact name is tried first. The listing, hidden entries included, is scanned only when
    // that fails, e.g. it finds "IMAGE" for "Image" on a case-sensitive file system.
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString &e : dir.entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

} // namespace

QString pictureFileName(const QString &stored)
{
    QString name = stored.trimmed();
    // Cuts at the last separator of either kind, so " C:\x\Image\a.jpg " gives "a.jpg".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = name.trimmed();
    // "." and ".." would name a directory, not a picture, so they give empty text.
    return name == u"." || name == u".." ? QString() : name;
}

PictureCopy copyTemplatePictures(Database &db, const QString &sourceDatabase, const QString &imageDir)
{
    PictureCopy result;
    QString err;
    // Only distinct, non-blank names are read; paths differing only in folder still reduce to one
    // name below.
    const QStringList stored = db.column(
        QStringLiteral("select distinct ImgFile from CKTypeTable where ImgFile is not null and trim(ImgFile)<>''"), {},
        &err);
    if (!err.isEmpty()) {
        result.failed << QStringLiteral("CKTypeTable: ") + err;
        return result;
    }
    // The installation: the folder above the data folder (or the database's own folder).
    QDir dataDir = QFileInfo(sourceDatabase).absoluteDir();
    QDir root = dataDir;
    // With the database at D:/X/data/EPData.ini, Image is looked for in D:/X first, then in
    // D:/X/data.
    if (dataDir.dirName().compare(u"data", Qt::CaseInsensitive) == 0)
        root.cdUp();
    QString sourceImages = entryIgnoringCase(root, QStringLiteral("Image"), QDir::Dirs);
    if (sourceImages.isEmpty())
        sourceImages = entryIgnoringCase(dataDir, QStringLiteral("Image"), QDir::Dirs);

    // Names are compared in lower case, so "A.JPG" and "a.jpg" are handled once.
    QSet<QString> seen;
    for (const QString &s : stored) {
        const QString name = pictureFileName(s);
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        const QString target = QDir(imageDir).filePath(name);
        // An existing target is never overwritten; it is listed as kept.
        if (QFileInfo::exists(target)) {
            result.kept << name;
            continue;
        }
        const QString source = sourceImages.isEmpty()
                                   ? QString()
                                   : entryIgnoringCase(QDir(sourceImages), name, QDir::Files);
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            result.missing << name;
            continue;
        }
        // The folder is created only when a picture is actually about to be copied.
        if (!QDir().mkpath(imageDir)) {
            result.failed << name + QStringLiteral(": cannot create ") + imageDir;
            continue;
        }
        QFile in(source);
        if (!in.copy(target)) {
            result.failed << name + QStringLiteral(": ") + in.errorString();
            continue;
        }
        result.copied << name;
    }
    return result;
}

QString findInstallationDatabase(const QString &programFile)
{
    // Looks for data/EPData.ini beside the program file, matching both names without regard to
    // case. Empty when either is missing or the match is not a regular file.
    const QDir folder = QFileInfo(programFile).absoluteDir();
    const QString data = entryIgnoringCase(folder, QStringLiteral("data"), QDir::Dirs);
    if (data.isEmpty())
        return {};
    const QString file = entryIgnoringCase(QDir(data), QStringLiteral("EPData.ini"), QDir::Files);
    return file.isEmpty() || !QFileInfo(file).isFile() ? QString() : file;
}

QString upgradeEnvironmentMessage(const QString &programFile)
{
    // Checks in order: nothing chosen, program file missing, data file missing. Only when all
    // three pass is the environment OK.
    if (programFile.trimmed().isEmpty())
        return QStringLiteral("请选择Tarnvik快递打印软件的主运行程序(例如:D:/Tarnvik打印/TarnvikV927.exe)~");
    if (!QFileInfo::exists(programFile))
        return QStringLiteral("主程序文件无效~");
    if (findInstallationDatabase(programFile).isEmpty())
        return QStringLiteral("主程序数据文件无效，请重新选择符合完整的主程序文件~");
    return QStringLiteral("环境OK，可以升级~");
}

QString importSourceFor(const QString &chosenPath)
{
    if (chosenPath.trimmed().isEmpty())
        return {};
    const QFileInfo chosen(chosenPath);
    // A Jet file chosen directly is used as it is.
    if (chosen.isFile() && JetDatabase::looksLikeJet(chosenPath))
        return chosenPath;
    // An installation folder: its data file inside it.
    if (chosen.isDir())
        return findInstallationDatabase(QDir(chosenPath).filePath(QStringLiteral("program")));
    // Anything else is taken as the program file itself.
    return findInstallationDatabase(chosenPath);
}

} // namespace quillet
