/*
 * Runs a second reading of a pasted text over the pattern engine's AddressResult and corrects its
 * fields against the division list. `refine` normalizes the memo into a Reading, where each
 * character records which finder claimed it. The finders then run in a fixed order: labels,
 * labelled names and companies, numbers, division names with the best province–city–county chain,
 * street, then a free name. Each finder skips characters already claimed, so moving a step changes
 * what later steps can see. Every field is finally written through `setField`, which marks the
 * boxes this stage changed.
 */
#include "AddressRefiner.h"

#include "Divisions.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillet::address {

namespace {

// Shorthand for QStringLiteral; it is undefined again at the end of the file.
#define Q(s) QStringLiteral(s)

// ---------------------------------------------------------------------------------------
// Characters

bool isCjk(char16_t c)
{
    // Covers the CJK Unified Ideographs block and Extension A. Each check sees one UTF-16 unit, so
    // ideographs stored as surrogate pairs are not counted.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isLatin(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// Scans a zero-terminated UTF-16 literal. The terminating zero is never compared, so a zero
// character is never found in a set.
bool inSet(char16_t c, const char16_t *set)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}
// Ends a field: line breaks, commas, semicolons, sentence ends and the like.
bool isHardSep(char16_t c)
{
    // Every control character counts as a separator, including line breaks and the 0 that
    // `Reading::at` returns outside the text.
    return c < 0x20 || inSet(c, u",;，；。!！?？|、【】[]<>《》\"“”'‘’~～…");
}
bool isBlank(char16_t c)
{
    // 0xA0 is the no-break space.
    return c == u' ' || c == 0xA0;
}

// Full-width letters, digits and signs become ASCII, dashes one '-', the ideographic space
// a blank; one character for one, so positions stay.
QString normalized(const QString &in)
{
    // Each replacement is one UTF-16 unit for one, so positions in the normalized text are
    // positions in the memo. Example: '１' (0xFF11) minus 0xFEE0 gives '1' (0x31). Full-width '：'
    // and '，' become ':' and ',', so later checks for ASCII punctuation also catch them. CR
    // becomes LF, so a CR LF pair gives two line breaks.
    QString s = in;
    for (QChar &ch : s) {
        const char16_t c = ch.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E)
            ch = QChar(char16_t(c - 0xFEE0));
        else if (c == 0x3000 || c == u'\t')
            ch = u' ';
        else if (c == 0x2014 || c == 0x2013 || c == 0x2010 || c == 0x2212 || c == 0x2012 || c == 0xFE63)
            ch = u'-';
        else if (c == u'\r')
            ch = u'\n';
    }
    return s;
}

// ---------------------------------------------------------------------------------------
// What each character of the text was taken for.

enum Use : uint8_t { Free, Label, Digits, Person, Company, Other, Region, Street };

// A half-open range [b, e); it is valid only when it is non-empty.
struct Span {
    int b = -1, e = -1;
    bool valid() const { return b >= 0 && e > b; }
};

enum class LabelKind { Name, Phone, Address, Postcode, Company, Region, Other };

// One label word with its field kind.
struct LabelWord {
    QStringView word; // sized at compile time: no length scan per use
    LabelKind kind;
    // Short or common words such as "省", "公司" or "Tel" count as labels only with a ':' directly
    // after them.
    bool needsColon;
};

// Longest first within a common start, so "收货人姓名" is found before "收货人".
const LabelWord kLabels[] = {
    {u"收件人姓名", LabelKind::Name, false}, {u"收货人姓名", LabelKind::Name, false},
    {u"联系人姓名", LabelKind::Name, false}, {u"客户姓名", LabelKind::Name, false},
    {u"收件人", LabelKind::Name, false},     {u"收货人", LabelKind::Name, false},
    {u"联系人", LabelKind::Name, false},     {u"姓名", LabelKind::Name, false},
    {u"名字", LabelKind::Name, true},        {u"手机号码", LabelKind::Phone, false},
    {u"手机号", LabelKind::Phone, false},    {u"手机", LabelKind::Phone, false},
    {u"联系电话", LabelKind::Phone, false},  {u"联系方式", LabelKind::Phone, false},
    {u"电话号码", LabelKind::Phone, false},  {u"移动电话", LabelKind::Phone, false},
    {u"固定电话", LabelKind::Phone, false},  {u"电话", LabelKind::Phone, false},
    {u"固话", LabelKind::Phone, false},      {u"座机", LabelKind::Phone, false},
    {u"Tel", LabelKind::Phone, true},        {u"TEL", LabelKind::Phone, true},
    {u"tel", LabelKind::Phone, true},        {u"Mobile", LabelKind::Phone, true},
    {u"收货地址", LabelKind::Address, false}, {u"收件地址", LabelKind::Address, false},
    {u"详细地址", LabelKind::Address, false}, {u"联系地址", LabelKind::Address, false},
    {u"通讯地址", LabelKind::Address, false}, {u"所在地区", LabelKind::Address, true},
    {u"地址", LabelKind::Address, false},    {u"区域", LabelKind::Address, true},
    {u"邮政编码", LabelKind::Postcode, false}, {u"邮编", LabelKind::Postcode, false},
    {u"公司名称", LabelKind::Company, true}, {u"单位名称", LabelKind::Company, true},
    {u"单位全称", LabelKind::Company, true}, {u"公司", LabelKind::Company, true},
    {u"单位", LabelKind::Company, true},     {u"省份", LabelKind::Region, true},
    {u"城市", LabelKind::Region, true},      {u"区县", LabelKind::Region, true},
    {u"省", LabelKind::Region, true},        {u"市", LabelKind::Region, true},
    {u"区", LabelKind::Region, true},        {u"县", LabelKind::Region, true},
    {u"国家", LabelKind::Other, true},       {u"订单编号", LabelKind::Other, true},
    {u"订单号", LabelKind::Other, true},     {u"备注", LabelKind::Other, true},
    {u"买家留言", LabelKind::Other, true},   {u"留言", LabelKind::Other, true},
};

// Words that are never a name (including what cleaning leaves of "收货地址", "联系电话").
const QStringView kNotNames[] = {
    u"收货", u"收件", u"详细", u"联系", u"所在", u"通讯", u"固定", u"移动", u"手机", u"电话", u"地址", u"姓名",
    u"谢谢", u"你好", u"您好", u"麻烦", u"快递", u"发货", u"尽快", u"包邮", u"收到", u"老板", u"顺丰", u"韵达",
    u"圆通", u"中通", u"申通", u"邮政", u"京东", u"淘宝", u"天猫", u"订单", u"备注", u"买家", u"卖家", u"留言",
    u"默认", u"地区", u"区域", u"国家", u"中国", u"省份", u"城市", u"邮编", u"号码", u"工作日", u"周末", u"送货",
    u"上门", u"晚上", u"白天", u"发到", u"寄到", u"寄给", u"收件人", u"收货人", u"联系人", u"急用", u"谢谢啦",
    u"请尽快发货", u"尽快发货", u"麻烦尽快发货", u"谢谢了", u"辛苦了", u"亲", u"发顺丰", u"不要发", u"到付",
    u"签收", u"代收", u"前台", u"门卫", u"放门口", u"家里", u"公司前台", u"发到", u"寄到", u"寄这", u"发货地址", u"这里", u"请问", u"什么", u"时候", u"地方", u"复制", u"这段", u"帮忙"};

