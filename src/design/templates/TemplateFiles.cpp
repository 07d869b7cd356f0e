/*
 * Keeps template pictures inside the Image/ folder. imagePath turns a bare name into a path, or
 * into an empty string when the name is refused. The writer, reader and remover all go through
 * imagePath, so a name with a folder part never becomes a path. Removal also checks the database
 * and the file itself before deleting anything.
 */
#include "TemplateFiles.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillet {

QString imagePath(const AppContext &ctx, const QString &name)
{
    // The name is trimmed first, so " a.jpg " maps to Image/a.jpg while "sub/a.jpg", "..", ".x"
    // and "c:x" give an empty path.
    const QString n = name.trimmed();
    if (n.isEmpty() || n.startsWith(QLatin1Char('.')) || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))
        || n.contains(QLatin1Char(':')) || n.contains(QChar(0)) || n.size() > 200)
        return {};
    return ctx.paths().imageDir() + n;
}

bool writeImageFile(AppContext &ctx, const QString &name, const QByteArray &bytes, QString *error)
{
    const QString path = imagePath(ctx, name);
    if (path.isEmpty()) {
        *error = QStringLiteral("图片文件名无效：") + name;
        return false;
    }
    if (!QDir().mkpath(ctx.paths().imageDir())) {
        *error = QStringLiteral("无法建立文件夹 ") + QDir::toNativeSeparators(ctx.paths().imageDir());
        return false;
    }
    SafeOutputFile out(path);
    if (!out.open() || !out.write(bytes) || !out.commit()) {
        *error = QStringLiteral("图片保存失败,") + QDir::toNativeSeparators(path) + u':' + out.errorString();
        return false;
    }
    return true;
}

QByteArray readImageFile(AppContext &ctx, const QString &name, QString *error)
{
    // A blank name reads the default picture instead.
    const QString n = name.trimmed().isEmpty() ? kDefaultPicture : name.trimmed();
    const QString path = imagePath(ctx, n);
    QFile f(path);
    QByteArray bytes;
    // Files of 64 MiB or more are not read, so they fail just like a missing or unreadable file.
    if (!path.isEmpty() && QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) && f.size() < 64LL * 1024 * 1024)
        bytes = f.readAll();
    // Only emptiness is checked, so an empty file also counts as a failure.
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("图片获取失败,") + QDir::toNativeSeparators(path.isEmpty() ? ctx.paths().imageDir() + n : path);
    return bytes;
}

bool removeImageIfUnused(AppContext &ctx, const QString &name)
{
    const QString n = name.trimmed();
    const QString path = imagePath(ctx, n);
    if (path.isEmpty() || n.compare(kDefaultPicture, Qt::CaseInsensitive) == 0)
        return false;
    // A failed count query returns no value, and then the file is kept.
    const auto users = ctx.db().scalar(QStringLiteral("select count(*) from CKTypeTable where ImgFile=? collate nocase"), {n});
    if (!users || users->toInt() != 0)
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    // The file's canonical parent folder must be the canonical Image/ folder; otherwise the file
    // is kept.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(ctx.paths().imageDir()).canonicalFilePath())
        return false;
    return QFile::remove(path);
}

} // namespace quillet
