#include "Divisions.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace quillet::address {

namespace {

#define Q(s) QStringLiteral(s)

// Ethnic names inside the names of autonomous divisions, longest first so that "蒙古族" goes
// before "蒙古".
const QStringList &ethnicNames()
{
    static const QStringList names = [] {
        QStringList l = {Q("蒙古"), Q("回"), Q("藏"), Q("维吾尔"), Q("苗"), Q("彝"), Q("壮"), Q("布依"), Q("朝鲜"),
                         Q("满"), Q("侗"), Q("瑶"), Q("白"), Q("土家"), Q("哈尼"), Q("哈萨克"), Q("傣"), Q("黎"),
                         Q("傈僳"), Q("佤"), Q("畲"), Q("拉祜"), Q("水"), Q("东乡"), Q("纳西"), Q("景颇"),
                         Q("柯尔克孜"), Q("土"), Q("达斡尔"), Q("仫佬"), Q("羌"), Q("布朗"), Q("撒拉"), Q("毛南"),
                         Q("仡佬"), Q("锡伯"), Q("阿昌"), Q("普米"), Q("塔吉克"), Q("怒"), Q("乌孜别克"),
                         Q("俄罗斯"), Q("鄂温克"), Q("德昂"), Q("保安"), Q("裕固"), Q("京"), Q("塔塔尔"), Q("独龙"),
                         Q("鄂伦春"), Q("赫哲"), Q("门巴"), Q("珞巴"), Q("基诺"), Q("各")};
        QStringList all;
        for (const QString &n : l) {
            all << n + u'族' << n;
        }
        std::stable_sort(all.begin(), all.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return all;
    }();
    return names;
}

QString provinceShortName(const QString &name)
{
    static const QHash<QString, QString> special = {
        {Q("内蒙古自治区"), Q("内蒙古")}, {Q("广西壮族自治区"), Q("广西")}, {Q("西藏自治区"), Q("西藏")},
        {Q("宁夏回族自治区"), Q("宁夏")}, {Q("新疆维吾尔自治区"), Q("新疆")}, {Q("香港特别行政区"), Q("香港")},
        {Q("澳门特别行政区"), Q("澳门")}};
    if (const auto it = special.constFind(name); it != special.cend())
        return *it;
    if (name.endsWith(u'省') || name.endsWith(u'市'))
        return name.chopped(1);
    return {};
}

// The name without its suffix, and without the ethnic names of an autonomous division
// ("阿坝藏族羌族自治州" -> "阿坝", "长阳土家族自治县" -> "长阳", "鄂伦春自治旗" -> "鄂伦春").
QString lowerShortName(const QString &name)
{
    QString s = name;
    bool autonomous = false;
    for (const QString &suffix : {Q("自治州"), Q("自治县"), Q("自治旗")}) {
        if (s.endsWith(suffix)) {
            s.chop(suffix.size());
            autonomous = true;
            break;
        }
    }
    if (autonomous) {
        const QString whole = s;
        bool stripped = true;
        while (stripped && s.size() > 2) {
            stripped = false;
            for (const QString &e : ethnicNames()) {
                if (s.endsWith(e) && s.size() - e.size() >= 2) {
                    s.chop(e.size());
                    stripped = true;
                    break;
                }
            }
        }
        if (s.size() < 2)
            s = whole;
    } else {
        for (const QString &suffix : {Q("新区"), Q("地区"), Q("林区"), Q("矿区"), Q("市"), Q("区"), Q("县"), Q("旗"),
                                     Q("盟")}) {
            if (s.endsWith(suffix)) {
                s.chop(suffix.size());
                break;
            }
        }
    }
    if (s.size() < 2 || s == name)
        return {};
    return s;
}

// Former names still written on parcels: old name, present name, the present name's parent.
struct FormerName {
    const char16_t *old, *now, *parent;
};
const FormerName kFormerNames[] = {
    {u"崇文区", u"东城区", u"北京市"},    {u"宣武区", u"西城区", u"北京市"},    {u"卢湾区", u"黄浦区", u"上海市"},
    {u"闸北区", u"静安区", u"上海市"},    {u"南汇区", u"浦东新区", u"上海市"},  {u"塘沽区", u"滨海新区", u"天津市"},
    {u"汉沽区", u"滨海新区", u"天津市"},  {u"大港区", u"滨海新区", u"天津市"},  {u"万盛区", u"綦江区", u"重庆市"},
    {u"双桥区", u"大足区", u"重庆市"},    {u"萝岗区", u"黄埔区", u"广州市"},    {u"白下区", u"秦淮区", u"南京市"},
    {u"下关区", u"鼓楼区", u"南京市"},    {u"沧浪区", u"姑苏区", u"苏州市"},    {u"平江区", u"姑苏区", u"苏州市"},
    {u"金阊区", u"姑苏区", u"苏州市"},    {u"江干区", u"上城区", u"杭州市"},    {u"下城区", u"拱墅区", u"杭州市"},
    {u"江东区", u"鄞州区", u"宁波市"},    {u"开元区", u"思明区", u"厦门市"},    {u"鼓浪屿区", u"思明区", u"厦门市"},
    {u"新疆维吾尔族自治区", u"新疆维吾尔自治区", nullptr}, // as cleaning rewrites it
    {u"襄樊市", u"襄阳市", u"湖北省"},    {u"思茅市", u"普洱市", u"云南省"},    {u"莱芜市", u"莱芜区", u"济南市"},
};

} // namespace

const Divisions &Divisions::instance()
{
    static const Divisions d = [] {
        QFile f(Q(":/quillet/content/divisions/divisions.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return Divisions();
        return fromTsv(QString::fromUtf8(f.readAll()));
    }();
    return d;
}

Divisions Divisions::fromTsv(const QString &tsv)
{
    Divisions d;
    QHash<int, int> byCode;
    bool header = true;
    for (QStringView line : QStringView(tsv).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const auto cols = line.split(u'\t');
        if (cols.size() < 4)
            continue;
        Division div;
        div.code = cols[0].toInt();
        div.name = cols[1].toString();
        div.level = uint8_t(cols[3].toInt());
        const int parentCode = cols[2].toInt();
        if (div.name.isEmpty() || div.level < 1 || div.level > 3)
            continue;
        if (div.level > 1) {
            const auto it = byCode.constFind(parentCode);
            if (it == byCode.cend())
                continue; // a row whose parent is missing is of no use
            div.parent = *it;
        }
        div.shortName = div.level == 1 ? provinceShortName(div.name) : lowerShortName(div.name);
        byCode.insert(div.code, int(d.m_divisions.size()));
        d.m_divisions.push_back(std::move(div));
    }
    d.build();
    return d;
}

int Divisions::provinceOf(int i) const
{
    while (i >= 0 && m_divisions[size_t(i)].parent >= 0)
        i = m_divisions[size_t(i)].parent;
    return i;
}

void Divisions::addName(const QString &name, int division, NameForm form)
{
    if (name.size() < 2)
        return;
    int node = m_root[name[0].unicode()];
    if (node == 0) {
        node = int(m_nodes.size());
        m_nodes.emplace_back();
        m_root[name[0].unicode()] = node;
    }
    for (qsizetype k = 1; k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        int child = 0;
        for (const Edge &e : m_nodes[size_t(node)].next)
            if (e.c == c) {
                child = e.node;
                break;
            }
        if (child == 0) {
            child = int(m_nodes.size());
            m_nodes[size_t(node)].next.push_back({c, child});
            m_nodes.emplace_back();
        }
        node = child;
    }
    auto &ends = m_nodes[size_t(node)].ends;
    for (const auto &e : ends)
        if (e.first == division)
            return;
    ends.emplace_back(division, form);
}

void Divisions::build()
{
    m_nodes.clear();
    m_nodes.emplace_back(); // node 0 stands for "none"
    m_root.assign(0x10000, 0);
    if (m_divisions.empty())
        return;
    for (size_t i = 0; i < m_divisions.size(); ++i) {
        addName(m_divisions[i].name, int(i), NameForm::Full);
        addName(m_divisions[i].shortName, int(i), NameForm::Short);
    }
    QHash<QString, std::vector<int>> byName;
    for (size_t i = 0; i < m_divisions.size(); ++i)
        byName[m_divisions[i].name].push_back(int(i));
    for (const FormerName &f : kFormerNames) {
        const QString old = QString::fromUtf16(f.old), now = QString::fromUtf16(f.now),
                      parent = f.parent ? QString::fromUtf16(f.parent) : QString();
        for (int i : byName.value(now)) {
            const int p = m_divisions[size_t(i)].parent;
            if ((p >= 0 ? m_divisions[size_t(p)].name : QString()) == parent && old != now) {
                addName(old, i, NameForm::Former);
                addName(lowerShortName(old), i, NameForm::Former);
            }
        }
    }
}

void Divisions::findNames(QStringView text, std::vector<NameHit> &hits) const
{
    if (m_nodes.size() <= 1)
        return;
    const qsizetype n = text.size();
    for (qsizetype b = 0; b < n; ++b) {
        int node = m_root[text[b].unicode()];
        for (qsizetype e = b + 1; node != 0 && e < n; ++e) {
            const char16_t c = text[e].unicode();
            int child = 0;
            for (const Edge &edge : m_nodes[size_t(node)].next)
                if (edge.c == c) {
                    child = edge.node;
                    break;
                }
            node = child;
            if (node == 0)
                break;
            for (const auto &[division, form] : m_nodes[size_t(node)].ends)
                hits.push_back({int(b), int(e + 1), division, form});
        }
    }
}

#undef Q

} // namespace quillet::address
