#include "FontMap.h"

#include "core/AppContext.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <cmath>

namespace quillet {

namespace {

// Installed stand-ins of one kind of face, in order of likeness. Faces whose ASCII is half an
// em take the first of them that is half an em too, and only then the first installed.
struct FaceKind {
    // Also the key that limits fallback reports to one per kind.
    QString canonical; // the face named in notes
    // Named in the log message and the set-up note; empty for the proportional kind.
    QString package;   // the Debian package of the preferred stand-in
    // Tried in this order by choose.
    QStringList families;
};

const FaceKind &songKind()
{
    static const FaceKind k{QStringLiteral("宋体"), QStringLiteral("fonts-arphic-uming"),
                            {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei Mono"),
                             QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC")}};
    return k;
}

const FaceKind &kaiKind()
{
    static const FaceKind k{QStringLiteral("楷体"), QStringLiteral("fonts-arphic-ukai"),
                            {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                             QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei Mono"),
                             QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}};
    return k;
}

const FaceKind &heiKind()
{
    static const FaceKind k{QStringLiteral("黑体"), QStringLiteral("fonts-wqy-zenhei"),
                            {QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC")}};
    return k;
}

// Faces with proportional Latin letters (微软雅黑, the 华文 faces): like kinds, no half-em wish.
const FaceKind &proportionalSansKind()
{
    static const FaceKind k{QStringLiteral("微软雅黑"), QString(),
                            {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC")}};
    return k;
}

struct Face {
    const FaceKind *kind = nullptr;
    // A name not in the table yields a Face with no kind and no half-em expectation.
    bool halfEm = false;
};

// Windows face names (Chinese and English spellings, compared in lower case).
Face faceOf(const QString &name)
{
    // Built once on first use; every key is already lower case.
    static const QHash<QString, Face> table = [] {
        QHash<QString, Face> t;
        const auto add = [&t](const FaceKind &kind, bool halfEm, std::initializer_list<const char *> names) {
            for (const char *n : names)
                t.insert(QString::fromUtf8(n), Face{&kind, halfEm});
        };
        add(songKind(), true,
            {"宋体", "宋体_gb2312", "新宋体", "simsun", "nsimsun", "仿宋", "仿宋_gb2312", "fangsong", "fangsong_gb2312"});
        add(songKind(), false, {"华文宋体", "华文仿宋", "stsong", "stfangsong"});
        add(heiKind(), true, {"黑体", "黑体_gb2312", "simhei", "幼圆", "youyuan"});
        add(proportionalSansKind(), false,
            {"微软雅黑", "microsoft yahei", "华文细黑", "华文黑体", "stxihei", "stheiti"});
        add(kaiKind(), true, {"楷体", "楷体_gb2312", "kaiti", "kaiti_gb2312"});
        add(kaiKind(), false, {"华文楷体", "stkaiti"});
        return t;
    }();
    // Trimmed and lower-cased, so " SimSun" finds "simsun".
    return table.value(name.trimmed().toLower());
}

QString installed(const QString &family)
{
    // The installed list is read once per run, so fonts installed later are not seen.
    static const QStringList families = QFontDatabase::families();
    for (const QString &f : families)
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

QString choose(const FaceKind &kind, bool halfEm)
{
    QString first;
    for (const QString &f : kind.families) {
        const QString i = installed(f);
        if (i.isEmpty())
            continue;
        // Without a half-em wish the first installed family wins. Otherwise that family is only
        // remembered, as the answer if no later family measures half an em.
        if (!halfEm || hasHalfEmAscii(i))
            return i;
        if (first.isEmpty())
            first = i;
    }
    return first;
}

QHash<QString, QString> &familyCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

QHash<QString, QString> &overrides()
{
    static QHash<QString, QString> o;
    return o;
}

// Says once per kind of face, in Debug.ini, that it prints in a font with wider ASCII. False
// when there is no program context to say it in yet.
bool reportFallback(const QString &windowsName, const QString &family)
{
    const Face face = faceOf(windowsName);
    // An unknown name is reported under the Song kind, matching the Song fallback in
    // mapFontFamily.
    const FaceKind &kind = face.kind ? *face.kind : songKind();
    static QSet<QString> reported;
    // A kind already reported counts as said, so callers stop queueing the name.
    if (reported.contains(kind.canonical))
        return true;
    AppContext *ctx = AppContext::current();
    if (!ctx)
        return false;
    // Marked only once a context exists, so an attempt made before then can be retried later.
    reported.insert(kind.canonical);
    ctx->DebugOutN(QStringLiteral("FontFallback"),
                   windowsName + QStringLiteral(" prints in ") + family
                       + QStringLiteral(", whose ASCII letters and digits are not half an em wide: text runs wider "
                                        "than the template expects; install ")
                       + kind.package);
    return true;
}

// Names mapped to a stand-in with wider ASCII before there was a context to say so.
QSet<QString> &unreported()
{
    static QSet<QString> names;
    return names;
}

} // namespace

bool expectsHalfEmAscii(const QString &windowsName)
{
    return faceOf(windowsName).halfEm;
}

bool hasHalfEmAscii(const QString &family)
{
    static QHash<QString, bool> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    QFont font(family);
    // A large size with hinting and kerning off keeps rounding from deciding the 1% test.
    font.setPointSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferOutline);
    const QFontMetricsF m(font);
    // Five ideographs give five ems, and each ten-character ASCII run must match that width. At
    // 100 pt with em5 = 500 the tolerance is 5, so a run of 506 fails.
    const double em5 = m.horizontalAdvance(QStringLiteral("中中中中中"));
    bool half = em5 > 0;
    for (const QString &s : {QStringLiteral("WWWWWWWWWW"), QStringLiteral("iiiiiiiiii"), QStringLiteral("0123456789")})
        half = half && std::abs(m.horizontalAdvance(s) - em5) <= em5 * 0.01;
    cache.insert(family, half);
    return half;
}

QString mapFontFamily(const QString &windowsName)
{
    // Overrides bypass the cache and the installed check but still go through the half-em report
    // below.
    QString family = overrides().value(windowsName);
    if (family.isEmpty()) {
        auto &cache = familyCache();
        const auto it = cache.constFind(windowsName);
        if (it != cache.constEnd()) {
            // A cached name queued before a context existed gets another report attempt on each
            // lookup until one succeeds.
            if (!unreported().isEmpty() && unreported().contains(windowsName) && reportFallback(windowsName, *it))
                unreported().remove(windowsName);
            return *it;
        }
        // The font itself when it is installed, else its stand-in, else the default CJK font.
        family = installed(windowsName.trimmed());
        const Face face = faceOf(windowsName);
        if (family.isEmpty() && face.kind)
            family = choose(*face.kind, face.halfEm);
        if (family.isEmpty())
            family = choose(songKind(), true);
        if (family.isEmpty()) // no CJK font at all: let the font system choose
            family = windowsName;
        // Later calls for this name return from the cache above and only retry queued reports.
        cache.insert(windowsName, family);
    }
    // Names outside the table expect nothing, so only the table's half-em faces are ever reported
    // or queued.
    if (expectsHalfEmAscii(windowsName) && !hasHalfEmAscii(family) && !reportFallback(windowsName, family))
        unreported().insert(windowsName);
    return family;
}

bool mappedFontHasHalfEmAscii(const QString &windowsName)
{
    return hasHalfEmAscii(mapFontFamily(windowsName));
}

QString fontFallbackNote(const QStringList &faces)
{
    const QStringList names = faces.isEmpty()
                                  ? QStringList{QStringLiteral("宋体"), QStringLiteral("楷体"), QStringLiteral("黑体")}
                                  : faces;
    QStringList parts, packages;
    for (const QString &name : names) {
        // Skipping faces without the expectation also ensures faceOf below always has a kind.
        if (!expectsHalfEmAscii(name))
            continue;
        const QString family = mapFontFamily(name);
        if (hasHalfEmAscii(family))
            continue;
        parts << name + QStringLiteral("由") + family + QStringLiteral("代替");
        const QString package = faceOf(name).kind->package;
        // A package is listed once even when several faces share a kind.
        if (!packages.contains(package))
            packages << package;
    }
    if (parts.isEmpty())
        return {};
    return QStringLiteral("字体提示：本机没有模板所用的字体，") + parts.join(QStringLiteral("，"))
           + QStringLiteral("；替代字体的字母和数字比模板预计的宽，账号、英文等可能超出格子。请安装 ")
           + packages.join(QStringLiteral("、")) + QStringLiteral("。");
}

void overrideFontFamily(const QString &windowsName, const QString &family)
{
    // Overrides never enter the family cache, so removing one falls back to the cached or freshly
    // resolved mapping.
    if (family.isEmpty())
        overrides().remove(windowsName);
    else
        overrides().insert(windowsName, family);
}

} // namespace quillet
