// The overall offset: loading by id with defaults for empty values, the save statement and
// its three messages, arrow steps and bounds, the feed direction, and the calibration reading.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "design/geometry/OffsetModel.h"
#include "design/geometry/ui/TfrmPrintOffset.h"

#include "core/Database.h"

#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::design;
using namespace quillet::test;

namespace {

// Exercises OffsetModel and the TfrmPrintOffset window over a temporary home holding two
// templates: id 5, 2400 wide, and id 6, whose HVPrint, XMove and PWidth are null. Each test acts
// through the model or the window's widgets and then reads the stored CKTypeTable column back with
// the fixture's column helper, so what is checked is the saved row rather than only the widgets.
// Any prompt the scripted answerer has no answer for fails the running test.
std::string s(const QString &t)
{
    return t.toStdString();
}

class OffsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.answers().setOnUnanswered(
            [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
        clearTemplates(home.db());
        // Template 5's width of 2400 is shown by the window as 24 cm, so one stored unit is 0.1
        // mm.
        addTemplate(home.db(), 5, QStringLiteral("支票"), QStringLiteral("甲"), {{"PWidth", 2400}, {"PHeight", 800}});
        addTemplate(home.db(), 6, QStringLiteral("电汇单"), QStringLiteral("乙"),
                    {{"HVPrint", QVariant()}, {"XMove", QVariant()}, {"PWidth", QVariant()}});
    }
    // A missing row gives a null QVariant, so toInt reads 0 and toString an empty string.
    QVariant column(int id, const char *name)
    {
        return home.db()
            .scalar(QStringLiteral("select ") + QLatin1String(name) + QStringLiteral(" from CKTypeTable where CheckTypeID=?"), {id})
            .value_or(QVariant());
    }
    TempHome home;
};

} // namespace

TEST_F(OffsetTest, EmptyValuesLoadAsDefaultsAndPortraitSavesAsZero)
{
    OffsetModel model(home.ctx());
    const auto v = model.load(6);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->xMove, 0);
    EXPECT_EQ(v->pWidth, 2300);
    EXPECT_FALSE(v->landscape);
    // Saving the loaded defaults over the null columns reports Changed and writes portrait as "0".
    EXPECT_EQ(model.save(6, *v), OffsetSave::Changed);
    EXPECT_EQ(s(column(6, "HVPrint").toString()), "0");
    EXPECT_EQ(column(6, "PWidth").toInt(), 2300);

    // A stored '2' loads as landscape, and saving writes it back as "1".
    home.db().exec(QStringLiteral("update CKTypeTable set HVPrint='2' where CheckTypeID=6"));
    const auto l = model.load(6);
    EXPECT_TRUE(l->landscape);
    model.save(6, *l);
    EXPECT_EQ(s(column(6, "HVPrint").toString()), "1");
}

TEST_F(OffsetTest, SaveOutcomesAndMessages)
{
    OffsetModel model(home.ctx());
    // Id 77 has no row, yet saving reports Unchanged; id 0, no template chosen, gets NoTemplate
    // instead.
    EXPECT_EQ(model.save(77, OffsetValues{}), OffsetSave::Unchanged);
    EXPECT_EQ(s(offsetSaveMessage(OffsetSave::Unchanged)), "票据整体属性没有变动！");
    EXPECT_EQ(s(offsetSaveMessage(OffsetSave::Changed)), "票据整体属性修改成功！");
    EXPECT_EQ(s(offsetSaveMessage(OffsetSave::Failed)), "票据整体属性量修改出错！");
    EXPECT_EQ(model.save(0, OffsetValues{}), OffsetSave::NoTemplate);
    // Only enabled templates with a name are listed.
    home.db().exec(QStringLiteral("update CKTypeTable set Visiable='停用隐藏' where CheckTypeID=6"));
    const auto list = model.templates();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, 5);
}

TEST_F(OffsetTest, ThreeUpClicksStoreMinus30WithTheHint)
{
    TfrmPrintOffset w(home.ctx(), 5);
    w.show();
    // Each up click subtracts one arrow step and saves at once: three clicks give -30, so a step
    // is 10 units (1 mm), the Y label shows 0.3 cm as a positive distance, and the title carries
    // the save message.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w.btUp, Qt::LeftButton);
    EXPECT_EQ(column(5, "YMove").toInt(), -30);
    EXPECT_EQ(s(w.lbMoveY->text()), "=0.3厘米");
    EXPECT_EQ(s(w.windowTitle()), "票据整体属性修改成功！");
    QTest::mouseClick(w.btRight, Qt::LeftButton);
    EXPECT_EQ(column(5, "XMove").toInt(), 10);
    EXPECT_EQ(s(w.lbWidth->text()), "=24厘米");
}

