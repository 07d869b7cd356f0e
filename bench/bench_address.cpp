// Address recognition over a few thousand pasted addresses of the kinds clerks paste: web
// shop order pages, labelled lines, chat messages, company addresses, landlines with area
// codes and extensions, municipalities, autonomous regions, counties, stray blanks and
// punctuation. Reports addresses per second (items_per_second) and how often the main
// fields came out as written.

//
// `bench_address --accuracy FILE` instead scores a labelled set (JSON lines with "text" and the
// fields name, mobile, phone, province, city, district, address, postcode; see
// tests/address/devset) for the pattern engine alone and for both stages.

#include "express/address/AddressRecognizer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace quillet;

#define L(s) QStringLiteral(s)

namespace {

struct Region {
    const char16_t *province; // as written in an address
    const char16_t *shortProvince; // as the recognition gives it back
    const char16_t *city;
    const char16_t *district;
};

const Region kRegions[] = {
    {u"北京市", u"北京", u"北京市", u"朝阳区"},
    {u"北京市", u"北京", u"北京市", u"海淀区"},
    {u"上海市", u"上海", u"上海市", u"浦东新区"},
    {u"上海市", u"上海", u"上海市", u"徐汇区"},
    {u"天津市", u"天津", u"天津市", u"河西区"},
    {u"重庆市", u"重庆", u"重庆市", u"渝中区"},
    {u"广东省", u"广东省", u"深圳市", u"南山区"},
    {u"广东省", u"广东省", u"广州市", u"天河区"},
    {u"广东省", u"广东省", u"东莞市", u"长安镇"},
    {u"浙江省", u"浙江省", u"杭州市", u"西湖区"},
    {u"浙江省", u"浙江省", u"温州市", u"乐清市"},
    {u"江苏省", u"江苏省", u"苏州市", u"昆山市"},
    {u"江苏省", u"江苏省", u"南京市", u"鼓楼区"},
    {u"山东省", u"山东省", u"青岛市", u"市南区"},
    {u"河南省", u"河南省", u"郑州市", u"中牟县"},
    {u"湖北省", u"湖北省", u"武汉市", u"洪山区"},
    {u"湖南省", u"湖南省", u"长沙市", u"岳麓区"},
    {u"四川省", u"四川省", u"成都市", u"武侯区"},
    {u"四川省", u"四川省", u"阿坝藏族羌族自治州", u"汶川县"},
    {u"云南省", u"云南省", u"大理白族自治州", u"大理市"},
    {u"福建省", u"福建省", u"厦门市", u"思明区"},
    {u"河北省", u"河北省", u"石家庄市", u"正定县"},
    {u"黑龙江省", u"黑龙江省", u"哈尔滨市", u"南岗区"},
    {u"陕西省", u"陕西省", u"西安市", u"雁塔区"},
    {u"广西壮族自治区", u"广西", u"南宁市", u"青秀区"},
    {u"广西壮族自治区", u"广西", u"桂林市", u"阳朔县"},
    {u"内蒙古自治区", u"内蒙古", u"呼和浩特市", u"新城区"},
    {u"内蒙古自治区", u"内蒙古", u"鄂尔多斯市", u"伊金霍洛旗"},
    {u"新疆维吾尔自治区", u"新疆", u"乌鲁木齐市", u"天山区"},
    {u"宁夏回族自治区", u"宁夏", u"银川市", u"兴庆区"},
    {u"西藏自治区", u"西藏", u"拉萨市", u"城关区"},
};

const char16_t *const kStreets[] = {u"建国路", u"科苑路", u"解放北路", u"民族大道", u"人民南路", u"中山大道",
                                    u"文三路", u"新华大街", u"长江西路", u"友谊路", u"学府街", u"滨江东路"};
const char16_t *const kBuildings[] = {u"号", u"号院3栋2单元501室", u"号华润大厦12楼", u"号阳光小区5幢",
                                      u"弄8号301室", u"号创业园B座", u"号(北门)"};
const char16_t kSurnames[] = u"李王张刘陈杨黄赵周吴徐孙朱马胡郭林何高梁郑罗宋谢唐韩曹许邓冯曾程蔡彭潘";
const char16_t kGiven[] = u"伟芳娜敏静丽强磊军洋勇艳杰涛明超秀兰霞平刚桂英华建国文博小红志";
const char16_t *const kCompanies[] = {u"星光电子有限公司", u"宏达贸易公司", u"第一中学", u"华信会计师事务所",
                                      u"恒通物流营业部", u"民生银行城南分行", u"人民医院"};

class Rng {
public:
    explicit Rng(uint64_t seed) : m_s(seed) {}
    uint32_t next()
    {
        m_s = m_s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(m_s >> 33);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }

private:
    uint64_t m_s;
};

struct Sample {
    QString text;
    QString name, mobile, province;
};

QString pick(Rng &r, const char16_t *const *list, int n)
{
    return QString::fromUtf16(list[r.below(n)]);
}

std::vector<Sample> makeSamples(int count)
{
    Rng r(20240611);
    std::vector<Sample> out;
    out.reserve(size_t(count));
    const int nRegions = int(std::size(kRegions));
    for (int i = 0; i < count; ++i) {
        const Region &g = kRegions[r.below(nRegions)];
        const QString name = QString(QChar(kSurnames[r.below(int(std::size(kSurnames)) - 1)])) +
                             QChar(kGiven[r.below(int(std::size(kGiven)) - 1)]) +
                             (r.chance(60) ? QString(QChar(kGiven[r.below(int(std::size(kGiven)) - 1)])) : QString());
        const QString mobile = u'1' + QString(QChar(u"3456789"[r.below(7)])) + r.digits(9);
        const QString area = r.chance(50) ? L("0") + r.digits(2) : L("0") + r.digits(3);
        const QString tel = r.chance(50) ? area + u'-' + r.digits(8) : u'(' + area + u')' + r.digits(7);
        const QString ext = r.chance(25) ? u'-' + r.digits(2) : QString();
        const QString zip = r.digits(6);
        const QString street = pick(r, kStreets, int(std::size(kStreets))) + QString::number(1 + r.below(300)) +
                               pick(r, kBuildings, int(std::size(kBuildings)));
        const QString province = QString::fromUtf16(g.province);
        const QString city = QString::fromUtf16(g.city);
        const QString district = QString::fromUtf16(g.district);
        const bool municipality = province == city;
        const QString region = municipality ? city + district : province + city + district;
        const QString spacedRegion =
            municipality ? city + u' ' + district : province + u' ' + city + u' ' + district;
        const QString company = QString::fromUtf16(g.city).left(2) + pick(r, kCompanies, int(std::size(kCompanies)));

        QString t;
        switch (r.below(8)) {
        case 0: // web shop order page, one line
            t = L("收货地址：") + name + L("，") + (r.chance(30) ? tel + L("，") : QString()) + mobile + L("，") +
                spacedRegion + L(" ") + street + L(" ，") + zip;
            break;
        case 1: // labelled lines
            t = L("收件人：") + name + L("\n电话：") + tel + ext + L("\n手机：") + mobile + L("\n地址：") + region + street +
                L("\n邮编：") + zip;
            break;
        case 2: // company block
            t = L("公司：") + company + L("\n姓名：") + name + L("\n电话：") + tel + L("\n手机：") + mobile + L("\n省：") +
                province + L("\n市：") + city + L("\n地址：") + district + street + L("\n邮编：") + zip;
            break;
        case 3: // free form, name after the street
            t = region + street + L(" ") + name + L(" ") + mobile + (r.chance(40) ? L(" ") + zip : QString());
            break;
        case 4: // stray blanks and punctuation
            t = L("  ") + name + L("  ， ") + mobile + L(" ，，  ") + spacedRegion + L("   ") + street + L("  。");
            break;
        case 5: // marketplace style: blanks between the parts, bracketed post code
            t = name + L(" ") + region + L(" ") + street + L("(") + zip + L(") ") + mobile + L(" ") + tel;
            break;
        case 6: // chat message
            t = L("麻烦发到：") + region + street + L("，") + name + L("收，电话") + mobile + L("，谢谢！");
            break;
        default: // full-width colons and blanks, extra lines
            t = L("\n姓名：") + name + L("\n\n联系电话：") + mobile + L("\n　收货地址：") + region + street + L("\n\n");
            break;
        }
        out.push_back({t, name, mobile, QString::fromUtf16(g.shortProvince)});
    }
    return out;
}

const std::vector<Sample> &samples()
{
    static const std::vector<Sample> s = makeSamples(3000);
    return s;
}

void BM_RecognizePasted(benchmark::State &state)
{
    const AddressRecognizer recognizer;
    const auto &all = samples();
    AddressOptions options;
    options.useDivisions = state.range(0) != 0;
    state.SetLabel(options.useDivisions ? "both stages" : "pattern engine alone");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recognizer.recognizePasted(all[i].text, options));
        if (++i == all.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());

