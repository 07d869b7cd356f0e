// The printer lock, the printer presets and the dictionary window, and the main window's
// commands that open them.

#include "core/IniFile.h"
#include "core/ui/Tfm_Main.h"
#include "design/geometry/ui/TfmTemplateDesigner.h"
#include "design/setup/PrinterPresets.h"
#include "design/setup/ui/SetupCommands.h"
#include "design/setup/ui/TfmLockPrinter.h"
#include "design/setup/ui/Tfm_DMConfig.h"
#include "design/setup/ui/TfrmPrinterParam.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Each test gets a fresh TempHome whose context and database the windows read and write. Only
// openMain creates the main window, so the dictionary tests, which never call it, leave main
// empty.
struct SetupWindows : ::testing::Test {
    TempHome home;
    std::unique_ptr<Tfm_Main> main;
    // The default list offers two installed printers. Passing an empty list stands for a machine
    // with no printer at all, and the screen size is fixed so window layout does not depend on the
    // host.
    void openMain(const QStringList &printers = {"HP LaserJet", "PDF"})
    {
        Tfm_Main::Options o;
        o.screen = QSize(1280, 800);
        o.printers = printers;
        main = std::make_unique<Tfm_Main>(home.ctx(), o);
    }
    // Runs a single-value query and reads it as an int, so tests can compare row counts with and
    // without a condition.
    int count(const QString &sql) { return home.db().scalar(sql)->toInt(); }
};

// Runs `body` on the modal window once it is shown, then closes it.
void whenModal(const std::function<void(QWidget *)> &body)
{
    // A zero-delay timer only fires once the event loop runs, which happens inside the modal
    // window's own loop. whenModal must therefore be called before the command that opens the
    // window, and each call arms exactly one timer.
    QTimer::singleShot(0, [body] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            ADD_FAILURE() << "no modal window was shown";
            return;
        }
        body(w);
        // The window is closed only if the body left it open. Closing it ends the modal loop, so
        // the command that opened it can return to the test.
        if (w->isVisible())
            w->close();
    });
}

} // namespace

// Typing the installed printer's name in lower case still locks it. The stored option keeps the
// text as typed ("hp laserjet"), while CurrentPrinterName takes the installed spelling ("HP
// LaserJet").
TEST_F(SetupWindows, LockingAPrinterNameMatchesItWhateverItsCase)
{
    openMain();
    TfmLockPrinter w(*main);
    w.printerBox()->setEditText("hp laserjet");
    // The click handler is called directly, so the outcome is read from the message recorded by
    // the answerer rather than from a shown box.
    w.btLockClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("默认票据打印机设置成功！"));
    EXPECT_EQ(home.ctx().CurrentPrinterName, "HP LaserJet");
    EXPECT_EQ(home.ctx().getConfigByname(Option::DefaultPrinter), "hp laserjet");

    // Shown again, the stored printer is the one in the box.
    TfmLockPrinter again(*main);
    // A second window built after the lock shows the installed spelling, not the typed lower-case
    // text.
    EXPECT_EQ(again.printerBox()->currentText(), "HP LaserJet");

    // A blank entry is refused with its own message, and an unknown name gets some message other
    // than success. After both, the stored option and CurrentPrinterName still hold the first
    // lock's values.
    w.printerBox()->setEditText("  ");
    w.btLockClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("请选择票据打印机！"));
    w.printerBox()->setEditText("Nowhere 9");
    w.btLockClick();
    EXPECT_NE(home.answers().lastMessage(), QStringLiteral("默认票据打印机设置成功！"));
    EXPECT_EQ(home.ctx().getConfigByname(Option::DefaultPrinter), "hp laserjet");
    EXPECT_EQ(home.ctx().CurrentPrinterName, "HP LaserJet");
}

