/*
 * These tests exercise Tfm_Main: its command table with captions and hidden shortcuts, the status
 * panels, and the guard that allows only one bill open. They also cover the kept toolbar state,
 * exit and restart with a form that can refuse to close, login before input, stored option
 * toggles, printer matching, the URL check, and the currency window. Windows are driven through
 * actions, key clicks and the scripted answerer. Modal dialogs are reached with onNextModal,
 * queued just before the call that opens them. TfrmInputValue is tested last, both shown directly
 * and through its static `ask`.
 */
#include "core/ui/ServicePanel.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/TfrmCom.h"
#include "core/ui/TfrmInputValue.h"
#include "core/Lookups.h"
#include "core/Registry.h"
#include "core/Users.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// Runs `body` on the modal dialog that the next call opens.
void onNextModal(std::function<void(QWidget *)> body)
{
    // Unlike a one-shot check, this polls up to 50 times at 10 ms each for the modal window to
    // appear.
    QTimer::singleShot(0, [body] {
        QWidget *w = QApplication::activeModalWidget();
        for (int i = 0; !w && i < 50; ++i) {
            QTest::qWait(10);
            w = QApplication::activeModalWidget();
        }
        // A failed ASSERT only leaves the lambda. The body is responsible for closing the window
        // itself, because nothing here does.
        ASSERT_NE(w, nullptr);
        body(w);
    });
}

// A bill form that may refuse to close (an unsaved bill).
class FakeForm : public QWidget {
public:
    bool refuse = false;

protected:
    // Ignoring the close event keeps the MDI child open, and the frame's exit and restart must
    // respect that.
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

Tfm_Main::Options screen(int w, int h)
{
    Tfm_Main::Options o;
    o.screen = QSize(w, h);
    // Two printers, so that matching has a real choice to make.
    o.printers = QStringList{"PDF", "Epson LQ-730K"};
    return o;
}

} // namespace

TEST(MainWindow, CommandTableCaptionsAndHiddenShortcuts)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen(1280, 800));
    EXPECT_EQ(main.windowTitle(), "Tarnvik票据打印V9.28");
    const struct {
        const char *name, *caption, *shortcut;
        bool shown;
    } cases[] = {
        {"m_new_zp", "支票", "Ctrl+B", false},         {"m_new_jzd", "进账单", "Ctrl+A", false},
        {"m_new_dhd", "电汇单", "Ctrl+D", false},       {"m_new_cdhp", "承兑汇票", "", true},
        {"m_new_kdd", "填写快递单", "", true},          {"mCDHPSearch", "承兑汇票管理", "", true},
        {"mZPSearch", "支票管理(&Z)", "", false},       {"SystemHelp", "  帮助 (&H)", "F1", true},
        {"N9281", "  升级到9.28", "", false},           {"ExitSystem", "  退出 (&Q)", "", true},
    };
    for (const auto &c : cases) {
        QAction *a = main.action(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(c.shortcut)) << c.name;
        // More than one associated object means the action also sits in a menu. The unshown
        // commands are reachable only through their shortcuts.
        EXPECT_EQ(a->associatedObjects().size() > 1, c.shown) << c.name; // in a menu besides the frame
        EXPECT_TRUE(main.actions().contains(a)) << c.name;             // the frame keeps it, shortcut alive
    }
    EXPECT_EQ(main.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(main.statusPanel(0)->text(), "系统已就绪");
    EXPECT_EQ(main.statusPanel(1)->text(), "建议分辨率:1024x768以上");
    // Panel 4 shows the program folder with native separators.
    EXPECT_EQ(main.statusPanel(4)->text(), QDir::toNativeSeparators(home.ctx().getRunPath())); // the program folder
    // The installation is recorded at start.
    EXPECT_EQ(home.ctx().registry().read("RunPath"), home.ctx().getRunPath());
}

TEST(MainWindow, LowScreenShowsInTheFirstPanel)
{
    // A height of 749 shows the low-resolution text, while 750 is already enough.
    for (const auto &[height, text] : {std::pair{749, "显示器分辨率太低"}, std::pair{750, "系统已就绪"}}) {
        TempHome home;
        Tfm_Main main(home.ctx(), screen(1024, height));
        EXPECT_EQ(main.statusPanel(0)->text(), QString::fromUtf8(text)) << height;
    }
}

