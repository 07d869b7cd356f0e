// The print engine on the recorder: where every value lands, wrapping, spacing, the currency
// mark, errors of one item, and the go-ahead flag.

#include "BillFixture.h"
#include "support/TestSupport.h"

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/FontMap.h"
#include "bills/PrintText.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kCheque = QStringLiteral("支票");
const QString kWaybill = QStringLiteral("快递单");
// Thirteen CJK characters: at a wrap width of 6 they make two full lines of six and one line with
// the last character.
const QString kCJK13 = QStringLiteral("一二三四五六七八九十甲乙丙");

// A template 1 of the cheque kind with one printable item per test; the recorder runs at
// `dpi` (254 dpi makes one tenth of a millimetre one device pixel).
class PrintEngineTest : public ::testing::Test {
protected:
    // Each test starts with no templates.
    void SetUp() override { clearTemplates(home.db()); }

    // Adds template 1, named 工行, of the given kind; the given columns override the helper's
    // defaults.
    void makeTemplate(const QVariantMap &columns = {}, const QString &kind = QStringLiteral("支票"))
    {
        addTemplate(home.db(), 1, kind, QStringLiteral("工行"), columns);
    }
    // Each call takes the next catalogue order, so items print in the order they are added, and
    // the control goes on template 1.
    void item(const QString &code, const QVariantMap &columns, const QString &type = QStringLiteral("TEXT"),
              const QString &kind = QStringLiteral("支票"))
    {
        addCatalogueItem(home.db(), kind, code, ++order, type);
        addControl(home.db(), 1, code, columns);
    }
    // prepare, begin, send, end with the given values.
    SendResult printBill(const QHash<QString, QString> &values, const QString &moneyCode = {},
                         const QString &kind = QStringLiteral("支票"))
    {
        EXPECT_EQ(engine.PrintPrepare(kind, 1, QStringLiteral("工行")), PrepareResult::Ready);
        EXPECT_TRUE(engine.PrinterTransBegin(1));
        BillValues bill;
        // Codes are upper-cased before lookup, so value maps must use upper-case keys.
        bill.valueOf = [&](const QString &code) { return values.value(code.toUpper()); };
        bill.moneyCode = moneyCode;
        const SendResult r = engine.SendCheckToPrinter(bill);
        EXPECT_TRUE(engine.PrinterTransEnd());
        return r;
    }

    TempHome home;
    // The third argument is the physical top offset, subtracted from every y.
    RecordingSurface surface{254, 254, 0};
    PrintEngine engine{home.ctx(), surface};
    // Catalogue order counter, advanced by item().
    int order = 0;
};

} // namespace

// Converts tenths of a millimetre to device pixels as tenths × dpi / 254, with each of three
// roundings going half to even; for example 1020 × 600 / 254 = 2409.45 gives 2409.
TEST(DeviceValue, RoundsThreeTimesHalfToEven)
{
    const struct {
        std::int64_t tenths;
        int dpi;
        std::int64_t device;
    } cases[] = {
        {1020, 600, 2409}, {470, 600, 1110},       // the worked example
        {7, 600, 16},                              // 16.5 at the last step goes to the even 16
        {132, 203, 106},                           // 105.496: the middle round lifts it to 105.5, then 106
        {4000, 1200, 18898},                       // 4000 × 1200 × 1000 is past 32 bits
        {-30, 600, -71},                           // negative offsets
        {1125, 600, 2658},                         // 2657.5 goes to the even 2658
        {100000, 2400, 944882},                    // ten metres at 2400 dpi
        {0, 1200, 0},
        {123, 254, 123},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceValue(c.tenths, c.dpi), c.device) << c.tenths << " at " << c.dpi;
}

// A width of n allows 2n bytes per line, with a CJK character counting as two. A line closes once
// it reaches the limit, and a character that starts below the limit stays whole even if it crosses
// it. For "a中b" at n 1: a makes 1 byte, 中 brings the line to 3 and closes it, and b starts a new
// line.
TEST(SplitByWidth, CountsBytesAndKeepsDoubleByteCharactersWhole)
{
    const struct {
        const char *text;
        int n;
        QStringList lines;
    } cases[] = {
        {"", 3, {}},
        {"abcdef", 3, {"abcdef"}},
        {"一二三四五六七八九十甲乙丙", 6, {"一二三四五六", "七八九十甲乙", "丙"}},
        {"ab中", 1, {"ab", "中"}},
        {"a中b", 1, {"a中", "b"}},
        {"abc中d", 2, {"abc中", "d"}},
        {"中文ab中文", 2, {"中文", "ab中", "文"}},
        {"😀😀😀", 1, {"😀", "😀", "😀"}}, // a surrogate pair is one two-byte character
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitByWidth(QString::fromUtf8(c.text), c.n), c.lines) << c.text;
}

