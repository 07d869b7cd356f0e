/*
 * Pulls recipient fields (mobile, telephone, country, province, city, district, address, post
 * code, name and company) out of pasted text with a fixed set of regular expressions, compiled
 * once into one shared Patterns object. The flow is recognizePasted, then pastedToMemo, then
 * clean, then recognize. pastedToMemo normalises line breaks and swaps texts that are too short or
 * too long for fixed messages. clean rewrites punctuation, labels and the configured
 * substitutions. recognizeByPatterns then runs numbered stages on a working copy, blanking found
 * numbers and regions out of it so later patterns cannot take them again; recognize marks each
 * field's stage and may pass the result to address::refine.
 */
#include "AddressRecognizer.h"

#include "AddressRefiner.h"
#include "core/Gbk.h"

#include <QRegularExpression>

#include <array>

namespace quillet {

namespace {

// ---------------------------------------------------------------------------------------
// The patterns, exactly as stored (ECMAScript-like syntax, no Unicode properties, so \w is
// [A-Za-z0-9_] and every Chinese character is \W). Compiled once, on first use.

#define Q(s) QStringLiteral(s)

// Each character sits in its own class; the string ends with "|" so callers can append further
// alternatives (the Hong Kong, Macau and Taiwan names) right after it.
QString provinceAlternatives()
{
    return Q("[广][东]|[福][建]|[北][京]|[天][津]|[河][北]|[上][海]|[江][苏]|[浙][江]|[山][西]|[辽][宁]|"
             "[吉][林]|[黑][龙][江]|[安][徽]|[江][西]|[山][东]|[河][南]|[湖][北]|[湖][南]|[海][南]|"
             "[广][西][壮][族][自][治][区]|[广][西]|[新][疆][维][吾][尔][族][自][治][区]|[新][疆]|"
             "[西][藏][自][治][区]|[西][藏]|[内][蒙][古][自][治][区]|[内][蒙][古]|[宁][夏][回][族][自][治][区]|"
             "[宁][夏]|[重][庆]|[贵][州]|[云][南]|[陕][西]|[甘][肃]|[青][海]|[四][川]|");
}

// With only the surnames "李王" the result would be "([李]|[王]){1}[\W]{1,3}(\n|[ ]){1}": one surname,
// one to three further non-word characters (every Chinese character counts), then a newline or a
// space.
QString surnamePattern()
{
    const QString surnames = Q("李王张刘陈杨黄赵周吴徐孙朱马胡郭林何高梁郑罗宋谢唐韩曹许邓萧冯曾程蔡彭潘袁于"
                               "董余苏叶吕魏蒋田杜丁沈姜范傅钟卢江汪戴崔任陆廖姚方金邱夏谭韦贾邹石熊孟秦"
                               "阎薛侯雷白龙段郝孔邵史毛常万顾赖武康贺严尹钱施牛洪龚栾肖詹翁");
    QString p = Q("(");
    for (qsizetype i = 0; i < surnames.size(); ++i) {
        // The separator goes before every class except the first, so the group never starts or
        // ends with "|".
        if (i)
            p += u'|';
        p += u'[' + surnames[i] + u']';
    }
    return p + Q(R"(){1}[\W]{1,3}(\n|[ ]){1})");
}

// A pattern with the literal texts every match of it holds: when the subject lacks one of
// them the pattern cannot match, and running it is skipped. Each group needs one of its texts.
struct Rule {
    QRegularExpression re;
    // All groups must be satisfied, and any one text of a group satisfies it; empty needs means
    // the rule always runs. mayMatch returning true does not promise a match.
    std::vector<QStringList> needs;

    Rule() = default;
    explicit Rule(const QString &pattern, std::vector<QStringList> needed = {})
        : re(pattern), needs(std::move(needed))
    {
    }
    bool mayMatch(const QString &text) const
    {
        // Example: address[1] needs one of 省/自治区/盟 and one of 市/县/旗; "广东省深圳市…" passes both groups,
        // while "深圳市…" fails the first group and the expression is never run.
        for (const QStringList &group : needs) {
            bool found = false;
            for (const QString &n : group)
                if ((found = text.contains(n)))
                    break;
            if (!found)
                return false;
        }
        return true;
    }
};

// The std::array rules are run by recognizeByPatterns in index order. The plain expressions are
// sub-patterns applied to a value that has already been found, so they need no prefilter.
struct Patterns {
    using RE = QRegularExpression;

    std::array<Rule, 4> name;
    Rule country, mobile;
    RE telSub;
    std::array<Rule, 5> tel;
    std::array<Rule, 2> zip;
    RE sixDigits;
    RE companySub;
    std::array<Rule, 2> company;
    RE addressSub;
    std::array<Rule, 5> address;
    RE address3Sub;
    std::array<Rule, 3> province;
    RE citySub;
    std::array<Rule, 3> city;
    RE districtSub;
    std::array<Rule, 2> district;
    // Eighteen slots: the two fixed rules plus 2 × 2 × 4 = 16 generated ones, which the loop below
    // fills exactly.
    std::array<Rule, 18> combined;
    RE combinedProvince;
    RE split1, split2;
    RE clean16, clean20;

