#include <QDir>
#include <QFile>
// The bill form frame: entry controls laid over the picture from the cache file, values read
// back for printing, free tick boxes, the form's size and place, template choice, printing.

#include "BillFixture.h"
#include "support/TestSupport.h"

#include "bills/PrintSurface.h"
#include "bills/ui/BillFormBase.h"
#include "core/IniFile.h"
#include "core/ui/WindowState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kCheque = QStringLiteral("支票");

// A bill form with a few entry controls, as the real forms add them.
class TestForm : public BillFormBase {
public:
    explicit TestForm(AppContext &ctx) : BillFormBase(ctx, QStringLiteral("支票"), QStringLiteral("fmTest"))
    {
        inComp = add<QLineEdit>("zdInComp");
        remark = add<QPlainTextEdit>("zdRemark");
        purpose = add<QComboBox>("zdYT");
        purpose->setEditable(true);
        flag = add<QCheckBox>("zdFlag");
        noKeys = add<QLineEdit>("zdNoKeys");
        emptyX = add<QLineEdit>("zdEmptyX");
        other = add<QLineEdit>("zdOther");
        other->setGeometry(1, 2, 3, 4);
        date = add<QDateEdit>("zdDate");
    }
    template <class W>
    W *add(const char *name)
    {
        auto *w = new W(panelImgBg);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    QString skipped;
    QLineEdit *inComp, *noKeys, *emptyX, *other;
    QPlainTextEdit *remark;
    QComboBox *purpose;
    QCheckBox *flag;
    QDateEdit *date;

protected:
    bool skipPrintItem(const QString &code) const override { return code.compare(skipped, Qt::CaseInsensitive) == 0; }
};

class BillFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTemplates(home.db());
        addTemplate(home.db(), 12, kCheque, QStringLiteral("工行"), {{"CheckBoxs", "A,B,C"}, {"ImgFile", "zp.jpg"}});
        for (const char *code : {"ZDINCOMP", "ZDREMARK", "ZDYT", "ZDFLAG", "ZDNOKEYS", "ZDEMPTYX", "ZDDATE"})
            addCatalogueItem(home.db(), kCheque, QString::fromLatin1(code), ++order);
        addCatalogueItem(home.db(), kCheque, QStringLiteral("DEFCHECK1"), ++order, QStringLiteral("CHECKBOX"));
        addControl(home.db(), 12, QStringLiteral("zdInComp"),
                   {{"SrcX", 100}, {"SrcY", 40}, {"SrcW", 200}, {"SrcH", 20}, {"InitValue", "abc"},
                    {"CtlX", 300}, {"CtlY", 200}});
        addControl(home.db(), 12, QStringLiteral("zdRemark"), {{"NeedShow", 0}, {"InitValue", "备注"}});
        addControl(home.db(), 12, QStringLiteral("zdYT"), {{"SrcX", 5}, {"InitValue", "货款"}, {"CtlX", 300}, {"CtlY", 400}});
        addControl(home.db(), 12, QStringLiteral("zdFlag"), {{"InitValue", "0"}, {"CtlX", 300}, {"CtlY", 600}});
        addControl(home.db(), 12, QStringLiteral("zdEmptyX"), {{"SrcX", QVariant()}, {"SrcY", 70}});
        addControl(home.db(), 12, QStringLiteral("zdDate"), {});
        addControl(home.db(), 12, QStringLiteral("DEFCHECK1"), {{"SrcX", 400}, {"SrcY", 300}, {"SrcW", 60}});
    }

    TempHome home;
    int order = 0;
};

} // namespace