TEST(PrintText, DigitsSeparatorsAndColours)
{
    // Only a non-empty run of ASCII digits passes; spaces, a sign, a point and the full-width ６
    // all fail.
    EXPECT_TRUE(isAllDigits(QStringLiteral("06")));
    for (const char *t : {"", "  ", " 6", "6a", "6.0", "-1", "６"})
        EXPECT_FALSE(isAllDigits(QString::fromUtf8(t))) << t;

    // A trailing separator leaves a final empty piece; text without the separator comes back
    // whole.
    EXPECT_EQ(splitByText(QStringLiteral("a##b##"), QStringLiteral("##")), QStringList({"a", "b", ""}));
    EXPECT_EQ(splitByText(QStringLiteral("a"), QStringLiteral("##")), QStringList({"a"}));

    // The colour is an integer with red in the low byte, then green, then blue: 12171775 is
    // 0xB9B9FF, which gives (255, 185, 185). Text that does not parse, zero, and negative values
    // give black.
    EXPECT_EQ(colourFromText(QStringLiteral("255")), QColor(255, 0, 0));
    EXPECT_EQ(colourFromText(QStringLiteral("12171775")), QColor(255, 185, 185));
    for (const char *t : {"", "abc", "-2147483640", "0", "1.5"})
        EXPECT_EQ(colourFromText(QString::fromLatin1(t)), QColor(Qt::black)) << t;
}

