// quillet-cli batch: a spreadsheet's rows printed one page a row into one PDF, each value at
// its item's print position; a bad row stops the run before anything is written.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "core/Database.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

QString writeCsv(const QString &path, const QStringList &lines)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join(u'\n').toUtf8() + '\n');
    return path;
}

QString rowText(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

} // namespace

class CliBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.db().exec(u8("update ckControl set CtlFontName=?"), {u8("WenQuanYi Micro Hei")}));
        dir = home.path() + u8("/out");
        ASSERT_TRUE(QDir().mkpath(dir));
        out = dir + u8("/run.pdf");
    }
    ProcessResult batch(const QStringList &args)
    {
        return runCli(QStringList{u8("--home"), home.path(), u8("batch")} + args);
    }
    TempHome home;
    QString dir, out;
};

TEST_F(CliBatch, ThousandRowsGiveThousandPagesWithTheirValuesAtTheTemplatePositions)
{
    QStringList lines{u8("全称,联系人,电话,重量")};
    for (int n = 1; n <= 1000; ++n)
        lines << rowText("N", n) + u',' + rowText("C", n) + u',' + rowText("T", n) + u',' + QString::number(n);
    const QString csv = writeCsv(home.path() + u8("/rows.csv"), lines);
    const ProcessResult r = batch({u8("--kind"), u8("快递单"), u8("--rows"), csv, u8("--pdf"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1000 page(s)"));

    const PdfText pdf = readPdfWords(out);
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 1000u);

    // Where a single waybill with row 1's values puts them (the print command, same template).
    const QString single = dir + u8("/single.pdf");
    const ProcessResult one = runCli({u8("--home"), home.path(), u8("print"), u8("--kind"), u8("快递单"), u8("--set"),
                                      u8("zdSKR=") + rowText("N", 1), u8("--set"), u8("zdSKRLXR=") + rowText("C", 1),
                                      u8("--set"), u8("zdskrDH=") + rowText("T", 1), u8("--pdf"), single});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const PdfText reference = readPdfWords(single);
    for (const char *prefix : {"N", "C", "T"}) {
        QPointF expected(-1, -1);
        for (const PdfWord &w : reference.words)
            if (w.text == rowText(prefix, 1))
                expected = w.box.topLeft();
        ASSERT_GE(expected.x(), 0) << prefix << ": the template does not print it";
        for (const int n : {1, 1000}) {
            const PdfWord *found = nullptr;
            for (const PdfWord &w : pdf.words)
                if (w.page == n - 1 && w.text == rowText(prefix, n))
                    found = &w;
            ASSERT_NE(found, nullptr) << prefix << n << " missing from page " << n;
            EXPECT_NEAR(found->box.left(), expected.x(), 0.05) << prefix << n;
            EXPECT_NEAR(found->box.top(), expected.y(), 0.05) << prefix << n;
        }
    }
    // No value of another row on the last page.
    for (const PdfWord &w : pdf.words)
        if (w.page == 999)
            EXPECT_FALSE(w.text == rowText("N", 999) || w.text == rowText("N", 1)) << w.text.toStdString();
}

TEST_F(CliBatch, ABadRowOrABadArgumentPrintsNothing)
{
    // A third-row amount that is not a number names the row; no file is left.
    const QString csv = writeCsv(home.path() + u8("/bad.csv"),
                                 {u8("全称,金额大写1"), u8("甲公司,12.5"), u8("乙公司,1.2.3"), u8("丙公司,7")});
    ProcessResult r = batch({u8("--kind"), u8("快递单"), u8("--rows"), csv, u8("--pdf"), out});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(u8("第3行"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Drafts: the same for an amount out of range.
    const QString drafts = writeCsv(home.path() + u8("/drafts.csv"),
                                    {u8("收款单位,承兑金额,出票日期"), u8("甲公司,100,2024-05-20"), u8("乙公司,1000000000,")});
    r = batch({u8("--kind"), u8("承兑汇票"), u8("--rows"), drafts, u8("--pdf"), out});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(u8("第3行"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    const QString good = writeCsv(home.path() + u8("/good.csv"), {u8("收款单位,承兑金额"), u8("甲公司,100"), u8(",")});
    r = batch({u8("--kind"), u8("承兑汇票"), u8("--rows"), good, u8("--pdf"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readPdfWords(out).pages.size(), 1u);

    EXPECT_EQ(batch({u8("--kind"), u8("支票"), u8("--rows"), good, u8("--pdf"), out}).exitCode, 2);
    EXPECT_NE(batch({u8("--kind"), u8("快递单"), u8("--rows"), good, u8("--pdf"), dir + u8("/no/such/x.pdf")}).exitCode, 0);
    EXPECT_NE(batch({u8("--kind"), u8("快递单"), u8("--rows"), home.path() + u8("/missing.xlsx"), u8("--pdf"), out}).exitCode,
              0);
}

TEST_F(CliBatch, TitlesAreMatchedByTheImportsRulesToo)
{
    // Shop-export titles: none is a column name of the batch list.
    const QString csv = writeCsv(home.path() + u8("/shop.csv"),
                                 {u8("收件人姓名,联系电话,收件地址"), u8("王五,0571-87654321,文三路8号")});
    const ProcessResult r = batch({u8("--kind"), u8("快递单"), u8("--rows"), csv, u8("--pdf"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const PdfText pdf = readPdfWords(out);
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    QStringList words;
    for (const PdfWord &w : pdf.words)
        words << w.text;
    const QString all = words.join(u' ');
    for (const char *value : {"王五", "0571-87654321", "文三路8号"})
        EXPECT_TRUE(all.contains(u8(value))) << value << " not printed: " << all.toStdString();
}