TEST_F(BillFormTest, LaysEntryControlsOverThePicture)
{
    TestForm form(home.ctx());
    ASSERT_TRUE(form.openDefaultTemplate());
    EXPECT_EQ(form.currentTemplateId(), 12);
    EXPECT_EQ(home.ctx().CurrentCheckTypeId, 12);

    EXPECT_EQ(form.inComp->geometry(), QRect(100, 40, 200, 20));
    EXPECT_FALSE(form.inComp->isHidden());
    EXPECT_EQ(form.inComp->text(), QStringLiteral("abc"));
    EXPECT_TRUE(form.remark->isHidden());
    EXPECT_EQ(form.remark->toPlainText(), QStringLiteral("备注")); // the default goes in even when hidden
    EXPECT_EQ(form.purpose->currentText(), QStringLiteral("货款"));
    EXPECT_TRUE(form.flag->isChecked()); // any default ticks a tick box, "0" too
    EXPECT_TRUE(form.noKeys->isHidden()); // no row in the template: hidden
    EXPECT_EQ(form.emptyX->geometry(), QRect(30, 70, 100, 20)); // an empty x takes the default 30
    EXPECT_FALSE(form.other->isHidden()); // not an item of the kind: left alone
    EXPECT_EQ(form.other->geometry(), QRect(1, 2, 3, 4));

    // The free tick boxes: built from the template, placed like any item.
    ASSERT_EQ(form.freeCheckBoxes().size(), 3);
    EXPECT_EQ(form.freeCheckBoxes()[1]->objectName(), QStringLiteral("DEFCHECK1"));
    EXPECT_EQ(form.freeCheckBoxes()[1]->text(), QStringLiteral("B"));
    EXPECT_EQ(form.freeCheckBoxes()[1]->geometry(), QRect(400, 300, 60, 20));
    EXPECT_FALSE(form.freeCheckBoxes()[1]->isHidden());
    EXPECT_TRUE(form.freeCheckBoxes()[0]->isHidden());

    // Switching back after a change puts the defaults in again.
    form.inComp->setText(QStringLiteral("changed"));
    form.reloadLayout();
    EXPECT_EQ(form.inComp->text(), QStringLiteral("abc"));
}

TEST_F(BillFormTest, ReadsValuesForPrinting)
{
    TestForm form(home.ctx());
    ASSERT_TRUE(form.openDefaultTemplate());
    form.remark->setPlainText(QStringLiteral("看不见"));
    form.freeCheckBoxes()[1]->setChecked(true);

    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("ZDINCOMP")), QStringLiteral("abc"));
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdRemark")), QString()); // hidden
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdyt")), QStringLiteral("货款"));
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdFlag")), QStringLiteral("√"));
    form.flag->setChecked(false);
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdFlag")), QString());
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("defcheck1")), QStringLiteral("√"));
    EXPECT_EQ(form.getControlValue(&form, QStringLiteral("tbcCheckTypeName")), QString()); // not a value control
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("QTabBartype not suported(getControlValue)")));

    // A control the form does not have: empty, logged once.
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdNone")), QString());
    EXPECT_EQ(form.getControlValue(form.panelImgBg, QStringLiteral("zdNone")), QString());
    IniFile debug(home.ctx().paths().debugIni());
    int logged = 0;
    for (const QString &key : debug.keys(QStringLiteral("debug")))
        if (key.startsWith(QStringLiteral("getControlValue-"))) {
            ++logged;
            EXPECT_EQ(debug.value(QStringLiteral("debug"), key), QStringLiteral("zdNone=nil  not found."));
        }
    EXPECT_EQ(logged, 1);
}

