// The second recognition stage: the division list, the closer reading of the people fields,
// which stage filled each box, and the option that turns the stage off.

#include "express/address/AddressRecognizer.h"
#include "express/address/Divisions.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

AddressResult recognizeBoth(const char *text, bool containProvinceCity = false)
{
    const AddressRecognizer recognizer;
    AddressOptions options;
    options.containProvinceCity = containProvinceCity;
    return recognizer.recognizePasted(u8(text), options);
}

struct Expected {
    const char *name, *mobile, *phone, *province, *city, *district, *address, *postcode;
};

void expectFields(const AddressResult &r, const Expected &e, const char *text)
{
    const std::pair<const AddressField *, const char *> fields[] = {
        {&r.name, e.name},         {&r.mobile, e.mobile},     {&r.phone, e.phone},
        {&r.province, e.province}, {&r.city, e.city},         {&r.district, e.district},
        {&r.address, e.address},   {&r.postcode, e.postcode}};
    const char *names[] = {"name", "mobile", "phone", "province", "city", "district", "address", "postcode"};
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(fields[i].first->text.toStdString(), std::string(fields[i].second))
            << names[i] << " of: " << text;
}

} // namespace

TEST(AddressDivisions, ListLoadsWithEveryLevel)
{
    const auto &d = address::Divisions::instance();
    ASSERT_FALSE(d.isEmpty());
    int provinces = 0, counties = 0;
    for (const auto &div : d.all()) {
        provinces += div.level == 1;
        counties += div.level == 3;
    }
    EXPECT_EQ(provinces, 34);
    EXPECT_GT(counties, 2800);
    // Short names as addresses write them.
    std::vector<address::NameHit> hits;
    d.findNames(u8("广东深圳南山阿坝"), hits);
    QStringList found;
    for (const auto &h : hits)
        found << d.at(h.division).name;
    for (const char *name : {"广东省", "深圳市", "南山区", "阿坝藏族羌族自治州"})
        EXPECT_TRUE(found.contains(u8(name))) << name;
}

TEST(AddressDivisions, BrokenListFindsNothing)
{
    // Rows with a missing parent or level are left out; nothing crashes on them.
    const auto d = address::Divisions::fromTsv(u8("code\tname\tparent\tlevel\n44\t广东省\t\t1\n4403\t深圳市\t99\t2\n"
                                                  "440305\t南山区\t4403\tx\n"));
    EXPECT_EQ(d.all().size(), 1u);
    std::vector<address::NameHit> hits;
    d.findNames(u8("深圳南山区"), hits);
    EXPECT_TRUE(hits.empty());
}

// What the second stage makes of the pattern engine's own cases, where it changes them.
TEST(AddressDivisions, PatternEngineCasesThroughBothStages)
{
    const struct {
        const char *text;
        Expected expected;
    } cases[] = {
        // The name after the street is the name, not part of the street.
        {"广西壮族自治区南宁市青秀区民族大道100号 韦小宝 13307711234 530000",
         {"韦小宝", "13307711234", "", "广西", "南宁市", "青秀区", "民族大道100号", "530000"}},
        {"四川省阿坝藏族羌族自治州汶川县威州镇 杨二 13881234567",
         {"杨二", "13881234567", "", "四川省", "阿坝藏族羌族自治州", "汶川县", "威州镇", ""}},
        {"天津市河西区友谊路20号 孙丽 13612345678",
         {"孙丽", "13612345678", "", "天津", "天津市", "河西区", "友谊路20号", ""}},
        // A province written short comes back with its full name.
        {"公司：深圳市星光电子有限公司\n姓名：陈大文\n电话：(0755)26543210\n手机：13798765432\n省：广东\n市：深圳市\n"
         "地址：宝安区西乡街道宝源路1号\n邮编：518101",
         {"陈大文", "13798765432", "(0755)26543210", "广东省", "深圳市", "宝安区", "西乡街道宝源路1号", "518101"}},
        // A mobile written with dashes is a mobile.
        {"手机：138-0013-8000 姓名：周杰\n地址：浙江省杭州市西湖区文三路90号",
         {"周杰", "13800138000", "", "浙江省", "杭州市", "西湖区", "文三路90号", ""}},
        // A labelled "name" that is a place is no name.
        {"收货人：苏州市\n手机：13800138000\n省：江苏\n市：苏州市\n地址：星湖街328号",
         {"", "13800138000", "", "江苏省", "苏州市", "", "星湖街328号", ""}},
        {"收货人：江省\n手机：13912345678\n地址：浙江省杭州市西湖区文三路90号",
         {"", "13912345678", "", "浙江省", "杭州市", "西湖区", "文三路90号", ""}},
        // Unchanged by the second stage.
        {"收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022",
         {"张三", "13800138000", "", "北京", "北京市", "朝阳区", "建国路88号SOHO现代城A座1001室", "100022"}},
        {"收件人：刘洋\n电话：021-64381234-12\n上海市浦东新区世纪大道100号",
         {"刘洋", "", "021-64381234-12", "上海", "上海市", "浦东新区", "世纪大道100号", ""}},
    };
    for (const auto &c : cases)
        expectFields(recognizeBoth(c.text), c.expected, c.text);
}