    Patterns()
    {
        // name[1] takes two to five non-space characters between a separator (colon, "|", comma,
        // CR or LF) and a comma. name[3] is only tried when the first three rules leave no usable
        // candidate.
        name = {Rule(Q(R"(([姓][名]|[收][货][人]|[联][系][人])[:][^ \n]{2,15})"),
                     {{Q("姓名:"), Q("收货人:"), Q("联系人:")}}),
                Rule(Q(R"([:|,|\r|\n][^ ]{2,5}[,])"), {{Q(",")}}),
                Rule(surnamePattern(), {{Q(" "), Q("\n")}}),
                Rule(Q(R"([\s|\n| |:]{1}[^\n0-9a-zA-Z ]{2,5}[ ])"), {{Q(" ")}})};
        country = Rule(Q(R"(([国][家]|[地][区])[:][^ \n]{2,24})"), {{Q("国家:"), Q("地区:")}});
        // "1" followed by 10 to 13 digits, so a mobile is 11 to 14 digits long; no literal text is
        // required, so this rule always runs.
        mobile = Rule(Q(R"([1]{1}[0-9]{10,13})"));

        // Applied to each telephone match, this keeps the last run of 7 to 15 characters without
        // commas or whitespace, which drops the separators some telephone patterns consume at
        // their edges.
        telSub.setPattern(Q(R"([^,\s]{7,15})"));
        // tel[0] to tel[3] run in stage 2; tel[4], the loosest, runs only in stage 14 when no
        // telephone was found.
        tel = {Rule(Q(R"([电][话][:]([0-9]|-|\(|\)|\+){7,18})"), {{Q("电话:")}}),
               Rule(Q(R"([,| ]{1}[0-9]{7,8}[,| ]{1})")),
               Rule(Q(R"([0-9]{3,4}-[0-9]{7,8}[-]{0,1}[0-9]{0,6})"), {{Q("-")}}),
               Rule(Q(R"([\(]{0,1}[0-9]{3,4}[\)]{0,1}[0-9]{7,8}[-]{0,1}[0-9]{0,6})")),
               Rule(Q(R"([0-9]{7,8}[-]{0,1}[0-9]{4,6})"))};

        // zip[1] requires a delimiter on both sides of the six digits, so six digits inside a
        // longer run such as a mobile number do not match.
        zip = {Rule(Q(R"(([邮][编][:]){1}[0-9]{6})"), {{Q("邮编:")}}),
               Rule(Q(R"(([:|[\(]|[ ]|[,]|[\r]|[\n]){1}[0-9]{6}([\)]|[,]|[\s]|[\r]|[\n]){1})"))};
        // Pulls the six-digit runs out of whichever zip value is kept.
        sixDigits.setPattern(Q("[0-9]{6}"));

        // Keeps the last run of four or more characters that contains no comma, line break or
        // colon.
        companySub.setPattern(Q(R"([^,\r\n:]{4,})"));
        // Both rules need a blank, colon, line break or comma before the name, which clean's
        // framing supplies at the edges of the text.
        company = {
            Rule(Q(R"(([ ]|[:]|\n|\r|,){1}[^:, \s]{4,}(([公][司])|([事][务][所])|([经][销][部])|([分][行])|)"
                   R"(([大][学])|([中][学])|([小][学])|([学][院])|([人][事][处])|([委][员][会])|([组][织][部])|)"
                   R"(([卫][生][院])|([分][院])|[校]|[厅]|[办]|[局]|[站]|([营][业][部])|([办][事][处])))"),
                 // the last character of every ending
                 {{Q("司"), Q("所"), Q("部"), Q("行"), Q("学"), Q("院"), Q("处"), Q("会"), Q("校"), Q("厅"), Q("办"),
                   Q("局"), Q("站")}}),
            Rule(Q(R"(([ ]|[:]|\n|\r|,){1}[^:, \s]{2,}(([检][察][院])|([法][院])|([医][院])|([公][安][局])|)"
                   R"(([税][务][局])))"),
                 {{Q("院"), Q("局")}})};

        // Keeps the last run of 5 to 70 characters without colons or commas from each address
        // value.
        addressSub.setPattern(Q(R"([^:,]{5,70})"));
        // address[0] and address[1] feed the first pass; address[2] runs only for
        // AddressSource::Paipai; address[3] runs only when a company was found but no address;
        // address[4] is the last resort.
        address = {
            Rule(Q(R"([^,:]{2,30}([房]|[座]|[楼]|[樓]|([大][厦])|([旁][边])|([对][面])|([商][厦])|[苑]|[室]|[#]|)"
                   R"([号]|[路]|[栋]|[幢]|[村]|[镇]|[乡]|[街]|[园]|([校][区])|([单][元])|([宿][舍])|([公][寓])|)"
                   R"([道]){1,}([^,:\r\n]{2,30}))")),
            Rule(Q(R"([ |,|:]{1}[^\n,:]{2,4}([省]|[自][治][区]|[盟]){1}[^\n,:]{2,5}([市]|[县]|[旗]){1})"
                   R"([^\n,:]{4,60}[,|\s|\n]{0,1})"),
                 {{Q("省"), Q("自治区"), Q("盟")}, {Q("市"), Q("县"), Q("旗")}}),
            Rule(Q(R"(([ ][^\n]{5,45}[ ][^\n\(]{5,35}))"), {{Q(" ")}}),
            Rule(Q(R"([^\s\n| ]{1}[^ ,]{7,30}[\s|\n| |,]{0,1})")),
            Rule(Q(R"([^\n,\r:]{5,40})"))};
        // The sub-pattern used only with address[2]; it keeps text from three characters before a
        // building or street word up to 60 characters after it.
        address3Sub.setPattern(
            Q(R"([^\n]{3,}([座]|[楼]|[厦]|[号]|[室]|[路]|[栋]|[幢]|[舍]|[街]|[园]|[道]|[村]|[#]|)"
              R"(([宿][舍])|([校][区])|([单][元])|[段]|[乡]){1,}([^\n]{0,60}))"));

        // The long forms go into province[0]; combinedProvince below uses only the short ones.
        const QString hkMacauLong = Q("[香][港][特][别][行][政][区]|[香][港]|[澳][门][特][别][行][政][区]|[澳][门]|[台][湾]");
        const QString hkMacauShort = Q("[香][港]|[澳][门]|[台][湾]");
        // All three province rules run and replaceInto keeps the last one that found anything, so
        // province[2] (a municipality written with "市") wins over province[0].
        province = {Rule(u'(' + provinceAlternatives() + hkMacauLong + Q("){1}([省]|[市]){0,1}")),
                    Rule(Q(R"((省:)([^ \n,]){2,10})"), {{Q("省:")}}),
                    Rule(Q(R"(([上][海][市]|[重][庆][市]|[北][京][市]|[天][津][市]))"), {{Q("市")}})};
        // Used only to take the province back out of a combined match in stage 4.
        combinedProvince.setPattern(u'(' + provinceAlternatives() + hkMacauShort + Q("){1}([省]|[市]){0,1}"));

        // Example: city[0] on " 广东省深圳市" matches the whole run; the last match of this sub-pattern
        // is then "深圳市".
        citySub.setPattern(Q("[^省]{1,}"));
        city = {Rule(Q(R"((([ ]|[\n]|[省])){1}[^ \s]{2,16}([市]|[县]|[盟]){1})"), {{Q("市"), Q("县"), Q("盟")}}),
                Rule(Q(R"(([市]|[县]){1}[:]{1}[^ \s]{2,16}([市]|[县]|[盟]){0,1})"), {{Q("市:"), Q("县:")}}),
                Rule(Q(R"(([上][海]|[重][庆]|[北][京]|[天][津]){1}([市]){1})"), {{Q("市")}})};

        // Keeps the last run of one to five characters without "市".
        districtSub.setPattern(Q("([^市]{1,5})"));
        district = {Rule(Q(R"((([镇]|[区])[:]){0,1}[^ 0-9a-zA-Z]{2,4}([镇]|[区]|[旗]){1})"),
                         {{Q("镇"), Q("区"), Q("旗")}}),
                    Rule(Q(R"((([镇]|[区])[:]){1}[^ 0-9a-zA-Z]{2,4}([镇]|[区]|[旗]){0,1})"), {{Q("镇:"), Q("区:")}})};

        // Combined region patterns: two fixed ones, then every A + B + C (A slowest, C fastest).
        const std::pair<QString, QStringList> a[] = {
            {Q(R"([^ :,\s]{2,6}([自][治][区]){1})"), {Q("自治区")}},
            {Q(R"([^ :,\s]{0,1}([广][东]|[福][建]|[河][北]|[江][苏]|[浙][江]|[山][西]|[辽][宁]|[吉][林]|)"
               R"([黑][龙][江]|[安][徽]|[江][西]|[山][东]|[河][南]|[湖][北]|[湖][南]|[海][南]|[广][西]|[新][疆]|)"
               R"([西][藏]|[内][蒙][古]|[宁][夏]|[贵][州]|[云][南]|[陕][西]|[甘][肃]|[青][海]|[四][川]|[香][港]|)"
               R"([澳][门]|[台][湾]){1}([省]){0,1})"),
             {}}};
        const std::pair<QString, QStringList> b[] = {
            {Q(R"([^0-9a-zA-Z市]{2,5}([盟]|[地][区]|[行][政][区]|[市]){1})"), {Q("盟"), Q("区"), Q("市")}},
            {Q(R"([^0-9a-zA-Z省]{4,8}([自][治][州]){1})"), {Q("自治州")}}};
        const std::pair<QString, QStringList> c[] = {
            {Q(R"([^0-9a-zA-Z区市]{2,5}([区]|[市]){1})"), {Q("区"), Q("市")}},
            {Q(R"([^0-9a-zA-Z省]{2,8}([自][治][旗]|[旗]){1})"), {Q("旗")}},
            {Q(R"([^0-9a-zA-Z省市]{2,11}([自][治][县]){1})"), {Q("自治县")}},
            {Q(R"([^0-9a-zA-Z省市]{1,4}([县]){1})"), {Q("县")}}};
        // A municipality (with or without "市") followed by two to six characters ending in "区".
        combined[0] = Rule(Q(R"(([上][海]|[北][京]|[天][津]|[重][庆]){1}[市]{0,1}[^0-9a-zA-Z区]{2,6}([区]){1})"),
                           {{Q("区")}});
        // The "]" after the class "[[特]" is a literal, so this one only matches text such as
        // "香港特别行政区]九龙区".
        combined[1] = Rule(Q(R"(([香][港]|[澳][门]){1}[[特][别][行][政][区]]{1}[^0-9a-zA-Z区]{2,6}([区]){1})"),
                           {{Q("别行政区]")}});
        // Generated rules start after the two fixed ones and fill indexes 2 to 17, with c varying
        // fastest.
        size_t k = 2;
        for (const auto &pa : a) {
            for (const auto &pb : b) {
                for (const auto &pc : c) {
                    std::vector<QStringList> needs;
                    // Empty lists must be left out: an empty group finds nothing, so mayMatch
                    // would return false and the rule would never run.
                    for (const QStringList *n : {&pa.second, &pb.second, &pc.second})
                        if (!n->isEmpty())
                            needs.push_back(*n);
                    combined[k++] = Rule(pa.first + pb.first + pc.first, std::move(needs));
                }
            }
        }

        // Both split patterns require a leading comma, which splitProvCityArea adds in front of
        // the text.
        split1.setPattern(Q(R"([,]{1}[^0-9a-zA-Z]{2,4}([市]|[盟]|[地][区]))"));
        split2.setPattern(Q(R"([,]{1}[^0-9a-zA-Z]{4,8}([自][治][州]))"));
        // expressionFindOne returns the last run of 2 to 16 (or 2 to 20) characters that are not
        // commas, dots, backslashes, digits or ASCII letters.
        clean16.setPattern(Q(R"([^,.\\0-9a-zA-Z]{2,16})"));
        clean20.setPattern(Q(R"([^,.\\0-9a-zA-Z]{2,20})"));

        // Every expression is checked and optimised at construction, so the first recognition pays
        // no compile cost.
        for (RE *re : all()) {
            if (!re->isValid()) // fixed texts: any test run stops here if one is ever broken
                qFatal("address pattern does not compile: %s", qPrintable(re->errorString()));
            re->optimize();
        }
    }

