#pragma once
// Template pictures under the program's Image/ folder. A picture name is only ever a bare file
// name inside Image/: anything with a folder part, "..", or a leading dot is refused.

#include <QByteArray>
#include <QString>

namespace quillet {

class AppContext;

// The picture every template without one of its own shows; never deleted.
inline const QString kDefaultPicture = QStringLiteral("dhd_default.jpg");

// The path of a bare picture name inside Image/; empty when the name is not a bare file name.
QString imagePath(const AppContext &ctx, const QString &name);
// Writes the bytes as Image/<name> (written aside, then moved into place).
bool writeImageFile(AppContext &ctx, const QString &name, const QByteArray &bytes, QString *error);
// The bytes of a template's picture; the default picture when `name` is empty. Empty with
// *error "图片获取失败," + path when it cannot be read.
QByteArray readImageFile(AppContext &ctx, const QString &name, QString *error);
// Deletes Image/<name> when no template row uses it any more, it is not the default picture
// and it is a regular file inside Image/. True when a file was deleted.
bool removeImageIfUnused(AppContext &ctx, const QString &name);

} // namespace quillet
