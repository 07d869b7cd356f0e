// The upgrade window: the environment check, the upgrade with its progress and messages, the
// refusal of a current database, the import of a Windows database, and the menu command.

#include "MigrateTestSupport.h"
#include "support/TestSupport.h"

#include "core/migrate/Migrator.h"
#include "core/migrate/ui/TfrmUp2NewVersion.h"
#include "core/ui/Tfm_Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Looks a button up by its object name; when none is found it records a non-fatal failure that
// names the button, so the report shows which one was absent, and it returns the pointer as found.
QPushButton *buttonOf(QWidget &w, const char *name)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
    EXPECT_TRUE(b) << name;
    return b;
}

// An older installation: the program file and its data folder with the Windows database.
QString makeInstallation(const QTemporaryDir &dir)
{
    // Builds old/data inside the temporary folder and copies the Windows fixture there under the
    // name EPData.ini, so the data folder sits beside the program file; the first test shows the
    // check accepts this layout.
    QDir(dir.path()).mkpath("old/data");
    QFile::copy(QStringLiteral(MIGRATE_FIXTURES "/EPData-windows.mdb"), dir.filePath("old/data/EPData.ini"));
    // The program file only has to exist, holding the two bytes "MZ"; its full path is what the
    // window is later given.
    QFile exe(dir.filePath("old/TarnvikV927.exe"));
    exe.open(QIODevice::WriteOnly);
    exe.write("MZ");
    return exe.fileName();
}

} // namespace

TEST(MigrateWindow, ShowsItsStepsAndChecksTheInstallation)
{
    TempHome home;
    TfrmUp2NewVersion w(home.ctx());
    EXPECT_EQ(w.windowTitle(), "Tarnvik软件升级包");
    EXPECT_TRUE(w.findChild<QLabel *>("lblHeading")->text() == "升级到V9.33");
    EXPECT_EQ(buttonOf(w, "btnStart")->text(), "3、开始升级");
    EXPECT_EQ(buttonOf(w, "btnClose")->text(), "4、关   闭");
    // The bar runs from 0 to 150, and the message area starts out reporting 0 of 150.
    EXPECT_EQ(w.findChild<QProgressBar *>("ProgressBar1")->maximum(), 150);
    EXPECT_TRUE(w.messageText().startsWith("进度:0/150"));

    QTemporaryDir dir;
    // A path inside a freshly made empty folder, so the check reports an invalid program file.
    w.setProgramPath(dir.filePath("nothing.exe"));
    QTest::mouseClick(buttonOf(w, "btnCheck"), Qt::LeftButton);
    EXPECT_EQ(home.answers().lastMessage(), "主程序文件无效~");
    w.setProgramPath(makeInstallation(dir));
    QTest::mouseClick(buttonOf(w, "btnCheck"), Qt::LeftButton);
    EXPECT_EQ(home.answers().lastMessage(), "环境OK，可以升级~");
}

TEST(MigrateWindow, UpgradesThenRefusesACurrentDatabase)
{
    TempHome home;
    // Sets the database back to an older version so the upgrade has steps to run; the failure test
    // below shows that version reads 9.27.
    makeOlder(home.db());
    {
        // Scoped, so this window is destroyed before a second one is built over the same, now
        // upgraded, database.
        TfrmUp2NewVersion w(home.ctx());
        w.show();
        QTest::mouseClick(buttonOf(w, "btnStart"), Qt::LeftButton);
        EXPECT_EQ(home.answers().lastMessage(), "恭喜，升级成功啦！");
        EXPECT_EQ(w.progressPosition(), 150);
        EXPECT_TRUE(w.messageText().endsWith("    升级完成！")) << w.messageText().toStdString();
        EXPECT_FALSE(w.isVisible()); // closed after success
        EXPECT_TRUE(buttonOf(w, "btnStart")->isEnabled());
    }
    EXPECT_EQ(Migrator::storedVersion(home.db()), "9.28");

    // A second window over the current database: the upgrade is refused with a message, and the
    // window stays open with its start button usable.
    TfrmUp2NewVersion w(home.ctx());
    w.show();
    QTest::mouseClick(buttonOf(w, "btnStart"), Qt::LeftButton);
    EXPECT_EQ(home.answers().lastMessage(), "当前软件已经是V9.28，无需再升级！");
    EXPECT_TRUE(buttonOf(w, "btnStart")->isEnabled()); // can be used again
    EXPECT_TRUE(w.isVisible());
}

TEST(MigrateWindow, AFailedStepIsShownAndTheWindowStays)
{
    TempHome home;
    makeOlder(home.db());
    // The trigger aborts every update of IsCommon in CKTypeTable, so one upgrade step fails
    // partway through.
    ASSERT_TRUE(home.db().exec("create trigger refuse before update of IsCommon on CKTypeTable "
                               "begin select raise(abort,'injected failure'); end"));
    TfrmUp2NewVersion w(home.ctx());
    w.show();
    QTest::mouseClick(buttonOf(w, "btnStart"), Qt::LeftButton);
    EXPECT_TRUE(home.answers().lastMessage().startsWith("升级未全部完成"));
    EXPECT_FALSE(home.answers().sawMessage("恭喜，升级成功啦！"));
    EXPECT_TRUE(w.messageText().endsWith("升级未完成，版本号未更新")) << w.messageText().toStdString();
    // Progress stops short of 150 and the stored version stays 9.27, because the version is only
    // recorded after every step succeeds.
    EXPECT_LT(w.progressPosition(), 150);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(buttonOf(w, "btnStart")->isEnabled());
    EXPECT_EQ(Migrator::storedVersion(home.db()), "9.27");
}

TEST(MigrateWindow, ImportsTheInstallationsDatabaseAfterAQuestion)
{
    TempHome home;
    QTemporaryDir dir;
    TfrmUp2NewVersion w(home.ctx());
    w.setProgramPath(makeInstallation(dir));

    // Declining the confirmation leaves the fresh database without any issued rows, so the count
    // stays 0.
    home.answers().answer(false);
    QTest::mouseClick(buttonOf(w, "btnImport"), Qt::LeftButton);
    EXPECT_EQ(home.db().scalar("select count(*) from DataZPTable")->toInt(), 0);

    home.answers().answer(true);
    QTest::mouseClick(buttonOf(w, "btnImport"), Qt::LeftButton);
    EXPECT_TRUE(home.answers().lastMessage().startsWith("导入完成")) << home.answers().lastMessage().toStdString();
    EXPECT_TRUE(home.answers().lastMessage().contains("DataZPTable 3"));
    EXPECT_EQ(home.db().scalar("select 出票人全称 from DataZPTable where 流水号=1")->toString(), "O'Brien 贸易");
    // The flag comes from the imported options table, which shows the context reads the options
    // again after the import.
    EXPECT_TRUE(home.ctx().UseDefaultIssuer); // the imported options are read again
}

TEST(MigrateWindow, TheMenuCommandOpensOneWindow)
{
    TempHome home;
    Tfm_Main main(home.ctx());
    installMigrationCommands(main);
    // Running the command twice still leaves a single window among the main form's children.
    main.runCommand("N9281");
    main.runCommand("N9281");
    const auto windows = main.findChildren<TfrmUp2NewVersion *>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    EXPECT_FALSE(windows.first()->programPath().isEmpty());
    windows.first()->close();
    // Closing only schedules deletion; flushing the posted DeferredDelete events makes it happen,
    // so the empty child list below proves the window was released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TfrmUp2NewVersion *>().isEmpty()); // released on close
}