    // Pointers into this object's own members, used only by the constructor's check; the order
    // does not matter.
    std::vector<RE *> all()
    {
        std::vector<RE *> v{&country.re, &mobile.re, &telSub,  &sixDigits, &companySub, &addressSub, &address3Sub,
                            &combinedProvince, &citySub, &districtSub, &split1, &split2, &clean16, &clean20};
        for (auto &r : name) v.push_back(&r.re);
        for (auto &r : tel) v.push_back(&r.re);
        for (auto &r : zip) v.push_back(&r.re);
        for (auto &r : company) v.push_back(&r.re);
        for (auto &r : address) v.push_back(&r.re);
        for (auto &r : province) v.push_back(&r.re);
        for (auto &r : city) v.push_back(&r.re);
        for (auto &r : district) v.push_back(&r.re);
        for (auto &r : combined) v.push_back(&r.re);
        return v;
    }
};

const Patterns &patterns()
{
    // A function-local static, built on the first call; the constructor calls this early so that
    // cost is paid up front.
    static const Patterns p;
    return p;
}

// ---------------------------------------------------------------------------------------
// Text helpers with the semantics the rules were written for.

// Strips characters up to U+0020 at both ends (not U+3000, not NBSP).
QString trimBlanks(QStringView s)
{
    // Only characters up to U+0020 count as blanks here, unlike QString::trimmed.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b).toString();
}

// Byte length as the rules count it: below U+0080 one byte, anything else two.
int byteLen(QStringView s)
{
    return textWidthBytes(s);
}

// 1-based byte position of needle in hay; 0 when absent or when the needle is empty.
int bytePos(const QString &needle, const QString &hay)
{
    // Example: bytePos("12", "ab张12") finds index 3, byteLen("ab张") is 4, so the result is 5.
    if (needle.isEmpty())
        return 0;
    const qsizetype i = hay.indexOf(needle);
    return i < 0 ? 0 : byteLen(QStringView(hay).left(i)) + 1;
}

bool has(const QString &hay, const QString &needle)
{
    // An empty needle gives false, so an empty field never rejects a candidate in stages 11 and
    // 13.
    return !needle.isEmpty() && hay.contains(needle);
}

void replaceAll(QString &s, const QString &from, const QString &to)
{
    // An empty search text would otherwise insert the replacement between characters, so it is
    // skipped.
    if (!from.isEmpty())
        s.replace(from, to);
}

void replaceFirst(QString &s, const QString &from, const QString &to = {})
{
    if (from.isEmpty())
        return;
    // Only the first occurrence is replaced; with the default empty replacement it is removed.
    const qsizetype i = s.indexOf(from);
    if (i >= 0)
        s.replace(i, from.size(), to);
}

QString lastMatch(const QString &text, const QRegularExpression &re)
{
    // With no match the default QRegularExpressionMatch yields an empty string, so "no match" and
    // "empty match" look the same to callers.
    QRegularExpressionMatch last;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        last = it.next();
    return last.captured(0);
}

// Every match, trimmed; a value holding ":" keeps what follows the first one; with a
// sub-pattern, the value becomes the last match of it inside the value. Empty values are
// dropped.
QStringList expressionFind(const QString &text, const Rule &rule, const QRegularExpression *sub = nullptr)
{
    QStringList values;
    // The prefilter avoids a global match on texts that cannot hold one.
    if (!rule.mayMatch(text))
        return values;
    auto it = rule.re.globalMatch(text);
    while (it.hasNext()) {
        QString v = trimBlanks(it.next().capturedView(0));
        // Example: tel[0] matches "电话:0755-12345678"; the colon cut leaves "0755-12345678" and
        // telSub keeps that whole run.
        const qsizetype colon = v.indexOf(u':');
        if (colon >= 0)
            v = v.mid(colon + 1);
        if (sub)
            v = trimBlanks(lastMatch(v, *sub));
        v = trimBlanks(v);
        if (!v.isEmpty())
            values.append(v);
    }
    return values;
}

// The last match, trimmed; empty when there is none.
QString expressionFindOne(const QString &text, const QRegularExpression &re)
{
    return trimBlanks(lastMatch(text, re));
}

QString expressionFindOne(const QString &text, const Rule &rule)
{
    return rule.mayMatch(text) ? expressionFindOne(text, rule.re) : QString();
}

// A box takes the values when there are any; otherwise it keeps what it has.
void replaceInto(AddressField &f, const QStringList &values)
{
    // Because a later non-empty result replaces an earlier one, running several rules through this
    // keeps the last rule that found anything.
    if (values.isEmpty())
        return;
    f.candidates = values;
    f.text = values.first();
}

// Unpaired surrogates would make every pattern fail on the whole text; they become U+FFFD.
QString withValidSurrogates(const QString &in)
{
    // The first pass only looks for the first unpaired surrogate; the second pass starts there and
    // replaces each unpaired one found.
    qsizetype i = 0;
    const qsizetype n = in.size();
    for (; i < n; ++i) {
        const QChar c = in[i];
        if (c.isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i >= n)
        return in;
    QString out = in;
    for (; i < n; ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// A cut that does not split a surrogate pair.
QString leftChars(const QString &s, qsizetype n)
{
    // Example: n = 5 with s[4] a high surrogate returns four characters, so the pair is never
    // split and the result can be one shorter than n.
    if (s.size() <= n)
        return s;
    if (n > 0 && s[n - 1].isHighSurrogate())
        --n;
    return s.left(n);
}

bool isMunicipality(const QString &province)
{
    // Accepts a municipality with or without the trailing "市".
    static const QString m[] = {Q("北京"), Q("上海"), Q("天津"), Q("重庆")};
    for (const QString &x : m)
        if (province == x || province == x + u'市')
            return true;
    return false;
}

// The rest of a combined match after the province, split into city and district.
void splitProvCityArea(const QString &rest, AddressResult &r)
{
    const Patterns &P = patterns();
    // The leading comma lets split1 and split2 match at the very start of rest. Example: rest
    // "深圳市南山区" gives ",深圳市南山区"; split1 finds ",深圳市", the city becomes "深圳市", and removing the
    // match and the comma leaves "南山区" for the district.
    QString s = u',' + rest;
    QString c = trimBlanks(expressionFindOne(s, P.split1));
    if (c.isEmpty())
        c = trimBlanks(expressionFindOne(s, P.split2));
    if (!c.isEmpty()) {
        r.city.text = expressionFindOne(c, P.clean16);
        replaceFirst(s, c);
        s = trimBlanks(s);
        replaceFirst(s, Q(","));
        s = trimBlanks(s);
    } else {
        // Example: after stage 4 turns "北京市朝阳区" into province "北京" and rest "市朝阳区", neither split
        // matches, so the city becomes "北京市" and removing ",市" leaves "朝阳区" as the district.
        static const QString m[] = {Q("北京"), Q("上海"), Q("天津"), Q("重庆")};
        for (const QString &x : m)
            if (r.province.text == x)
                r.city.text = x + u'市';
        replaceFirst(s, Q(",市"));
        s = trimBlanks(s);
        replaceFirst(s, Q(","));
        s = trimBlanks(s);
    }
    r.district.text = trimBlanks(expressionFindOne(s, P.clean16));
}

void applyContainRule(AddressResult &r, bool ticked)
{
    // Rewrites the address in place from the current province, city and district; stages 6, 12 and
    // 18 each call it.
    r.address.text = AddressRecognizer::applyContainProvinceCity(r.address.text, r.province.text, r.city.text,
                                                                 r.district.text, ticked);
}

} // namespace

// ---------------------------------------------------------------------------------------

const QString &AddressRecognizer::noContentMessage()
{
    // isPasteMessage compares the memo with these exact texts, so they must not change between the
    // two uses.
    static const QString m = Q("剪切板中没有复制地址内容~");
    return m;
}

const QString &AddressRecognizer::tooLongMessage()
{
    static const QString m = Q("剪切板数据过长，Tarnvik处理不了！");
    return m;
}

AddressRecognizer::AddressRecognizer(QList<AddressSubstitution> substitutions)
    : m_substitutions(std::move(substitutions))
{
    patterns(); // compile now rather than on the first recognition
}

// Line endings are first collapsed to LF and then all widened to CRLF, so mixed endings come out
// as CRLF without a doubled CR. Under 20 bytes gives the no-content message and over 2048 the
// too-long one; for example nine Chinese characters and one digit are 19 bytes and are rejected.
QString AddressRecognizer::pastedToMemo(const QString &clipboard)
{
    QString t = clipboard;
    t.replace(Q("\r\n"), Q("\n"));
    t.replace(u'\n', Q("\r\n"));
    t = withValidSurrogates(leftChars(t, kMemoMaxChars));
    const int bytes = byteLen(t);
    if (t.isEmpty() || bytes < 20)
        return noContentMessage();
    if (bytes > 2048)
        return tooLongMessage();
    return t;
}

bool AddressRecognizer::isPasteMessage(const QString &memo)
{
    return memo == noContentMessage() || memo == tooLongMessage();
}

QString AddressRecognizer::clean(const QString &memo) const
{
    // The input is cut to kMaxWorkChars before anything else, without splitting a surrogate pair.
    const QString text0 = withValidSurrogates(leftChars(memo, kMaxWorkChars));

    // Blank lines go, working upwards from the second-last; the last line always stays.
    static const QRegularExpression lineBreak(Q("\r\n|\r|\n"));
    QStringList lines = text0.split(lineBreak);
    // Walking upwards from the second-last line lets removals leave the indexes still to visit
    // unchanged.
    for (qsizetype i = lines.size() - 2; i >= 0; --i)
        if (trimBlanks(lines[i]).isEmpty())
            lines.removeAt(i);
    QString t = lines.join(Q("\r\n"));
    // A text of blanks only comes back unframed and untouched by the replacements.
    if (trimBlanks(t).isEmpty())
        return t;

    replaceAll(t, Q("旺旺在线"), Q(","));
    replaceAll(t, Q("旺旺离线"), Q(","));
    replaceAll(t, Q("手机在线"), Q(","));
    // Full-width space, dash and colon become ASCII before the labels are handled, so "地址："
    // becomes "地址:" and gets no second colon.
    replaceAll(t, Q("　"), Q(" "));
    replaceAll(t, Q("－"), Q("-"));
    replaceAll(t, Q("："), Q(":"));
    // Example: four spaces become two, not one.
    replaceAll(t, Q("  "), Q(" ")); // one pass: longer runs of blanks are only halved
    replaceAll(t, Q(": "), Q(":"));

    // A label gets a colon only when no "label:" form exists anywhere; then every bare occurrence
    // gets one.
    for (const char16_t *label : {u"地址", u"姓名", u"联系人"}) {
        const QString l = QString::fromUtf16(label);
        if (!t.contains(l + u':'))
            replaceAll(t, l, l + u':');
    }

    // The full-width comma is converted first so the two following rules also tidy the spaces
    // around converted commas.
    replaceAll(t, Q("，"), Q(","));
    replaceAll(t, Q(", "), Q(","));
    replaceAll(t, Q(" ,"), Q(","));
    replaceAll(t, Q("旺旺在线"), Q(","));
    // After this rewrite the country rule, which looks for "国家:" or "地区:", can only find the "国家:"
    // label.
    replaceAll(t, Q("地区:"), Q("区域:"));
    // Only the first occurrence is rewritten; stage 15 maps both spellings to the same short name.
    replaceFirst(t, Q("新疆维吾尔自治区"), Q("新疆维吾尔族自治区"));

    // Substitutions apply in list order, each to every occurrence, so one row's output can be
    // changed by a later row.
    for (const AddressSubstitution &s : m_substitutions)
        replaceAll(t, s.find, s.replacement);
    // The substitution rows may lengthen the text; keep it within the working limit.
    t = leftChars(t, kMaxWorkChars);

    // Puts the labels "地址:" and "电话:" at the start of a line unless one of them already follows a
    // CRLF.
    for (const char16_t *label : {u"地址:", u"电话:"}) {
        const QString l = QString::fromUtf16(label);
        if (!t.contains(Q("\r\n") + l))
            replaceAll(t, l, Q("\r\n") + l);
    }
    // The framing gives patterns that need a delimiter before or after a value, such as zip[1] or
    // the company rules, something to match at the edges of the text.
    return Q("\n\r") + t + Q("\n\r");
}

AddressResult AddressRecognizer::recognizePasted(const QString &clipboard, const AddressOptions &options) const
{
    const QString memo = pastedToMemo(clipboard);
    // A rejected paste returns an otherwise empty result whose memo holds the message.
    if (isPasteMessage(memo)) {
        AddressResult r;
        r.memo = memo;
        return r;
    }
    return recognize(clean(memo), options);
}

bool divisionStageFromConfig(const QString &value)
{
    // Any value other than "no" (trimmed, any case) turns the stage on, including an empty value.
    return value.trimmed().compare(u"no", Qt::CaseInsensitive) != 0;
}

AddressResult AddressRecognizer::recognize(const QString &cleanedMemo, const AddressOptions &options) const
{
    AddressResult r = recognizeByPatterns(cleanedMemo, options);
    // A field's stage records only whether the patterns filled it; refine can then work on these
    // marks.
    for (AddressField *f : {&r.company, &r.name, &r.phone, &r.mobile, &r.country, &r.province, &r.city, &r.district,
                            &r.address, &r.postcode})
        f->stage = f->text.isEmpty() ? AddressStage::None : AddressStage::Patterns;
    if (options.useDivisions)
        address::refine(r, options);
    return r;
}

AddressResult AddressRecognizer::recognizeByPatterns(const QString &cleanedMemo, const AddressOptions &options)
{
    const Patterns &P = patterns();
    // ticked decides whether the address keeps the province, city and district in front or has
    // them cut out.
    const bool ticked = options.containProvinceCity;

    // Every box starts empty, so nothing of a previous text leaks into this one.
    AddressResult r;
    r.memo = withValidSurrogates(leftChars(cleanedMemo, kMaxWorkChars + 8));
    const QString &memo = r.memo;
    // Finds are blanked out of w only; memo stays intact so stage 17 can compare positions in the
    // original text.
    QString w = memo;
    if (trimBlanks(w).isEmpty())
        return r;

    // 1. Mobile.
    replaceInto(r.mobile, expressionFind(w, P.mobile));
    // Only a single mobile is blanked everywhere; with two or more candidates the bare numbers
    // stay in w.
    replaceAll(w, Q("手机:") + r.mobile.text, Q(" "));
    if (r.mobile.candidates.size() == 1)
        replaceAll(w, r.mobile.candidates.first(), Q(" "));

    // 2. Telephone, pattern by pattern; each find is blanked out of the working text.
    for (int k = 0; k < 4; ++k) {
        replaceInto(r.phone, expressionFind(w, P.tel[size_t(k)], &P.telSub));
        replaceAll(w, Q("电话:") + r.phone.text, Q(" "));
        if (r.phone.candidates.size() == 1) {
            replaceAll(w, r.phone.candidates.first(), Q(" "));
            r.phone.text.replace(u'\'', u' ');
        }
    }

    // 3. Country.
    replaceInto(r.country, expressionFind(w, P.country));

    // 4. Province, city and district in one run of text.
    bool combined = false;
    // Rules are tried in index order and the first usable one ends the loop; a match holding ":"
    // is skipped because it runs into a label.
    for (const Rule &re : P.combined) {
        QString m = expressionFindOne(w, re);
        if (m.isEmpty() || m.contains(u':'))
            continue;
        // The whole region is removed from w, so the address patterns of stage 6 do not pick it
        // up.
        replaceAll(w, m, {});
        // Example: m "广东省深圳市南山区" gives p "广东省", which is the province; m becomes "深圳市南山区" for the
        // split.
        QString p = trimBlanks(expressionFindOne(m, P.combinedProvince));
        if (!p.isEmpty()) {
            replaceFirst(p, Q("市"));
            p = trimBlanks(p);
            r.province.text = expressionFindOne(p, P.clean20);
            replaceFirst(m, p);
            m = trimBlanks(m);
        }
        splitProvCityArea(m, r);
        combined = true;
        break;
    }

    // 5. Otherwise each on its own.
    if (!combined) {
        for (const Rule &re : P.province)
            replaceInto(r.province, expressionFind(w, re));
        for (const Rule &re : P.city) {
            const QStringList values = expressionFind(w, re, &P.citySub);
            if (values.isEmpty())
                continue;
            replaceInto(r.city, values);
            // More than six bytes means more than three Chinese characters; "广东深圳市" is 10 bytes,
            // so "广东" is removed and "深圳市" stays.
            if (byteLen(r.city.text) > 6)
                replaceFirst(r.city.text, r.province.text);
        }
        // Unlike the city, district candidates from both rules accumulate, and the first becomes
        // the text.
        for (const Rule &re : P.district)
            r.district.candidates += expressionFind(w, re, &P.districtSub);
        r.district.text = r.district.candidates.value(0);
        static const QString notDistricts[] = {Q("小区"), Q("自治区"), Q("风景区"), Q("名胜区"),
                                               Q("工业区"), Q("工业园区"), Q("行政区")};
        // After each drop the text is reset to the first remaining candidate, and it becomes empty
        // when none remain.
        for (qsizetype i = r.district.candidates.size() - 1; i >= 0; --i) {
            const QString &d = r.district.candidates[i];
            bool drop = d == Q("区");
            for (const QString &x : notDistricts)
                drop = drop || d.contains(x);
            if (drop) {
                r.district.candidates.removeAt(i);
                r.district.text = r.district.candidates.value(0);
            }
        }
    }

    // 6. Address, first pass: the longest candidate (of equal lengths the later one).
    r.address.candidates += expressionFind(w, P.address[0], &P.addressSub);
    r.address.candidates += expressionFind(w, P.address[1], &P.addressSub);
    if (options.source == AddressSource::Paipai) {
        for (const QString &v : expressionFind(w, P.address[2], &P.address3Sub)) {
            if (byteLen(v) > 6) {
                r.address.candidates.append(v);
                r.address.text = v;
            }
        }
    }
    // A candidate equal to the province, city or district is a region, not an address.
    for (qsizetype i = r.address.candidates.size() - 1; i >= 0; --i) {
        const QString &a = r.address.candidates[i];
        if (a == r.province.text || a == r.city.text || a == r.district.text)
            r.address.candidates.removeAt(i);
    }
    int longest = 0;
    // With the strict ">" and a scan from the end, equal lengths keep the later candidate: lengths
    // 10, 14, 14 pick index 2.
    for (qsizetype i = r.address.candidates.size() - 1; i >= 0; --i) {
        const int len = byteLen(r.address.candidates[i]);
        if (len > longest) {
            longest = len;
            r.address.text = r.address.candidates[i];
        }
    }
    replaceFirst(r.address.text, r.name.text + u' ');
    // Drops the first "(邮编" left in the address.
    replaceFirst(r.address.text, Q("(邮编"));
    applyContainRule(r, ticked);

    // 7. Post code: the six-digit runs of the first value of the last pattern that matched.
    for (const Rule &re : P.zip) {
        const QStringList values = expressionFind(w, re);
        if (values.isEmpty())
            continue;
        QStringList runs;
        auto it = P.sixDigits.globalMatch(values.first());
        while (it.hasNext())
            runs.append(it.next().captured(0));
        r.postcode.candidates = runs;
        r.postcode.text = runs.value(0);
    }
    // Removing the bracketed post code from w keeps it out of the name, company and address rules
    // that follow.
    replaceAll(w, Q("(邮编:") + r.postcode.text + u')', Q(" "));
    replaceAll(w, u'(' + r.postcode.text + u')', Q(" "));

    // 8. Name.
    for (int k = 0; k < 3; ++k)
        r.name.candidates += expressionFind(w, P.name[size_t(k)]);
    static const QString notNames[] = {Q("龙江省"), Q("江区"), Q("江省"), Q("江镇"), Q("江市")};
    for (qsizetype i = r.name.candidates.size() - 1; i >= 0; --i) {
        const QString &n = r.name.candidates[i];
        // byteLen of two or less drops a single Chinese character; the exclusion list matches only
        // exact candidates.
        bool drop = trimBlanks(n).isEmpty() || n == r.province.text || n == r.city.text || n == r.district.text ||
                    byteLen(n) <= 2;
        for (const QString &x : notNames)
            drop = drop || n == x;
        if (drop)
            r.name.candidates.removeAt(i);
    }
    if (r.name.candidates.isEmpty())
        r.name.candidates += expressionFind(w, P.name[3]);
    // With several candidates the last one that is not a province or city and contains no place
    // word is chosen; for "广东省" and "张三" the choice is "张三". If every one looks like a place, the
    // first is taken.
    qsizetype chosen = -1;
    if (r.name.candidates.size() == 1) {
        chosen = 0;
    } else if (!r.name.candidates.isEmpty()) {
        static const QString placeWords[] = {Q("省"), Q("市"), Q("区"), Q("县"), Q("镇"), Q("村"), Q("组")};
        for (qsizetype i = r.name.candidates.size() - 1; i >= 0 && chosen < 0; --i) {
            const QString &n = r.name.candidates[i];
            bool place = n == r.province.text || n == r.city.text;
            for (const QString &x : placeWords)
                place = place || n.contains(x);
            if (!place)
                chosen = i;
        }
        if (chosen < 0)
            chosen = 0;
    }
    // Commas, such as the one name[1] includes at its end, are removed only after the place test.
    for (QString &n : r.name.candidates)
        n.remove(u',');
    r.name.text = chosen >= 0 ? r.name.candidates[chosen] : QString();

    // 9. Company.
    for (const Rule &re : P.company)
        replaceInto(r.company, expressionFind(w, re, &P.companySub));

    // 10. An address from the text around a company.
    if (!r.company.text.isEmpty() && r.address.text.isEmpty()) {
        // Values equal to the telephone or mobile are rejected here; a value that merely contains
        // one is kept.
        for (const QString &v : expressionFind(w, P.address[3], &P.addressSub))
            if (v != r.phone.text && v != r.mobile.text)
                r.address.candidates.append(v);
        if (!r.address.candidates.isEmpty())
            r.address.text = r.address.candidates.first();
    }

    // 11. Last resort: any run of text without the numbers found.
    if (r.address.candidates.isEmpty()) {
        for (const QString &v : expressionFind(w, P.address[4], &P.addressSub)) {
            if (has(v, r.phone.text) || has(v, r.mobile.text) || has(v, r.postcode.text))
                continue;
            r.address.candidates.append(v);
        }
        if (!r.address.candidates.isEmpty())
            r.address.text = r.address.candidates.first();
    }

    // 12.
    applyContainRule(r, ticked);
    // The district is removed from the front of the address; mid counts UTF-16 units, matching
    // QString::size.
    if (!r.district.text.isEmpty()) {
        if (r.address.text.startsWith(r.district.text))
            r.address.text = trimBlanks(QStringView(r.address.text).mid(r.district.text.size()));
    } else if (r.city.candidates.size() >= 2 && r.city.candidates[1].contains(Q("县"))) {
        r.district.text = r.city.candidates[1];
    }

    // 13. Address check.
    for (qsizetype i = r.address.candidates.size() - 1; i >= 0; --i) {
        const QString &a = r.address.candidates[i];
        // When not ticked, a candidate containing the province is dropped only if it is at most
        // three bytes longer: with "广东省" (6 bytes), "广东省深" (8) is dropped and "广东省深圳市南山区" is kept,
        // and such candidates skip the number checks.
        if (!ticked && has(a, r.province.text)) {
            if (byteLen(a) <= byteLen(r.province.text) + 3)
                r.address.candidates.removeAt(i);
            continue;
        }
        if (has(a, r.phone.text) || has(a, r.mobile.text) || has(a, r.postcode.text) || a.contains(Q("电话号码")) ||
            a.contains(Q("手机号码")) || a.contains(Q("邮箱")))
            r.address.candidates.removeAt(i);
    }
    // The first surviving candidate becomes the address, replacing any earlier choice.
    if (!r.address.candidates.isEmpty())
        r.address.text = r.address.candidates.first();

    // 14. A telephone inside the mobile is the mobile; no telephone yet: the loose pattern.
    if (bytePos(r.phone.text, r.mobile.text) > 0)
        r.phone.text = r.mobile.text;
    if (r.phone.text.isEmpty()) {
        // The loose tel[4] runs only here, on w with the earlier numbers already blanked out.
        r.phone.candidates += expressionFind(w, P.tel[4], &P.telSub);
        if (!r.phone.candidates.isEmpty())
            r.phone.text = r.phone.candidates.first();
    }

    // 15. Short province names.
    static const std::pair<QString, QString> shortNames[] = {
        {Q("广西壮族自治区"), Q("广西")}, {Q("宁夏回族自治区"), Q("宁夏")},     {Q("西藏自治区"), Q("西藏")},
        {Q("新疆维吾尔自治区"), Q("新疆")}, {Q("新疆维吾尔族自治区"), Q("新疆")}, {Q("内蒙古自治区"), Q("内蒙古")}};
    for (const auto &[longName, shortName] : shortNames)
        if (r.province.text == longName)
            r.province.text = shortName;

    // 16. Address tidy-up.
    if (!r.postcode.text.isEmpty()) {
        const QString &z = r.postcode.text;
        // Bracketed, then comma-prefixed, then bare, so the delimiters go with the code where
        // present.
        replaceAll(r.address.text, u'(' + z + u')', {});
        replaceAll(r.address.text, u',' + z, {});
        replaceAll(r.address.text, z, {});
        r.address.text = trimBlanks(r.address.text);
        // Only a comma that is both the first and the last comma is dropped: "南山区科技园," loses it,
        // "a,b," keeps both.
        const auto dropLoneTrailingComma = [](QString &s) {
            if (!s.isEmpty() && s.indexOf(u',') == s.size() - 1)
                s.chop(1);
        };
        for (QString &a : r.address.candidates)
            dropLoneTrailingComma(a);
        dropLoneTrailingComma(r.address.text);
    }
    if (!r.name.text.isEmpty() && r.address.text.startsWith(r.name.text)) {
        // replaceAll removes every occurrence of the name, not just the leading one.
        replaceAll(r.address.text, r.name.text, {});
        r.address.text = trimBlanks(r.address.text);
    }

    // 17. A name candidate that lies inside the address (in the memo) is not the name.
    if (!r.name.candidates.isEmpty() && !r.address.text.isEmpty()) {
        // A candidate whose memo position lies after the province and within the address length of
        // it is inside the address: with the province at 5 and an address of 30 bytes, a candidate
        // at 20 is dropped. With no province, i is 0 and this test never applies.
        const int i = bytePos(r.province.text, memo);
        const int addressLen = byteLen(r.address.text);
        for (qsizetype k = r.name.candidates.size() - 1; k >= 0; --k) {
            const QString &n = r.name.candidates[k];
            const int j = bytePos(n, memo);
            if (0 < i && i < j && j < i + addressLen) {
                r.name.candidates.removeAt(k);
            } else if (n == r.province.text || n == r.city.text || n == r.district.text) {
                r.name.candidates.removeAt(k);
                r.name.text.clear();
            }
        }
        if (!r.name.candidates.isEmpty())
            r.name.text = r.name.candidates.first();
    }

    // 18.
    if (!r.company.text.isEmpty() && r.address.text.isEmpty())
        r.address.text = r.company.text;
    // When ticked, parts already present are not added again, so repeating the call adds nothing
    // twice.
    applyContainRule(r, ticked);
    return r;
}

QString AddressRecognizer::applyContainProvinceCity(const QString &address, const QString &province,
                                                    const QString &city, const QString &district, bool ticked)
{
    QString result = address;
    if (ticked) {
        // The trimmed copy without its first blank is used only for the contains tests; the
        // returned text is the untouched address with the prefix in front.
        QString a = trimBlanks(address);
        replaceFirst(a, Q(" "));
        // A part already in the address, or already put in front, is not added again. A
        // municipality goes in front once, as its city ("北京市", never "北京北京市"), and not
        // at all when the address already names it.
        QString prefix;
        // Example: province "广东省", city "深圳市", district "南山区", address "南山区科技园" gives prefix
        // "广东省深圳市", because the district is already present.
        const bool municipality = isMunicipality(province) && city.startsWith(province);
        for (const QString *part : {&province, &city, &district}) {
            if (part->isEmpty() || (municipality && part == &province))
                continue;
            if (municipality && part == &city && a.contains(province))
                continue;
            // Testing against prefix + a also keeps a part that is already in the prefix from
            // going in twice.
            if (!(prefix + a).contains(*part))
                prefix += *part;
        }
        return prefix + result;
    }
    // Each cut removes the first occurrence, trims, and strips the commas that the cut left at the
    // front.
    const auto cut = [&result](const QString &part) {
        if (part.isEmpty())
            return;
        replaceFirst(result, part);
        result = trimBlanks(result);
        while (result.startsWith(u','))
            result.remove(0, 1);
    };
    // A municipality written with its city ("北京市") is cut out as the city, so no stray
    // "市" is left behind; the province alone is cut only when the city is not there.
    if (isMunicipality(province) && city.startsWith(province) && result.contains(city)) {
        // Example: province "北京", city "北京市", address "北京市朝阳区xx路" cuts "北京市" whole, then the
        // district cut leaves "xx路".
        cut(city);
    } else {
        cut(province);
        cut(city);
    }
    cut(district);
    return result;
}

#undef Q

} // namespace quillet
