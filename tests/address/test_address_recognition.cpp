// Recognition of pasted addresses by the pattern engine alone: the fields each kind of text
// gives. (test_address_divisions.cpp holds what the second stage makes of them.)

#include "express/address/AddressRecognizer.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

AddressResult recognizeText(const char *text, bool containProvinceCity = false,
                            AddressSource source = AddressSource::Taobao)
{
    const AddressRecognizer recognizer;
    AddressOptions options;
    options.containProvinceCity = containProvinceCity;
    options.source = source;
    options.useDivisions = false;
    return recognizer.recognize(recognizer.clean(u8(text)), options);
}

struct Expected {
    const char *name, *mobile, *phone, *province, *city, *district, *address, *postcode, *company;
};

void expectFields(const AddressResult &r, const Expected &e, const char *text)
{
    const std::pair<const AddressField *, const char *> fields[] = {
        {&r.name, e.name},         {&r.mobile, e.mobile},     {&r.phone, e.phone},
        {&r.province, e.province}, {&r.city, e.city},         {&r.district, e.district},
        {&r.address, e.address},   {&r.postcode, e.postcode}, {&r.company, e.company}};
    const char *names[] = {"name", "mobile", "phone", "province", "city", "district", "address", "postcode", "company"};
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(fields[i].first->text.toStdString(), std::string(fields[i].second))
            << names[i] << " of: " << text;
}

} // namespace

TEST(AddressRecognition, Table)
{
    const struct {
        const char *text;
        bool containProvinceCity;
        Expected expected;
    } cases[] = {
        // A shop's one-line address: the combined region rule, municipality split.
        {"收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022", false,
         {"张三", "13800138000", "", "北京", "北京市", "朝阳区", "建国路88号SOHO现代城A座1001室", "100022", ""}},
        // "含省市" puts the region in front, without doubling the municipality.
        {"收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022", true,
         {"张三", "13800138000", "", "北京", "北京市", "朝阳区", "北京市朝阳区建国路88号SOHO现代城A座1001室", "100022",
          ""}},
        // Blanks inside the region, a doubled comma.
        {"王小明 ，13912345678，，广东省 深圳市 南山区 科技园科苑路15号 ，518057", false,
         {"王小明", "13912345678", "", "广东省", "深圳市", "南山区", "科技园科苑路15号", "518057", ""}},
        // Labelled lines with a company: province and city each on their own.
        {"公司：深圳市星光电子有限公司\n姓名：陈大文\n电话：(0755)26543210\n手机：13798765432\n省：广东\n市：深圳市\n"
         "地址：宝安区西乡街道宝源路1号\n邮编：518101",
         false,
         {"陈大文", "13798765432", "(0755)26543210", "广东", "深圳市", "宝安区", "西乡街道宝源路1号", "518101",
          "深圳市星光电子有限公司"}},
        // Autonomous regions come back short; 新疆维吾尔自治区 is first rewritten with 族.
        {"姓名：赵六\n手机：18612345678\n地址：新疆维吾尔自治区乌鲁木齐市天山区解放北路100号\n邮编：830000", false,
         {"赵六", "18612345678", "", "新疆", "乌鲁木齐市", "天山区", "解放北路100号", "830000", ""}},
        {"广西壮族自治区南宁市青秀区民族大道100号 韦小宝 13307711234 530000", false,
         {"韦小宝", "13307711234", "", "广西", "南宁市", "青秀区", "民族大道100号韦小宝", "530000", ""}},
        {"姓名：巴特尔\n手机：13947112345\n地址：内蒙古自治区呼和浩特市新城区新华大街1号", false,
         {"巴特尔", "13947112345", "", "内蒙古", "呼和浩特市", "新城区", "新华大街1号", "", ""}},
        // An autonomous prefecture and a county; the name after the street stays in the address.
        {"四川省阿坝藏族羌族自治州汶川县威州镇 杨二 13881234567", false,
         {"杨二", "13881234567", "", "四川省", "阿坝藏族羌族自治州", "汶川县", "威州镇 杨二", "", ""}},
        // Municipalities; a landline with area code and extension.
        {"收件人：刘洋\n电话：021-64381234-12\n上海市浦东新区世纪大道100号", false,
         {"刘洋", "", "021-64381234-12", "上海", "上海市", "浦东新区", "世纪大道100号", "", ""}},
        {"天津市河西区友谊路20号 孙丽 13612345678", false,
         {"孙丽", "13612345678", "", "天津", "天津市", "河西区", "友谊路20号 孙丽", "", ""}},
        {"重庆市渝中区解放碑民族路188号 何平 15923456789", false,
         {"何平", "15923456789", "", "重庆", "重庆市", "渝中区", "解放碑民族路188号 何平", "", ""}},
        {"北京市朝阳区", false, {"", "", "", "北京", "北京市", "朝阳区", "", "", ""}},
        // Of two regions the last one wins.
        {"上海市浦东新区 北京市朝阳区", false, {"", "", "", "北京", "北京市", "朝阳区", "上海市浦东新区", "", ""}},
        // A mobile written with separators is not a mobile to the rules, and does not leak
        // into the name or the address.
        {"手机：138-0013-8000 姓名：周杰\n地址：浙江省杭州市西湖区文三路90号", false,
         {"周杰", "", "", "浙江省", "杭州市", "西湖区", "文三路90号", "", ""}},
        // A name that is also a place word.
        {"收货人：黄山\n手机：13912345678\n地址：安徽省黄山市屯溪区新安路5号", false,
         {"黄山", "13912345678", "", "安徽省", "黄山市", "屯溪区", "新安路5号", "", ""}},
        // Names dropped: one character, "江省", the recognised city.
        {"姓名：王\n手机：13800138000\n地址：浙江省杭州市西湖区文三路90号", false,
         {"", "13800138000", "", "浙江省", "杭州市", "西湖区", "文三路90号", "", ""}},
        {"收货人：江省\n手机：13912345678\n地址：浙江省杭州市西湖区文三路90号", false,
         {"", "13912345678", "", "浙江省", "杭州市", "西湖区", "文三路90号", "", ""}},
        {"收货人：苏州市\n手机：13800138000\n省：江苏\n市：苏州市\n地址：星湖街328号", false,
         {"", "13800138000", "", "江苏", "苏州市", "", "星湖街328号", "", ""}},
        // No address at all: no region or number, the last-resort rule takes the text.
        {"你好，请问什么时候发货？谢谢", false,
         {"你好", "", "", "", "", "", "请问什么时候发货？谢谢", "", ""}},
    };
    for (const auto &c : cases)
        expectFields(recognizeText(c.text, c.containProvinceCity), c.expected, c.text);
}