    // How often the main fields came out as written (not timed).
    int name = 0, mobile = 0, province = 0;
    for (const Sample &s : all) {
        const AddressResult res = recognizer.recognizePasted(s.text, options);
        name += res.name.text == s.name;
        mobile += res.mobile.text == s.mobile;
        province += res.province.text == s.province;
    }
    const double n = double(all.size());
    state.counters["name_ok"] = name / n;
    state.counters["mobile_ok"] = mobile / n;
    state.counters["province_ok"] = province / n;
}
BENCHMARK(BM_RecognizePasted)->Arg(0)->Arg(1);

// The longest text the recognition accepts, built to make the patterns work hard.
void BM_WorstCaseText(benchmark::State &state)
{
    const AddressRecognizer recognizer;
    const char16_t *const units[] = {u"北京市朝阳", u"省市区", u"自治区", u"李 ", u"号,", u"公司", u"号号\r\n"};
    const QString unit = QString::fromUtf16(units[state.range(0)]);
    QString text;
    while (text.size() < AddressRecognizer::kMaxWorkChars)
        text += unit;
    AddressOptions options;
    options.useDivisions = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizer.recognize(recognizer.clean(text), options));
    state.SetLabel(unit.trimmed().toStdString());
}
BENCHMARK(BM_WorstCaseText)->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {0, 1}})->Unit(benchmark::kMillisecond);