TEST_F(PrintEngineTest, WorkedExample)
{
    // CtlX 1000, CtlY 500, offset (20, -30), 600 dpi, physical top offset 50.
    RecordingSurface printer(600, 600, 50);
    printer.setAverageWidth([](const PrintFont &f) { return f.size; });
    engine.setSurface(printer);
    makeTemplate({{"XMove", 20}, {"YMove", -30}});
    item("zdInComp", {{"CtlX", 1000}, {"CtlY", 500}, {"CtlFontSize", 12}, {"CtlFontColor", "255"}, {"Bold", 1}});
    printBill({{"ZDINCOMP", "某某公司"}});

    ASSERT_EQ(printer.texts().size(), 1u);
    const auto &t = printer.texts()[0];
    // x: 1000 + 20 = 1020 tenths becomes 2409 pixels, plus a shift of twice the average width
    // (here the font size 12). y: 500 − 30 = 470 becomes 1110, less the top offset 50, which gives
    // 1060.
    EXPECT_EQ(t.x, 2409 + 2 * 12);
    EXPECT_EQ(t.y, 1060);
    EXPECT_EQ(t.text, QStringLiteral("某某公司"));
    EXPECT_EQ(t.font.name, QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(t.font.size, 12);
    EXPECT_TRUE(t.font.bold);
    EXPECT_EQ(t.font.colour, QColor(255, 0, 0));
}

TEST_F(PrintEngineTest, TopClampOnlyForTextInOnePiece)
{
    // y = 0 - 30 → -71 device pixels at 600 dpi, minus the top offset 50 = -121.
    RecordingSurface printer(600, 600, 50);
    engine.setSurface(printer);
    makeTemplate({{"YMove", -30}});
    item("zdA", {{"CtlX", 0}, {"CtlY", 0}});
    item("zdB", {{"CtlX", 0}, {"CtlY", 0}, {"FitParam", 35}});
    printBill({{"ZDA", "x"}, {"ZDB", "y"}});

    ASSERT_EQ(printer.texts().size(), 2u);
    // The item printed in one piece is lifted from -121 to -3, while the FitParam item, placed one
    // character at a time, keeps -121.
    EXPECT_EQ(printer.texts()[0].y, -3);
    EXPECT_EQ(printer.texts()[1].y, -121);
}

TEST_F(PrintEngineTest, WrapsByByteWidthInTheBreakFont)
{
    makeTemplate();
    // BreakNum 6 wraps at 12 bytes in the break font size 9, with lines CtlLH 45 apart: y is 200,
    // 245 and 290.
    item("zdWrap", {{"CtlX", 100}, {"CtlY", 200}, {"BreakNum", "6"}, {"BreakFontSize", 9}, {"CtlLH", 45}});
    // "6a" is not all digits, so the text prints whole at size 12.
    item("zdNoWrap", {{"CtlX", 100}, {"CtlY", 600}, {"BreakNum", "6a"}, {"BreakFontSize", 9}});
    item("zdMemo", {{"CtlX", 100}, {"CtlY", 800}, {"BreakFontSize", 0}});
    // Without a BreakNum, line breaks in the value still split the memo. zdMemo (break size 0) and
    // zdMixed (no break size given) both print at 6 with a pitch of 50.
    item("zdMixed", {{"CtlX", 100}, {"CtlY", 1000}, {"BreakNum", "1"}});
    printBill({{"ZDWRAP", kCJK13}, {"ZDNOWRAP", kCJK13}, {"ZDMEMO", "A\r\n\r\nB"}, {"ZDMIXED", "a中b"}});

    struct Line {
        int x, y;
        QString text;
        int size;
    };
    const std::vector<Line> expected{
        {100, 200, "一二三四五六", 9}, {100, 245, "七八九十甲乙", 9}, {100, 290, "丙", 9},
        {100, 600, kCJK13, 12},                                  // "6a" is not a wrap width
        {100, 800, "A", 6},           {100, 850, "B", 6},         // the empty line takes no slot; pitch 50
        {100, 1000, "a中", 6},        {100, 1050, "b", 6},
    };
    ASSERT_EQ(surface.texts().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto &t = surface.texts()[i];
        EXPECT_EQ(t.x, expected[i].x) << i;
        EXPECT_EQ(t.y, expected[i].y) << i;
        EXPECT_EQ(t.text, expected[i].text) << i;
        EXPECT_EQ(t.font.size, expected[i].size) << i;
    }
}

TEST_F(PrintEngineTest, EvenWidthPitchPlacesEveryCharacter)
{
    // Average width is half the size, so every character is shifted by 2 × 5 = 10.
    RecordingSurface printer(600, 600, 0);
    printer.setAverageWidth([](const PrintFont &f) { return f.size / 2; });
    engine.setSurface(printer);
    makeTemplate({{"XMove", 20}});
    item("zdAcct", {{"CtlX", 1000}, {"CtlY", 100}, {"FitParam", 35}, {"CtlFontSize", 10}});
    // FitParam 35 puts each character 3.5 mm further on: 1020, 1055, 1090 and 1125 tenths become
    // 2409, 2492, 2575 and 2658 pixels, all on the first character's y.
    printBill({{"ZDACCT", "1234"}});

    ASSERT_EQ(printer.texts().size(), 4u);
    const std::int64_t xs[] = {2409, 2492, 2575, 2658};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(printer.texts()[i].x, xs[i] + 2 * 5) << i;
        EXPECT_EQ(printer.texts()[i].y, printer.texts()[0].y);
        EXPECT_EQ(printer.texts()[i].text, QString::number(i + 1));
    }
}

TEST_F(PrintEngineTest, ShiftUsesTheItemsOwnFont)
{
    // An item's place never depends on the item printed before it, and the lines of one
    // wrapped item line up.
    surface.setAverageWidth([](const PrintFont &f) { return f.size; });
    makeTemplate();
    item("zdBig", {{"CtlX", 100}, {"CtlY", 100}, {"CtlFontSize", 20}});
    item("zdSmall", {{"CtlX", 100}, {"CtlY", 200}, {"CtlFontSize", 9}});
    item("zdTwo", {{"CtlX", 100}, {"CtlY", 300}, {"BreakNum", "1"}, {"BreakFontSize", 7}});
    printBill({{"ZDBIG", "A"}, {"ZDSMALL", "B"}, {"ZDTWO", "中中"}});

    ASSERT_EQ(surface.texts().size(), 4u);
    EXPECT_EQ(surface.texts()[0].x, 100 + 40);
    EXPECT_EQ(surface.texts()[1].x, 100 + 18);
    EXPECT_EQ(surface.texts()[2].x, 100 + 14);
    EXPECT_EQ(surface.texts()[3].x, 100 + 14);
}