TEST(MainWindow, GuardedNewBillCommands)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen(1280, 800));
    int made = 0;
    // The factories count their calls, so the test can show that refused commands never built a
    // form.
    for (const char *cmd : {"m_new_zp", "m_new_jzd", "m_new_dhd", "m_new_JKD"})
        main.setBillForm(cmd, [&made, cmd](Tfm_Main &) {
            ++made;
            auto *w = new FakeForm;
            w->setObjectName(QString::fromLatin1(cmd));
            return w;
        });
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    QTest::qWaitForWindowActive(&main);

    QTest::keyClick(&main, Qt::Key_B, Qt::ControlModifier); // the hidden cheque command
    ASSERT_EQ(main.openChildCount(), 1);
    EXPECT_EQ(main.mdiArea()->subWindowList().first()->widget()->objectName(), "m_new_zp");
    // With one bill open, every other new-bill command is refused with the same message. That
    // includes m_new_cdhp, which has no factory at all.
    for (const char *cmd : {"m_new_jzd", "m_new_dhd", "m_new_JKD", "m_new_cdhp"}) {
        home.answers().clear();
        main.action(cmd)->trigger();
        EXPECT_EQ(main.openChildCount(), 1) << cmd;
        EXPECT_EQ(home.answers().lastMessage(), "请先关闭打开的单据！") << cmd;
        EXPECT_EQ(home.answers().asked().back().caption, "提示");
    }
    // Only the first command ever reached its factory.
    EXPECT_EQ(made, 1);

    main.action("m_CloseALL")->trigger();
    EXPECT_EQ(main.openChildCount(), 0);
    home.answers().clear();
    main.action("m_new_JWH")->trigger(); // its window has not been built yet
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
    // The search command without a built window gives the same not-available message.
    main.action("mZPSearch")->trigger();
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
}

TEST(MainWindow, ToolBarToggleIsKept)
{
    TempHome home;
    {
        Tfm_Main main(home.ctx(), screen(1280, 800));
        main.show();
        EXPECT_TRUE(main.toolBar()->isVisible());
        // Hiding the toolbar writes TOOLBARMAIN=0 under FM_MAIN in the config ini. The second
        // frame reads that value back and starts with the toolbar hidden.
        main.action("nHiddenOrShowBar")->trigger();
        EXPECT_FALSE(main.toolBar()->isVisible());
        EXPECT_EQ(IniFile(home.ctx().paths().configIni()).value("FM_MAIN", "TOOLBARMAIN"), "0");
    }
    Tfm_Main again(home.ctx(), screen(1280, 800));
    again.show();
    EXPECT_FALSE(again.toolBar()->isVisible());
}

TEST(MainWindow, ExitAsksAndAnUnsavedFormKeepsTheProgramOpen)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen(1280, 800));
    auto *form = new FakeForm;
    main.setBillForm("m_new_zp", [form](Tfm_Main &) { return form; });
    main.show();
    main.action("m_new_zp")->trigger();

    // A declined exit leaves the frame open.
    home.answers().answer(false);
    main.action("ExitSystem")->trigger();
    EXPECT_EQ(home.answers().lastMessage(), "真的要退出【Tarnvik票据打印】系统吗？");
    EXPECT_EQ(home.answers().asked().back().caption, "确认");
    EXPECT_TRUE(main.isVisible());

    // A confirmed exit still stops when an open form refuses to close, leaving both the frame and
    // the form in place.
    form->refuse = true;
    home.answers().answer(true);
    main.action("ExitSystem")->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.openChildCount(), 1);

    bool restarted = false;
    // The hook replaces the real restart. Because the form refuses to close, the hook is never
    // called even after confirmation.
    main.restartHook = [&] { restarted = true; };
    home.answers().answer(true);
    main.action("mRestartMe")->trigger();
    EXPECT_EQ(home.answers().lastMessage(), "确定要重开软件吗?");
    EXPECT_FALSE(restarted);

    // Once the form accepts, exit closes both it and the frame.
    form->refuse = false;
    home.answers().answer(true);
    main.action("ExitSystem")->trigger();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.openChildCount(), 0);
}

TEST(MainWindow, LoginComesBeforeInputWhenRequired)
{
    TempHome home;
    home.ctx().setOption(Option::NeedLogin, true);
    home.db().exec("delete from UserTable");
    {
        // No operators yet: nobody can log in, so nobody is asked to.
        Tfm_Main main(home.ctx(), screen(1280, 800));
        EXPECT_TRUE(main.startUp());
    }
    home.db().exec("insert into UserTable(UserName,Passwd,RoleName) values('张三',?,'录单员')", {passwordDigest("123")});
    {
        Tfm_Main main(home.ctx(), screen(1280, 800));
        // The dialog preselects the only user, and cancelling makes startUp fail.
        onNextModal([](QWidget *login) {
            EXPECT_EQ(login->objectName(), "TfrmUserLogin");
            EXPECT_EQ(login->windowTitle(), "操作员切换及登录");
            EXPECT_EQ(login->findChild<QComboBox *>("cbUserName")->currentText(), "张三");
            login->findChild<QPushButton *>("btCancel")->click();
        });
        EXPECT_FALSE(main.startUp());
    }
    Tfm_Main main(home.ctx(), screen(1280, 800));
    // A wrong password keeps the dialog open with a message. Return in the password field then
    // tries again and logs in.
    onNextModal([&home](QWidget *login) {
        QTest::keyClicks(login->findChild<QLineEdit *>("edtPasswd"), "999");
        login->findChild<QPushButton *>("btLogin")->click();
        EXPECT_EQ(home.answers().lastMessage(), "用户名或密码输入错误~");
        auto *pwd = login->findChild<QLineEdit *>("edtPasswd");
        pwd->clear();
        QTest::keyClicks(pwd, "123");
        QTest::keyClick(pwd, Qt::Key_Return);
    });
    EXPECT_TRUE(main.startUp());
    EXPECT_EQ(home.ctx().CurrentUserName, "张三");
    EXPECT_EQ(home.ctx().CurrentRole, "录单员");
}

