#include "Maintenance.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillet {

CacheCleanup cleanCache(Database &db, const QString &imageDir)
{
    CacheCleanup result;
    // With an empty (or unreadable) catalogue every template would count as unknown.
    QString err;
    const auto items = db.countRows(QStringLiteral("NameDict"), &err);
    if (!items || *items == 0) {
        result.refused = true;
        result.error = err.isEmpty() ? QStringLiteral("项目字典(NameDict)为空，未做任何清除") : err;
        return result;
    }

    static const char *const statements[] = {
        "update ckTypeTable set IniFile=''",
        "delete from ckTypeTable where TypeFirstName<>'' and TypeFirstName is not null and "
        "TypeFirstName not in(select CheckTypeName from NameDict)",
        "delete from ckControl where CheckTypeID not in(select CheckTypeID from ckTypeTable)",
        "delete from ckControl where CtlName not in(select CtlName from NameDict)",
        "delete from DMTable where CheckTypeID not in(select CheckTypeID from ckTypeTable) and CheckTypeID<>0",
    };
    result.databaseOk = db.transaction(
        [&](QString *e) {
            for (const char *sql : statements)
                if (!db.exec(QString::fromLatin1(sql), {}, e))
                    return false;
            return true;
        },
        &result.error);
    if (!result.databaseOk && result.error.isEmpty())
        result.error = QStringLiteral("事务提交失败");

    // Pictures: without the list of pictures in use nothing is deleted.
    err.clear();
    QStringList used = db.column(QStringLiteral("select ImgFile from CKTypeTable where ImgFile is not null"), {}, &err);
    if (!err.isEmpty())
        return result;
    for (QString &u : used)
        u = u.toUpper();
    const QDir dir(imageDir);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : files) {
        const QString upper = f.fileName().toUpper();
        if (!upper.endsWith(u".JPG") || upper.contains(u"SYS_") || upper == u"DHD_DEFAULT.JPG")
            continue;
        bool inUse = false;
        for (const QString &u : used)
            if (u.contains(upper)) {
                inUse = true;
                break;
            }
        if (!inUse && QFile::remove(f.absoluteFilePath())) // one that cannot be removed stays
            ++result.picturesDeleted;
    }
    return result;
}

} // namespace quillet