// Any token that contains one of the listed words is rejected, e.g. "王谢谢". The titles and "收" are
// rejected only as the whole token, so "王先生" passes.
bool isNotName(QStringView tok)
{
    for (QStringView w : kNotNames)
        if (tok.contains(w))
            return true;
    for (QStringView w : {QStringView(u"先生"), QStringView(u"女士"), QStringView(u"小姐"), QStringView(u"收")})
        if (tok == w)
            return true;
    return false;
}

// One-character surnames; `surnameLength` only asks whether the first character is among them.
const QString kSingleSurnames = Q(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢"
    "姜崔钟谭陆汪范金石廖贾夏韦付傅方白邹孟熊秦邱江尹薛闫阎段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤常温"
    "康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕单季裴霍涂成"
    "苗谷盛曲翁冉骆蓝路游辛靳管柴蒙鲍华喻祁蒲房滕屈饶解牟艾尤阳时穆农司卓古吉缪简车项连芦麦褚娄窦戚岑景党宫费"
    "卜冷晏席卫米柏宗瞿桂全佟应臧闵苟邬边卞姬师和仇栾隋商刁沙荣巫寇桑郎甄丛仲虞敖巩明佘池查麻苑迟邝官封谈匡鞠"
    "惠荆乐冀郁胥南班储原栗燕楚鄢劳谌奚皮粟冼蔺楼盘满闻位厉伊仝区郜海阚花权强帅屠豆朴盖练廉禹井祖漆巴丰支卿国"
    "狄平计索宣晋相初门云容敬来扈晁芮都普阙浦戈伏鹿薄邸雍辜羊阿乌母裘亓修邰赫杭况那宿鲜印逯隆茹诸战慕危玉银亢"
    "嵇公哈湛宾戎勾茅利於呼居揭干但尉冶斯元束檀衣信展阴昝智幸奉植衡富尧闭由萧");
// Two-character surnames, checked before the single ones.
const QStringView kDoubleSurnames[] = {u"欧阳", u"司马", u"上官", u"诸葛", u"东方", u"皇甫", u"尉迟", u"公孙",
                                           u"慕容", u"令狐", u"宇文", u"长孙", u"夏侯", u"端木", u"西门", u"南宫",
                                           u"独孤", u"轩辕", u"百里", u"呼延", u"司徒", u"申屠", u"太史"};

// A double surname is only recognized in a text of three or more characters. A bare "欧阳" falls
// through to the single check and gives 1, because '欧' is also a single surname.
int surnameLength(QStringView s)
{
    if (s.size() >= 3)
        for (QStringView d : kDoubleSurnames)
            if (s.startsWith(d))
                return 2;
    return !s.isEmpty() && kSingleSurnames.contains(s[0]) ? 1 : 0;
}

// Characters that end a place or street word: a token ending with one is part of an address.
bool isPlaceEnd(char16_t c)
{
    // Used by the name scan to reject tokens such as "光明村".
    return inSet(c, u"路街道巷弄号楼室栋幢座层村镇乡省市区县旗园苑厦场队组屯庄坊院舍寓湾岛桥期门站店馆城");
}
bool hasAddressWord(QStringView s)
{
    // Unlike `isPlaceEnd`, this set has no 省市区县. A division name alone is therefore no address
    // word, while '#', '单' and '元' are.
    for (QChar ch : s)
        if (inSet(ch.unicode(), u"路街道巷弄号楼室栋幢座层村镇乡园苑厦#院舍寓单元期组队"))
            return true;
    return false;
}

const QStringView kCompanyEnds[] = {u"公司", u"事务所", u"经销部", u"分行", u"支行", u"大学", u"中学", u"小学",
                                        u"学院", u"医院", u"研究所", u"研究院", u"工作室", u"集团", u"银行",
                                        u"办事处", u"营业部", u"委员会", u"幼儿园", u"商行", u"门市部", u"厂"};
// Needs at least four characters, so "公司" alone or "工厂" is never a company.
bool looksLikeCompany(QStringView s)
{
    if (s.size() < 4)
        return false;
    for (QStringView e : kCompanyEnds)
        if (s.endsWith(e))
            return true;
    return false;
}

// The two leading digits of the post codes of each province (by its two-digit code).
bool postcodeFitsProvince(QStringView code, int provinceCode)
{
    // Each province code is paired with up to five two-digit prefixes. Slots that are not written
    // are 0.
    static const std::pair<int, std::array<int, 5>> table[] = {
        {11, {10}},         {12, {30}},         {13, {5, 6, 7}},     {14, {3, 4}},       {15, {1, 2, 13, 73, 75}},
        {21, {11, 12}},     {22, {13}},         {23, {15, 16}},      {31, {20}},         {32, {21, 22}},
        {33, {31, 32}},     {34, {23, 24}},     {35, {35, 36}},      {36, {33, 34}},     {37, {25, 26, 27}},
        {41, {45, 46, 47}}, {42, {43, 44}},     {43, {41, 42}},      {44, {51, 52}},     {45, {53, 54}},
        {46, {57}},         {50, {40}},         {51, {61, 62, 63, 64}}, {52, {55, 56}},  {53, {65, 66, 67}},
        {54, {85, 86}},     {61, {71, 72}},     {62, {73, 74}},      {63, {81}},         {64, {75}},
        {65, {83, 84}},     {81, {99}},         {82, {99}}};
    if (code.size() != 6)
        return false;
    // The first two characters read as digits. Example: "518000" gives 51, which fits province 44
    // with {51, 52}.
    const int prefix = (code[0].unicode() - u'0') * 10 + (code[1].unicode() - u'0');
    for (const auto &[province, prefixes] : table) {
        if (province != provinceCode)
            continue;
        for (int p : prefixes)
            if (p == prefix && (p != 0 || province == 0))
                return true;
        // Once the province is found, a prefix outside its list is a mismatch; other rows are not
        // consulted.
        return false;
    }
    return true; // no rule for this province (Taiwan): nothing to disagree with
}

// Cities a bare district name most likely means when nothing else in the text tells.
bool isMajorCity(const QString &name)
{
    // Exact names with '市'. Matching one gives a chain only the small +5 in `bestChain`, which is
    // just enough to break near ties.
    static const QStringList cities = {
        Q("北京市"),   Q("上海市"), Q("天津市"),   Q("重庆市"),   Q("广州市"), Q("深圳市"),   Q("杭州市"),
        Q("南京市"),   Q("苏州市"), Q("成都市"),   Q("武汉市"),   Q("西安市"), Q("青岛市"),   Q("大连市"),
        Q("宁波市"),   Q("厦门市"), Q("东莞市"),   Q("佛山市"),   Q("长沙市"), Q("郑州市"),   Q("济南市"),
        Q("沈阳市"),   Q("哈尔滨市"), Q("长春市"), Q("合肥市"),   Q("福州市"), Q("南昌市"),   Q("昆明市"),
        Q("贵阳市"),   Q("南宁市"), Q("海口市"),   Q("太原市"),   Q("石家庄市"), Q("呼和浩特市"), Q("兰州市"),
        Q("西宁市"),   Q("银川市"), Q("乌鲁木齐市"), Q("拉萨市"), Q("无锡市"), Q("温州市")};
    return cities.contains(name);
}