TEST_F(OffsetTest, ArrowsStopAtTheBounds)
{
    // Both offsets start 5 units inside the ±3000 bound, so one step of 10 would overshoot.
    home.db().exec(QStringLiteral("update CKTypeTable set XMove=2995, YMove=-2995 where CheckTypeID=5"));
    TfrmPrintOffset w(home.ctx(), 5);
    w.show();
    for (int i = 0; i < 2; ++i) {
        // The first pass clamps 3005 and -3005 to the bound; the second leaves them there and the
        // title still shows the success message.
        w.arrowClick(kArrowStep, -kArrowStep);
        EXPECT_EQ(column(5, "XMove").toInt(), 3000);
        EXPECT_EQ(column(5, "YMove").toInt(), -3000);
        EXPECT_EQ(s(w.windowTitle()), "票据整体属性修改成功！");
    }
}

TEST_F(OffsetTest, NoTemplateRefusesArrowsAndSave)
{
    clearTemplates(home.db());
    // With no templates the list is empty, and the arrows and the save button each answer with
    // their own message instead of changing the spin boxes.
    TfrmPrintOffset w(home.ctx(), 0);
    w.show();
    EXPECT_EQ(w.listCheckTypeName->count(), 0);
    w.arrowClick(kArrowStep, 0);
    EXPECT_EQ(s(home.answers().lastMessage()), "请在左侧选择要设置的快递单据！");
    EXPECT_EQ(w.XMove->value(), 0);
    QTest::mouseClick(w.btSaveMove, Qt::LeftButton);
    EXPECT_EQ(s(home.answers().lastMessage()), "请选择要设置的票据类型！");
}

TEST_F(OffsetTest, AGoneTemplateSaysSoAndLoadsTheFirst)
{
    TfrmPrintOffset w(home.ctx(), 7);
    w.show();
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("没有找到编号为7的票据，请查看是否存在或被隐藏。")));
    EXPECT_EQ(w.templateId(), 5); // 支票（甲） sorts first
    EXPECT_EQ(s(w.lbTypeName->text()), "当前调整：支票（甲）");
}

TEST_F(OffsetTest, TwoTemplatesOfOneNameLoadAndSaveTheirOwnRow)
{
    // Template 9 repeats template 5's name and suffix, so the window must load and save by id: row
    // 9 takes 130 while row 5 keeps 0.
    addTemplate(home.db(), 9, QStringLiteral("支票"), QStringLiteral("甲"), {{"XMove", 120}});
    TfrmPrintOffset w(home.ctx(), 9);
    w.show();
    EXPECT_EQ(w.templateId(), 9);
    EXPECT_EQ(w.XMove->value(), 120);
    w.XMove->setValue(130);
    QTest::mouseClick(w.btSaveMove, Qt::LeftButton);
    EXPECT_EQ(s(home.answers().lastMessage()), "票据整体属性修改成功！");
    EXPECT_EQ(column(9, "XMove").toInt(), 130);
    EXPECT_EQ(column(5, "XMove").toInt(), 0);
}

TEST_F(OffsetTest, LandscapeChoiceIsSavedAsOne)
{
    TfrmPrintOffset w(home.ctx(), 6);
    w.show();
    // Template 6's null HVPrint shows as the portrait radio checked.
    EXPECT_TRUE(w.rdZX->isChecked());
    w.rdHX->setChecked(true);
    QTest::mouseClick(w.btSaveMove, Qt::LeftButton);
    EXPECT_EQ(s(column(6, "HVPrint").toString()), "1");
    // The save button reports through a message box, unlike the arrow clicks, so the title keeps
    // the current-template label.
    EXPECT_EQ(s(w.windowTitle()), "当前调整：电汇单（乙）");
}

TEST_F(OffsetTest, TheCalibrationReadingIsAddedToTheOffset)
{
    home.db().exec(QStringLiteral("update CKTypeTable set XMove=20, YMove=-10 where CheckTypeID=5"));
    TfrmPrintOffset w(home.ctx(), 5);
    w.show();
    w.edtCalX->setValue(15);
    w.edtCalY->setValue(-25);
    // The reading is added to the stored offset: 20 + 15 = 35 and -10 + -25 = -35; the reading
    // field is then reset to 0, so clicking again would add nothing.
    QTest::mouseClick(w.btApplyCalibration, Qt::LeftButton);
    EXPECT_EQ(column(5, "XMove").toInt(), 35);
    EXPECT_EQ(column(5, "YMove").toInt(), -35);
    EXPECT_EQ(w.edtCalX->value(), 0);
}

TEST_F(OffsetTest, FeedPicturesShowAndTheLinkNeedsAServiceAddress)
{
    TfrmPrintOffset w(home.ctx(), 5);
    w.show();
    emit w.lbHaveALook1->linkActivated(QStringLiteral("#"));
    emit w.lbHaveALook2->linkActivated(QStringLiteral("#"));
    EXPECT_FALSE(home.answers().sawMessage(QStringLiteral("没有有效的图片文件~")));
    emit w.Label25->linkActivated(QStringLiteral("#")); // no service address: nothing happens
    // An empty messages list shows that neither picture link nor the service link raised any
    // prompt.
    EXPECT_TRUE(home.answers().messages().isEmpty());
}
