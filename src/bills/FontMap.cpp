#include "FontMap.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace quillet {

namespace {

const QStringList &serifFonts()
{
    static const QStringList l{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    return l;
}

const QStringList &sansFonts()
{
    static const QStringList l{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                               QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC")};
    return l;
}

const QStringList &kaiFonts()
{
    static const QStringList l{QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                               QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    return l;
}

// Windows face names (Chinese and English spellings) and the kind of face they are.
const QStringList *candidatesFor(const QString &name)
{
    static const QHash<QString, const QStringList *> table = [] {
        QHash<QString, const QStringList *> t;
        for (const char *n : {"宋体", "新宋体", "simsun", "nsimsun", "仿宋", "仿宋_gb2312", "fangsong", "fangsong_gb2312",
                              "华文宋体", "华文仿宋", "stsong", "stfangsong"})
            t.insert(QString::fromUtf8(n), &serifFonts());
        for (const char *n : {"黑体", "simhei", "微软雅黑", "microsoft yahei", "幼圆", "youyuan", "华文细黑",
                              "华文黑体", "stxihei", "stheiti"})
            t.insert(QString::fromUtf8(n), &sansFonts());
        for (const char *n : {"楷体", "楷体_gb2312", "kaiti", "kaiti_gb2312", "华文楷体", "stkaiti"})
            t.insert(QString::fromUtf8(n), &kaiFonts());
        return t;
    }();
    return table.value(name.trimmed().toLower(), nullptr);
}

QString installed(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    for (const QString &f : families)
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

QString firstInstalled(const QStringList &list)
{
    for (const QString &f : list)
        if (const QString i = installed(f); !i.isEmpty())
            return i;
    return {};
}

} // namespace

QString mapFontFamily(const QString &windowsName)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(windowsName);
    if (it != cache.constEnd())
        return *it;
    // The font itself when it is installed, else its stand-in, else the default CJK font.
    QString family = installed(windowsName.trimmed());
    if (family.isEmpty())
        if (const QStringList *c = candidatesFor(windowsName))
            family = firstInstalled(*c);
    if (family.isEmpty())
        family = firstInstalled(serifFonts());
    if (family.isEmpty()) // no CJK font at all: let the font system choose
        family = windowsName;
    cache.insert(windowsName, family);
    return family;
}

} // namespace quillet
