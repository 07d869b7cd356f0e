#include "core/Registry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

TEST(Options, FreshDatabaseHasEveryOptionOff)
{
    TempHome home;
    AppContext &ctx = home.ctx();
    home.db().exec("delete from configtable");
    ctx.LoadSysParam();
    EXPECT_FALSE(ctx.NeedLogin);
    EXPECT_FALSE(ctx.PopPrinterSetup);
    EXPECT_FALSE(ctx.UseDefaultIssuer);
    EXPECT_FALSE(ctx.SystemBackImage);
    EXPECT_EQ(ctx.getConfigByname(Option::DefaultPrinter), "");

    ctx.setOption(Option::NeedLogin, true);
    EXPECT_EQ(ctx.getConfigByname(Option::NeedLogin), "yes");
    ctx.LoadSysParam();
    EXPECT_TRUE(ctx.NeedLogin);
    ctx.setOption(Option::NeedLogin, false);
    EXPECT_EQ(home.db().scalar("select count(*) from configtable")->toInt(), 1);
    EXPECT_FALSE(ctx.optionOn(Option::NeedLogin));
}

TEST(Options, ValuesThatReadAsOn)
{
    TempHome home;
    const struct {
        const char *stored;
        bool on;
    } cases[] = {{"yes", true}, {"1", true}, {"no", false}, {"", false}, {"0", false}, {"true", false}};
    for (const auto &c : cases) {
        home.ctx().setConfigByname("打印前弹出打印机设置", c.stored);
        EXPECT_EQ(home.ctx().optionOn("打印前弹出打印机设置"), c.on) << c.stored;
    }
}

TEST(Options, NameWithBlanksIsUpdatedNotDuplicated)
{
    TempHome home;
    home.db().exec("delete from configtable");
    home.db().exec("insert into configtable(cname,cvalue) values(' DefaultPrinter ','HP')");
    EXPECT_EQ(home.ctx().getConfigByname("DefaultPrinter"), "HP");
    home.ctx().setConfigByname("DefaultPrinter", "Epson LQ'730K");
    EXPECT_EQ(home.db().scalar("select count(*) from configtable")->toInt(), 1);
    EXPECT_EQ(home.ctx().getConfigByname(" defaultprinter"), "Epson LQ'730K");
}

