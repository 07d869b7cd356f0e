// package: lists a template package, imports its templates into the program folder's
// database, or exports templates of the database into a new package.

#include "Cli.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include "core/AppContext.h"

#include <QDir>
#include <QFileInfo>

namespace quillet::cli {
namespace {

// The usage text is printed for every malformed package command and registered as its help line.
const char *const kUsage = "list FILE | import FILE | export [--template NAME]... FILE";

// Gives "Jet" or "SQLite" followed by the package's version text, for the heading of a listing.
QString formatName(const Package &p)
{
    return (p.format == PackageFormat::Jet ? QStringLiteral("Jet") : QStringLiteral("SQLite")) + u' ' + p.version();
}

// Reads the package in list-only mode and prints one heading line, then one tab-separated line per
// template. Items and dictionary rows are counted by matching each table's type id against the
// template's trimmed CheckTypeID; the dictionary table names that column CheckTypeId. Nothing is
// opened in the program folder.
int list(const QString &file)
{
    QString error;
    const auto pkg = readPackage(file, &error, {}, PackageRead::ListOnly);
    if (!pkg)
        return fail(error);
    const QStringList names = pkg->templateNames();
    writeOut(QStringLiteral("%1: %2, %3 templates\n").arg(QDir::toNativeSeparators(file), formatName(*pkg)).arg(names.size()));
    for (const QString &name : names) {
        const int row = pkg->templateRow(name);
        const QString id = pkg->types.text(row, QStringLiteral("CheckTypeID")).trimmed();
        int items = 0, dict = 0;
        // These are plain scans, so listing costs the number of templates times the number of
        // table rows.
        for (int r = 0; r < pkg->controls.rows.size(); ++r)
            items += pkg->controls.text(r, QStringLiteral("CheckTypeID")).trimmed() == id ? 1 : 0;
        for (int r = 0; r < pkg->config.rows.size(); ++r)
            dict += pkg->config.text(r, QStringLiteral("CheckTypeId")).trimmed() == id ? 1 : 0;
        const qint64 picture = pkg->types.value(row, QStringLiteral("Img_Bytes")).toLongLong(); // its length
        writeOut(QStringLiteral("%1\t%2\titems=%3\tdictionary=%4\tpicture=%5 bytes\n")
                     .arg(id, quotedForMessage(name))
                     .arg(items)
                     .arg(dict)
                     .arg(picture));
    }
    return 0;
}

// Reads the whole package before opening the program folder, so an unreadable package changes
// nothing. It then imports every template it names in one call.
int importAll(const QString &file, const QString &home)
{
    QString error;
    const auto pkg = readPackage(file, &error);
    if (!pkg)
        return fail(error);
    const QStringList names = pkg->templateNames();
    // A package with no template names fails before the database is opened.
    if (names.isEmpty())
        return fail(QStringLiteral("模板包“%1”里没有可导入的模板").arg(QDir::toNativeSeparators(file)));
    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(error);
    const ImportSummary summary = TemplateExchange(*ctx).importTemplates(*pkg, names);
    int failed = 0;
    // Each result is reported on its own line, either "imported" or "replaced" with its new id, or
    // "failed" with its reason. The loop continues past failures.
    for (const auto &[name, r] : summary.results) {
        if (r.ok)
            writeOut(QStringLiteral("%1 %2 as id %3%4\n")
                         .arg(r.replaced ? QStringLiteral("replaced") : QStringLiteral("imported"), quotedForMessage(name))
                         .arg(r.id)
                         .arg(r.dictionaryFailed ? QStringLiteral(" (dictionary rows not imported)") : QString()));
        else {
            ++failed;
            writeOut(QStringLiteral("failed %1: %2\n").arg(quotedForMessage(name), quotedForMessage(r.error)));
        }
    }
    // The imported count is the total of names minus the failures; for 5 names with 1 failure this
    // prints "4 imported, 1 failed".
    writeOut(QStringLiteral("%1 imported, %2 failed\n").arg(names.size() - failed).arg(failed));
    // Any failure makes the command fail after all the lines are printed, so the summary always
    // comes out.
    return failed ? fail(QStringLiteral("模板包“%1”中有 %2 个模板导入失败").arg(QDir::toNativeSeparators(file)).arg(failed)) : 0;
}

// An empty template list means every template in the database. The error text is set only by the
// listing call, so the check that follows only catches a failed listing.
int exportSome(const QStringList &templates, const QString &file, const QString &home)
{
    QString error;
    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(error);
    TemplateExchange exchange(*ctx);
    QStringList names = templates;
    if (names.isEmpty())
        names = exchange.databaseTemplateNames(&error);
    if (!error.isEmpty())
        return fail(error);
    if (names.isEmpty())
        return fail(QStringLiteral("数据库里没有模板可导出"));
    // The export is given the absolute form of the file path.
    const ExportSummary s = exchange.exportTemplates(names, QFileInfo(file).absoluteFilePath());
    writeOut(QStringLiteral("%1 exported, %2 failed: %3\n").arg(s.succeeded).arg(s.failed).arg(QDir::toNativeSeparators(file)));
    // The summary line is printed before the result is judged. A run that never started, or that
    // had any failed template, ends with the exchange's message.
    if (!s.started || s.failed)
        return fail(s.message);
    return 0;
}

// Dispatches on the first argument. Malformed forms of a known subcommand return 2 with the usage
// text, and an unknown subcommand returns 2 with its name quoted.
int package(const QStringList &args, const QString &home)
{
    if (args.isEmpty())
        return fail(QStringLiteral("usage: package ") + QString::fromLatin1(kUsage), 2);
    const QString sub = args.first();
    // list and import take exactly one file and nothing else.
    if ((sub == QLatin1String("list") || sub == QLatin1String("import")) && args.size() != 2)
        return fail(QStringLiteral("usage: package ") + QString::fromLatin1(kUsage), 2);
    if (sub == QLatin1String("list"))
        return list(args[1]);
    if (sub == QLatin1String("import"))
        return importAll(args[1], home);
    if (sub == QLatin1String("export")) {
        QStringList templates;
        QString file;
        // --template may repeat and may come before or after the file, but only one file is
        // accepted. A second bare argument is a usage error.
        for (int i = 1; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--template")) {
                if (i + 1 >= args.size())
                    return fail(QStringLiteral("--template needs a template name"), 2);
                templates << args[++i];
            } else if (file.isEmpty()) {
                file = args[i];
            } else {
                return fail(QStringLiteral("usage: package ") + QString::fromLatin1(kUsage), 2);
            }
        }
        if (file.isEmpty())
            return fail(QStringLiteral("usage: package ") + QString::fromLatin1(kUsage), 2);
        return exportSome(templates, file, home);
    }
    return fail(QStringLiteral("unknown package command ") + quotedForMessage(sub), 2);
}

// Registers the command under the name "package".
const Registrar r({QStringLiteral("package"), QString::fromLatin1(kUsage), package, false});

} // namespace
} // namespace quillet::cli
