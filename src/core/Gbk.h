#pragma once
// Texts are measured as the bank forms count them: in bytes of the GBK code page.

#include <QByteArray>
#include <QString>

namespace quillet {

// Width for wrapping and spacing: a character below U+0080 counts 1, any other 2.
int textWidthBytes(QStringView text);
// Exact GBK length for stored length limits (¥ is counted as ￥).
int gbkByteLength(QStringView text);
QByteArray toGbk(QStringView text);
QString fromGbk(const QByteArray &bytes);
// The longest leading part of `text` whose GBK length is at most maxBytes.
QString leftByGbkBytes(const QString &text, int maxBytes);

} // namespace quillet