TEST(IniFiles, CaseOrderRawValuesAndEscapes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    {
        IniFile ini(path);
        ini.setValue("Config", "ZPView_DBLOPEN", "1");
        ini.setValue("FM_MAIN", "TOOLBARMAIN", "0");
        ini.setValue("Config", "list", "a,b,c");
        ini.setValue("Config", "memo", "line1\nline2\\x");
        ini.setValue("printers", "名称", "打印机 1");
        EXPECT_FALSE(QFile::exists(path)); // nothing reaches the disk before flush
        ASSERT_TRUE(ini.flush());
    }
    IniFile ini(path);
    EXPECT_EQ(ini.value("config", "zpview_dblopen"), "1");
    EXPECT_EQ(ini.value("Config", "list"), "a,b,c");
    EXPECT_EQ(ini.value("Config", "memo"), "line1\nline2\\x");
    EXPECT_EQ(ini.value("PRINTERS", "名称"), "打印机 1");
    EXPECT_EQ(ini.value("Config", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.sections(), QStringList({"Config", "FM_MAIN", "printers"}));
    ini.setValue("config", "ZPVIEW_DBLOPEN", "0");
    EXPECT_EQ(ini.keys("Config"), QStringList({"ZPView_DBLOPEN", "list", "memo"}));
    ini.eraseSection("fm_main");
    ASSERT_TRUE(ini.flush());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[Config]\nZPView_DBLOPEN=0\nlist=a,b,c\nmemo=line1\\nline2\\\\x\n\n[printers]\n名称=打印机 1\n\n");
}

TEST(IniFiles, ConfigDebugAndWindowState)
{
    TempHome home;
    AppContext &ctx = home.ctx();
    ctx.setINIConfigByname("KDDView_DBLOPEN", "1");
    EXPECT_EQ(IniFile(ctx.paths().configIni()).value("Config", "KDDView_DBLOPEN"), "1");
    EXPECT_EQ(ctx.getINIConfigByname("kddview_dblopen"), "1");

    ctx.DebugOut("start", "ok");
    ctx.DebugOutN("print", "a");
    ctx.DebugOutN("print", "b");
    const IniFile debug(ctx.paths().debugIni());
    EXPECT_EQ(debug.value("debug", "start"), "ok");
    EXPECT_EQ(debug.value("debug", "print-1"), "a");
    EXPECT_EQ(debug.value("debug", "print-2"), "b");

    EXPECT_EQ(ctx.loadFormSize("TfmCheckZP", {800, 600}, {1920, 1080}), QSize(800, 600));
    ctx.saveFormSize("TfmCheckZP", {5000, 700});
    EXPECT_EQ(ctx.loadFormSize("TfmCheckZP", {800, 600}, {1920, 1080}), QSize(1920, 700));
    EXPECT_EQ(IniFile(ctx.paths().configIni()).value("TFMCHECKZP", "FormWidth"), "5000");

    EXPECT_EQ(ctx.loadGridColumnWidths("search_zp", "DBGrid1", 3), QList<int>({40, 40, 40}));
    ASSERT_TRUE(ctx.saveGridColumnWidths("search_zp", "DBGrid1", {120, -1, 0}));
    EXPECT_EQ(IniFile(ctx.paths().configIni()).value("SEARCH_ZP", "DBGRID1.W1"), "-1");
    EXPECT_EQ(ctx.loadGridColumnWidths("search_zp", "dbgrid1", 4), QList<int>({120, -1, -1, 40}));
    EXPECT_TRUE(home.answers().asked().empty());
    EXPECT_FALSE(ctx.saveGridColumnWidths("", "DBGrid1", {1}));
    EXPECT_EQ(home.answers().lastMessage(), "保存表格列宽异常！");
}

TEST(Registry, InstallationIsRecorded)
{
    TempHome home;
    QTemporaryDir dir;
    Registry reg(dir.filePath("registry.ini"));
    EXPECT_EQ(reg.read("RunPath"), "空");
    ASSERT_TRUE(home.ctx().recordInstallation(reg, "/opt/quillet/quillet"));
    EXPECT_EQ(reg.read("RunPath"), home.ctx().getRunPath());
    EXPECT_EQ(reg.read("Version"), "9.28");
    EXPECT_EQ(reg.read("FullPath"), "/opt/quillet/quillet");
}

TEST(Version, Parts)
{
    EXPECT_EQ(versionString(2), "9.28");
    EXPECT_EQ(versionString(3), "9.28.0");
    EXPECT_EQ(versionString(4), QStringLiteral(QUILLET_VERSION));
    EXPECT_EQ(versionString(1), QStringLiteral(QUILLET_VERSION));
    EXPECT_TRUE(versionString(4).startsWith("9.28."));
}

TEST(Paths, HomeOptionAndResolution)
{
    QStringList args{"quillet", "--home", "/tmp/x", "print"};
    EXPECT_EQ(takeHomeOption(args), "/tmp/x");
    EXPECT_EQ(args, QStringList({"quillet", "print"}));
    args = {"quillet", "--home=/tmp/y"};
    EXPECT_EQ(takeHomeOption(args), "/tmp/y");
    args = {"quillet", "--home"};
    QString err;
    takeHomeOption(args, &err);
    EXPECT_FALSE(err.isEmpty());

    QTemporaryDir dir;
    EXPECT_EQ(AppPaths::resolve(dir.path(), "/usr/bin").runPath, dir.path() + "/");
    EXPECT_EQ(AppPaths::resolve({}, dir.path()).runPath, dir.path() + "/");
    // An installed program keeps its data in the per-user folder even where it could write.
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("share/quillet");
    QFile marker(dir.filePath("share/quillet/installed"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_NE(AppPaths::resolve({}, dir.filePath("bin")).runPath, dir.filePath("bin") + "/");
    EXPECT_EQ(AppPaths::resolve({}, dir.filePath("bin")).runPath,
              AppPaths::at(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).runPath);
    // An executable folder that is not writable sends the data to the per-user folder.
    const AppPaths user = AppPaths::resolve({}, "/proc");
    EXPECT_NE(user.runPath, "/proc/");
    EXPECT_TRUE(user.runPath.endsWith('/'));
}

TEST(ScriptedAnswers, RecordsAndAnswersInOrder)
{
    ScriptedAnswerer a;
    a.answer(true).answer("12").answer(false);
    EXPECT_TRUE(a.alert("继续吗？", "确认", true));
    EXPECT_TRUE(a.alert("已保存", "提示", false)); // an OK box takes no answer
    EXPECT_EQ(a.giveMeAnValue("份数", "1", " int "), "12");
    EXPECT_FALSE(a.alert("删除？", "确认", true));
    EXPECT_EQ(a.giveMeAnValue("名称", "", "text"), "");
    EXPECT_EQ(a.unanswered(), 1);
    ASSERT_EQ(a.asked().size(), 5u);
    EXPECT_EQ(a.asked()[2].caption, "INTEGER");
    EXPECT_EQ(a.asked()[4].caption, "STRING");
    EXPECT_EQ(valueKind("Real"), "DOUBLE");
}