TEST(AddressRecognition, LabelledMobileIsTakenOutOfTheText)
{
    const auto r = recognizeText("手机：13800138000 收货人：刘备\n地址：湖北省武汉市洪山区珞喻路1037号 13800138000");
    EXPECT_EQ(r.mobile.text, u8("13800138000"));
    EXPECT_EQ(r.address.text, u8("珞喻路1037号"));
    EXPECT_EQ(r.name.text, u8("刘备"));
    for (const QString &c : r.address.candidates + r.name.candidates)
        EXPECT_FALSE(c.contains(u8("138001"))) << c.toStdString();
}

TEST(AddressRecognition, DistrictCandidatesThatAreNotDistrictsAreDropped)
{
    const auto r = recognizeText("姓名：李雷\n手机：13800138000\n省：江苏\n市：苏州市\n区：吴中区\n"
                                 "地址：工业园区星湖街328号阳光小区5幢");
    EXPECT_EQ(r.district.text, u8("吴中区"));
    for (const QString &d : r.district.candidates) {
        EXPECT_FALSE(d.contains(u8("小区")) || d.contains(u8("工业园区")) || d == u8("区")) << d.toStdString();
    }
    // With nothing else left the district is empty.
    const auto none = recognizeText("姓名：李雷\n手机：13800138000\n省：江苏\n市：苏州市\n地址：工业园区星湖街328号阳光小区5幢");
    EXPECT_EQ(none.district.text, QString());
    EXPECT_TRUE(none.district.candidates.isEmpty());
}

TEST(AddressRecognition, CountryAndTelephoneLabels)
{
    const auto r = recognizeText("国家：中国 省：广东 市：广州市 地址：天河路385号\n姓名：吴刚\n电话：020-87654321\n手机：13500001111");
    EXPECT_EQ(r.country.text, u8("中国"));
    EXPECT_EQ(r.phone.text, u8("020-87654321"));
    EXPECT_EQ(r.mobile.text, u8("13500001111"));
    EXPECT_EQ(r.name.text, u8("吴刚"));
    EXPECT_EQ(r.province.text, u8("广东"));
    EXPECT_EQ(r.city.text, u8("广州市"));
}

TEST(AddressRecognition, EachRunStartsFromEmptyBoxes)
{
    const AddressRecognizer recognizer;
    AddressOptions options;
    options.useDivisions = false;
    recognizer.recognize(recognizer.clean(u8("收货地址：张三，13800138000，北京市朝阳区建国路88号，100022")), options);
    const auto r = recognizer.recognize(recognizer.clean(u8("香港特别行政区九龙区弥敦道100号 陈大文 13800138001")), options);
    EXPECT_EQ(r.city.text, QString());
    EXPECT_EQ(r.postcode.text, QString());
    EXPECT_EQ(r.mobile.text, u8("13800138001"));
}

TEST(AddressRecognition, ContainProvinceCityRule)
{
    const struct {
        const char *address, *province, *city, *district;
        bool ticked;
        const char *result;
    } cases[] = {
        {"科技园路1号", "广东", "深圳市", "南山区", true, "广东深圳市南山区科技园路1号"},
        // Parts already in the address are not put in front again.
        {"深圳市南山区科技园路1号", "广东", "深圳市", "南山区", true, "广东深圳市南山区科技园路1号"},
        {"广东深圳市南山区科技园路1号", "广东", "深圳市", "南山区", true, "广东深圳市南山区科技园路1号"},
        // A municipality goes in front once, as its city.
        {"建国路88号", "北京", "北京市", "朝阳区", true, "北京市朝阳区建国路88号"},
        {"北京市朝阳区建国路88号", "北京", "北京市", "朝阳区", true, "北京市朝阳区建国路88号"},
        {"北京朝阳区建国路88号", "北京", "北京市", "朝阳区", true, "北京朝阳区建国路88号"},
        // A province and its namesake city both stay.
        {"重庆街1号", "吉林", "吉林市", "船营区", true, "吉林吉林市船营区重庆街1号"},
        {"文三路90号", "", "", "", true, "文三路90号"},
        // Unticked: the parts are cut out, with the commas that then lead.
        {"广东省,深圳市,南山区,科技园路1号", "广东省", "深圳市", "南山区", false, "科技园路1号"},
        // A municipality is cut out as its city, leaving no stray "市".
        {" 北京市朝阳区 建国路88号", "北京", "北京市", "朝阳区", false, "建国路88号"},
        {"科技园路1号", "", "", "", false, "科技园路1号"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddressRecognizer::applyContainProvinceCity(u8(c.address), u8(c.province), u8(c.city),
                                                              u8(c.district), c.ticked),
                  u8(c.result))
            << c.address << " ticked=" << c.ticked;
}
