#pragma once
// The string cipher: DES in electronic code book mode over the text's GBK bytes, zero padded,
// written as upper-case hexadecimal. The key's characters are summed into eight bytes.
// Obfuscation only; never use it for passwords or secrets.

#include <QString>

namespace quillet {

QString encipherText(const QString &text, const QString &key);
// Empty on any error (bad hexadecimal, bad length).
QString decipherText(const QString &hex, const QString &key);

} // namespace quillet