// With no printers, the lock window reports the problem as soon as it is built and disables
// btShiPei, the button that would open the presets.
TEST_F(SetupWindows, WithoutPrintersThePresetsCannotBeOpened)
{
    openMain(QStringList{});
    TfmLockPrinter w(*main);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有检测到打印机！请安装打印机并重启动本软件！"));
    EXPECT_FALSE(w.findChild<QPushButton *>("btShiPei")->isEnabled());
}

TEST_F(SetupWindows, ALandscapePresetIsAppliedToEveryTemplate)
{
    openMain();
    // Template 3 is hidden first, so the later check on CheckTypeID=3 shows that hidden templates
    // are updated as well.
    ASSERT_TRUE(home.db().exec("update CKTypeTable set Visiable='停用隐藏' where CheckTypeID=3"));
    // The window is opened with the lower-case name, yet edtUPrinter and cb_PrintersClient are
    // expected to show the installed spelling.
    TfrmPrinterParam w(*main, "hp laserjet");
    auto *models = w.findChild<QComboBox *>("cb_PrintersWeKnow");
    const int landscape = models->findText("EPSON LQ-590K");
    ASSERT_GE(landscape, 0);
    models->setCurrentIndex(landscape);
    // The change handler is called explicitly after selecting the landscape model, so the preset's
    // fields, including the direction 横向, are loaded before they are checked.
    w.cb_PrintersWeKnowChange();
    EXPECT_EQ(w.findChild<QComboBox *>("cbUDirection")->currentText(), QStringLiteral("横向"));
    EXPECT_EQ(w.findChild<QLineEdit *>("edtUPrinter")->text(), "HP LaserJet");
    EXPECT_EQ(w.findChild<QComboBox *>("cb_PrintersClient")->currentText(), "HP LaserJet");
    EXPECT_FALSE(w.findChild<QComboBox *>("cb_PrintersClient")->isEnabled());
    w.findChild<QSpinBox *>("edtUX")->setValue(25);
    // Queues a yes for the confirmation that BitBtn1Click asks before changing every template;
    // without it the apply step would not go ahead.
    home.answers().answer(true);
    EXPECT_TRUE(w.BitBtn1Click());
    // Every row must now have HVPrint '1' and XMove 25: the count of matching rows has to equal
    // the total row count.
    EXPECT_EQ(count("select count(*) from CKTypeTable where HVPrint='1' and XMove=25"),
              count("select count(*) from CKTypeTable"));
    EXPECT_EQ(home.db().scalar("select HVPrint from CKTypeTable where CheckTypeID=3")->toString(), "1");
    // The last three messages must come in this order: the confirmation question, the
    // templates-applied notice, then the configuration-saved notice.
    const QStringList said = home.answers().messages();
    ASSERT_GE(said.size(), 3);
    EXPECT_TRUE(said[said.size() - 3].startsWith(QStringLiteral("你确认对所有单据应用该设置吗？")));
    EXPECT_EQ(said[said.size() - 2], QStringLiteral("应用单据成功！"));
    EXPECT_EQ(said.last(), QStringLiteral("配置修改成功！"));
    // The config ini records the printer under printeruse/printers and keeps per-printer keys
    // "<name>.x" for the offset (25) and "<name>.d" for the direction.
    IniFile ini(home.ctx().paths().configIni());
    EXPECT_EQ(ini.value("printeruse", "printers"), "HP LaserJet");
    EXPECT_EQ(ini.value("printeruse", "HP LaserJet.x"), "25");
    EXPECT_EQ(ini.value("printeruse", "HP LaserJet.d"), QStringLiteral("横向"));
    EXPECT_EQ(home.ctx().CurrentPrinterName, "HP LaserJet");

    // Opened again, the applied model is shown in the second group.
    TfrmPrinterParam again(*main, "HP LaserJet");
    // The reopened window reads back the saved name and the offset 25 from the stored
    // configuration.
    EXPECT_EQ(again.findChild<QLineEdit *>("edtUPrinter")->text(), "HP LaserJet");
    EXPECT_EQ(again.findChild<QSpinBox *>("edtUX")->value(), 25);
}

