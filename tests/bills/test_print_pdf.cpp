// quillet-cli print: a real PDF read back with pdftotext -bbox, and the refusals.

#include "BillFixture.h"
#include "support/TestSupport.h"

#include "bills/PrintSurface.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kCheque = QStringLiteral("支票");
const QString kFont = QStringLiteral("WenQuanYi Micro Hei");

// One piece of text as pdftotext reports it; only the top-left corner of its box is kept.
struct Word {
    QString text;
    double xMin, yMin; // millimetres from the page's top-left corner
};

// The page size, taken from the first page element, and every word read back from a PDF.
struct PdfText {
    double width = 0, height = 0; // millimetres
    std::vector<Word> words;
};

// Runs pdftotext -bbox with "-" as the output, so its HTML arrives on standard output, then picks
// the page size and the word boxes out of it with regular expressions. If the run fails or passes
// the 60 s limit, it records a test failure and returns an empty result, so the caller's size and
// count checks fail too.
PdfText readPdf(const QString &pdf)
{
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return out;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext gives positions in points (1/72 inch). For example, a page width of 680.31 pt ×
    // 25.4/72 gives 240 mm.
    constexpr double mm = 25.4 / 72;
    const QRegularExpression page(QString::fromLatin1(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    if (const auto m = page.match(html); m.hasMatch()) {
        out.width = m.captured(1).toDouble() * mm;
        out.height = m.captured(2).toDouble() * mm;
    }
    // The attributes must appear in the order xMin, yMin, xMax, yMax. The word text is captured as
    // written, so any escaped character would stay as an entity.
    const QRegularExpression word(
        QString::fromLatin1(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.words.push_back({m.captured(3), m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm});
    }
    return out;
}

// The engine's fixed shift to the right of every text: twice the average character width,
// which is half the em, so one em (the font size) in millimetres.
double shiftMm(int size)
{
    // For example, size 12 gives 12 × 25.4 / 72 ≈ 4.23 mm, and size 16 gives ≈ 5.64 mm.
    return size * 25.4 / 72.0;
}

class CliPrintTest : public ::testing::Test {
protected:
    // Leaves a single template, id 4. PWidth 2400 and PHeight 800 are tenths of a millimetre,
    // which makes the 240 by 80 mm page checked below. XMove 15 and YMove −20 move every control
    // 1.5 mm right and 2 mm up.
    void SetUp() override
    {
        clearTemplates(home.db());
        addTemplate(home.db(), 4, kCheque, QStringLiteral("测试行"),
                    {{"XMove", 15}, {"YMove", -20}, {"PWidth", 2400}, {"PHeight", 800}});
        // The catalogue codes are upper case and the controls below use mixed-case names, and the
        // tests expect the two to match.
        addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDINCOMP"), 1);
        addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDPJBH"), 2);
        addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDACCT"), 3);
        addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDHIDDEN"), 4);
        // Positions are in tenths of a millimetre before the template offset. FitParam 60 spaces
        // zdAcct's characters 6 mm apart. NeedShow 0 keeps zdHidden off the page.
        addControl(home.db(), 4, QStringLiteral("zdInComp"), {{"CtlX", 1000}, {"CtlY", 400}, {"CtlFontSize", 16}});
        addControl(home.db(), 4, QStringLiteral("zdPJBH"), {{"CtlX", 200}, {"CtlY", 150}, {"CtlFontSize", 12}});
        addControl(home.db(), 4, QStringLiteral("zdAcct"),
                   {{"CtlX", 300}, {"CtlY", 600}, {"CtlFontSize", 10}, {"FitParam", 60}});
        addControl(home.db(), 4, QStringLiteral("zdHidden"), {{"CtlX", 300}, {"CtlY", 700}, {"NeedShow", 0}});
        // The target lies inside the temporary home, so a refusal shows as this file being absent.
        out = home.path() + QStringLiteral("/out.pdf");
    }

    // Adds --home and the print command to every call, so each run uses this fixture's database.
    ProcessResult print(const QStringList &args)
    {
        return runCli(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("print")} + args);
    }

    TempHome home;
    QString out;
};

} // namespace

TEST_F(CliPrintTest, ValuesLandWhereTheTemplateSays)
{
    QFile values(home.path() + QStringLiteral("/values.json"));
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    // zdHidden is given a value, so the test shows that a hidden control stays unprinted even when
    // it is filled.
    values.write(R"({"zdPJBH": "NO12345", "zdAcct": "789", "zdHidden": "不印"})");
    values.close();
    // "zp" names the kind 支票; the refusals below report it as 支票. With no --template, the default
    // template 4 is used.
    const ProcessResult r = print({"--kind", "zp", "--set", "zdInComp=上海测试公司", "--values", values.fileName(),
                                   "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));

    const PdfText pdf = readPdf(out);
    EXPECT_NEAR(pdf.width, 240, 0.5);
    EXPECT_NEAR(pdf.height, 80, 0.5);
    struct Expect {
        QString text;
        double x, y; // template position plus offset, in millimetres
        int size;
    };
    // Worked from SetUp: zdInComp sits (1000+15)/10 = 101.5 mm across and (400−20)/10 = 38.0 mm
    // down. zdAcct starts at (300+15)/10 = 31.5 mm, and each next digit is 6 mm further on.
    const std::vector<Expect> expected{
        {QStringLiteral("上海测试公司"), 101.5, 38.0, 16},
        {QStringLiteral("NO12345"), 21.5, 13.0, 12},
        {QStringLiteral("7"), 31.5, 58.0, 10},
        {QStringLiteral("8"), 37.5, 58.0, 10},
        {QStringLiteral("9"), 43.5, 58.0, 10},
    };
    // Exactly five words, so the hidden control's value must not appear anywhere.
    ASSERT_EQ(pdf.words.size(), expected.size());
    for (const Expect &e : expected) {
        const auto it = std::find_if(pdf.words.begin(), pdf.words.end(), [&](const Word &w) { return w.text == e.text; });
        ASSERT_NE(it, pdf.words.end()) << e.text.toStdString();
        // Only x carries the engine's shift. For example, NO12345 is expected at 21.5 + 4.23 ≈
        // 25.73 mm.
        EXPECT_NEAR(it->xMin, e.x + shiftMm(e.size), 0.2) << e.text.toStdString();
        EXPECT_NEAR(it->yMin, e.y, 0.2) << e.text.toStdString();
    }
}

TEST_F(CliPrintTest, LandscapeKeepsThePageAsDrawn)
{
    // Fed sideways, the page is still 240 mm across and 80 mm down where the values are drawn.
    home.db().exec(QStringLiteral("update CKTypeTable set HVPrint='1'"));
    // HVPrint is set on every template, yet the value lands at the same 21.5 by 13.0 mm as in the
    // portrait case.
    const ProcessResult r = print({"--kind", "支票", "--template", "测试行", "--set", "zdPJBH=NO1", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const PdfText pdf = readPdf(out);
    EXPECT_NEAR(pdf.width, 240, 0.5);
    EXPECT_NEAR(pdf.height, 80, 0.5);
    ASSERT_EQ(pdf.words.size(), 1u);
    EXPECT_NEAR(pdf.words[0].xMin, 21.5 + shiftMm(12), 0.2);
    EXPECT_NEAR(pdf.words[0].yMin, 13.0, 0.2);
}

TEST_F(CliPrintTest, RefusesWithoutWritingAnything)
{
    // Templates 5 and 6 are not default, so cases without --template still get template 4.
    // Template 5's zdAcct has the fractional FitParam 3.5, which the engine rejects with its own
    // message. Template 6 has no controls.
    addTemplate(home.db(), 5, kCheque, QStringLiteral("坏模板"), {{"IsDefault", "0"}});
    addControl(home.db(), 5, QStringLiteral("zdAcct"), {{"FitParam", 3.5}});
    addTemplate(home.db(), 6, kCheque, QStringLiteral("空模板"), {{"IsDefault", "0"}});
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--kind", "xyz", "--pdf", out}, "unknown kind: xyz"},
        {{"--kind", "支票", "--template", "无此模板", "--pdf", out}, "unknown template of 支票: 无此模板"},
        {{"--kind", "zp", "--set", "zdNope=1", "--pdf", out}, "unknown item code for 支票: zdNope"},
        {{"--kind", "zp", "--template", "坏模板", "--set", "zdAcct=12", "--pdf", out}, "打印ZDACCT出现错误！"},
        {{"--kind", "zp", "--template", "空模板", "--pdf", out}, "has no items to print"},
        {{"--kind", "zp", "--pdf", home.path() + "/no/such/dir/out.pdf"}, "no such folder"},
        {{"--kind", "zp"}, "give exactly one of --pdf and --printer"},
    };
    for (const auto &c : cases) {
        const ProcessResult r = print(c.args);
        EXPECT_NE(r.exitCode, 0) << c.message;
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message)))
            << c.message << " / " << r.err.toStdString();
        // out is never created in this test, so a case that wrote it would fail here and in every
        // case after it.
        EXPECT_FALSE(QFile::exists(out)) << c.message;
    }
    // Nothing half-written is left beside the target either.
    EXPECT_EQ(QDir(home.path()).entryList({"out.pdf*"}, QDir::Files), QStringList());
}
