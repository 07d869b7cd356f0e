// The template tools' windows: design mode (boxes, selection, drag with save on drop, moves,
// bill size), the preview (sample texts through the print engine, offsets, rulers), the
// picture window, the frame's commands and open bill forms laying themselves out again.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "design/geometry/PreviewRenderer.h"
#include "design/geometry/ui/DesignCommands.h"
#include "design/geometry/ui/TfmTemplateDesigner.h"
#include "design/geometry/ui/TfrmImageShow.h"
#include "design/geometry/ui/TfrmPrintOffset.h"
#include "design/geometry/ui/Tfm_PrintPreview.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillKind.h"
#include "bills/forms/ui/TfmCheckZP.h"
#include "core/Database.h"
#include "core/ui/Tfm_Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::design;
using namespace quillet::test;

namespace {

// Drives the design windows directly over template 12 of kind kKind, 2300 by 1270 units with a
// stored offset of 200, -100, holding items A, B and C with catalogue orders 3, 2 and 1, B
// wrapping every 3 characters and C spread by FitParam. Each test builds a window with the context
// and a fixed 96 dpi, calls its methods or clicks its widgets, then reads ckControl, CKTypeTable
// or NameDict to check what was stored. The design dialog runner and the calibration surface
// factory are set through free functions and outlive a test, so each one installed is cleared
// afterwards. A separate group re-lays an open bill form after design mode, and DesignShots saves
// screenshots only when QUILLET_SHOT_DIR names a folder.
const QString kKind = QStringLiteral("支票");

// Converts to std::string so gtest prints both sides readably when a comparison fails.
std::string s(const QString &t)
{
    return t.toStdString();
}

class DesignWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.answers().setOnUnanswered(
            [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
        Database &db = home.db();
        clearTemplates(db);
        // At 96 dpi the 230 by 127 mm page is 869 by 480 pixels, and the offset of 200, -100 (20
        // and -10 mm) is 76, -38 pixels, the numbers the designer and preview expect.
        addTemplate(db, 12, kKind, QStringLiteral("样板"), {{"PWidth", 2300}, {"PHeight", 1270}, {"XMove", 200}, {"YMove", -100}});
        addCatalogueItem(db, kKind, QStringLiteral("A"), 3);
        addCatalogueItem(db, kKind, QStringLiteral("B"), 2);
        addCatalogueItem(db, kKind, QStringLiteral("C"), 1);
        // B's eight characters wrap at 3 per line and C's four digits are spread by FitParam when
        // the preview draws these samples.
        db.exec(QStringLiteral("update NameDict set CtlData='一二三四五六七八' where CtlName='B'"));
        db.exec(QStringLiteral("update NameDict set CtlData='1234' where CtlName='C'"));
        // A at (1000, 501) is (378, 189) pixels: 100 mm and 50.1 mm at 96/25.4 pixels per mm; its
        // InitValue must not appear in the preview.
        addControl(db, 12, QStringLiteral("A"), {{"CtlX", 1000}, {"CtlY", 501}, {"CtlW", 300}, {"CtlH", 50}, {"InitValue", "X"}});
        addControl(db, 12, QStringLiteral("B"), {{"CtlX", 200}, {"CtlY", 300}, {"CtlW", 300}, {"CtlH", 50}, {"BreakNum", 3}});
        addControl(db, 12, QStringLiteral("C"), {{"CtlX", 200}, {"CtlY", 800}, {"CtlW", 300}, {"CtlH", 50}, {"FitParam", 35}});
        // A no-op runner keeps design commands from blocking on modal dialogs; TearDown clears it
        // again.
        setDesignDialogRunner([](QDialog &) {});
    }
    void TearDown() override { setDesignDialogRunner({}); }
    // Reads one ckControl column by item code; the row must exist, since the optional is
    // dereferenced unchecked.
    qint64 value(const QString &code, const char *column)
    {
        return home.db()
            .scalar(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ckControl where CtlName=?"), {code})
            ->toLongLong();
    }
    TempHome home;
};

} // namespace

TEST_F(DesignWindows, DesignerDrawsAt869PixelsAndDropsBackToTheSameValue)
{
    // Passing 96 fixes the dpi, so pixel expectations do not depend on the display.
    TfmTemplateDesigner w(home.ctx(), nullptr, 96);
    w.setCheckTypeID(12);
    ASSERT_TRUE(w.loadAll());
    w.show();
    EXPECT_EQ(s(w.LbTitle->text()), "【支票（样板）】打印设置");
    EXPECT_EQ(w.page->width(), 869);
    EXPECT_EQ(w.page->itemTopLeft(QStringLiteral("A")), QPoint(378, 189));
    EXPECT_EQ(w.lstAllCtlNames->count(), 3);
    EXPECT_EQ(s(w.lstAllCtlNames->item(0)->text()), "=A"); // CtlCName empty, highest order first

    // Picking a box selects it and loads its fields without saving anything.
    w.pressItem(QStringLiteral("A"));
    EXPECT_EQ(w.selectedCodes(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(w.edtCtlX->value(), 1000);
    EXPECT_EQ(value(QStringLiteral("A"), "CtlY"), 501);

    // Dropping at the pixel it was drawn at gives back 1000; the row is saved on drop.
    w.dragTo(QStringLiteral("A"), QPoint(378, 189), false);
    EXPECT_EQ(value(QStringLiteral("A"), "CtlX"), 1000);
    // Moving 22 pixels right saves a new X, and the status bar's fourth field reports the save.
    w.dragTo(QStringLiteral("A"), QPoint(400, 189), true);
    EXPECT_EQ(s(w.stateBar1[3]->text()).find("属性保存成功~") != std::string::npos, true);
    EXPECT_EQ(value(QStringLiteral("A"), "CtlX"), 1059);
    EXPECT_EQ(value(QStringLiteral("A"), "CtlY"), 500); // the view's grain
}

TEST_F(DesignWindows, DesignerBoxesFollowWrappingAndEvenWidth)
{
    TfmTemplateDesigner w(home.ctx(), nullptr, 96);
    w.setCheckTypeID(12);
    ASSERT_TRUE(w.loadAll());
    QStringList names;
    // Design boxes follow the drawn pieces: B's eight characters at 3 per line give BL0 to BL2,
    // C's four digits give CR1 to CR4, and unwrapped A keeps one box under its code.
    for (const ItemBox &b : w.page->boxes)
        names << b.name;
    EXPECT_TRUE(names.contains(QStringLiteral("A")));
    EXPECT_TRUE(names.contains(QStringLiteral("BL0")) && names.contains(QStringLiteral("BL2")));
    EXPECT_TRUE(names.contains(QStringLiteral("CR1")) && names.contains(QStringLiteral("CR4")));
}

TEST_F(DesignWindows, MovesSingleSaveAndSizeLimitsInTheWindow)
{
    TfmTemplateDesigner w(home.ctx(), nullptr, 96);
    w.setCheckTypeID(12);
    ASSERT_TRUE(w.loadAll());
    w.pressItem(QStringLiteral("A"));
    // The move saves the row and updates the edit field at once: 501 - 5 = 496.
    w.moveSelected(QStringLiteral("CtlY"), -1); // step 5
    EXPECT_EQ(value(QStringLiteral("A"), "CtlY"), 496);
    EXPECT_EQ(w.edtCtlY->value(), 496);

    w.setMultiple(true);
    // In multiple mode adding the entry "=B" extends the selection instead of replacing it, and
    // the update page is shown.
    w.addLine(QStringLiteral("=B"), false);
    EXPECT_EQ(w.selectedCodes().size(), 2);
    EXPECT_TRUE(w.PageControlUpdate->isVisibleTo(&w));
    // Saving X, Y, W and H needs exactly one selected item; with two, a refusal appears in the
    // status bar.
    w.saveXYWH();
    EXPECT_EQ(s(w.stateBar1[3]->text()), "单选一个项目才可以保存！");

    // Bill size is typed in centimetres and stored in 0.1 mm units: 32.04 cm is over the 32 cm
    // ceiling and refused, 32 cm is stored as 3200, and the Y field's maximum then follows the new
    // height.
    w.edtPWidth->setText(QStringLiteral("23"));
    w.edtPHeight->setText(QStringLiteral("32.04"));
    w.saveBillSize();
    EXPECT_EQ(s(home.answers().lastMessage()), "失败，票据最高不能大于32厘米。");
    w.edtPHeight->setText(QStringLiteral("32"));
    w.saveBillSize();
    EXPECT_EQ(s(home.answers().lastMessage()), "底图实际长和宽保存成功！");
    EXPECT_EQ(home.db().scalar(QStringLiteral("select PHeight from CKTypeTable"))->toInt(), 3200);
    EXPECT_EQ(w.edtCtlY->maximum(), 3195);
}

TEST_F(DesignWindows, PropertyFieldsSaveOnlyWhenTheClerkChangesThem)
{
    TfmTemplateDesigner w(home.ctx(), nullptr, 96);
    w.setCheckTypeID(12);
    ASSERT_TRUE(w.loadAll());
    w.pressItem(QStringLiteral("B"));
    EXPECT_TRUE(w.ckMutiLineOn->isChecked());
    EXPECT_EQ(w.edtBreakNum->value(), 3);
    EXPECT_EQ(value(QStringLiteral("B"), "CtlFontSize"), 12); // loading wrote nothing
    // Each field writes its column as soon as it changes: the new font size stores 14, and
    // unchecking wrapping nulls BreakNum and hides the line-height field.
    w.edtFontSize->setValue(14);
    EXPECT_EQ(value(QStringLiteral("B"), "CtlFontSize"), 14);
    w.ckMutiLineOn->setChecked(false);
    EXPECT_TRUE(home.db().scalar(QStringLiteral("select BreakNum from ckControl where CtlName='B'"))->isNull());
    EXPECT_FALSE(w.edtLineH->isVisibleTo(&w));
    // Loading an item that wraps shows its wrapping fields again, without writing anything.
    home.db().exec(QStringLiteral("update ckControl set BreakNum=4 where CtlName='B'"));
    // Pressing A then B reloads B from the row just set to 4.
    w.pressItem(QStringLiteral("A"));
    w.pressItem(QStringLiteral("B"));
    EXPECT_TRUE(w.edtLineH->isVisibleTo(&w));
    EXPECT_EQ(s(w.ckMutiLineOn->text()), "需换行,超过     汉字换行打印.");
    EXPECT_EQ(value(QStringLiteral("B"), "BreakNum"), 4);
}

TEST_F(DesignWindows, ZoomTextThatIsNotANumberGoesBackTo100)
{
    TfmTemplateDesigner w(home.ctx(), nullptr, 96);
    w.setCheckTypeID(12);
    ASSERT_TRUE(w.loadAll());
    w.setZoom(QStringLiteral("150"));
    // At 150 percent the page becomes 1304 pixels (1303.9 from 2300 units), and item positions
    // follow the same scale.
    EXPECT_EQ(w.page->width(), 1304);
    EXPECT_EQ(w.page->itemTopLeft(QStringLiteral("A")).x(), w.scale().toPixels(1000));
    // Text that is not a number resets the zoom to 100 and writes 100 back into the combo.
    w.setZoom(QStringLiteral("abc"));
    EXPECT_EQ(w.page->width(), 869);
    EXPECT_EQ(s(w.cbZoom->currentText()), "100");
}

TEST_F(DesignWindows, PreviewDrawsSampleTextsThroughTheEngine)
{
    RecordingSurface rec(96, 96, 0);
    rec.setAverageWidth([](const PrintFont &) { return 0; });
    ASSERT_TRUE(rec.begin(1, QString()));
    const auto items = previewItems(home.ctx(), 12, kKind);
    ASSERT_EQ(items.size(), 3);
    drawPreviewItems(home.ctx(), rec, 12, items, 0, 0);
    QStringList texts;
    for (const auto &t : rec.texts())
        texts << t.text;
    // A: the default value is not used, the label is. B: three lines of 3, 3, 2 characters.
    // C: one character per pitch.
    EXPECT_TRUE(texts.contains(QStringLiteral("A")));
    EXPECT_FALSE(texts.contains(QStringLiteral("X")));
    EXPECT_TRUE(texts.contains(QStringLiteral("一二三")) && texts.contains(QStringLiteral("七八")));
    std::vector<std::int64_t> cx;
    // Single-digit texts are C's characters, 13 pixels apart because 35 units (3.5 mm) is 13.2
    // pixels at 96 dpi.
    for (const auto &t : rec.texts())
        if (t.text.size() == 1 && t.text.at(0).isDigit())
            cx.push_back(t.x);
    ASSERT_EQ(cx.size(), 4u);
    EXPECT_EQ(cx[1] - cx[0], 13);
}

TEST_F(DesignWindows, PreviewPageMovesWithTheOffsetUnlessIgnored)
{
    Tfm_PrintPreview w(home.ctx(), 12, nullptr, 96);
    w.show();
    EXPECT_EQ(s(w.LbTitle->text()), "【支票（样板）】打印预览");
    EXPECT_EQ(w.XMove->value(), 200);
    // The move field shows the stored 200 units as 2, in centimetres.
    EXPECT_EQ(s(w.edtMoveX->text()), "2");
    EXPECT_EQ(w.pageOrigin(), QPoint(76, -38));
    EXPECT_EQ(w.page().size(), QSize(869, 480));
    w.ckNoMoveXY->setChecked(true);
    EXPECT_EQ(w.pageOrigin(), QPoint(0, 0));
    w.XMove->setValue(2500); // beyond ±1500: stored offsets reach ±3000
    w.ckNoMoveXY->setChecked(false);
    // 2500 units is 250 mm, or 945 pixels at 96 dpi.
    EXPECT_EQ(w.pageOrigin().x(), 945);
    EXPECT_EQ(home.db().scalar(QStringLiteral("select XMove from CKTypeTable"))->toInt(), 200); // not stored
    // Sample texts edited in the grid are stored for the kind.
    EXPECT_EQ(w.DBGrid1->rowCount(), 3);
    // Row 0, column 3 is A's sample text, written to NameDict as soon as the cell changes.
    w.DBGrid1->item(0, 3)->setText(QStringLiteral("新样本"));
    EXPECT_EQ(s(home.db().scalar(QStringLiteral("select CtlData from NameDict where CtlName='A'"))->toString()), "新样本");
}

TEST_F(DesignWindows, PreviewOfNoTemplateOrNoItems)
{
    Tfm_PrintPreview none(home.ctx(), 0, nullptr, 96);
    EXPECT_EQ(s(none.windowTitle()), "未知的单据");
    // With NeedPrint 0 on every item the page image still exists but holds no pixel darker than
    // 128.
    home.db().exec(QStringLiteral("update ckControl set NeedPrint=0"));
    Tfm_PrintPreview empty(home.ctx(), 12, nullptr, 96);
    ASSERT_FALSE(empty.page().isNull());
    const QImage g = empty.page().convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            dark += g.pixelColor(x, y).value() < 128;
    EXPECT_EQ(dark, 0);
}

TEST_F(DesignWindows, PictureWindowStaysInsideImage)
{
    TfrmImageShow w(home.ctx());
    // A name with a target size loads scaled to exactly that size, while a relative path with ".."
    // is refused.
    EXPECT_TRUE(w.loadPicture(QStringLiteral("sys_exZX.jpg"), QSize(400, 400)));
    EXPECT_EQ(w.picture()->pixmap().size(), QSize(400, 400));
    EXPECT_FALSE(w.loadPicture(QStringLiteral("../Config.ini")));
    // Emptying ImgFile makes loading by template label fail with a message, while the title still
    // names the template.
    home.db().exec(QStringLiteral("update CKTypeTable set ImgFile=''"));
    EXPECT_FALSE(w.loadByTemplate(QStringLiteral("支票（样板）")));
    EXPECT_EQ(s(home.answers().lastMessage()), "没有有效的图片文件~");
    EXPECT_EQ(s(w.windowTitle()), "Tarnvik软件-模板图片查看【支票（样板）】");
}

TEST_F(DesignWindows, FrameCommandsOpenTheirWindowsForTheCurrentTemplate)
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{};
    Tfm_Main main(home.ctx(), o);
    installDesignCommands(main);
    QStringList opened;
    // Records each dialog's object name, plus the template id for the offset window and the
    // designer; the preview adds only its name.
    setDesignDialogRunner([&](QDialog &d) {
        opened << d.objectName();
        if (auto *offset = qobject_cast<TfrmPrintOffset *>(&d))
            opened << QString::number(offset->templateId());
        if (auto *designer = qobject_cast<TfmTemplateDesigner *>(&d))
            opened << QString::number(designer->checkTypeId());
    });
    // The commands take their template from the context's current id.
    home.ctx().CurrentCheckTypeId = 12;
    main.runCommand(QStringLiteral("mTemplateProperty"));
    main.runCommand(QStringLiteral("nDesign"));
    main.runCommand(QStringLiteral("nPrintPreview"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmPrintOffset"), QStringLiteral("12"),
                                   QStringLiteral("fmTemplateDesigner"), QStringLiteral("12"),
                                   QStringLiteral("fm_PrintPreview")}));
    bool tip = false;
    for (const QString &m : home.answers().messages())
        tip = tip || m.startsWith(QStringLiteral("提示:设计模式仅用来设置单个项目的"));
    EXPECT_TRUE(tip);
}

TEST_F(DesignWindows, AdjustOneItemOpensDesignModeForTheOffsetWindowsTemplate)
{
    addTemplate(home.db(), 20, QStringLiteral("电汇单"), QStringLiteral("其他"));
    int designed = 0;
    TfrmPrintOffset w(home.ctx(), 20);
    // The designer hook is replaced so the click only records the id; the click also makes the
    // window's template the context's current one.
    w.openDesigner = [&](int id) { designed = id; };
    w.show();
    w.btPrintItemSet->click();
    EXPECT_EQ(designed, 20);
    EXPECT_EQ(home.ctx().CurrentCheckTypeId, 20);
}

TEST_F(DesignWindows, CalibrationSheetButtonReportsWhatHappened)
{
    const struct {
        bool printer, failBegin;
        const char *message;
    } cases[] = {
        {true, false, "校准纸已送到打印机。请用白纸打印，叠在空白票据上对着光量出偏差。"},
        {false, false, "你需要安装打印机才能打印！"},
        {true, true, "校准纸打印失败：打印出错，请检查打印机是否可用！"},
    };
    for (const auto &c : cases) {
        // Each case's surface reports whether a printer exists and whether starting a job fails,
        // giving the success, no-printer and failed-start messages in turn.
        setCalibrationSurfaceFactory([&](AppContext &) -> std::unique_ptr<PrintSurface> {
            auto r = std::make_unique<RecordingSurface>(254, 254, 0);
            r->setHasPrinter(c.printer);
            r->setFailBegin(c.failBegin);
            return r;
        });
        TfrmPrintOffset w(home.ctx(), 12);
        // Pointing the hook at printCalibration makes the button run the printing path over the
        // recording surface.
        w.printCalibration = [&](int id) { printCalibration(home.ctx(), id); };
        w.show();
        w.btPrintCalibration->click();
        EXPECT_EQ(s(home.answers().lastMessage()), c.message);
    }
    setCalibrationSurfaceFactory({});
}

// ---------------------------------------------------------------------------------------------

TEST(DesignRelayout, AnOpenBillFormLaysItselfOutAgainAndKeepsItsValues)
{
    // Uses its own home with a template that has a form size (TWidth, THeight) as well as a paper
    // size.
    TempHome home;
    home.answers().setOnUnanswered(
        [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
    Database &db = home.db();
    clearTemplates(db);
    addTemplate(db, 12, kKind, QStringLiteral("工行"), {{"TWidth", 960}, {"THeight", 320}, {"PWidth", 2400}, {"PHeight", 800}});
    int i = 0;
    for (const BillControlDef &c : chequeKind().controls) {
        addCatalogueItem(db, kKind, c.code, i, c.type == BillControlType::Tick ? QStringLiteral("CHECKBOX") : QStringLiteral("TEXT"));
        // Entry boxes go 8 to a row, 115 units across and 30 down, so control 9 sits at SrcX 115,
        // SrcY 30; print places are staggered by 10.
        addControl(db, 12, c.code, {{"SrcX", (i % 8) * 115}, {"SrcY", (i / 8) * 30}, {"SrcW", 110}, {"SrcH", 24},
                                    {"CtlX", 100 + i * 10}, {"CtlY", 100}});
        ++i;
    }
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{QStringLiteral("PDF")};
    Tfm_Main main(home.ctx(), o);
    installDesignCommands(main);
    // Registers m_new_zp to open a TfmCheckZP; running it adds one MDI child.
    main.setBillForm(QStringLiteral("m_new_zp"), [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    main.runCommand(QStringLiteral("m_new_zp"));
    ASSERT_EQ(main.openChildCount(), 1);
    auto *form = qobject_cast<TfmCheckZP *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(form, nullptr);
    form->setText(QStringLiteral("zdInComp"), QStringLiteral("华东贸易公司"));
    QWidget *payee = form->control(QStringLiteral("zdInComp"));
    ASSERT_NE(payee, nullptr);
    const QPoint before = payee->pos();

    // Design mode moves the item's entry box and its print place; on closing, the open form of
    // that template re-lays itself and keeps what was typed.
    setDesignDialogRunner([&](QDialog &d) {
        auto *w = qobject_cast<TfmTemplateDesigner *>(&d);
        ASSERT_NE(w, nullptr);
        w->pressItem(QStringLiteral("ZDINCOMP"));
        w->moveSelected(QStringLiteral("CtlX"), 1);
        // SrcX is changed straight in the database while the designer is open, so the re-layout on
        // closing must read it from the row.
        db.exec(QStringLiteral("update ckControl set SrcX=SrcX+40 where CtlName='ZDINCOMP'"));
    });
    main.runCommand(QStringLiteral("nDesign"));
    setDesignDialogRunner({});
    // 40 SrcX units show up as exactly 40 pixels, and the typed text survives the re-layout.
    EXPECT_EQ(payee->pos(), before + QPoint(40, 0));
    EXPECT_EQ(s(form->text(QStringLiteral("zdInComp"))), "华东贸易公司");
}

// ---------------------------------------------------------------------------------------------
// Pictures of the three windows over the shipped cheque template, for a person to look at.
// Runs only when QUILLET_SHOT_DIR names a folder, under a real display:
//   xvfb-run -a -s "-screen 0 1280x800x24" test_design_windows -platform xcb --gtest_filter='DesignShots.*'

namespace {

// Moves the window to the origin, shows and activates it, then runs the event loop twenty times
// with 25 ms waits so it is painted before a whole-screen grab; the widget's own grab is used when
// the screen grab is empty.
void shoot(QWidget &w, const QString &file)
{
    w.move(0, 0);
    w.show();
    w.raise();
    w.activateWindow();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(25);
    }
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    QPixmap shot = screen->grabWindow(0); // what the display shows
    if (shot.isNull())
        shot = w.grab();
    EXPECT_TRUE(shot.save(qEnvironmentVariable("QUILLET_SHOT_DIR") + u'/' + file)) << file.toStdString();
}

} // namespace

TEST(DesignShots, OffsetDesignModeAndPreview)
{
    if (qEnvironmentVariableIsEmpty("QUILLET_SHOT_DIR"))
        GTEST_SKIP() << "QUILLET_SHOT_DIR not set";
    TempHome home;
    // The default template for the kind is looked up from the home's catalogue rather than given
    // by id.
    const int id = TemplateCatalogue(home.ctx()).loadDefaultCheckTypeId(kKind);
    ASSERT_GT(id, 0);
    home.db().exec(QStringLiteral("update CKTypeTable set XMove=35, YMove=-20 where CheckTypeID=?"), {id});
    {
        TfrmPrintOffset w(home.ctx(), id);
        w.resize(900, 640);
        shoot(w, QStringLiteral("offset.png"));
    }
    {
        TfmTemplateDesigner w(home.ctx(), nullptr);
        w.setCheckTypeID(id);
        ASSERT_TRUE(w.loadAll());
        w.resize(1280, 800);
        // One item is selected for the single picture, then up to three in multiple mode for the
        // second.
        if (w.lstAllCtlNames->count() > 0)
            w.addLine(w.lstAllCtlNames->item(0)->text(), true);
        shoot(w, QStringLiteral("design.png"));
        w.setMultiple(true);
        for (int i = 0; i < std::min(3, w.lstAllCtlNames->count()); ++i)
            w.addLine(w.lstAllCtlNames->item(i)->text(), false);
        shoot(w, QStringLiteral("design-multiple.png"));
    }
    {
        Tfm_PrintPreview w(home.ctx(), id, nullptr);
        w.resize(1280, 800);
        shoot(w, QStringLiteral("preview.png"));
        w.btEditPreviewData->click();
        shoot(w, QStringLiteral("preview-grid.png"));
    }
}