TEST_F(PrintEngineTest, CurrencyMarkMovesOntoThePaperMark)
{
    // The cell width is zdQY's CtlX less zdBY's, 1200 − 1164 = 36. The mark stays put when the
    // value differs from the bill's currency code or when the cell width is 0.
    const struct {
        const char *value;
        const char *moneyCode;
        int cellRight; // CtlX of zdBY; zdQY stands at 1200
        std::int64_t x;
    } cases[] = {
        {"￥", "￥", 1164, 1000 - 10},      // a double-byte mark: 1 mm left
        {"USD", "USD", 1164, 1000 - 32},    // three letters, cell 36: 3.2 mm left
        {"HK", "HK", 1164, 1000 + 4},       // two letters move right
        {"$", "$", 1164, 1000},             // one letter stays
        {"￥", "$", 1164, 1000},            // not the bill's currency
        {"USD", "USD", 1200, 1000},         // cell width 0: nothing moves
    };
    for (const auto &c : cases) {
        // Each case gets its own home, surface and engine, so no row or engine state carries over
        // between cases.
        TempHome h;
        clearTemplates(h.db());
        RecordingSurface s(254, 254, 0);
        PrintEngine e(h.ctx(), s);
        addTemplate(h.db(), 1, kCheque, QStringLiteral("工行"));
        addCatalogueItem(h.db(), kCheque, QStringLiteral("zdMark"), 1);
        addControl(h.db(), 1, QStringLiteral("zdMark"), {{"CtlX", 1000}, {"CtlY", 100}});
        addControl(h.db(), 1, QStringLiteral("zdQY"), {{"CtlX", 1200}});
        addControl(h.db(), 1, QStringLiteral("zdBY"), {{"CtlX", c.cellRight}});
        ASSERT_EQ(e.PrintPrepare(kCheque, 1, QStringLiteral("工行")), PrepareResult::Ready);
        e.PrinterTransBegin(1);
        BillValues bill;
        bill.valueOf = [&](const QString &) { return QString::fromUtf8(c.value); };
        bill.moneyCode = QString::fromUtf8(c.moneyCode);
        e.SendCheckToPrinter(bill);
        e.PrinterTransEnd();
        ASSERT_EQ(s.texts().size(), 1u) << c.value;
        EXPECT_EQ(s.texts()[0].x, c.x) << c.value << " / " << c.moneyCode;
    }
}

TEST_F(PrintEngineTest, CurrencyStateDoesNotLeakIntoTheNextJob)
{
    // A cheque with "￥" is printed, then a waybill whose value happens to be "￥".
    makeTemplate();
    item("zdMark", {{"CtlX", 1000}});
    addTemplate(home.db(), 2, kWaybill, QStringLiteral("顺丰"));
    addCatalogueItem(home.db(), kWaybill, QStringLiteral("kdMark"), 1);
    addControl(home.db(), 2, QStringLiteral("kdMark"), {{"CtlX", 1000}});
    // The cheque's mark moves 1 mm left, to 990; the waybill has no currency code, so the same
    // value prints at 1000.
    printBill({{"ZDMARK", "￥"}}, QStringLiteral("￥"));

    ASSERT_EQ(engine.PrintPrepare(kWaybill, 2, QStringLiteral("顺丰")), PrepareResult::Ready);
    engine.PrinterTransBegin(1);
    // The BillValues fields in order are the value callback, the currency code, and a third field
    // left empty here.
    engine.SendCheckToPrinter({[](const QString &) { return QStringLiteral("￥"); }, {}, {}});
    engine.PrinterTransEnd();
    ASSERT_EQ(surface.texts().size(), 2u);
    EXPECT_EQ(surface.texts()[0].x, 990);
    EXPECT_EQ(surface.texts()[1].x, 1000);
    // The second job's title is built from the waybill template's name.
    EXPECT_EQ(surface.jobs()[1].title, QStringLiteral("Tarnvik打印-顺丰"));
}

