// Fonts as the templates expect them: the Windows faces print in installed fonts whose ASCII
// letters and digits are half an em wide; a stand-in with wider ASCII is said once in Debug.ini
// and noted for the printer set-up; a bill printed to PDF in its template's own fonts keeps
// every character, digits included, in its text layer.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/FontMap.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

std::string str(const QString &s)
{
    return s.toStdString();
}

// The Debug.ini lines about a stand-in font.
QStringList fallbackLines(TempHome &home)
{
    QFile debug(home.ctx().paths().debugIni());
    QStringList said;
    if (!debug.open(QIODevice::ReadOnly))
        return said;
    for (const QString &l : QString::fromUtf8(debug.readAll()).split(u'\n'))
        if (l.startsWith(QStringLiteral("FontFallback")))
            said << l;
    return said;
}

// quillet-cli print of the shipped cheque on a machine whose fonts are the installed ones less
// those fontconfig is told to reject. Returns the fonts of the PDF (pdffonts).
QString printChequeWithout(TempHome &home, const QStringList &rejected)
{
    const QString conf = home.path() + QStringLiteral("/fonts.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<selectfont><rejectfont>\n");
    for (const QString &r : rejected)
        f.write(r.toUtf8() + '\n');
    f.write("</rejectfont></selectfont>\n</fontconfig>\n");
    f.close();
    const QString pdf = home.path() + QStringLiteral("/cheque.pdf");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUILLET_CLI_PATH),
            {QStringLiteral("--home"), home.path(), QStringLiteral("print"), QStringLiteral("--kind"), QStringLiteral("支票"),
             QStringLiteral("--amount"), QStringLiteral("1234.5"), QStringLiteral("--set"), QStringLiteral("zdYT=货款"),
             QStringLiteral("--set"), QStringLiteral("zdOutBankAcct=6222000011112222"), QStringLiteral("--pdf"), pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "quillet-cli print failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QByteArray fonts;
    QString err;
    EXPECT_TRUE(runTool(QStringLiteral("pdffonts"), {pdf}, &fonts, &err)) << str(err);
    return QString::fromUtf8(fonts);
}

const QString kRejectArphicAndZenHei = QStringLiteral(
    "<glob>/usr/share/fonts/truetype/arphic*</glob><glob>/usr/share/fonts/truetype/wqy/wqy-zenhei*</glob>");

} // namespace