// ---------------------------------------------------------------------------------------

struct Found {
    Span span;
    QString value;
    // True when a postcode label ends zero to two characters before the code (see `near`).
    bool labelledPostcode = false;
};

// The state one run of `refine` shares. Each finder reads `use` and marks what it claims, so later
// finders skip those characters.
struct Reading {
    QString t;                 // the normalized text
    std::vector<uint8_t> use;  // per character
    // Value spans after name, address and company labels. A value may still run past the field,
    // and its users cut it further.
    std::vector<Span> addressValues, nameValues, companyValues;
    // Despite the name, this holds whole label spans (word plus colon) of telephone labels.
    std::vector<Span> phoneLabelEnds; // label spans of telephone labels
    std::vector<Span> postcodeLabels;
    // Numbers in text order, each with its span and normalized value.
    std::vector<Found> mobiles, phones, postcodes;

    int size() const { return int(t.size()); }
    // Returns 0 outside the text. Callers rely on 0 being a hard separator, not a digit, not CJK
    // and not Latin.
    char16_t at(int i) const { return i >= 0 && i < int(t.size()) ? t[i].unicode() : 0; }
    void mark(Span s, Use u)
    {
        // Clamps the span to the text; an empty or reversed span marks nothing.
        for (int i = std::max(0, s.b); i < std::min(s.e, size()); ++i)
            use[size_t(i)] = u;
    }
    bool isFree(int i) const { return i >= 0 && i < size() && use[size_t(i)] == Free; }
    // An empty range counts as free.
    bool freeSpan(int b, int e) const
    {
        for (int i = b; i < e; ++i)
            if (!isFree(i))
                return false;
        return true;
    }
};

bool startsWithAt(const QString &t, int i, QStringView w)
{
    return QStringView(t).mid(i).startsWith(w);
}

// The end of a labelled value: the next hard separator.
int valueEnd(const Reading &R, int b)
{
    int e = b;
    while (e < R.size() && !isHardSep(R.at(e)) && R.use[size_t(e)] != Label)
        ++e;
    return e;
}

