// A cheque filled on the shipped cheque template and printed to a real PDF through the print
// button: every value lands at its item's print position and inside its box of the picture.
// With QUILLET_SHOT_DIR set, the form's picture and the PDF are left there for a look by eye.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/ui/TfmCheckZP.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

using Word = PdfWord;

} // namespace

TEST(ChequePdf, ShippedTemplatePrintsEveryValueOnItsBox)
{
    TempHome home;
    Database &db = home.db();
    const int id = TemplateCatalogue(home.ctx()).loadDefaultCheckTypeId(BillKindName::Cheque);
    ASSERT_GT(id, 0);
    const QString shots = qEnvironmentVariable("QUILLET_SHOT_DIR");

    std::unique_ptr<TfmCheckZP> form(TfmCheckZP::create(home.ctx()));
    ASSERT_NE(form, nullptr);
    form->setIssueDate(QDate(2024, 5, 20));
    form->setText(QStringLiteral("zdInComp"), QStringLiteral("华东贸易有限公司"));
    form->setText(QStringLiteral("zdYT"), QStringLiteral("货款"));
    form->setText(QStringLiteral("zdZFMM"), QStringLiteral("8866"));
    form->setText(QStringLiteral("zdPJBH"), QStringLiteral("10203040"));
    form->setText(QStringLiteral("zdOutBank"), QStringLiteral("工行城东支行"));
    form->setText(QStringLiteral("zdOutBankAcct"), QStringLiteral("6222000011112222"));
    form->showAmountEntry(form->control(QStringLiteral("zdJEDX")));
    form->amountEntry()->setText(QStringLiteral("12345.67"));
    ASSERT_TRUE(form->commitAmount());

    if (!shots.isEmpty()) {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(200);
        EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/cheque_form.png")));
        EXPECT_TRUE(form->bgImage->grab().save(shots + QStringLiteral("/cheque_picture.png")));
    }

    const auto print = [&](const QString &pdf) {
        const std::unique_ptr<PrinterSurface> surface = PrinterSurface::pdf(pdf);
        form->setPrintSurface(surface.get());
        form->button(QStringLiteral("btPrint1"))->click();
        form->setPrintSurface(nullptr);
        EXPECT_TRUE(QFile::exists(pdf)) << home.answers().messages().join(u'|').toStdString();
    };
    if (!shots.isEmpty()) {
        QFile::remove(shots + QStringLiteral("/cheque.pdf"));
        print(shots + QStringLiteral("/cheque.pdf")); // in the template's own fonts
    }
    // A font whose PDF text extracts exactly.
    ASSERT_TRUE(db.exec(QStringLiteral("update ckControl set CtlFontName='WenQuanYi Micro Hei'")));
    const QString pdf = home.path() + QStringLiteral("/cheque.pdf");
    print(pdf);

    const std::vector<Word> words = pdfWords(pdf);
    const struct {
        const char *code;
        QString text;
    } expected[] = {
        {"zdNian", QStringLiteral("贰零贰肆")},
        {"zdYue", QStringLiteral("零伍")},
        {"zdRi", QStringLiteral("零贰拾")},
        {"cgNian", QStringLiteral("2024")},
        {"zdInComp", QStringLiteral("华东贸易有限公司")},
        {"cgInComp", QStringLiteral("华东贸易有限公司")},
        {"zdJEDX", QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分")},
        {"cgJEXX", QStringLiteral("￥12,345.67")},
        {"zdSW", QStringLiteral("￥")},
        {"zdWY", QStringLiteral("1")},
        {"zdY", QStringLiteral("5")},
        {"zdF", QStringLiteral("7")},
        {"zdYT", QStringLiteral("货款")},
        {"zdZFMM", QStringLiteral("8866")},
        {"zdOutBank", QStringLiteral("工行城东支行")},
        {"zdOutBankAcct", QStringLiteral("6222000011112222")},
    };
    for (const auto &e : expected) {
        const auto rows = db.records(
            QStringLiteral("select CtlX,CtlY,CtlFontSize,SrcX,SrcY,SrcW,SrcH from ckControl where CheckTypeID=? and CtlName=?"),
            {id, QString::fromLatin1(e.code)});
        ASSERT_EQ(rows.size(), 1) << e.code;
        const QSqlRecord &r = rows.first();
        // Printed one em right of the print position; the mark moves 1 mm left of its box.
        double x = r.value(0).toDouble() / 10 + r.value(2).toDouble() * 25.4 / 72;
        if (e.text == u"￥")
            x -= 1;
        const double y = r.value(1).toDouble() / 10;
        // The picture shows the paper at 4 pixels a millimetre.
        const QRectF box(r.value(3).toDouble() / 4, r.value(4).toDouble() / 4, r.value(5).toDouble() / 4,
                         r.value(6).toDouble() / 4);
        const auto it = std::find_if(words.begin(), words.end(), [&](const Word &w) {
            return w.text == e.text && std::abs(w.box.left() - x) < 0.3;
        });
        ASSERT_NE(it, words.end()) << e.code << " " << e.text.toStdString();
        EXPECT_NEAR(it->box.top(), y, 0.3) << e.code;
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(it->box.center()))
            << e.code << " centre (" << it->box.center().x() << "," << it->box.center().y() << ") box ("
            << box.left() << "," << box.top() << " " << box.width() << "x" << box.height() << ")";
    }
    // Hidden items and the stub's copies of hidden boxes never print.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word &w) { return w.text == u"2024-05-20"; }), 0);
}

TEST(ChequePdf, PrintToPdfWithoutAPrinterTakesThePrintersPath)
{
    TempHome home;
    ASSERT_TRUE(home.db().exec(QStringLiteral("update ckControl set CtlFontName='WenQuanYi Micro Hei'")));
    std::unique_ptr<TfmCheckZP> form(TfmCheckZP::create(home.ctx()));
    ASSERT_NE(form, nullptr);
    form->setText(QStringLiteral("zdInComp"), QStringLiteral("华东贸易有限公司"));
    // 9000 typed and not committed: the print takes it.
    form->showAmountEntry(form->control(QStringLiteral("zdJEDX")));
    form->amountEntry()->setText(QStringLiteral("9000"));
    const QString pdf = home.path() + QStringLiteral("/out/支票.pdf");
    QDir().mkpath(home.path() + QStringLiteral("/out"));
    form->setPdfPathChooser([&] { return pdf; });

    // No printer installed: the clerk is offered the PDF instead; nothing is recorded.
    RecordingSurface none;
    none.setHasPrinter(false);
    form->setPrintSurface(&none);
    home.answers().answer(true);
    form->button(QStringLiteral("btPrintAndSave"))->click();
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("你需要安装打印机才能打印！\r要把这张票据打印到PDF文件吗？")));
    ASSERT_TRUE(QFile::exists(pdf)) << home.answers().messages().join(u'|').toStdString();
    EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from DataZPTable"))->toInt(), 0);

    QStringList texts;
    for (const Word &w : pdfWords(pdf))
        texts << w.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("玖仟元整"))) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("华东贸易有限公司")));

    // The button itself, over a file that is there already: replaced whole.
    form->setText(QStringLiteral("zdInComp"), QStringLiteral("西湖商行"));
    EXPECT_TRUE(form->btPrintPdfClick());
    texts.clear();
    for (const Word &w : pdfWords(pdf))
        texts << w.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("西湖商行")));
    EXPECT_FALSE(texts.contains(QStringLiteral("华东贸易有限公司")));
    form->setPrintSurface(nullptr);
    home.answers().answer(false);
}