// With the model name cleared, BitBtn1Click returns false and asks for a name. No template gets
// HVPrint '1', and the ini gains no printeruse/printers key.
TEST_F(SetupWindows, AnEmptyModelNameWritesNothing)
{
    openMain();
    TfrmPrinterParam w(*main, "PDF");
    w.findChild<QLineEdit *>("edtUPrinter")->clear();
    w.findChild<QComboBox *>("cbUDirection")->setCurrentText(QStringLiteral("横向"));
    home.answers().answer(true);
    EXPECT_FALSE(w.BitBtn1Click());
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("请输入适配打印机类型名！"));
    EXPECT_EQ(count("select count(*) from CKTypeTable where HVPrint='1'"), 0);
    EXPECT_FALSE(IniFile(home.ctx().paths().configIni()).contains("printeruse", "printers"));
}

// Emptying CKTypeTable makes the template update fail. The failure message is the last one shown,
// neither success message appears, and the ini stays unwritten, so the configuration is only saved
// after the templates were updated.
TEST_F(SetupWindows, NoSuccessIsReportedAfterAFailedUpdate)
{
    openMain();
    ASSERT_TRUE(home.db().exec("delete from CKTypeTable"));
    TfrmPrinterParam w(*main, "PDF");
    w.findChild<QLineEdit *>("edtUPrinter")->setText("LQ");
    home.answers().answer(true);
    EXPECT_FALSE(w.BitBtn1Click());
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("应用单据失败！！")));
    EXPECT_FALSE(home.answers().sawMessage(QStringLiteral("配置修改成功！")));
    EXPECT_FALSE(home.answers().sawMessage(QStringLiteral("应用单据成功！")));
    EXPECT_FALSE(IniFile(home.ctx().paths().configIni()).contains("printeruse", "printers"));
}

// Erasing the printerweknow section leaves exactly one entry, kNoPresetModel, and its offset
// fields stay empty.
TEST_F(SetupWindows, MissingPresetListShowsOneModelWithEmptyFields)
{
    openMain();
    home.ctx().userIni().eraseSection("printerweknow");
    TfrmPrinterParam w(*main, "PDF");
    auto *models = w.findChild<QComboBox *>("cb_PrintersWeKnow");
    ASSERT_EQ(models->count(), 1);
    EXPECT_EQ(models->currentText(), kNoPresetModel);
    EXPECT_TRUE(w.findChild<QLineEdit *>("edtOX")->text().isEmpty());
}

TEST_F(SetupWindows, ATemplateWithoutNamesShowsTheCommonOnesAndKeepsAddedValues)
{
    // The cheque template's id is looked up by its first name. Its own names are then deleted
    // except the cfg-prefixed ones, leaving it only the common names stored under CheckTypeID 0.
    const int id = home.db().scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
    ASSERT_TRUE(home.db().exec("delete from DMTable where CheckTypeID=? and DMName not like 'cfg%'", {id}));
    Tfm_DMConfig w(home.ctx(), id);
    EXPECT_EQ(w.currentTemplateId(), id);
    EXPECT_TRUE(w.windowTitle().endsWith("(单据号=" + QString::number(id) + ")"));
    QListWidget *names = w.namesList();
    ASSERT_GT(names->count(), 0);
    // Names starting with cfg, in any case, are never offered in the names list.
    for (int i = 0; i < names->count(); ++i)
        EXPECT_FALSE(names->item(i)->text().startsWith("cfg", Qt::CaseInsensitive));
    const QString name = w.currentName();
    // With the template's own names gone, the current name must be one of the common names
    // (CheckTypeID 0).
    EXPECT_EQ(home.db().scalar("select count(*) from DMTable where CheckTypeID=0 and DMName=?", {name})->toInt() > 0, true);
    // A new row is added, column 2 is filled and Button4Click saves it. The saved value is stored
    // under the template's id, not under 0.
    w.btNewContentClick();
    QTableWidget *grid = w.grid();
    const int row = grid->currentRow();
    grid->item(row, 2)->setText(QStringLiteral("新的用途"));
    EXPECT_TRUE(w.Button4Click());
    EXPECT_EQ(home.db().scalar("select CheckTypeID from DMTable where DMValue=?", {QStringLiteral("新的用途")})->toInt(), id);

    // Adding a name that starts with cfg is refused with a message mentioning cfg, and no row is
    // inserted.
    w.findChild<QComboBox *>("edtNewName")->setEditText("cfgX");
    w.btAddClick();
    EXPECT_TRUE(home.answers().lastMessage().contains("cfg"));
    EXPECT_EQ(count("select count(*) from DMTable where DMName='cfgX'"), 0);
}

