#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quillet {

namespace {
QString withSlash(const QString &dir)
{
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}
// Permission bits say little for root or read-only mounts: try to create a file.
bool canWriteIn(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".quillet-probe-XXXXXX")));
    return probe.open();
}
} // namespace

AppPaths AppPaths::at(const QString &folder)
{
    return AppPaths{withSlash(folder)};
}

AppPaths AppPaths::resolve(const QString &homeOverride, const QString &executableDir)
{
    if (!homeOverride.isEmpty())
        return at(homeOverride);
    // An installed program (its shared files beside it under share/quillet) keeps its data in
    // the user's folder even when the user could write beside the executable.
    const bool installed = QFileInfo::exists(executableDir + QStringLiteral("/../share/quillet/installed"));
    if (!installed && canWriteIn(executableDir))
        return at(executableDir);
    return at(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString takeHomeOption(QStringList &args, QString *error)
{
    QString home;
    for (int i = 0; i < args.size();) {
        const QString &a = args[i];
        if (a == u"--home") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                if (error)
                    *error = QStringLiteral("--home needs a folder");
                args.removeAt(i);
                continue;
            }
            home = args[i + 1];
            args.remove(i, 2);
        } else if (a.startsWith(u"--home=")) {
            home = a.mid(7);
            if (home.isEmpty() && error)
                *error = QStringLiteral("--home needs a folder");
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    return home;
}

} // namespace quillet
