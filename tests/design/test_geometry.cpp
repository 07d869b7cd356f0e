// Design mode's logic: units and rounding, item boxes (lines and characters), one-field saves,
// moves and batch changes, the bill-size limits and groups.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "design/geometry/DesignStore.h"
#include "design/geometry/DesignUnits.h"
#include "design/geometry/ItemBoxes.h"

#include "core/Database.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::design;
using namespace quillet::test;

namespace {

const QString kKind = QStringLiteral("支票");

std::string s(const QString &t)
{
    return t.toStdString();
}

} // namespace

TEST(DesignUnits, RoundsHalvesToEven)
{
    const struct {
        double v;
        std::int64_t r;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.v), c.r) << c.v;
}

TEST(DesignUnits, PageOf230mmAt96DpiRoundTripsPixel378)
{
    const int px = pagePixels(230, 96, 100);
    EXPECT_EQ(px, 869);
    const ViewScale scale = ViewScale::of(230, px);
    EXPECT_EQ(scale.toPixels(1000), 378);
    EXPECT_EQ(scale.toTenths(378), 1000);
    // A vertical value that does not survive the round trip: the view's grain.
    EXPECT_EQ(scale.toPixels(501), 189);
    EXPECT_EQ(scale.toTenths(189), 500);
    EXPECT_EQ(pagePixels(230, 96, 150), 1304);
}

TEST(DesignUnits, PreviewScaleAndHints)
{
    EXPECT_EQ(screenPixels(1000, 96), 378);
    EXPECT_EQ(screenPixels(100, 96), 38);
    EXPECT_EQ(screenPixels(50, 96), 19);
    EXPECT_EQ(screenPixels(200, 96), 76);
    const struct {
        int v;
        const char *hint;
    } hints[] = {{2300, "=23厘米"}, {1270, "=12.7厘米"}, {-160, "=1.6厘米"}, {5, "=0.05厘米"}, {-30, "=0.3厘米"}};
    for (const auto &h : hints)
        EXPECT_EQ(s(centimetreHint(h.v)), h.hint);
}