// ---- Accuracy on a labelled set.

QString digitsOf(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

// Province names compare without their suffix, so "广东" and "广东省" are one province.
QString provinceKey(QString s)
{
    for (const char *suffix : {"壮族自治区", "回族自治区", "维吾尔自治区", "维吾尔族自治区", "特别行政区", "自治区", "省", "市"}) {
        const QString x = QString::fromUtf8(suffix);
        if (s.endsWith(x)) {
            s.chop(x.size());
            break;
        }
    }
    return s;
}

QString withoutBlanks(QString s)
{
    s.remove(u' ');
    return s;
}

int runAccuracy(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const char *fields[] = {"name", "mobile", "phone", "province", "city", "district", "address", "postcode"};
    constexpr int nf = 8;
    struct Score {
        int field[nf] = {};
        int all = 0;
    } scores[2];
    int total = 0;
    const AddressRecognizer recognizer;
    std::vector<std::pair<QString, QJsonObject>> items;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.contains(u"text"))
            continue;
        items.emplace_back(o.value(u"text").toString(), o);
    }
    const bool verbose = std::getenv("ACCURACY_VERBOSE") != nullptr;
    for (const auto &[text, o] : items) {
        ++total;
        for (int stage = 0; stage < 2; ++stage) {
            AddressOptions options;
            options.useDivisions = stage == 1;
            const AddressResult r = recognizer.recognizePasted(text, options);
            const QString got[nf] = {r.name.text,     r.mobile.text,   r.phone.text,    r.province.text,
                                     r.city.text,     r.district.text, r.address.text,  r.postcode.text};
            bool all = true;
            QStringList wrong;
            for (int k = 0; k < nf; ++k) {
                const QString want = o.value(QLatin1String(fields[k])).toString();
                bool ok;
                if (k == 2)
                    ok = digitsOf(got[k]) == digitsOf(want);
                else if (k == 3)
                    ok = provinceKey(got[k]) == provinceKey(want);
                else
                    ok = withoutBlanks(got[k]) == withoutBlanks(want);
                scores[stage].field[k] += ok;
                all = all && ok;
                if (!ok)
                    wrong << QStringLiteral("%1: got [%2] want [%3]").arg(QLatin1String(fields[k]), got[k], want);
            }
            scores[stage].all += all;
            if (verbose && stage == 1 && !all)
                std::printf("%s\n    %s\n", qPrintable(QString(text).replace(u'\n', QStringLiteral(" / "))),
                            qPrintable(wrong.join(QStringLiteral("\n    "))));
        }
    }
    if (total == 0) {
        std::fprintf(stderr, "no labelled texts in %s\n", path);
        return 1;
    }
    std::printf("%d texts\n%-10s %16s %12s\n", total, "field", "pattern engine", "both stages");
    for (int k = 0; k < nf; ++k)
        std::printf("%-10s %15.1f%% %11.1f%%\n", fields[k], 100.0 * scores[0].field[k] / total,
                    100.0 * scores[1].field[k] / total);
    std::printf("%-10s %15.1f%% %11.1f%%\n", "all eight", 100.0 * scores[0].all / total, 100.0 * scores[1].all / total);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--accuracy") == 0)
            return runAccuracy(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