TEST(MainWindow, DollarInThePathIsNoArchiveOnLinux)
{
    // A folder name shaped like an archiver's temporary folder must not raise the archive warning
    // here; the test checks that no message at all is shown.
    QTemporaryDir dir;
    const QString folder = dir.filePath("Rar$EX01");
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::at(folder), &answers);
    ctx.setRegistryFile(dir.filePath("reg.ini"));
    ASSERT_TRUE(ctx.open());
    Tfm_Main main(ctx, screen(1280, 800));
    EXPECT_TRUE(main.startUp());
    EXPECT_TRUE(answers.messages().isEmpty());
    // The archive message is kept for the Windows archivers' temporary folders.
    EXPECT_TRUE(main.archiveMessage().startsWith("请不要从压缩包中直接运行软件"));
    // The text keeps a Windows-style path separator even when running on Linux.
    EXPECT_TRUE(main.archiveMessage().contains("QuilletV9.28\\，再运行）"));
}

TEST(MainWindow, OptionsFollowWhatIsStored)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen(1280, 800));
    QAction *pop = main.action("mPopPrint");
    EXPECT_FALSE(pop->isChecked());
    // Each trigger flips both the stored yes/no value and the context flag.
    pop->trigger();
    EXPECT_EQ(home.ctx().getConfigByname(Option::PopPrinterSetup), "yes");
    EXPECT_TRUE(home.ctx().PopPrinterSetup);
    pop->trigger();
    EXPECT_EQ(home.ctx().getConfigByname(Option::PopPrinterSetup), "no");
    EXPECT_FALSE(pop->isChecked());

    EXPECT_TRUE(main.action("mSystemBackImage")->isChecked()); // shipped on
    main.action("mSystemBackImage")->trigger();
    EXPECT_FALSE(home.ctx().optionOn(Option::SystemBackImage));
    // The image option is stored at once, but the user is told it only takes effect after a
    // restart.
    EXPECT_EQ(home.answers().lastMessage(), "需要重启软件才生效哦！");
    main.action("mSystemBackImage")->trigger();
    EXPECT_TRUE(home.ctx().optionOn(Option::SystemBackImage));
}

TEST(MainWindow, DefaultPrinterAndFirstUseText)
{
    TempHome home;
    // The lower-case stored name is matched to the listed printer when the frame is built.
    home.ctx().setConfigByname(Option::DefaultPrinter, "epson lq-730k");
    Tfm_Main main(home.ctx(), screen(1280, 800));
    EXPECT_EQ(home.ctx().CurrentPrinterName, "Epson LQ-730K");
    EXPECT_TRUE(main.setDefaultPrinter("pdf"));
    EXPECT_EQ(home.ctx().CurrentPrinterName, "PDF");
    // An unknown name is refused and the current printer is kept.
    EXPECT_FALSE(main.setDefaultPrinter("Nope"));
    EXPECT_EQ(home.ctx().CurrentPrinterName, "PDF");

    main.show();
    EXPECT_FALSE(main.firstUseText()->isVisible());
    main.action("tbFirstUse")->trigger();
    EXPECT_TRUE(main.firstUseText()->isVisible());
    // The first-use text runs to at least 28 line breaks.
    EXPECT_GE(main.firstUseText()->toPlainText().count('\n'), 28);
    main.resize(main.size() + QSize(10, 10)); // a resize closes it
    QTest::qWait(20);
    EXPECT_FALSE(main.firstUseText()->isVisible());
}

