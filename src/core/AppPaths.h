#pragma once
// Where the program keeps its data (RunPath) and the files inside it.

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace quillet {

struct AppPaths {
    QString runPath; // always ends with "/"

    // --home wins; otherwise the executable's folder when it is writable and the program is
    // not an installed one, else the per-user data folder.
    static AppPaths resolve(const QString &homeOverride, const QString &executableDir);
    static AppPaths at(const QString &folder);

    QString dataDir() const { return runPath + QStringLiteral("Data/"); }
    QString databaseFile() const { return dataDir() + QStringLiteral("EPData.ini"); }
    QString sampleDatabaseFile() const { return dataDir() + QStringLiteral("Template.a01"); }
    QString imageDir() const { return runPath + QStringLiteral("Image/"); }
    QString cacheDir() const { return runPath + QStringLiteral("Temp/CheckIni/"); }
    QString configIni() const { return runPath + QStringLiteral("Config.ini"); }
    QString debugIni() const { return runPath + QStringLiteral("Debug.ini"); }
    QString lockFile() const { return runPath + QStringLiteral("Quillet.lock"); }
};

// True when a file can be created in the folder (permission bits say little for root or
// read-only mounts).
bool canWriteIn(const QString &dir);
// Creates the folder and every missing parent, each new one readable by its owner only
// (the bill history holds payment passwords). Existing folders keep their mode.
bool makePrivatePath(const QString &dir);

// One running program per program folder: a lock file in the folder. A lock left by a program
// that has ended (a crash) is taken over.
class ProgramFolderLock {
public:
    enum class State {
        Locked,       // this program holds the folder
        HeldByOther,  // another running program holds it
        Unavailable,  // no lock file can be made (a read-only folder): nothing guards it
    };
    explicit ProgramFolderLock(const AppPaths &paths);
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock &) = delete;
    ProgramFolderLock &operator=(const ProgramFolderLock &) = delete;

    State state() const { return m_state; }
    // What the second program tells the clerk before it ends.
    QString heldMessage() const;

private:
    AppPaths m_paths;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Unavailable;
};

// Takes "--home DIR" (or "--home=DIR") out of the arguments; empty when absent.
// Sets *error when the option has no value.
QString takeHomeOption(QStringList &args, QString *error = nullptr);

} // namespace quillet