TEST_F(PrintEngineTest, AFailingItemIsReportedAndTheOthersStillPrint)
{
    makeTemplate();
    item("zdBefore", {{"CtlX", 10}});
    // The fractional FitParam makes this item fail; the items before and after it still print.
    item("zdBad", {{"CtlX", 20}, {"FitParam", 3.5}});
    item("zdAfter", {{"CtlX", 30}});
    const SendResult r = printBill({{"ZDBEFORE", "1"}, {"ZDBAD", "2"}, {"ZDAFTER", "3"}});

    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.printed, 2);
    ASSERT_EQ(surface.texts().size(), 2u);
    EXPECT_EQ(surface.texts()[0].text, QStringLiteral("1"));
    EXPECT_EQ(surface.texts()[1].text, QStringLiteral("3"));
    // The failure is raised once, with the item's code in the text and an error caption, and the
    // job is still ended.
    ASSERT_EQ(home.answers().asked().size(), 1u);
    EXPECT_EQ(home.answers().asked()[0].text, QStringLiteral("打印zdBad出现错误！"));
    EXPECT_EQ(home.answers().asked()[0].caption, QStringLiteral("错误"));
    EXPECT_TRUE(surface.jobs().back().ended);
}

TEST_F(PrintEngineTest, WhatIsNeverPrinted)
{
    makeTemplate();
    item("zdBlank", {{"CtlX", 10}});
    item("zdPicture", {{"CtlX", 20}}, QStringLiteral("IMAGE"));
    addCatalogueItem(home.db(), kCheque, QStringLiteral("zdNoRow"), 50); // no row in the template
    addCatalogueItem(home.db(), kCheque, QStringLiteral("zdOff"), 51, QStringLiteral("TEXT"), 0);
    addControl(home.db(), 1, QStringLiteral("zdOff"), {{"CtlX", 40}});
    item("DEFCHECK0", {{"CtlX", 30}}, QStringLiteral("CHECKBOX"));
    // Nothing prints for the blank value, the IMAGE item, the catalogue item with no control row,
    // or zdOff (added with a final 0). Only the CHECKBOX item prints its mark, and no item counts
    // as failed.
    const SendResult r = printBill({{"ZDBLANK", "   "}, {"ZDPICTURE", "x"}, {"ZDNOROW", "x"}, {"ZDOFF", "x"},
                                    {"DEFCHECK0", "√"}});

    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(surface.texts().size(), 1u);
    EXPECT_EQ(surface.texts()[0].text, QStringLiteral("√"));
    // printTemplateItem reports success for a blank value.
    EXPECT_TRUE(engine.printTemplateItem(1, 0, QStringLiteral("##"), QStringLiteral("  "), QStringLiteral("zdBlank"), 0));
}

TEST_F(PrintEngineTest, ATemplateWithoutItemsSaysSo)
{
    // A catalogue item with no control row prints nothing and shows a message, yet the job is
    // still ended.
    makeTemplate();
    addCatalogueItem(home.db(), kCheque, QStringLiteral("zdA"), 1);
    const SendResult r = printBill({{"ZDA", "v"}});
    EXPECT_EQ(r.printed + r.failed, 0);
    EXPECT_TRUE(surface.texts().empty());
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("该模板没有任何打印项目，请先在设计模式中设置！"));
    EXPECT_TRUE(surface.jobs().back().ended);
}

