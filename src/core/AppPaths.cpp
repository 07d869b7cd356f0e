#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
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
} // namespace

bool canWriteIn(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".quillet-probe-XXXXXX")));
    return probe.open();
}

bool makePrivatePath(const QString &dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false; // a file stands where the folder should be
    const QString parent = info.path();
    if (parent != path && !makePrivatePath(parent))
        return false;
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(path).isDir();
}

ProgramFolderLock::ProgramFolderLock(const AppPaths &paths) : m_paths(paths)
{
    if (!makePrivatePath(paths.runPath))
        return;
    m_lock = std::make_unique<QLockFile>(paths.lockFile());
    // Only a lock whose program has ended is stale, however old it is: a program may stay
    // open for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_state = State::Locked;
        return;
    }
    m_state = m_lock->error() == QLockFile::LockFailedError ? State::HeldByOther : State::Unavailable;
    m_lock.reset();
}

ProgramFolderLock::~ProgramFolderLock() = default;

QString ProgramFolderLock::heldMessage() const
{
    return QStringLiteral("Tarnvik票据打印已经打开了（软件文件夹：") + QDir::toNativeSeparators(m_paths.runPath)
           + QStringLiteral("）。\n同一个软件文件夹一次只能打开一个程序，请使用已经打开的窗口。");
}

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
