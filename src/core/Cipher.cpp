#include "Cipher.h"

#include "Gbk.h"

#include <nettle/des.h>

#include <array>
#include <cctype>

namespace quillet {

namespace {

struct des_ctx keyFor(const QString &keyText)
{
    std::array<uint8_t, 8> key{};
    const QByteArray bytes = toGbk(keyText);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        key[(i + 1) % 8] = uint8_t(key[(i + 1) % 8] + uint8_t(bytes[i]));
    struct des_ctx ctx;
    des_set_key(&ctx, key.data()); // weak keys are accepted: the result is still DES
    return ctx;
}

} // namespace

QString encipherText(const QString &text, const QString &key)
{
    const struct des_ctx ctx = keyFor(key);
    QByteArray plain = toGbk(text);
    const qsizetype blocks = plain.isEmpty() ? 1 : (plain.size() + 7) / 8;
    plain.resize(blocks * 8, '\0');
    QByteArray out(plain.size(), '\0');
    des_encrypt(&ctx, size_t(plain.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(plain.constData()));
    return QString::fromLatin1(out.toHex().toUpper());
}

QString decipherText(const QString &hex, const QString &key)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return {};
    for (QChar c : hex)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7f)
            return {};
    QByteArray data = QByteArray::fromHex(hex.toLatin1());
    data.resize((data.size() + 7) / 8 * 8, '\0');
    const struct des_ctx ctx = keyFor(key);
    QByteArray out(data.size(), '\0');
    des_decrypt(&ctx, size_t(data.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(data.constData()));
    const qsizetype end = out.indexOf('\0');
    if (end >= 0)
        out.truncate(end);
    return fromGbk(out);
}

} // namespace quillet
