// migrate --from FILE: imports the Windows program's database (EPData.ini in Jet format, or
// the installation's program file beside its data folder) into the program folder, then
// brings it up to date. Reports the rows imported per table. The file is checked before the
// program folder is touched; a folder that already held a database is only replaced with
// --replace; a failed import changes nothing in the database (a folder made for it is removed).

#include "Cli.h"

#include "core/AppContext.h"
#include "core/AppPaths.h"
#include "core/migrate/JetDatabase.h"
#include "core/migrate/WindowsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace quillet::cli {
namespace {

constexpr const char *kUsage = "--from FILE [--replace]";

int migrate(const QStringList &args, const QString &home)
{
    QString from;
    bool replace = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--from" && i + 1 < args.size()) {
            from = args[++i];
        } else if (a.startsWith(u"--from=")) {
            from = a.mid(7);
        } else if (a == u"--replace") {
            replace = true;
        } else {
            return fail(QStringLiteral("unknown argument: ") + quotedForMessage(a) + QStringLiteral("\nusage: migrate ")
                            + QString::fromLatin1(kUsage),
                        2);
        }
    }
    if (from.isEmpty())
        return fail(QStringLiteral("no database given\nusage: migrate ") + QString::fromLatin1(kUsage), 2);
    if (!QFileInfo::exists(from))
        return fail(QStringLiteral("no such file: ") + from);

    const QString source = importSourceFor(from);
    if (source.isEmpty())
        return fail(QStringLiteral("not a database of the Windows program (Jet format), and no data/EPData.ini beside it: ")
                    + from);
    QString error;
    auto jet = JetDatabase::open(source, &error);
    if (!jet)
        return fail(error + QStringLiteral("; nothing was changed"));

    const AppPaths paths = AppPaths::resolve(home, QCoreApplication::applicationDirPath());
    if (QFileInfo(paths.databaseFile()).canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return fail(QStringLiteral("the database to import lies where the program folder's own database belongs (")
                    + paths.databaseFile()
                    + QStringLiteral("); move it out of the program folder and import it from there"));
    // A folder made by this run is removed again when the import fails.
    const bool madeFolder = !QFileInfo::exists(paths.runPath);
    if (!QDir().mkpath(paths.runPath))
        return fail(QStringLiteral("cannot create the program folder ") + paths.runPath);
    auto lock = std::make_unique<ProgramFolderLock>(paths);
    if (lock->state() == ProgramFolderLock::State::HeldByOther)
        return fail(lock->heldMessage());

    auto ctx = openContext(home, &error);
    const auto failed = [&](const QString &message) {
        ctx.reset();
        lock.reset();
        if (madeFolder)
            QDir(paths.runPath).removeRecursively();
        return fail(message);
    };
    if (!ctx)
        return failed(QStringLiteral("cannot open the program folder: ") + error);
    if (ctx->readOnlyFolder())
        return failed(QStringLiteral("the program folder cannot be written: ") + paths.runPath);
    if (!ctx->createdDatabase() && !replace)
        return fail(QStringLiteral("the program folder already has a database (") + paths.databaseFile()
                    + QStringLiteral("); give --replace to replace its bills, templates, address book, dictionaries "
                                     "and users by the imported ones"));

    ImportReport report;
    if (!importWindowsDatabase(ctx->db(), *jet, ctx->AppVersion, &report, &error))
        return failed(madeFolder ? QStringLiteral("import failed, the new program folder was removed: ") + error
                                 : QStringLiteral("import failed, nothing was changed: ") + error);

    // The pictures the imported templates name, from the installation's Image folder.
    const PictureCopy pictures = copyTemplatePictures(ctx->db(), source, ctx->paths().imageDir());

    QString out;
    for (const auto &t : report.tables)
        out += t.name + u'\t' + QString::number(t.rows) + u'\n';
    if (report.catalogueAdded > 0)
        out += QStringLiteral("catalogue rows added\t") + QString::number(report.catalogueAdded) + u'\n';
    for (const QString &t : report.skippedTables)
        out += QStringLiteral("skipped table\t") + t + u'\n';
    for (const QString &c : report.skippedColumns)
        out += QStringLiteral("skipped column\t") + c + u'\n';
    for (const QString &p : pictures.copied)
        out += QStringLiteral("picture copied\t") + p + u'\n';
    for (const QString &p : pictures.missing)
        out += QStringLiteral("picture not found\t") + p + u'\n';
    out += QStringLiteral("imported %1 rows from %2; version %3\n")
               .arg(report.totalRows())
               .arg(QDir::toNativeSeparators(source), ctx->AppVersion);
    writeOut(out);
    if (!pictures.failed.isEmpty())
        return fail(QStringLiteral("the rows were imported, but pictures could not be copied: ")
                    + pictures.failed.join(QStringLiteral("; ")));
    return 0;
}

const Registrar registrar({QStringLiteral("migrate"), QString::fromLatin1(kUsage), &migrate, false});

} // namespace
} // namespace quillet::cli