TEST(DesignUnits, BillSizeLimitsApplyToTheStoredValue)
{
    const struct {
        const char *w, *h;
        bool ok;
        const char *message;
        int pw, ph;
    } cases[] = {
        {"23", "12.7", true, "底图实际长和宽保存成功！", 2300, 1270},
        {"30", "32", true, "底图实际长和宽保存成功！", 3000, 3200},
        {"23", "32.04", false, "失败，票据最高不能大于32厘米。", 0, 0},
        {"23", "32.1", false, "失败，票据最高不能大于32厘米。", 0, 0},
        {"30.1", "12", false, "失败，票据最宽不能大于30厘米。", 0, 0},
        {"abc", "12", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {"0", "12", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {"-5", "12", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {"inf", "12", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {"23", "nan", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {"23", "1e400", false, "失败，票据的宽和高必须是大于0的数字（厘米）。", 0, 0},
        {" 23 ", " 12.7 ", true, "底图实际长和宽保存成功！", 2300, 1270},
    };
    for (const auto &c : cases) {
        const BillSizeCheck r = checkBillSize(QString::fromUtf8(c.w), QString::fromUtf8(c.h));
        EXPECT_EQ(r.ok, c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(s(r.message), c.message) << c.w << " x " << c.h;
        if (c.ok) {
            EXPECT_EQ(r.width, c.pw);
            EXPECT_EQ(r.height, c.ph);
        }
    }
}

TEST(ItemBoxes, TextFallsBackFromDefaultToSampleToLabel)
{
    DesignItem i;
    i.label = QStringLiteral(" 金额 ");
    EXPECT_EQ(s(designText(i)), "金额");
    i.sample = QStringLiteral("样本");
    EXPECT_EQ(s(designText(i)), "样本");
    i.initValue = QStringLiteral("默认");
    EXPECT_EQ(s(designText(i)), "默认");
    DesignItem empty;
    EXPECT_TRUE(buildItemBoxes(empty, ViewScale(0.25), true).empty());
}

TEST(ItemBoxes, EvenWidthOver25SplitsIntoCharacterBoxes)
{
    const ViewScale scale(0.25); // 4 px per mm: 10 tenths = 4 px
    DesignItem i;
    i.code = QStringLiteral("ZDJE");
    i.initValue = QStringLiteral("1234");
    i.x = 100;
    i.y = 50;
    i.w = 400;
    i.h = 40;
    i.fitParam = QStringLiteral("25");
    auto boxes = buildItemBoxes(i, scale, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(s(boxes[0].name), "ZDJE");
    EXPECT_EQ(boxes[0].rect, QRect(40, 20, 160, 16));

    i.fitParam = QStringLiteral("26");
    boxes = buildItemBoxes(i, scale, true);
    ASSERT_EQ(boxes.size(), 4u);
    const int pitch = scale.toPixels(26);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s(boxes[k].name), "ZDJER" + std::to_string(k + 1));
        EXPECT_EQ(boxes[k].rect, QRect(40 + k * pitch, 20, pitch, 16));
        EXPECT_EQ(s(boxes[k].text), std::string(1, char('1' + k)));
    }
}

TEST(ItemBoxes, WrappedTextGivesOneBoxPerLineOnePitchApart)
{
    const ViewScale scale(0.25);
    DesignItem i;
    i.code = QStringLiteral("ZDYT");
    i.initValue = QStringLiteral("一二三四五六七八九十甲乙丙"); // 13 characters, 26 bytes
    i.breakNum = QStringLiteral("6");
    i.x = 0;
    i.y = 100;
    i.w = 300;
    i.h = 40;
    i.fontSize = 12;
    i.breakFontSize = 9;
    for (const bool full : {true, false}) {
        const auto boxes = buildItemBoxes(i, scale, full);
        ASSERT_EQ(boxes.size(), 3u);
        const int pitch = scale.toPixels(full ? 45 : 50);
        const char *texts[] = {"一二三四五六", "七八九十甲乙", "丙"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s(boxes[k].name), "ZDYTL" + std::to_string(k));
            EXPECT_EQ(s(boxes[k].text), texts[k]);
            EXPECT_EQ(boxes[k].rect.top(), 40 + k * pitch);
            EXPECT_EQ(boxes[k].fontSize, 9);
        }
    }
    i.lineHeight = 60;
    EXPECT_EQ(buildItemBoxes(i, scale, true)[1].rect.top(), 40 + scale.toPixels(60));
    // A text within 2 × BreakNum bytes stays one box at the item's size.
    i.initValue = QStringLiteral("ab中");
    i.breakNum = QStringLiteral("2");
    const auto one = buildItemBoxes(i, scale, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].fontSize, 12);
}

TEST(ItemBoxes, WithoutStoredSizeTheEntryScreenSizeIsTakenAsPixels)
{
    DesignItem i;
    i.code = QStringLiteral("A");
    i.initValue = QStringLiteral("x");
    i.srcW = 90;
    i.srcH = 24;
    const auto boxes = buildItemBoxes(i, ViewScale(0.25), true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect.size(), QSize(90, 24));
}

// ---------------------------------------------------------------------------------------------

class DesignStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.answers().setOnUnanswered(
            [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
        Database &db = home.db();
        clearTemplates(db);
        addTemplate(db, 12, kKind, QStringLiteral("样板"), {{"PWidth", 0}, {"PHeight", 0}});
        int ord = 0;
        for (const char *code : {"A", "B", "C"}) {
            addCatalogueItem(db, kKind, QLatin1String(code), ++ord);
        }
        addControl(db, 12, QStringLiteral("A"), {{"CtlX", 300}, {"CtlY", 500}, {"CtlW", 5}, {"CtlH", 40}});
        addControl(db, 12, QStringLiteral("B"), {{"CtlX", 150}, {"CtlY", 600}, {"CtlW", 6}, {"CtlH", 40}});
        addControl(db, 12, QStringLiteral("C"), {{"CtlX", 420}, {"CtlY", 700}, {"CtlW", 0}, {"CtlH", 0}});
        store.loadTemplate();
    }
    qint64 value(const QString &code, const QString &column)
    {
        return home.db()
            .scalar(QStringLiteral("select ") + column + QStringLiteral(" from ckControl where CheckTypeID=12 and CtlName=?"),
                    {code})
            .value_or(QVariant())
            .toLongLong();
    }
    TempHome home;
    DesignStore store{home.ctx(), 12};
};

TEST_F(DesignStoreTest, EmptySizesShowAsTheDefaults)
{
    const auto t = store.loadTemplate();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pageWidth, 2300);
    EXPECT_EQ(t->pageHeight, 1270);
    EXPECT_EQ(s(t->kind), "支票");
    EXPECT_FALSE(DesignStore(home.ctx(), 99).loadTemplate());
}

TEST_F(DesignStoreTest, SavingOneFieldWritesOnlyAChange)
{
    EXPECT_EQ(s(store.saveField(QStringLiteral("A"), QStringLiteral("CtlX"), QStringLiteral("310"))),
              "A:CtlX=310属性保存成功~");
    EXPECT_EQ(value(QStringLiteral("A"), QStringLiteral("CtlX")), 310);
    EXPECT_TRUE(store.saveField(QStringLiteral("A"), QStringLiteral("CtlX"), QStringLiteral("310")).isEmpty());
    // A column outside the design columns is never written.
    EXPECT_TRUE(store.saveField(QStringLiteral("A"), QStringLiteral("CheckTypeID"), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(store.saveField(QStringLiteral("A"), QStringLiteral("CtlX=0;--"), QStringLiteral("1")).isEmpty());
    // Two rows for one item: the save is refused with the item and template named.
    addControl(home.db(), 12, QStringLiteral("A"), {{"CtlX", 1}});
    EXPECT_TRUE(store.saveField(QStringLiteral("A"), QStringLiteral("CtlX"), QStringLiteral("320")).isEmpty());
    EXPECT_EQ(s(home.answers().lastMessage()), "保存出错,同一个项目多条记录=！A,12");
}

TEST_F(DesignStoreTest, MovesShiftEachSelectedItemByTheStep)
{
    EXPECT_EQ(store.moveItems({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("CtlY"), -5), 2);
    EXPECT_EQ(value(QStringLiteral("A"), QStringLiteral("CtlY")), 495);
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlY")), 595);
    EXPECT_EQ(store.moveItems({QStringLiteral("A")}, QStringLiteral("CtlX"), 5), 1);
    EXPECT_EQ(value(QStringLiteral("A"), QStringLiteral("CtlX")), 305);
    // Never off the page: a move past an edge stops at it.
    home.db().exec(QStringLiteral("update ckControl set CtlX=3, CtlY=2998 where CtlName='B'"));
    EXPECT_EQ(store.moveItems({QStringLiteral("B")}, QStringLiteral("CtlX"), -5), 1);
    EXPECT_EQ(store.moveItems({QStringLiteral("B")}, QStringLiteral("CtlY"), 5), 1);
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlX")), 0);
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlY")), 3000);
    // An item with two rows is reported with the statement and counts as not moved.
    addControl(home.db(), 12, QStringLiteral("C"), {{"CtlX", 1}});
    EXPECT_EQ(store.moveItems({QStringLiteral("C")}, QStringLiteral("CtlX"), 5), 0);
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("修改错误！")));
}

TEST_F(DesignStoreTest, BatchAlignAndSizes)
{
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(s(store.alignTo(abc, QStringLiteral("CtlX"), DesignStore::Extreme::Min, 0,
                              QStringLiteral("批量修改最左对齐成功！"))),
              "3批量修改最左对齐成功！");
    for (const QString &c : abc)
        EXPECT_EQ(value(c, QStringLiteral("CtlX")), 150);
    // "-宽" by 5 leaves a width of 5 alone and names it; 6 becomes 1.
    EXPECT_EQ(s(store.shrinkAll({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("CtlW"), 5,
                                QStringLiteral("个批量减宽成功！"))),
              "1个批量减宽成功！");
    EXPECT_EQ(value(QStringLiteral("A"), QStringLiteral("CtlW")), 5);
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlW")), 1);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("A的CtlW更新失败！")));
    // Widest of widths that are all 0 or less: 120.
    home.db().exec(QStringLiteral("update ckControl set CtlW=0"));
    EXPECT_EQ(s(store.alignTo(abc, QStringLiteral("CtlW"), DesignStore::Extreme::Max, 120,
                              QStringLiteral("批量修改等量宽度（最宽）成功！"))),
              "3批量修改等量宽度（最宽）成功！");
    EXPECT_EQ(value(QStringLiteral("C"), QStringLiteral("CtlW")), 120);
    // Aligning to a value that no item has writes nothing (never clears every item).
    home.db().exec(QStringLiteral("update ckControl set CtlY=null"));
    EXPECT_EQ(s(store.alignTo(abc, QStringLiteral("CtlY"), DesignStore::Extreme::Min, 0, QStringLiteral("x"))),
              "影响了0个项目！");
}

TEST_F(DesignStoreTest, DistributionStartsFromTheFirstItem)
{
    home.db().exec(QStringLiteral("update ckControl set CtlX=100 where CtlName='A'"));
    EXPECT_EQ(s(store.distribute({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                 QStringLiteral("CtlX"), 40)),
              "2个等宽分布修改成功！");
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlX")), 140);
    EXPECT_EQ(value(QStringLiteral("C"), QStringLiteral("CtlX")), 180);
    EXPECT_EQ(s(store.distribute({QStringLiteral("NONE"), QStringLiteral("B")}, QStringLiteral("CtlX"), 40)),
              "没有找到第一个项目的距左参数,中断分布动作！");
    EXPECT_EQ(value(QStringLiteral("B"), QStringLiteral("CtlX")), 140);
}

TEST_F(DesignStoreTest, BillSizeIsStoredOnlyWithinTheLimits)
{
    const struct {
        const char *w, *h;
        bool ok;
    } cases[] = {{"23", "32", true}, {"23", "32.04", false}, {"23", "32.1", false}, {"30.1", "12", false}};
    for (const auto &c : cases) {
        home.db().exec(QStringLiteral("update CKTypeTable set PWidth=1,PHeight=1"));
        const BillSizeCheck r = store.saveBillSize(QString::fromUtf8(c.w), QString::fromUtf8(c.h));
        EXPECT_EQ(r.ok, c.ok) << c.h;
        const int stored = home.db().scalar(QStringLiteral("select PHeight from CKTypeTable where CheckTypeID=12"))->toInt();
        EXPECT_EQ(stored, c.ok ? 3200 : 1) << c.h;
    }
}

TEST_F(DesignStoreTest, GroupsWithAStarMatchTheListLines)
{
    const QStringList all{QStringLiteral("数量一=A"), QStringLiteral("金额=B"), QStringLiteral("数量二=C")};
    EXPECT_EQ(store.groupLines(QStringLiteral("数量*"), all), (QStringList{all[0], all[2]}));
    home.db().exec(QStringLiteral("update NameDict set Groups='G' where CtlName in ('A','C')"));
    EXPECT_EQ(store.groupLines(QStringLiteral("G"), all).size(), 2);
    EXPECT_EQ(store.groupLines(QStringLiteral("G' or '1'='1"), all).size(), 0);
    EXPECT_EQ(s(codeOfLine(QStringLiteral("a=b=CODE"))), "CODE");
}

TEST_F(DesignStoreTest, SampleTextIsSharedByTheKind)
{
    EXPECT_TRUE(store.updateSampleText(QStringLiteral("A"), QStringLiteral(" 样本 ")));
    EXPECT_EQ(s(home.db().scalar(QStringLiteral("select CtlData from NameDict where CtlName='A'"))->toString()), "样本");
    EXPECT_FALSE(store.updateSampleText(QStringLiteral("NONE"), QStringLiteral("x")));
}

TEST_F(DesignStoreTest, FullLoadStoresMissingSizesFromTheScreenSize)
{
    const ViewScale scale(0.25);
    for (const DesignItem &i : store.items())
        store.fillMissingSizes(i, scale);
    EXPECT_EQ(value(QStringLiteral("C"), QStringLiteral("CtlW")), scale.toTenths(100));
    EXPECT_EQ(value(QStringLiteral("C"), QStringLiteral("CtlH")), scale.toTenths(20));
    EXPECT_EQ(value(QStringLiteral("A"), QStringLiteral("CtlW")), 5);
}

TEST(DesignPictures, OnlyFilesInsideTheImageFolder)
{
    TempHome home;
    const QString dir = home.ctx().paths().imageDir();
    EXPECT_FALSE(pictureInImageFolder(dir, QStringLiteral("sys_exZX.jpg")).isEmpty());
    EXPECT_FALSE(pictureInImageFolder(dir, QStringLiteral("sys_exHX.jpg")).isEmpty());
    EXPECT_TRUE(pictureInImageFolder(dir, QStringLiteral("../Data/EPData.ini")).isEmpty());
    EXPECT_TRUE(pictureInImageFolder(dir, QStringLiteral("/etc/passwd")).isEmpty());
    EXPECT_TRUE(pictureInImageFolder(dir, QStringLiteral("..\\Config.ini")).isEmpty());
    EXPECT_TRUE(pictureInImageFolder(dir, QStringLiteral("missing.jpg")).isEmpty());
}