TEST(AddressDivisions, HardCases)
{
    const struct {
        const char *text;
        Expected expected;
    } cases[] = {
        // Skipped levels: the higher ones come from the lowest one found.
        {"深圳南山区科技园科苑路15号 王小明 13912345678",
         {"王小明", "13912345678", "", "广东省", "深圳市", "南山区", "科技园科苑路15号", ""}},
        {"王小明 13912345678 南山区科技园科苑路15号",
         {"王小明", "13912345678", "", "广东省", "深圳市", "南山区", "科技园科苑路15号", ""}},
        {"浙江乐清柳市镇长虹路8号 陈东 13512345678",
         {"陈东", "13512345678", "", "浙江省", "温州市", "乐清市", "柳市镇长虹路8号", ""}},
        // Repeated levels.
        {"广东省深圳市南山区 南山区科苑路15号 王小明 13912345678",
         {"王小明", "13912345678", "", "广东省", "深圳市", "南山区", "科苑路15号", ""}},
        // A district name of two provinces, settled by the city named elsewhere.
        {"黑龙江鹤岗 南山区鹤立路2号 李四 13712345678",
         {"李四", "13712345678", "", "黑龙江省", "鹤岗市", "南山区", "鹤立路2号", ""}},
        {"吉林长春朝阳区 人民大街100号 赵六 13612345678",
         {"赵六", "13612345678", "", "吉林省", "长春市", "朝阳区", "人民大街100号", ""}},
        // Municipalities, written short.
        {"北京朝阳区建国路88号 张三 13800138000",
         {"张三", "13800138000", "", "北京", "北京市", "朝阳区", "建国路88号", ""}},
        {"重庆 渝北区 龙溪街道金山路9号 何平 15923456789",
         {"何平", "15923456789", "", "重庆", "重庆市", "渝北区", "龙溪街道金山路9号", ""}},
        // Autonomous prefectures and banners, short.
        {"云南大理白族自治州大理市下关镇人民路5号 段誉 13888888888",
         {"段誉", "13888888888", "", "云南省", "大理白族自治州", "大理市", "下关镇人民路5号", ""}},
        {"内蒙古鄂尔多斯伊金霍洛旗阿勒腾席热镇1号 巴特尔 13947112345",
         {"巴特尔", "13947112345", "", "内蒙古", "鄂尔多斯市", "伊金霍洛旗", "阿勒腾席热镇1号", ""}},
        // A county-level city directly under its province.
        {"湖北省仙桃市沙嘴街道仙桃大道1号 陈红 13871234567",
         {"陈红", "13871234567", "", "湖北省", "仙桃市", "", "沙嘴街道仙桃大道1号", ""}},
        // A former district name.
        {"上海市闸北区共和新路100号 刘强 13311112222",
         {"刘强", "13311112222", "", "上海", "上海市", "静安区", "共和新路100号", ""}},
        // Separated mobiles, +86 and 0086; a landline with area code and extension.
        {"收件人：孙丽 +86 138 0013 8000 广东省广州市天河区天河路385号",
         {"孙丽", "13800138000", "", "广东省", "广州市", "天河区", "天河路385号", ""}},
        {"0086-139-1234-5678 周杰 江苏省南京市鼓楼区中山北路1号",
         {"周杰", "13912345678", "", "江苏省", "南京市", "鼓楼区", "中山北路1号", ""}},
        {"姓名：吴刚 电话：0755 26543210转8 广东省深圳市福田区深南大道1号",
         {"吴刚", "", "0755-26543210-8", "广东省", "深圳市", "福田区", "深南大道1号", ""}},
        // Names after labels, before a label word, glued to the street, in a chat message.
        {"广东省深圳市南山区科苑路15号张三13800138000",
         {"张三", "13800138000", "", "广东省", "深圳市", "南山区", "科苑路15号", ""}},
        {"麻烦发到：浙江省杭州市西湖区文三路90号，李女士收，电话13800138000，谢谢！",
         {"李女士", "13800138000", "", "浙江省", "杭州市", "西湖区", "文三路90号", ""}},
        {"联系人:欧阳娜娜\n联系电话:13800138000\n收货地址:湖南省长沙市岳麓区麓山南路2号",
         {"欧阳娜娜", "13800138000", "", "湖南省", "长沙市", "岳麓区", "麓山南路2号", ""}},
        // A street name that begins like a place ("中山路", "北京西路") is a street.
        {"广东省广州市越秀区北京路100号 陈明 13800138000",
         {"陈明", "13800138000", "", "广东省", "广州市", "越秀区", "北京路100号", ""}},
        // Shop export with the region and the street in two fields, and an order number.
        {"订单编号：2023121212345678\n收货人：黄山\n联系电话：13912345678\n所在地区：安徽省 黄山市 屯溪区\n"
         "详细地址：新安路5号\n邮政编码：245000",
         {"黄山", "13912345678", "", "安徽省", "黄山市", "屯溪区", "新安路5号", "245000"}},
        // A post code of another province is dropped; one that fits stays.
        {"李雷 13800138000 广东省深圳市南山区科苑路15号 100022",
         {"李雷", "13800138000", "", "广东省", "深圳市", "南山区", "科苑路15号", ""}},
    };
    for (const auto &c : cases)
        expectFields(recognizeBoth(c.text), c.expected, c.text);
}

