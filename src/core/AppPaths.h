#pragma once
// Where the program keeps its data (RunPath) and the files inside it.

#include <QString>
#include <QStringList>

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
};

// Takes "--home DIR" (or "--home=DIR") out of the arguments; empty when absent.
// Sets *error when the option has no value.
QString takeHomeOption(QStringList &args, QString *error = nullptr);

} // namespace quillet