TEST_F(SetupWindows, DeletingTheLastValueOfANameDropsTheName)
{
    const int id = home.db().scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
    Tfm_DMConfig w(home.ctx(), id);
    w.findChild<QComboBox *>("edtNewName")->setEditText(QStringLiteral("自定义1"));
    w.btAddClick();
    ASSERT_EQ(w.currentName(), QStringLiteral("自定义1"));
    // With ckCommon cleared, the grid must hold exactly the one row created for the new name, so
    // deleting it removes the last value.
    w.findChild<QCheckBox *>("ckCommon")->setChecked(false);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    // Answers yes to the deletion question Button3Click asks. Once the name has no value left, it
    // disappears from both the list and DMTable.
    home.answers().answer(true);
    w.Button3Click();
    EXPECT_TRUE(w.namesList()->findItems(QStringLiteral("自定义1"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(count("select count(*) from DMTable where DMName='自定义1'"), 0);
}

// BaseSet, mLockPrinter and the tbDict action must each open a modal window with the expected
// object name, and whenModal is armed before each command.
TEST_F(SetupWindows, TheMainWindowsCommandsOpenTheWindows)
{
    openMain();
    installSetupCommands(*main);
    QString opened;
    whenModal([&](QWidget *w) { opened = w->objectName(); });
    main->runCommand("BaseSet");
    EXPECT_EQ(opened, "fm_DMConfig");
    whenModal([&](QWidget *w) { opened = w->objectName(); });
    main->runCommand("mLockPrinter");
    EXPECT_EQ(opened, "fmLockPrinter");
    // The variable is cleared so a name left from the previous window cannot satisfy the next
    // check.
    opened.clear();
    whenModal([&](QWidget *w) { opened = w->objectName(); });
    ASSERT_TRUE(main->action("tbDict"));
    main->action("tbDict")->trigger();
    EXPECT_EQ(opened, "fm_DMConfig");

    // Design mode's "【填写项目设置】" opens the layout window of the template it shows.
    const int id = home.db().scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
    {
        // The designer for the cheque template must load fully. BitBtn1 must then exist, be
        // enabled and carry the label before its click is tested.
        TfmTemplateDesigner designer(home.ctx(), main.get(), 96);
        designer.setCheckTypeID(id);
        ASSERT_TRUE(designer.loadAll());
        ASSERT_TRUE(designer.BitBtn1);
        EXPECT_TRUE(designer.BitBtn1->isEnabled());
        EXPECT_EQ(designer.BitBtn1->text(), QStringLiteral("【填写项目设置】"));
        opened.clear();
        whenModal([&](QWidget *w) { opened = w->objectName(); });
        designer.BitBtn1->click();
        EXPECT_EQ(opened, "fmCheckDesign");
    }
    // The hook is reset while main still exists, after the designer's scope has ended, so no later
    // test reaches a destroyed window through it.
    TfmTemplateDesigner::openEntryLayout = nullptr; // it refers to this test's main window
}