// Scans left to right. At each free position the first matching entry of kLabels wins, which is
// why longer words sharing a start are listed first.
void findLabels(Reading &R)
{
    const int n = R.size();
    for (int i = 0; i < n; ++i) {
        if (!R.isFree(i))
            continue;
        for (const LabelWord &l : kLabels) {
            const QStringView w = l.word;
            // The first-character comparison skips most entries before the substring test.
            if (R.at(i) != w[0] || !startsWithAt(R.t, i, w))
                continue;
            int e = i + int(w.size());
            // The colon is ASCII here because `normalized` has already turned '：' into ':'.
            const bool colon = R.at(e) == u':';
            if (l.needsColon && !colon)
                continue;
            // "收件人" inside a longer word ("收件人地址") is a label only with its colon or
            // directly before its value.
            if (colon)
                ++e;
            // The label and its colon are marked, so nothing later reads them as a name, a place
            // or part of a street.
            R.mark({i, e}, Label);
            int vb = e;
            // Leading blanks are not part of the value.
            while (vb < n && isBlank(R.at(vb)))
                ++vb;
            const int ve = valueEnd(R, vb);
            switch (l.kind) {
            case LabelKind::Name:
                if (ve > vb)
                    R.nameValues.push_back({vb, ve});
                break;
            case LabelKind::Address:
                if (ve > vb)
                    R.addressValues.push_back({vb, ve});
                break;
            case LabelKind::Company:
                if (ve > vb)
                    R.companyValues.push_back({vb, ve});
                break;
            case LabelKind::Phone:
                // Only the label span is kept. `findNumbers` finds numbers whether or not they
                // have a label.
                R.phoneLabelEnds.push_back({i, e});
                break;
            case LabelKind::Postcode:
                // Kept so `findNumbers` can flag a six-digit code that follows a postcode label.
                R.postcodeLabels.push_back({i, e});
                break;
            case LabelKind::Other:
                // Order numbers, notes and similar values are claimed as Other. No later finder
                // reads them as a name, place, number or street.
                R.mark({vb, ve}, Other);
                break;
            case LabelKind::Region:
                // A region label is marked, but its value stays free for the division search.
                break;
            }
            // Scanning resumes right after the label. The `break` keeps later, shorter entries
            // from matching at the same position.
            i = e - 1;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Numbers: mobiles (with blanks, dashes, +86 / 0086), landlines (area code, extension),
// post codes.

struct Group {
    // A maximal run of free digits [b, e).
    int b, e; // digits [b, e)
    int len() const { return e - b; }
};

// Eleven digits, starting with 1 and then 3 to 9, e.g. "13812345678".
bool validMobile(QStringView d)
{
    return d.size() == 11 && d[0] == u'1' && d[1] >= u'3' && d[1] <= u'9';
}

// First collects maximal runs of free digits as groups. It then walks the groups left to right and
// tries, in order: a mobile, a landline with an area code, a 10–12 digit landline, a 7–8 digit
// local number, a post code, and a long number. Each match is marked and jumps past the groups it
// used.
void findNumbers(Reading &R)
{
    std::vector<Group> g;
    const int n = R.size();
    for (int i = 0; i < n;) {
        if (isDigit(R.at(i)) && R.isFree(i)) {
            int e = i;
            while (e < n && isDigit(R.at(e)))
                ++e;
            g.push_back({i, e});
            i = e;
        } else {
            ++i;
        }
    }
    // Concatenates groups `from` to `to`, both included.
    const auto digitsOf = [&](size_t from, size_t to) {
        QString d;
        for (size_t k = from; k <= to; ++k)
            d += QStringView(R.t).mid(g[k].b, g[k].len());
        return d;
    };
    // One blank or dash between two groups joins them into one number.
    const auto joined = [&](size_t k) {
        if (k + 1 >= g.size())
            return false;
        const int gap = g[k + 1].b - g[k].e;
        if (gap == 1)
            return R.at(g[k].e) == u' ' || R.at(g[k].e) == u'-';
        if (gap == 2) // "-" with a blank, or "(0755) 2654..."
            return (R.at(g[k].e) == u')' || R.at(g[k].e) == u'-') && R.at(g[k].e + 1) == u' ';
        return false;
    };
    // A Latin letter or '#' touching the digits makes them part of a code such as "A1234567" or
    // "#101".
    const auto gluedToText = [&](int b, int e) {
        return isLatin(R.at(b - 1)) || isLatin(R.at(e)) || R.at(b - 1) == u'#' || R.at(e) == u'#';
    };
    // True when a label ends at most two characters before b. Example: "邮编: 518000" ends the label
    // with its colon, one blank before the code.
    const auto near = [&](const std::vector<Span> &labels, int b) {
        for (const Span &l : labels)
            if (l.e <= b && b - l.e <= 2)
                return true;
        return false;
    };

    for (size_t i = 0; i < g.size();) {
        // Mobile: one group or up to four joined groups giving 11 digits, after an optional
        // +86 / 0086 / 86.
        size_t p = i;
        int begin = g[i].b;
        const QStringView first = QStringView(R.t).mid(g[i].b, g[i].len());
        // "86" or "0086" joined to the next group is a country prefix, so the mobile is read from
        // the next group.
        if ((first == u"86" || first == u"0086") && joined(i))
            p = i + 1;
        // A '+' directly before the first group is included in the span, so it is claimed with the
        // number.
        if (R.at(begin - 1) == u'+')
            --begin;
        bool taken = false;
        QString d;
        // At most four joined groups are tried, and reading stops once more than 15 digits have
        // been gathered.
        for (size_t j = p; j < g.size() && j < p + 4; ++j) {
            d += QStringView(R.t).mid(g[j].b, g[j].len());
            if (d.size() > 15)
                break;
            QStringView mob(d);
            // A prefix glued into one group: "8613812345678" (13 digits) drops "86" to give
            // "13812345678"; "0086…" with 15 digits drops "0086".
            if (j == p && mob.size() == 13 && mob.startsWith(u"861"))
                mob = mob.mid(2);
            else if (j == p && mob.size() == 15 && mob.startsWith(u"00861"))
                mob = mob.mid(4);
            // When several groups are joined, the group that completes the number needs at least
            // three digits, so "1381234567 8" is not a mobile.
            if (validMobile(mob) && (j == p || g[j].len() >= 3)) {
                const bool moreDigits = j + 1 < g.size() && g[j + 1].b == g[j].e; // never
                if (!moreDigits) {
                    R.mobiles.push_back({{begin, g[j].e}, mob.toString()});
                    R.mark({begin, g[j].e}, Digits);
                    i = j + 1;
                    taken = true;
                }
                // Reading stops after eleven valid digits. A longer join is never tried.
                break;
            }
            // Reading also stops when the next group is not joined by a blank or dash.
            if (!joined(j))
                break;
        }
        if (taken)
            continue;

        // Landline: area code (0 and 2 or 3 digits, maybe in brackets), 7 or 8 digits,
        // maybe an extension after a dash or "转".
        const Group &a = g[i];
        // Example: "(0755) 26541234" has the area code in brackets.
        const bool bracketed = R.at(a.b - 1) == u'(' && R.at(a.e) == u')';
        // An area code is 0 plus 2 or 3 digits. It must be joined to a group of 7 or 8 digits, or
        // be followed by ')' and then that group.
        if (R.at(a.b) == u'0' && (a.len() == 3 || a.len() == 4) && i + 1 < g.size() &&
            (joined(i) || (bracketed && g[i + 1].b == a.e + 1)) && (g[i + 1].len() == 7 || g[i + 1].len() == 8)) {
            size_t last = i + 1;
            // Example: "0755-26541234-801" gives "0755-26541234". A following group of up to six
            // digits after '-' or '转' is added as the extension, giving "0755-26541234-801".
            QString v = digitsOf(i, i) + u'-' + digitsOf(i + 1, i + 1);
            if (i + 2 < g.size() && g[i + 2].len() <= 6 &&
                ((g[i + 2].b == g[i + 1].e + 1 && R.at(g[i + 1].e) == u'-') ||
                 (g[i + 2].b == g[i + 1].e + 1 && R.at(g[i + 1].e) == u'转'))) {
                last = i + 2;
                v += u'-' + digitsOf(i + 2, i + 2);
            }
            // A bracketed number's span takes the opening bracket with it.
            const int b = bracketed ? a.b - 1 : a.b;
            R.phones.push_back({{b, g[last].e}, v});
            R.mark({b, g[last].e}, Digits);
            i = last + 1;
            continue;
        }
        // One group of 10–12 digits that starts with 0 is a landline written without a separator.
        if (R.at(a.b) == u'0' && a.len() >= 10 && a.len() <= 12 && !gluedToText(a.b, a.e)) {
            // The area code has 3 digits when the second digit is 1 or 2, otherwise 4. Example:
            // "02158881234" gives "021-58881234".
            const int area = (R.at(a.b + 1) == u'1' || R.at(a.b + 1) == u'2') ? 3 : 4;
            QString v = R.t.mid(a.b, area) + u'-' + R.t.mid(a.b + area, a.len() - area);
            R.phones.push_back({{a.b, a.e}, v});
            R.mark({a.b, a.e}, Digits);
            ++i;
            continue;
        }
        // A local number of 7 or 8 digits cannot start with 0 or 1. It is rejected when a Chinese
        // character follows, as in a house number "1234567号".
        if ((a.len() == 7 || a.len() == 8) && R.at(a.b) != u'0' && R.at(a.b) != u'1' && !gluedToText(a.b, a.e) &&
            !isCjk(R.at(a.e))) {
            QString v = digitsOf(i, i);
            size_t last = i;
            if (i + 1 < g.size() && g[i + 1].len() <= 6 && g[i + 1].b == a.e + 1 && R.at(a.e) == u'-') {
                last = i + 1;
                v += u'-' + digitsOf(i + 1, i + 1);
            }
            R.phones.push_back({{a.b, g[last].e}, v});
            R.mark({a.b, g[last].e}, Digits);
            i = last + 1;
            continue;
        }
        // Post code: six digits standing alone.
        if (a.len() == 6 && !gluedToText(a.b, a.e) && R.at(a.b - 1) != u'-' && R.at(a.e) != u'-' &&
            !inSet(R.at(a.e), u"号室栋楼层幢座单元弄米")) {
            Found z{{a.b, a.e}, digitsOf(i, i)};
            z.labelledPostcode = near(R.postcodeLabels, a.b);
            R.postcodes.push_back(z);
            R.mark({a.b, a.e}, Digits);
            ++i;
            continue;
        }
        if (a.len() >= 9) // order and parcel numbers: no part of any field
            R.mark({a.b, a.e}, Other);
        ++i;
    }
}

// ---------------------------------------------------------------------------------------
// Divisions

struct Hit {
    // A division name found in the text, with its span [b, e).
    int b, e, division;
    int quality; // tenths
};

// A short name that a street name begins with ("中山路", "北京西路", "南京大道").
bool streetWordFollows(const Reading &R, int e)
{
    const char16_t c1 = R.at(e), c2 = R.at(e + 1);
    if (inSet(c1, u"路街巷弄桥里站港道"))
        return true;
    if (inSet(c1, u"东西南北中") && inSet(c2, u"路街巷大道"))
        return true;
    if (c1 == u'大' && inSet(c2, u"道街厦学桥院酒"))
        return true;
    return false;
}

// Suffixes a division name can carry; used to absorb a suffix after a short name.
bool isSuffixChar(char16_t c)
{
    return inSet(c, u"省市区县旗州盟");
}

// A cap on the hits kept. `bestChain` compares each anchor with every hit, so its work grows with
// the square of this number.
constexpr size_t kMaxHits = 160;

// Keeps only names on fully free text and scores each by form: a full name of three or more
// characters 100, a two-character full name 50, a former name 80, and a short name 80, 70 or 50 by
// level. A short name followed by a free suffix takes that suffix and gains 20. The span length is
// added last. Example: "深圳市" scores 100 + 3 = 103; "南汇县" as a short county name with its suffix
// scores 50 + 20 + 3 = 73.
std::vector<Hit> findHits(const Reading &R, const Divisions &D)
{
    std::vector<NameHit> raw;
    D.findNames(R.t, raw);
    std::vector<Hit> hits;
    hits.reserve(raw.size());
    for (const NameHit &h : raw) {
        const Division &d = D.at(h.division);
        int e = h.end;
        int q = 0;
        if (!R.freeSpan(h.begin, h.end))
            continue;
        switch (h.form) {
        case NameForm::Full:
            q = h.end - h.begin >= 3 ? 100 : 50;
            break;
        case NameForm::Former:
            q = 80;
            break;
        case NameForm::Short:
            if (streetWordFollows(R, h.end))
                continue;
            q = d.level == 1 ? 80 : d.level == 2 ? 70 : 50;
            // A short name with another suffix than its own ("南汇县" for a district now).
            if (isSuffixChar(R.at(e)) && R.isFree(e)) {
                ++e;
                q += 20;
            }
            break;
        }
        hits.push_back({h.begin, e, h.division, q + (e - h.begin)}); // of two readings the longer
        // A text that is mostly place names (pasted lists, hostile input): the choice of a
        // reading compares every pair of names, so it keeps to the first ones.
        if (hits.size() >= kMaxHits)
            break;
    }
    return hits;
}

// Only blanks and separators between two positions.
bool adjacent(const Reading &R, int e, int b)
{
    if (b < e || b - e > 3)
        return false;
    for (int i = e; i < b; ++i)
        if (!isBlank(R.at(i)) && !inSet(R.at(i), u",-/"))
            return false;
    return true;
}

// One candidate province–city–county reading, indexed by level 1 to 3; index 0 is unused.
// `division` holds the anchor and its parents. `found` marks only the levels whose name is
// actually in the text.
struct Chain {
    int division[4] = {-1, -1, -1, -1}; // by level 1..3
    Hit hit[4] = {};
    bool found[4] = {false, false, false, false};
    int score = -1;
    int anchorBegin = -1;
    int anchorLevel = 0;
};

// A level-2 division whose name equals its parent's. `bestChain` does not search the text for it,
// because the parent's name already stands there.
bool isMunicipalityCity(const Divisions &D, int i)
{
    const Division &d = D.at(i);
    return d.level == 2 && d.parent >= 0 && D.at(d.parent).name == d.name;
}

bool insideAny(const std::vector<Span> &spans, int pos)
{
    for (const Span &s : spans)
        if (s.b <= pos && pos < s.e)
            return true;
    return false;
}

// Tries each hit as the lowest named level (the anchor) and fills the higher levels from its
// parents. For each higher level it picks the best hit of that division: +40 when it stands
// directly before the lower one, -30 when it lies after it. The qualities are summed. Example:
// "广东省深圳市南山区" gives 103 + (103 + 40) + (103 + 40) = 389, plus 5 for a major city. On equal scores
// the later anchor wins.
Chain bestChain(const Reading &R, const Divisions &D, const std::vector<Hit> &hits)
{
    Chain best;
    for (const Hit &anchor : hits) {
        Chain c;
        const int level = D.at(anchor.division).level;
        c.division[level] = anchor.division;
        c.hit[level] = anchor;
        c.found[level] = true;
        // Walks parent links upward, filling levels from just above the anchor up to 1.
        for (int p = D.at(anchor.division).parent, l = level - 1; p >= 0 && l >= 1; p = D.at(p).parent, --l)
            c.division[l] = p;
        int score = anchor.quality;
        bool linked = false;
        int lowerBegin = anchor.b;
        for (int l = level - 1; l >= 1; --l) {
            const int want = c.division[l];
            // Levels without a parent, and a municipality's city, are not searched for in the
            // text.
            if (want < 0 || (l == 2 && isMunicipalityCity(D, want)))
                continue;
            // The best hit of this division: just before the lower one, else anywhere.
            const Hit *pick = nullptr;
            int pickScore = 0;
            // "枣庄市中区": the county may begin with the city's last "市".
            const auto overlaps = [&R](const Hit &a, const Hit &b) {
                const int from = std::max(a.b, b.b), to = std::min(a.e, b.e);
                return to > from && !(to - from == 1 && R.at(from) == u'市');
            };
            for (const Hit &h : hits) {
                // A higher-level hit may not overlap the anchor or any lower level already picked.
                if (h.division != want || overlaps(h, anchor))
                    continue;
                bool clash = false;
                for (int k = l + 1; k <= 3; ++k)
                    if (c.found[k] && overlaps(h, c.hit[k]))
                        clash = true;
                if (clash)
                    continue;
                int s = h.quality;
                if (adjacent(R, h.e, lowerBegin) || (h.e == lowerBegin + 1 && R.at(lowerBegin) == u'市'))
                    s += 40;
                else if (h.e > lowerBegin)
                    s -= 30;
                // On equal scores the first hit found is kept.
                if (!pick || s > pickScore) {
                    pick = &h;
                    pickScore = s;
                }
            }
            if (pick) {
                c.hit[l] = *pick;
                c.found[l] = true;
                score += pickScore;
                // `linked` records that at least one higher level stands directly before the level
                // below it.
                if (adjacent(R, pick->e, lowerBegin) || (pick->e == lowerBegin + 1 && R.at(lowerBegin) == u'市'))
                    linked = true;
                // The next level up is then looked for before this one.
                lowerBegin = pick->b;
            }
        }
        // A weak name (two characters, or a short county name) stands only beside its
        // higher levels.
        int before = anchor.b - 1;
        while (before >= 0 && isBlank(R.at(before)))
            --before;
        const bool segmentStart = before < 0 || isHardSep(R.at(before)) || R.use[size_t(before)] != Free;
        if (anchor.quality <= 50 && !linked) {
            if (!segmentStart || D.at(anchor.division).level != 3)
                continue;
            score -= 30; // a bare short county name at the start of a line: the last resort
        }
        // A chain whose anchor lies inside a labelled address value gains 20.
        if (insideAny(R.addressValues, anchor.b))
            score += 20;
        if (c.division[2] >= 0 && isMajorCity(D.at(c.division[2]).name))
            score += 5;
        c.score = score;
        c.anchorBegin = anchor.b;
        c.anchorLevel = level;
        if (score > best.score || (score == best.score && anchor.b > best.anchorBegin))
            best = c;
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// Street

int skipSeparators(const Reading &R, int i, int end)
{
    while (i < end && (isBlank(R.at(i)) || inSet(R.at(i), u":-,/")))
        ++i;
    return i;
}

// Strips, at i, every name of the chain's divisions that is written again ("…南山区南山区…").
int skipChainNames(const Reading &R, const Divisions &D, const Chain &c, int i, int end)
{
    bool again = true;
    while (again) {
        again = false;
        i = skipSeparators(R, i, end);
        for (int l = 1; l <= 3 && !again; ++l) {
            const int d = c.division[l];
            if (d < 0)
                continue;
            for (const QString *name : {&D.at(d).name, &D.at(d).shortName}) {
                // The name must end at or before `end`.
                if (name->isEmpty() || !startsWithAt(R.t, i, *name) || i + int(name->size()) > end)
                    continue;
                int e = i + int(name->size());
                if (name == &D.at(d).shortName && streetWordFollows(R, e))
                    continue;
                if (name == &D.at(d).shortName && isSuffixChar(R.at(e)))
                    ++e;
                i = e;
                again = true;
                break;
            }
        }
    }
    return i;
}

// End of the run of free (or region) text from b: a hard separator or a taken span.
int runEnd(const Reading &R, int b)
{
    int e = b;
    while (e < R.size() && !isHardSep(R.at(e)) && (R.use[size_t(e)] == Free || R.use[size_t(e)] == Region))
        ++e;
    return e;
}

// Two to four CJK characters or '·', beginning with a surname. An address word is allowed only in
// names of at most three characters, so "林园" reads as a name and "林园小区" does not.
bool isNameLike(QStringView s)
{
    if (s.size() < 2 || s.size() > 4)
        return false;
    for (QChar ch : s)
        if (!isCjk(ch.unicode()) && ch != u'·')
            return false;
    if (hasAddressWord(s) && !(surnameLength(s) > 0 && s.size() <= 3))
        return false;
    return surnameLength(s) > 0;
}

// The street in [b, e): its blank-separated parts while they read as an address; a part that
// reads as a name or a company ends it.
Span streetParts(const Reading &R, int b, int e)
{
    b = skipSeparators(R, b, e);
    Span s{b, b};
    int i = b;
    bool firstPart = true;
    while (i < e) {
        int pe = i;
        int depth = 0;
        // Blanks inside brackets do not split, so "(A座 3楼)" stays one part.
        while (pe < e && (depth > 0 || !isBlank(R.at(pe)))) {
            if (inSet(R.at(pe), u"(（"))
                ++depth;
            else if (inSet(R.at(pe), u")）") && depth > 0)
                --depth;
            ++pe;
        }
        const QStringView part = QStringView(R.t).mid(i, pe - i);
        bool take;
        if (looksLikeCompany(part)) {
            take = false;
        } else if (firstPart) {
            take = !isNameLike(part) || hasAddressWord(part);
        } else {
            bool digits = false;
            for (QChar ch : part)
                digits = digits || isDigit(ch.unicode()) || isLatin(ch.unicode());
            take = (hasAddressWord(part) || digits || part.startsWith(u'(') || part.startsWith(u'（')) &&
                   !isNameLike(part);
        }
        if (!take)
            break;
        s.e = pe;
        firstPart = false;
        i = pe;
        while (i < e && isBlank(R.at(i)))
            ++i;
    }
    return s;
}

// Example: "科苑路 15号" becomes "科苑路15号", because a blank next to a Chinese character is dropped.
// "Tower A" keeps its single blank.
QString tidyStreet(QString s)
{
    // Blanks between Chinese characters go; blanks between Latin words stay single.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isBlank(s[i].unicode())) {
            const char16_t prev = out.isEmpty() ? 0 : out.back().unicode();
            qsizetype j = i;
            while (j < s.size() && isBlank(s[j].unicode()))
                ++j;
            const char16_t next = j < s.size() ? s[j].unicode() : 0;
            if (prev && next && !isCjk(prev) && !isCjk(next) && prev != u')' && next != u'(')
                out += u' ';
            i = j - 1;
            continue;
        }
        out += s[i];
    }
    // Leading and trailing punctuation, a dangling bracket, an empty bracket pair.
    out.replace(Q("()"), QString());
    out.replace(Q("（）"), QString());
    // Opening brackets and sentence ends are trimmed only at the end of the text, closing brackets
    // only at the start.
    while (!out.isEmpty() && inSet(out.front().unicode(), u":-,.;/)）"))
        out.remove(0, 1);
    while (!out.isEmpty() && inSet(out.back().unicode(), u":-,.;/(（。！!~"))
        out.chop(1);
    return out;
}

// ---------------------------------------------------------------------------------------

QString provinceText(const Divisions &D, int i)
{
    const Division &p = D.at(i);
    if (p.name.endsWith(u'市') || p.name.contains(Q("自治区")))
        return p.shortName; // 北京, 广西: as the pattern engine gives them
    return p.name;
}

// An unchanged value leaves the box and its stage as the pattern engine set them. A new non-empty
// value goes first in the candidates unless it is already there. An empty value clears the text
// but keeps the candidates. Either way the stage becomes Divisions.
void setField(AddressField &f, const QString &value)
{
    if (f.text == value)
        return;
    if (!value.isEmpty() && !f.candidates.contains(value))
        f.candidates.prepend(value);
    f.text = value;
    f.stage = AddressStage::Divisions;
}

// Lets numbers be compared regardless of dashes and brackets: "(0755)26541234" and "0755-26541234"
// agree.
QString digitsOnly(const QString &s)
{
    QString d;
    for (QChar ch : s)
        if (isDigit(ch.unicode()))
            d += ch;
    return d;
}

struct NameCandidate {
    QString text;
    // The starting score lies below any real score; free words must still reach 40 to be chosen.
    int score = -1000;
    int pos = 0;
};

} // namespace

// `r` holds the pattern engine's result, and `r.memo` is the text it ran on. The boxes change only
// through `setField`.
void refine(AddressResult &r, const AddressOptions &options)
{
    // The shared division list.
    const Divisions &D = Divisions::instance();
    Reading R;
    R.t = normalized(r.memo);
    R.use.assign(size_t(R.t.size()), Free);
    // A blank memo leaves every box as the pattern engine left it.
    if (R.t.trimmed().isEmpty())
        return;
    const int n = R.size();

    findLabels(R);
    // A labelled name is taken before anything else reads it as a place ("收货人:黄山").
    QString labelledName;
    // A labelled name is cut at its first blank or digit.
    for (const Span &v : R.nameValues) {
        int e = v.b;
        while (e < v.e && !isBlank(R.at(e)) && !isDigit(R.at(e)))
            ++e;
        QStringView name = QStringView(R.t).mid(v.b, e - v.b);
        // Example: "张三广东省深圳市…" is cut at "张三", the first division name found at positions 2 to 4.
        // Without such a name the value becomes empty and nothing is marked.
        if (name.size() > 6) { // glued to what follows: keep a name-sized start
            std::vector<NameHit> inside;
            D.findNames(name, inside);
            int cut = 0;
            for (const NameHit &h : inside)
                if (h.begin >= 2 && h.begin <= 4 && (cut == 0 || h.begin < cut))
                    cut = h.begin;
            name = cut ? name.left(cut) : QStringView();
        }
        // A place is no name ("收货人:苏州市", "收货人:江省").
        bool place = !name.isEmpty() && inSet(name.back().unicode(), u"省市区县");
        std::vector<NameHit> whole;
        D.findNames(name, whole);
        for (const NameHit &h : whole)
            place = place || (h.begin == 0 && h.end == name.size() && h.form == NameForm::Full);
        if (place) {
            R.mark({v.b, v.b + int(name.size())}, Person);
            continue;
        }
        // Only the first usable labelled name is kept. Later labelled values are neither used nor
        // marked.
        if (name.size() >= 2 && labelledName.isEmpty()) {
            labelledName = name.toString();
            R.mark({v.b, v.b + int(name.size())}, Person);
        }
    }
    QString labelledCompany;
    // Only the first labelled company is kept and claimed.
    for (const Span &v : R.companyValues) {
        if (labelledCompany.isEmpty()) {
            labelledCompany = QStringView(R.t).mid(v.b, v.e - v.b).trimmed().toString();
            R.mark(v, Company);
        }
    }
    // Runs after names and companies are claimed, so digits inside a labelled company are not read
    // as numbers.
    findNumbers(R);

    // Divisions.
    const std::vector<Hit> hits = findHits(R, D);
    const Chain chain = hits.empty() ? Chain() : bestChain(R, D, hits);
    // `bestChain` leaves the score at -1 when every anchor was skipped.
    const bool haveChain = chain.score >= 0;

    // Street: after the chain's names, else the labelled address, else before the names.
    QString street;
    if (haveChain) {
        // `regionEnd` and `regionBegin` bound the block of names around the anchor that the street
        // is read after or before.
        int regionEnd = -1, regionBegin = n;
        for (int l = 1; l <= 3; ++l) {
            if (!chain.found[l])
                continue;
            // names far from the lowest one (a "省:" line) do not bound the street
            R.mark({chain.hit[l].b, chain.hit[l].e}, Region);
            if (l == chain.anchorLevel || adjacent(R, chain.hit[l].e, chain.hit[chain.anchorLevel].b) ||
                chain.hit[l].e <= chain.hit[chain.anchorLevel].b + 0) {
                if (chain.hit[l].e > regionEnd && chain.hit[l].b <= chain.hit[chain.anchorLevel].b)
                    regionEnd = std::max(regionEnd, chain.hit[l].e);
            }
        }
        regionEnd = std::max(regionEnd, chain.hit[chain.anchorLevel].e);
        for (int l = 1; l <= 3; ++l)
            if (chain.found[l] && chain.hit[l].e <= chain.hit[chain.anchorLevel].e &&
                adjacent(R, chain.hit[l].e, chain.hit[chain.anchorLevel].b))
                regionBegin = std::min(regionBegin, chain.hit[l].b);
        regionBegin = std::min(regionBegin, chain.hit[chain.anchorLevel].b);

        // The street is read first from the text right after the names. Names written again are
        // skipped, and reading stops at the end of the free run.
        const int from = skipChainNames(R, D, chain, regionEnd, n);
        const int end = runEnd(R, from);
        Span s = streetParts(R, from, end);
        if (s.valid())
            street = QStringView(R.t).mid(s.b, s.e - s.b).toString();
        // A street without an address word is kept only when the chain came from a labelled
        // address.
        if (!hasAddressWord(street) && !insideAny(R.addressValues, chain.anchorBegin))
            street.clear();
        // Next, another labelled address that does not hold the anchor, such as "所在地区:…" followed
        // by "详细地址:…".
        if (!hasAddressWord(street)) {
            // Another labelled address ("所在地区:…" then "详细地址:…").
            for (const Span &v : R.addressValues) {
                if (v.b <= chain.anchorBegin && chain.anchorBegin < v.e)
                    continue;
                const int b = skipChainNames(R, D, chain, v.b, v.e);
                const Span s2 = streetParts(R, b, runEnd(R, b));
                if (s2.valid() && hasAddressWord(QStringView(R.t).mid(s2.b, s2.e - s2.b))) {
                    street = QStringView(R.t).mid(s2.b, s2.e - s2.b).toString();
                    break;
                }
            }
        }
        // Then any labelled address whose street does not contain the start of the names.
        if (tidyStreet(street).isEmpty()) {
            for (const Span &v : R.addressValues) {
                const int b = skipChainNames(R, D, chain, v.b, v.e);
                s = streetParts(R, b, runEnd(R, b));
                if (s.valid() && !(s.b <= regionBegin && regionBegin < s.e)) {
                    street = QStringView(R.t).mid(s.b, s.e - s.b).toString();
                    break;
                }
            }
        }
        if (tidyStreet(street).isEmpty()) {
            // The street before the names ("科苑路15号 广东省深圳市南山区").
            int b = regionBegin;
            while (b > 0 && !isHardSep(R.at(b - 1)) && R.isFree(b - 1))
                --b;
            s = streetParts(R, b, regionBegin);
            if (s.valid() && hasAddressWord(QStringView(R.t).mid(s.b, s.e - s.b)))
                street = QStringView(R.t).mid(s.b, s.e - s.b).toString();
        }
        if (tidyStreet(street).isEmpty()) {
            // The next line.
            int b = end;
            while (b < n && (isHardSep(R.at(b)) || isBlank(R.at(b)) || !R.isFree(b)))
                ++b;
            s = streetParts(R, b, runEnd(R, b));
            if (s.valid() && hasAddressWord(QStringView(R.t).mid(s.b, s.e - s.b)))
                street = QStringView(R.t).mid(s.b, s.e - s.b).toString();
        }
        // The street is claimed at its first occurrence in the text, so the name scan below does
        // not read it.
        if (!street.isEmpty()) {
            const int b = int(R.t.indexOf(street));
            if (b >= 0)
                R.mark({b, b + int(street.size())}, Street);
        }
    }

    // Company: labelled, or a part that ends like one.
    QString company = labelledCompany;
    // Name: labelled, else the best free word.
    NameCandidate bestName;
    // A labelled name scores 100. From then on, free words are only checked for a company.
    if (!labelledName.isEmpty()) {
        bestName.text = labelledName;
        bestName.score = 100;
    }
    {
        // Tokens are runs of free text between separators, blanks, colons and brackets.
        int i = 0;
        while (i < n) {
            if (!R.isFree(i) || isHardSep(R.at(i)) || isBlank(R.at(i)) || inSet(R.at(i), u":()（）")) {
                ++i;
                continue;
            }
            int e = i;
            while (e < n && R.isFree(e) && !isHardSep(R.at(e)) && !isBlank(R.at(e)) && !inSet(R.at(e), u":()（）"))
                ++e;
            QStringView tok = QStringView(R.t).mid(i, e - i);
            const int tb = i;
            i = e;
            // A token that ends like a company goes to the company box (first one only) and is
            // never considered as a name.
            if (looksLikeCompany(tok)) {
                if (company.isEmpty())
                    company = tok.toString();
                continue;
            }
            if (!bestName.text.isEmpty() && bestName.score >= 100)
                continue;
            int bonus = 0;
            if (tok.size() > 2 && tok.endsWith(u'收')) { // "张三收"
                tok.chop(1);
                bonus += 20;
            }
            // The limit of 2 to 5 characters applies after a trailing '收' is removed.
            if (tok.size() < 2 || tok.size() > 5)
                continue;
            bool ok = true;
            for (QChar ch : tok)
                ok = ok && (isCjk(ch.unicode()) || ch == u'·');
            if (!ok)
                continue;
            ok = ok && !isNotName(tok);
            if (!ok)
                continue;
            // A token ending in a place character is dropped, unless it is a short name with a
            // surname, such as "林园".
            if (isPlaceEnd(tok.back().unicode()) && !(surnameLength(tok) > 0 && tok.size() <= 3))
                continue;
            std::vector<NameHit> inside;
            D.findNames(tok, inside);
            bool place = false, shortPlace = false;
            for (const NameHit &h : inside) {
                // A token that is wholly a full or former division name is dropped. One that is
                // wholly a short name loses 20.
                place = place || (h.begin == 0 && h.end == tok.size() && h.form != NameForm::Short);
                shortPlace = shortPlace || (h.begin == 0 && h.end == tok.size());
            }
            if (place)
                continue;
            // "万秀", "黄山": names that are also short place names
            int score = bonus + (tok.size() <= 3 ? 20 : tok.size() == 4 ? 10 : 0) - (shortPlace ? 20 : 0);
            if (surnameLength(tok) > 0)
                score += 30;
            if (tok.endsWith(u"先生") || tok.endsWith(u"女士") || tok.endsWith(u"小姐"))
                score += 10;
            // beside a telephone number
            for (const auto *list : {&R.mobiles, &R.phones})
                for (const Found &num : *list)
                    if (adjacent(R, e, num.span.b) || adjacent(R, num.span.e, tb) ||
                        (num.span.e <= tb && skipSeparators(R, num.span.e, tb) == tb))
                        score += 15;
            int before = tb - 1;
            while (before >= 0 && (isBlank(R.at(before)) || isHardSep(R.at(before))))
                --before;
            int after = e;
            while (after < n && (isBlank(R.at(after)) || isHardSep(R.at(after))))
                ++after;
            // The first or last word of the text gains 10.
            if (before < 0 || after >= n)
                score += 10;
            if (score < 40)
                continue;
            // Only a strictly higher score replaces the best word, so the earlier of two equal
            // words wins.
            if (score > bestName.score)
                bestName = {tok.toString(), score, tb};
        }
    }
    // A name glued to the end of the street ("民族大道100号韦小宝").
    if (bestName.text.isEmpty() && !street.isEmpty()) {
        QString s = tidyStreet(street);
        if (s.endsWith(u'收'))
            s.chop(1);
        for (int len : {4, 3, 2}) {
            // At least three characters of street must remain before the tail.
            if (s.size() <= len + 2)
                continue;
            const QStringView tail = QStringView(s).right(len);
            const char16_t before = s[s.size() - len - 1].unicode();
            const bool title = tail.endsWith(u"先生") || tail.endsWith(u"女士") || tail.endsWith(u"小姐");
            if (len == 4 && !title)
                continue;
            if (isNameLike(tail) && !hasAddressWord(tail) && (isDigit(before) || inSet(before, u"号室楼栋座层#"))) {
                bestName.text = tail.toString();
                street = s.left(s.size() - len);
                break;
            }
        }
    }

    // ---- Merge with the pattern engine's result.
    // A mobile is eleven digits standing alone; what the engine took out of a longer number
    // (an order number) is none.
    setField(r.mobile, R.mobiles.empty() ? QString() : R.mobiles.front().value);

    // The telephone is replaced only when its digits differ, so the engine's formatting of the
    // same number is kept.
    if (!R.phones.empty()) {
        const QString mine = R.phones.front().value;
        if (digitsOnly(mine) != digitsOnly(r.phone.text))
            setField(r.phone, mine);
    } else if (!r.phone.text.isEmpty()) {
        // the engine's telephone is the mobile again, or a fragment of it
        const QString digits = digitsOnly(r.phone.text);
        bool part = false;
        for (const Found &m : R.mobiles)
            part = part || m.value.contains(digits) || digits.contains(m.value);
        // The engine's telephone is cleared when it shares digits with a mobile, or has fewer than
        // 7 or more than 12 digits.
        if (part || digits.size() < 7 || digits.size() > 12)
            setField(r.phone, QString());
    }

    int provinceIndex = -1;
    // With a chain, all three boxes come from it, and levels it lacks are cleared.
    if (haveChain) {
        const int p = chain.division[1], c = chain.division[2], d = chain.division[3];
        provinceIndex = p;
        setField(r.province, p >= 0 ? provinceText(D, p) : QString());
        setField(r.city, c >= 0 ? D.at(c).name : QString());
        setField(r.district, d >= 0 ? D.at(d).name : QString());
    }

    // A labelled code comes first, then the last code found, then the engine's. Example: province
    // 44 with "100000" gives prefix 10, not in {51, 52}, so the code is dropped. A code that also
    // appears inside a found telephone or mobile is dropped too.
    QString postcode;
    for (const Found &z : R.postcodes)
        if (z.labelledPostcode) {
            postcode = z.value;
            break;
        }
    if (postcode.isEmpty() && !R.postcodes.empty())
        postcode = R.postcodes.back().value;
    if (postcode.isEmpty())
        postcode = r.postcode.text;
    if (!postcode.isEmpty() && provinceIndex >= 0 && !postcodeFitsProvince(postcode, D.at(provinceIndex).code))
        postcode.clear(); // a post code of another province is a wrong one
    if (!postcode.isEmpty()) {
        bool inPhone = false;
        for (const auto *list : {&R.mobiles, &R.phones})
            for (const Found &num : *list)
                inPhone = inPhone || num.value.contains(postcode);
        if (inPhone)
            postcode.clear();
    }
    setField(r.postcode, postcode);

    // Without a name of its own, this stage keeps the engine's name only when it has at most six
    // characters, is all Chinese, '·' or Latin, holds no non-name word, and no division name spans
    // all of it.
    if (!bestName.text.isEmpty()) {
        setField(r.name, bestName.text);
    } else if (!r.name.text.isEmpty()) {
        bool ok = r.name.text.size() <= 6 && !isNotName(r.name.text);
        for (QChar ch : r.name.text)
            ok = ok && (isCjk(ch.unicode()) || ch == u'·' || isLatin(ch.unicode()));
        std::vector<NameHit> inside;
        D.findNames(r.name.text, inside);
        for (const NameHit &h : inside)
            ok = ok && !(h.begin == 0 && h.end == r.name.text.size());
        if (!ok)
            setField(r.name, QString());
    }
    // The company box only changes when a company was found here.
    if (!company.isEmpty())
        setField(r.company, company);

    street = tidyStreet(street);
    // With a chain, the street goes through the "含省市" rule using the boxes just set. Without a
    // chain, the street only fills an empty address box.
    if (haveChain && !street.isEmpty()) {
        setField(r.address, AddressRecognizer::applyContainProvinceCity(street, r.province.text, r.city.text,
                                                                       r.district.text, options.containProvinceCity));
    } else if (!street.isEmpty() && r.address.text.isEmpty()) {
        setField(r.address, street);
    }
}

#undef Q

} // namespace quillet::address
