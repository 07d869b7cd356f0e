// Printer presets: what a new Config.ini ships, reading the sections without regard to case,
// the checks made before anything is written, and one update of every template.

#include "core/IniFile.h"
#include "design/setup/PrinterPresets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

TEST(PrinterPresets, ANewProgramFolderShipsPresets)
{
    TempHome home;
    // A fresh home's config holds at least three preset models, including EPSON LQ-630K. Each
    // preset has a direction accepted by directionFlag, a numeric x and a non-empty board.
    const QStringList models = presetModels(home.ctx().userIni());
    EXPECT_GE(models.size(), 3);
    EXPECT_TRUE(models.contains("EPSON LQ-630K"));
    for (const QString &m : models) {
        const PrinterPreset p = loadPreset(home.ctx().userIni(), m);
        EXPECT_TRUE(directionFlag(p.direction).has_value()) << m.toStdString();
        bool ok = false;
        p.x.toInt(&ok);
        EXPECT_TRUE(ok) << m.toStdString();
        EXPECT_FALSE(p.board.isEmpty()) << m.toStdString();
    }
}

TEST(PrinterPresets, SectionsAreOneWhateverTheirCase)
{
    IniFile ini;
    // Two sections spelled in different case are read as one: the model list comes from one and
    // the values from the other.
    ini.setText(QStringLiteral("[PrinterWeKnow]\nprinters=LQ-630K,OKI5860\n"
                               "[printerweknow]\ndefault.LQ-630K.x=20\ndefault.LQ-630K.y=-15\n"
                               "default.LQ-630K.d=横向\n"));
    EXPECT_EQ(presetModels(ini), (QStringList{"LQ-630K", "OKI5860"}));
    const PrinterPreset p = loadPreset(ini, "LQ-630K");
    EXPECT_EQ(p.x, "20");
    EXPECT_EQ(p.y, "-15");
    EXPECT_EQ(p.direction, QStringLiteral("横向"));
    // Keys that are absent read as empty strings, both for the board and for a listed model with
    // no values.
    EXPECT_EQ(p.board, "");
    EXPECT_EQ(loadPreset(ini, "OKI5860").x, "");

    IniFile empty;
    // An empty ini lists only kNoPresetModel and has no last printer use.
    EXPECT_EQ(presetModels(empty), QStringList{kNoPresetModel});
    EXPECT_FALSE(lastPrinterUse(empty));
}

TEST(PrinterPresets, EverythingIsCheckedBeforeAnythingIsWritten)
{
    const auto use = [](const char *model, const char *printer, const char *direction) {
        PrinterUse u;
        u.model = QString::fromUtf8(model);
        u.printer = QString::fromUtf8(printer);
        u.direction = QString::fromUtf8(direction);
        return u;
    };
    const struct {
        PrinterUse u;
        const char *message;
    } cases[] = {
        {use("LQ", "PDF", ""), "请选择打印方向！"},
        {use("LQ", "PDF", "斜向"), "非法的打印方向参数！"},
        {use("", "PDF", "横向"), "请输入适配打印机类型名！"},
        {use("  ", "PDF", "纵向"), "请输入适配打印机类型名！"},
        {use("LQ", " ", "纵向"), "请选择你的票据打印机！"},
        {use("LQ", "PDF", "纵向"), ""},
    };
    // applyRefusal returns a message for a missing or unknown direction, or for a model or printer
    // that is blank after trimming. It returns an empty string when nothing is wrong.
    for (const auto &c : cases)
        EXPECT_EQ(applyRefusal(c.u), QString::fromUtf8(c.message)) << c.u.model.toStdString();
    // A model containing "=", brackets or "," is refused as well.
    for (const char *bad : {"a=b", "[x]", "a,b"})
        EXPECT_FALSE(applyRefusal(use(bad, "PDF", "纵向")).isEmpty()) << bad;
}

TEST(PrinterPresets, AppliedToEveryTemplateHiddenOnesIncluded)
{
    TempHome home;
    Database &db = home.db();
    // Hides one template. The update below must still reach it, so every row of CKTypeTable ends
    // with the new XMove, YMove and HVPrint.
    ASSERT_TRUE(db.exec("update CKTypeTable set Visiable='停用隐藏' where CheckTypeID=2"));
    ASSERT_TRUE(applyToAllTemplates(db, 20, -15, "1"));
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where XMove=20 and YMove=-15 and HVPrint='1'")->toInt(),
              db.scalar("select count(*) from CKTypeTable")->toInt());
    EXPECT_EQ(db.scalar("select HVPrint from CKTypeTable where CheckTypeID=2")->toString(), "1");

    ASSERT_TRUE(db.exec("delete from CKTypeTable"));
    QString err;
    // With no templates left, the update returns false and sets an error text.
    EXPECT_FALSE(applyToAllTemplates(db, 1, 1, "0", &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(PrinterPresets, TheAppliedModelIsRecorded)
{
    TempHome home;
    IniFile &ini = home.ctx().userIni();
    PrinterUse u;
    u.model = "LQ-630K";
    u.printer = "PDF";
    u.x = 20;
    u.y = -15;
    u.direction = QStringLiteral("横向");
    u.board = QStringLiteral("左挡板 0");
    ASSERT_TRUE(writePrinterUse(ini, u));
    // Reopens Config.ini from disk, so the checks cover what was written to the file. The section
    // PRINTERUSE also reads back under its lower-case name.
    IniFile again(home.ctx().paths().configIni());
    EXPECT_EQ(again.value("PRINTERUSE", "printers"), "LQ-630K");
    EXPECT_EQ(again.value("printeruse", "LQ-630K.PrinterName"), "PDF");
    EXPECT_EQ(again.value("printeruse", "LQ-630K.x"), "20");
    EXPECT_EQ(again.value("printeruse", "LQ-630K.y"), "-15");
    EXPECT_EQ(again.value("printeruse", "LQ-630K.d"), QStringLiteral("横向"));
    bool hasX = false, hasY = false;
    // lastPrinterUse reports through hasX and hasY that both offsets were found, and returns y and
    // the board as written.
    const auto last = lastPrinterUse(again, &hasX, &hasY);
    ASSERT_TRUE(last);
    EXPECT_TRUE(hasX && hasY);
    EXPECT_EQ(last->y, -15);
    EXPECT_EQ(last->board, QStringLiteral("左挡板 0"));
}