TEST_F(BillFormTest, FreeTickBoxes)
{
    TestForm form(home.ctx());
    form.loadCheckBox(QStringLiteral(" A,B,C "));
    const auto boxes = form.freeCheckBoxes();
    ASSERT_EQ(boxes.size(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(boxes[n]->objectName(), QStringLiteral("DEFCHECK%1").arg(n));
        EXPECT_EQ(boxes[n]->toolTip(), boxes[n]->text());
        EXPECT_EQ(boxes[n]->pos(), QPoint(n * 20, n * 30));
        EXPECT_TRUE(boxes[n]->isHidden());
        EXPECT_EQ(boxes[n]->palette().color(QPalette::Window), QColor(255, 185, 185));
    }
    boxes[0]->setChecked(true);
    boxes[2]->setChecked(true);
    EXPECT_EQ(form.getItemCheckTitle(), QStringLiteral("A,C"));
    boxes[2]->setChecked(false);
    form.setItemCheckTitle(QStringLiteral("B"));
    EXPECT_EQ(form.getItemCheckTitle(), QStringLiteral("A,B"));
    form.setItemCheckTitle(QString());
    EXPECT_EQ(form.getItemCheckTitle(), QString());

    // The same boxes serve the next template; an empty list still makes one box.
    form.loadCheckBox(QString());
    ASSERT_EQ(form.freeCheckBoxes().size(), 1);
    EXPECT_EQ(form.freeCheckBoxes()[0], boxes[0]);
    EXPECT_EQ(form.freeCheckBoxes()[0]->text(), QString());
}

TEST_F(BillFormTest, FixedSizeFromThePicture)
{
    TestForm form(home.ctx());
    ASSERT_TRUE(form.openDefaultTemplate());
    EXPECT_EQ(form.width(), 780);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.height(),
              420 + form.panelTab->height() + form.toolBarCheck->height() + form.shortbar->height());
    EXPECT_EQ(form.bgImage->geometry(), QRect(0, 0, 780, 420));
    EXPECT_EQ(form.shortbar->geometry(), QRect(0, 420, 780, form.shortbar->height()));
    EXPECT_EQ(form.panelCheckArea->y(), form.panelTab->geometry().bottom() + 1);
}

TEST_F(BillFormTest, PictureOrItsAbsenceIsShown)
{
    // No picture at all in Image/, not even the shipped default one.
    for (const QString &f : QDir(home.ctx().paths().imageDir()).entryList(QDir::Files))
        QFile::remove(home.ctx().paths().imageDir() + f);
    {
        TestForm form(home.ctx());
        ASSERT_TRUE(form.openDefaultTemplate());
        EXPECT_TRUE(form.bgImage->pixmap().isNull());
        EXPECT_EQ(form.bgImage->text(), QStringLiteral("模板图片不存在：zp.jpg"));
    }
    QImage picture(780, 420, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(home.ctx().paths().imageDir() + QStringLiteral("zp.jpg"), "PNG"));
    // A name with folders in it is looked up in Image/ all the same.
    home.db().exec(QStringLiteral("update CKTypeTable set ImgFile='../../elsewhere/zp.jpg'"));
    TestForm form(home.ctx());
    ASSERT_TRUE(form.openDefaultTemplate());
    EXPECT_EQ(form.bgImage->pixmap().size(), QSize(780, 420));
}

TEST_F(BillFormTest, KeepsItsPlaceInConfigIni)
{
    IniFile &ini = home.ctx().userIni();
    ini.setValue(QStringLiteral("FMTEST"), QStringLiteral("PositionX"), QStringLiteral("120"));
    ini.setValue(QStringLiteral("FMTEST"), QStringLiteral("PositionY"), QStringLiteral("80"));
    ini.setValue(QStringLiteral("FMTEST"), QStringLiteral("PositionBar"), QStringLiteral("bottom"));
    {
        TestForm form(home.ctx());
        ASSERT_TRUE(form.openDefaultTemplate());
        form.show();
        // The saved place, kept on the screen (the test screen is smaller than the form).
        EXPECT_EQ(form.pos(), keepOnScreen(QPoint(120, 80), form.frameGeometry().size(),
                                           form.screen()->availableGeometry()));
        EXPECT_TRUE(form.barAtBottom());
        EXPECT_EQ(form.btUpOrDown->text(), QStringLiteral("上"));
        EXPECT_GT(form.toolBarCheck->y(), form.panelCheckArea->y());
        form.btUpOrDown->click();
        EXPECT_EQ(form.btUpOrDown->text(), QStringLiteral("下"));
        EXPECT_EQ(form.toolBarCheck->y(), 0);
        form.move(30, 40);
        form.close();
        EXPECT_EQ(home.ctx().CurrentCheckTypeId, -1);
    }
    IniFile saved(home.ctx().paths().configIni());
    EXPECT_EQ(saved.value(QStringLiteral("FMTEST"), QStringLiteral("PositionX")), QStringLiteral("30"));
    EXPECT_EQ(saved.value(QStringLiteral("FMTEST"), QStringLiteral("PositionY")), QStringLiteral("40"));
    EXPECT_EQ(saved.value(QStringLiteral("FMTEST"), QStringLiteral("PositionBar")), QStringLiteral("top"));
}