TEST_F(PrintEngineTest, NothingIsPrintedWithoutTheGoAhead)
{
    // HVPrint "1" turns the job to landscape, and PWidth and PHeight become the paper size, as the
    // job checked further down shows.
    makeTemplate({{"HVPrint", "1"}, {"PWidth", 2400}, {"PHeight", 800}});
    item("zdA", {{"CtlX", 10}});
    BillValues bill{[](const QString &) { return QStringLiteral("v"); }, {}, {}};
    const auto runJob = [&](const QString &templateName) {
        const PrepareResult r = engine.PrintPrepare(kCheque, 1, templateName);
        engine.PrinterTransBegin(1);
        engine.SendCheckToPrinter(bill);
        engine.PrinterTransEnd();
        return r;
    };

    // An empty template name stops the print before any job, with a message.
    EXPECT_EQ(runJob(QString()), PrepareResult::NoTemplate);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("请选择支票模板的类型!")));

    surface.setHasPrinter(false);
    EXPECT_EQ(runJob(QStringLiteral("工行")), PrepareResult::NoPrinter);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("你需要安装打印机才能打印！")));
    surface.setHasPrinter(true);

    // A printer chosen earlier and gone since is never replaced by another one.
    surface.setMissingPrinterName(QStringLiteral("Office-1"));
    // The message names the missing printer, and no job is opened.
    EXPECT_EQ(runJob(QStringLiteral("工行")), PrepareResult::NoPrinter);
    EXPECT_TRUE(home.answers().lastMessage().contains(QStringLiteral("Office-1")));
    EXPECT_TRUE(surface.jobs().empty());
    surface.setMissingPrinterName({});

    // With PopPrinterSetup on, a cancelled set-up dialog cancels the whole print.
    home.ctx().PopPrinterSetup = true;
    engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Cancelled; });
    EXPECT_EQ(runJob(QStringLiteral("工行")), PrepareResult::Cancelled);
    EXPECT_TRUE(surface.jobs().empty());
    EXPECT_TRUE(surface.texts().empty());

    // An unknown template id fails with its own message and leaves the go-ahead off.
    EXPECT_EQ(engine.PrintPrepare(kCheque, 99, QStringLiteral("工行")), PrepareResult::TemplateMissing);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("Err:\"\"没有进行初始化，无法取得整体打印偏移量！"));
    EXPECT_FALSE(engine.goAhead());

    // A set-up dialog that cannot open is reported and the print goes ahead.
    engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Failed; });
    EXPECT_EQ(runJob(QStringLiteral("工行")), PrepareResult::Ready);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！")));
    ASSERT_EQ(surface.jobs().size(), 1u);
    const auto &job = surface.jobs()[0];
    EXPECT_EQ(job.title, QStringLiteral("Tarnvik支票打印-工行"));
    EXPECT_TRUE(job.landscape);
    EXPECT_EQ(job.paperWidth, 2400);
    EXPECT_EQ(job.paperHeight, 800);
    EXPECT_TRUE(job.ended);
    // The go-ahead is off again once the job has ended.
    EXPECT_FALSE(engine.goAhead());

    // A job that cannot start is reported and nothing follows.
    surface.setFailBegin(true);
    home.ctx().PopPrinterSetup = false;
    EXPECT_EQ(engine.PrintPrepare(kCheque, 1, QStringLiteral("工行")), PrepareResult::Ready);
    // With PopPrinterSetup off and a job that cannot start, PrinterTransBegin returns false and
    // the go-ahead stays off.
    EXPECT_FALSE(engine.PrinterTransBegin(3));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("打印出错，请检查打印机是否可用！"));
    EXPECT_FALSE(engine.goAhead());
}

TEST_F(PrintEngineTest, CopiesAndPagesOfABatch)
{
    makeTemplate();
    item("zdA", {{"CtlX", 10}});
    ASSERT_EQ(engine.PrintPrepare(kCheque, 1, QStringLiteral("工行")), PrepareResult::Ready);
    // A copy count of 0 is recorded as one copy.
    engine.PrinterTransBegin(0);
    BillValues bill{[](const QString &) { return QStringLiteral("v"); }, {}, {}};
    engine.SendCheckToPrinter(bill);
    // NewCheckPage between the two bills starts a second page, so the second text lands on page
    // index 1; once the job has ended, the call returns false.
    engine.NewCheckPage();
    engine.SendCheckToPrinter(bill);
    engine.PrinterTransEnd();
    EXPECT_FALSE(engine.NewCheckPage());

    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].copies, 1);
    EXPECT_EQ(surface.jobs()[0].pages, 2);
    ASSERT_EQ(surface.texts().size(), 2u);
    EXPECT_EQ(surface.texts()[1].page, 1);
}

TEST(FontMap, WindowsFacesBecomeInstalledCjkFonts)
{
    // The checks run against the font families installed on this machine, so the test needs CJK
    // fonts to be present.
    const QStringList installed = QFontDatabase::families();
    const QString song = mapFontFamily(QStringLiteral("宋体"));
    const QString hei = mapFontFamily(QStringLiteral("黑体"));
    EXPECT_TRUE(installed.contains(song)) << song.toStdString();
    EXPECT_TRUE(installed.contains(hei)) << hei.toStdString();
    EXPECT_TRUE(hei.contains(QStringLiteral("Hei")) || hei.contains(QStringLiteral("Sans"))) << hei.toStdString();
    EXPECT_TRUE(installed.contains(mapFontFamily(QStringLiteral("楷体_GB2312"))));
    // The English and lower-case spellings resolve the same way as their Chinese or exact
    // counterparts; an unknown face falls back to the family used for 宋体.
    EXPECT_EQ(mapFontFamily(QStringLiteral("SimHei")), hei);
    EXPECT_EQ(mapFontFamily(QStringLiteral("wenquanyi micro hei")), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(mapFontFamily(QStringLiteral("No Such Face")), song); // the default CJK font
}