TEST(FontMap, MeasuresWhetherAsciiIsHalfAnEm)
{
    const struct {
        const char *family;
        bool halfEm;
    } cases[] = {
        {"AR PL UMing CN", true},     {"AR PL UKai CN", true},        {"WenQuanYi Zen Hei Mono", true},
        {"Noto Serif CJK SC", false}, {"WenQuanYi Micro Hei", false}, {"Noto Sans CJK SC", false},
        {"WenQuanYi Zen Hei", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasHalfEmAscii(QString::fromUtf8(c.family)), c.halfEm) << c.family;
}

TEST(FontMap, TemplateFacesPrintInTheFontsTheyAreMadeFor)
{
    // The packages of scripts/setup.sh: without them the faces fall back to wider ASCII.
    const struct {
        const char *face;
        const char *family;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},         {"SimSun", "AR PL UMing CN"},  {"仿宋_GB2312", "AR PL UMing CN"},
        {"楷体", "AR PL UKai CN"},          {"楷体_GB2312", "AR PL UKai CN"}, {"KaiTi", "AR PL UKai CN"},
        {"黑体", "WenQuanYi Zen Hei Mono"}, {"SimHei", "WenQuanYi Zen Hei Mono"},
    };
    for (const auto &c : cases) {
        const QString face = QString::fromUtf8(c.face);
        EXPECT_TRUE(expectsHalfEmAscii(face)) << c.face;
        EXPECT_EQ(str(mapFontFamily(face)), c.family) << c.face;
        EXPECT_TRUE(mappedFontHasHalfEmAscii(face)) << c.face;
    }
    // Faces with proportional letters on Windows too keep a proportional stand-in.
    EXPECT_FALSE(expectsHalfEmAscii(QStringLiteral("微软雅黑")));
    EXPECT_EQ(mapFontFamily(QStringLiteral("微软雅黑")), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(fontFallbackNote(), QString());
}

TEST(FontMap, ProportionalStandInIsSaidOnceAndNoted)
{
    TempHome home;
    overrideFontFamily(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mapFontFamily(QStringLiteral("宋体")), QStringLiteral("Noto Serif CJK SC"));
    const QString note = fontFallbackNote();
    overrideFontFamily(QStringLiteral("宋体"), {});
    EXPECT_EQ(mapFontFamily(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN"));

    const QStringList said = fallbackLines(home);
    ASSERT_EQ(said.size(), 1) << str(said.join(u'|'));
    EXPECT_TRUE(said[0].contains(QStringLiteral("Noto Serif CJK SC"))) << str(said[0]);
    EXPECT_TRUE(said[0].contains(QStringLiteral("fonts-arphic-uming"))) << str(said[0]);

    EXPECT_TRUE(note.contains(QStringLiteral("宋体由Noto Serif CJK SC代替"))) << str(note);
    EXPECT_TRUE(note.contains(QStringLiteral("fonts-arphic-uming"))) << str(note);
    EXPECT_FALSE(note.contains(QStringLiteral("楷体"))) << str(note);
    EXPECT_EQ(fontFallbackNote(), QString());
}

TEST(FontMap, WithoutTheArphicFontsAHalfEmStandInPrintsSilently)
{
    TempHome home;
    const QString fonts = printChequeWithout(home, {kRejectArphicAndZenHei});
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansMonoCJK"))) << str(fonts);
    EXPECT_FALSE(fonts.contains(QStringLiteral("UMing"))) << str(fonts);
    EXPECT_EQ(fallbackLines(home), QStringList());
}

TEST(FontMap, WithOnlyWiderStandInsThePrintSaysSoOnce)
{
    TempHome home;
    const QString fonts = printChequeWithout(
        home, {kRejectArphicAndZenHei,
               QStringLiteral("<pattern><patelt name=\"family\"><string>Noto Sans Mono CJK SC</string></patelt></pattern>")});
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSerifCJK"))) << str(fonts);
    // Many items print in 宋体; one line says so.
    const QStringList said = fallbackLines(home);
    ASSERT_EQ(said.size(), 1) << str(said.join(u'|'));
    EXPECT_TRUE(said[0].contains(QStringLiteral("宋体 prints in Noto Serif CJK SC"))) << str(said[0]);
}

// quillet-cli print on the shipped cheque template (宋体): every value comes back from
// pdftotext as given, and nothing else does.
TEST(PdfText, ChequeInItsTemplateFontsKeepsEveryCharacter)
{
    TempHome home;
    const QString pdf = home.path() + QStringLiteral("/cheque.pdf");
    const QStringList given{
        QStringLiteral("cgYT=Q001Z"),QStringLiteral("zdInComp=华东贸易有限公司"),
        QStringLiteral("cgInComp=华东贸易"),            QStringLiteral("zdOutBank=工行城东支行0812"),
        QStringLiteral("zdOutBankAcct=6222000011112222"), QStringLiteral("zdYT=货款HT2024"),
        QStringLiteral("zdZFMM=8866"),
        QStringLiteral("zdRemark=合同HT-2024/0520#7"),
    };
    QStringList args{QStringLiteral("--home"), home.path(), QStringLiteral("print"), QStringLiteral("--kind"),
                     QStringLiteral("支票"), QStringLiteral("--amount"), QStringLiteral("12345.67"),
                     QStringLiteral("--pdf"), pdf};
    QStringList expected;
    for (const QString &g : given) {
        args << QStringLiteral("--set") << g;
        expected << g.section(u'=', 1);
    }
    // Figures, capitals and one digit a box, as the amount fills them.
    expected << QStringLiteral("￥12,345.67") << QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分") << QStringLiteral("￥");
    for (const char *d : {"1", "2", "3", "4", "5", "6", "7"})
        expected << QString::fromLatin1(d);
    const ProcessResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    QByteArray fonts;
    QString err;
    ASSERT_TRUE(runTool(QStringLiteral("pdffonts"), {pdf}, &fonts, &err)) << str(err);
    EXPECT_TRUE(fonts.contains("UMing")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("WenQuanYi") || fonts.contains("Noto")) << fonts.toStdString();

    const PdfText text = readPdfWords(pdf);
    ASSERT_TRUE(text.error.isEmpty()) << str(text.error);
    QStringList words;
    for (const PdfWord &w : text.words)
        words << w.text;
    for (const QString &e : expected)
        EXPECT_TRUE(words.contains(e)) << str(e) << " not in " << str(words.join(u'|'));
    for (const QString &w : words)
        EXPECT_TRUE(expected.contains(w)) << "unexpected word " << str(w);
}