TEST_F(BillFormTest, ChoosesTemplatesByBoxAndTab)
{
    addTemplate(home.db(), 13, kCheque, QStringLiteral("农行"), {{"IsDefault", "0"}, {"CheckBoxs", "X"}});
    addControl(home.db(), 13, QStringLiteral("zdInComp"), {{"SrcX", 7}, {"SrcY", 8}});
    TestForm form(home.ctx());
    ASSERT_TRUE(form.openDefaultTemplate());
    EXPECT_EQ(form.cbFirstTypeName->currentText(), QStringLiteral("工行"));
    ASSERT_EQ(form.tbcCheckTypeName->count(), 3);
    EXPECT_EQ(form.tbcCheckTypeName->tabText(0), QStringLiteral("工行"));
    EXPECT_EQ(form.tbcCheckTypeName->tabText(2), QStringLiteral("配置常用模板"));

    emit form.tbcCheckTypeName->tabBarClicked(1);
    EXPECT_EQ(form.currentTemplateId(), 13);
    EXPECT_EQ(form.cbFirstTypeName->currentText(), QStringLiteral("农行"));
    EXPECT_EQ(form.inComp->pos(), QPoint(7, 8));
    EXPECT_EQ(form.getItemCheckTitle(), QString());
    EXPECT_EQ(form.freeCheckBoxes().size(), 1);

    int configured = 0;
    QObject::connect(&form, &BillFormBase::configureCommonTemplates, [&](int id) { configured = id; });
    emit form.tbcCheckTypeName->tabBarClicked(2);
    EXPECT_EQ(configured, 13);
    EXPECT_EQ(form.tbcCheckTypeName->currentIndex(), 1);

    form.tbcCheckTypeName->addTab(QStringLiteral("旧名"));
    emit form.tbcCheckTypeName->tabBarClicked(3);
    EXPECT_EQ(home.answers().lastMessage(),
              QStringLiteral("模板(旧名)不存在或被重命名了，请关闭填单界面并重新填开,以刷新模板列表！"));
    EXPECT_EQ(form.currentTemplateId(), 13);
}

TEST_F(BillFormTest, NoTemplateMeansTheFormCloses)
{
    clearTemplates(home.db());
    TestForm form(home.ctx());
    EXPECT_FALSE(form.openDefaultTemplate());
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有找到任何启用的【支票】模板！"));
}

TEST_F(BillFormTest, PrintsWhatIsShown)
{
    TestForm form(home.ctx());
    RecordingSurface surface(254, 254, 0);
    form.setPrintSurface(&surface);
    ASSERT_TRUE(form.openDefaultTemplate());
    form.remark->setPlainText(QStringLiteral("看不见"));
    form.skipped = QStringLiteral("ZDYT");

    ASSERT_EQ(form.PrintPrepare(), PrepareResult::Ready);
    ASSERT_TRUE(form.PrinterTransBegin(1));
    const SendResult r = form.SendCheckToPrinter();
    ASSERT_TRUE(form.PrinterTransEnd());

    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(surface.texts().size(), 2u);
    EXPECT_EQ(surface.texts()[0].text, QStringLiteral("abc"));
    EXPECT_EQ(surface.texts()[0].x, 300);
    EXPECT_EQ(surface.texts()[0].y, 200);
    EXPECT_EQ(surface.texts()[1].text, QStringLiteral("√"));
    EXPECT_EQ(surface.jobs()[0].title, QStringLiteral("Tarnvik支票打印-工行"));
}

TEST(BillFormLines, DropDownLinesByScreenHeight)
{
    const std::pair<int, int> party[] = {{600, 23}, {799, 23}, {800, 35}, {899, 35}, {900, 50}, {1440, 50}};
    for (const auto &[h, lines] : party)
        EXPECT_EQ(BillFormBase::partyDropDownLines(h), lines) << h;
    EXPECT_EQ(BillFormBase::templateDropDownLines(1000), 26);
    EXPECT_EQ(BillFormBase::templateDropDownLines(1001), 35);
}
