// Pictures of the layout, dictionary and printer windows for a look by eye. Not part of the
// suite: run under a real X server with
//   QUILLET_SHOT_DIR=DIR xvfb-run -a -s "-screen 0 1280x800x24" test_design_setup -platform xcb
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'   (one line)

#include "core/ui/Tfm_Main.h"
#include "design/setup/ui/TfmCheckDesign.h"
#include "design/setup/ui/TfmLockPrinter.h"
#include "design/setup/ui/Tfm_DMConfig.h"
#include "design/setup/ui/TfrmPrinterParam.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

void shoot(QWidget &w, const QString &dir, const QString &name)
{
    w.move(0, 0);
    w.show();
    w.raise();
    w.activateWindow();
    QTest::qWait(600);
    // The screen as the X server shows it, and the window alone.
    EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/import"),
                                {QStringLiteral("-window"), QStringLiteral("root"), dir + u'/' + name + QStringLiteral("-screen.png")}),
              0);
    EXPECT_TRUE(w.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    w.hide();
}

} // namespace

TEST(SetupWindowsOnScreen, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("QUILLET_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUILLET_SHOT_DIR is not set";
    QDir().mkpath(dir);
    TempHome home;
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{QStringLiteral("EPSON LQ-630K"), QStringLiteral("PDF")};
    Tfm_Main main(home.ctx(), o);

    const int id = home.db().scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
    {
        TfmCheckDesign w(home.ctx(), id);
        w.pickListLine(QStringLiteral("收款人全称"));
        shoot(w, dir, QStringLiteral("TfmCheckDesign"));
    }
    {
        Tfm_DMConfig w(home.ctx(), 0);
        shoot(w, dir, QStringLiteral("Tfm_DMConfig"));
    }
    {
        TfmLockPrinter w(main);
        shoot(w, dir, QStringLiteral("TfmLockPrinter"));
    }
    {
        TfrmPrinterParam w(main, QStringLiteral("EPSON LQ-630K"));
        shoot(w, dir, QStringLiteral("TfrmPrinterParam"));
    }
}