TEST(MainWindow, BrowseOnlyWebPagesAndTheProgramFolder)
{
    TempHome home;
    const QString root = home.ctx().getRunPath();
    const struct {
        QString url;
        bool allowed;
    } cases[] = {
        {"https://example.org/help", true},
        {"http://127.0.0.1:8080/x", true},
        {QUrl::fromLocalFile(root).toString(), true},
        {QUrl::fromLocalFile(root + "Data").toString(), true},
        {QUrl::fromLocalFile(root + "Config.ini").toString(), true},
        {QUrl::fromLocalFile(root + "../").toString(), false},
        {"file:///usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"http:///nohost", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tfm_Main::urlAllowed(QUrl(c.url), root), c.allowed) << c.url.toStdString();
}

TEST(MainWindow, CurrencyWindowAddsAndReloads)
{
    TempHome home;
    home.db().exec("delete from coins");
    Tfm_Main main(home.ctx(), screen(1280, 800));
    onNextModal([&home](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), "币种设置");
        auto *name = w->findChild<QLineEdit *>("ed_bz");
        auto *code = w->findChild<QLineEdit *>("ed_jm");
        name->insert("人民币元"); // 8 GBK bytes: the limit
        name->insert("整");       // one more is refused
        EXPECT_EQ(name->text(), "人民币元");
        name->setText("人民币");
        code->insert("￥");
        w->findChild<QPushButton *>("btAdd")->click();
        EXPECT_EQ(home.answers().lastMessage(), "新币种添加成功！");
        // After the add, the window reloads its currency list.
        EXPECT_EQ(w->findChild<QComboBox *>("cb_biz")->count(), 1);
        w->findChild<QPushButton *>("btAdd")->click();
        EXPECT_EQ(home.answers().lastMessage(), "币种\"人民币\"已经存在！");
        w->findChild<QPushButton *>("btClose")->click();
    });
    // N21 is the command that opens the currency window driven above.
    main.action("N21")->trigger();
    EXPECT_EQ(getMoneyCodeByName(home.db(), "人民币"), "￥");
}

TEST(ValuePrompt, KindsKeysAndClosing)
{
    {
        // The kind is trimmed and matched without case, so " int " becomes INTEGER.
        TfrmInputValue dlg("份数", "", " int ");
        EXPECT_EQ(dlg.kind(), "INTEGER");
        dlg.show();
        auto *edit = dlg.findChild<QComboBox *>("edtValue");
        auto *hint = dlg.findChild<QLabel *>("lbMessage");
        // Letters and dots are refused in an integer field, and the hint says why.
        QTest::keyClicks(edit->lineEdit(), "a.");
        EXPECT_EQ(edit->currentText(), "");
        EXPECT_EQ(hint->text(), "提示：只能输入数字,谢谢！");
        QTest::keyClicks(edit->lineEdit(), "12");
        EXPECT_EQ(edit->currentText(), "12");
        // Valid input clears the hint.
        EXPECT_TRUE(hint->text().isEmpty());
        edit->lineEdit()->insert("x9"); // pasted text is checked too
        EXPECT_EQ(edit->currentText(), "12");
        QTest::keyClicks(edit->lineEdit(), "345678");
        // "12" plus "345678" makes 8 characters, and only 7 are kept.
        EXPECT_EQ(edit->currentText().size(), 7);
        // The combo offers preset values, and 500 is chosen from them.
        edit->setCurrentIndex(edit->findText("500"));
        dlg.findChild<QPushButton *>("btOK")->click();
        EXPECT_EQ(dlg.value(), "500");
    }
    {
        TfrmInputValue dlg("金额", "", "Double");
        dlg.show();
        auto *edit = dlg.findChild<QComboBox *>("edtValue");
        QTest::keyClicks(edit->lineEdit(), "a");
        EXPECT_EQ(dlg.findChild<QLabel *>("lbMessage")->text(), "提示:只能输入数字及点(如: 12.5 )！");
        QTest::keyClicks(edit->lineEdit(), "12.5.3");
        // A second dot is dropped while the rest is kept, so "12.5.3" becomes "12.53".
        EXPECT_EQ(edit->currentText(), "12.53");
    }
    {
        // A blank-only default does not count as a value: OK is refused and the dialog stays open.
        TfrmInputValue dlg("名称", "   ", "text");
        dlg.show();
        dlg.findChild<QPushButton *>("btOK")->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.findChild<QLabel *>("lbMessage")->text(), "请输入正确的值，不能为空");
        dlg.findChild<QPushButton *>("btCancel")->click();
        // Cancelling leaves the value empty.
        EXPECT_EQ(dlg.value(), "");
    }
    onNextModal([](QWidget *w) {
        auto *edit = w->findChild<QComboBox *>("edtValue");
        edit->lineEdit()->setText(" 分组A ");
        QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
    });
    // `ask` returns the entered text trimmed.
    EXPECT_EQ(TfrmInputValue::ask(nullptr, "分组", "", "STRING"), "分组A");
}
