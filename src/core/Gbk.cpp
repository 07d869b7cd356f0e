#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace quillet {

namespace {
QString mapYen(QStringView text)
{
    QString s = text.toString();
    s.replace(QChar(0x00A5), QChar(0xFFE5));
    return s;
}
} // namespace

int textWidthBytes(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            n += 1;
        } else {
            n += 2;
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
    }
    return n;
}

QByteArray toGbk(QStringView text)
{
    QStringEncoder enc("GBK");
    return enc.encode(mapYen(text));
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

int gbkByteLength(QStringView text)
{
    return int(toGbk(text).size());
}

QString leftByGbkBytes(const QString &text, int maxBytes)
{
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype step = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int w = gbkByteLength(QStringView(text).mid(i, step));
        if (used + w > maxBytes)
            break;
        used += w;
        i += step;
    }
    return text.left(i);
}

} // namespace quillet