TEST(AddressDivisions, ContainProvinceCityPutsTheCompletedRegionInFront)
{
    const auto r = recognizeBoth("深圳南山区科技园科苑路15号 王小明 13912345678", true);
    EXPECT_EQ(r.address.text, u8("广东省深圳市南山区科技园科苑路15号"));
}

TEST(AddressDivisions, EachBoxSaysWhichStageFilledIt)
{
    const char *text = "王小明 ，13912345678，，深圳 南山区 科技园科苑路15号 ，518057";
    const AddressRecognizer recognizer;
    AddressOptions off;
    off.useDivisions = false;
    const auto first = recognizer.recognizePasted(u8(text), off);
    const auto both = recognizer.recognizePasted(u8(text), {});
    for (const AddressField *f : {&first.name, &first.mobile, &first.province, &first.city, &first.district,
                                  &first.address, &first.postcode, &first.phone, &first.company})
        EXPECT_EQ(f->stage, f->text.isEmpty() ? AddressStage::None : AddressStage::Patterns);
    // The engine found the mobile as the second stage does; the province it could not know.
    EXPECT_EQ(both.mobile.text, u8("13912345678"));
    EXPECT_EQ(both.mobile.stage, AddressStage::Patterns);
    EXPECT_EQ(both.province.text, u8("广东省"));
    EXPECT_EQ(both.province.stage, AddressStage::Divisions);
    EXPECT_TRUE(both.province.candidates.contains(u8("广东省")));
    EXPECT_NE(first.province.text, both.province.text);
}

TEST(AddressDivisions, OptionFromConfig)
{
    EXPECT_TRUE(divisionStageFromConfig(QString()));
    EXPECT_TRUE(divisionStageFromConfig(u8("checked")));
    EXPECT_FALSE(divisionStageFromConfig(u8("no")));
    EXPECT_FALSE(divisionStageFromConfig(u8(" NO ")));
}
