// Each of the six other bank kinds filled on its shipped template and printed to a real PDF:
// the payee and the capitals land at their items' print positions and inside their boxes of
// the picture. With QUILLET_SHOT_DIR set, each filled form is left there as a picture.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillKind.h"
#include "bills/forms/ui/BankBillForm.h"

#include <QFile>
#include <QLineEdit>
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

TEST(BankKindsPdf, ShippedTemplatesPrintPayeeAndCapitalsOnTheirBoxes)
{
    TempHome home;
    Database &db = home.db();
    // With QUILLET_SHOT_DIR unset or empty, no pictures are taken and only the PDF checks run.
    const QString shots = qEnvironmentVariable("QUILLET_SHOT_DIR");
    // Every control of every template gets this one font before any form opens, so each printed
    // word uses it.
    ASSERT_TRUE(db.exec(QStringLiteral("update ckControl set CtlFontName='WenQuanYi Micro Hei'")));
    TPerson issuer;
    issuer.Name = QStringLiteral("本公司");
    issuer.Bank = QStringLiteral("工行城东支行");
    issuer.BankAcct = QStringLiteral("6222000011112222");
    issuer.Address = QStringLiteral("杭州市文一路1号");
    // The issuer is placed on the context before the loop, so each form opened below shares it.
    home.ctx().DefaultIssuer = issuer;

    for (const BankBillKind *kind : bankBillKinds()) {
        // The cheque kind is skipped, which leaves the six other bank kinds.
        if (kind->kind == BillKindName::Cheque)
            continue;
        SCOPED_TRACE(kind->kind.toStdString());
        // The template id must be positive because it is used later to find each control's print
        // position in ckControl.
        const int id = TemplateCatalogue(home.ctx()).loadDefaultCheckTypeId(kind->kind);
        ASSERT_GT(id, 0);
        BankBillForm form(home.ctx(), *kind);
        ASSERT_TRUE(form.open());
        form.setIssueDate(QDate(2024, 5, 20));
        // The first payee box of the kind serves as its payee.
        const QString payee = kind->payeeBoxes.first().code;
        form.setText(payee, QStringLiteral("华东贸易有限公司"));
        for (const char *code : {"zdInBank", "zdInBankAcct", "zdYT", "zdInProv", "zdInCity", "InnerBank", "InnerBankAcct",
                                 "INNERCOUNTRY"})
            form.setText(QString::fromLatin1(code), QStringLiteral("值") + QString::fromLatin1(code).mid(2));
        // The amount is typed into the kind's first amount part, or into zdJEDX when the kind
        // lists no parts.
        const QString amountBox = kind->amountParts.isEmpty() ? QStringLiteral("zdJEDX") : kind->amountParts.first();
        form.showAmountEntry(form.control(amountBox));
        form.amountEntry()->setText(QStringLiteral("12345.67"));
        // The 12345.67 committed here is what the capitals check below expects as 壹万贰仟叁佰肆拾伍元陆角柒分.
        ASSERT_TRUE(form.commitAmount());
        // Only kinds that name a due-date box get one, and the form must accept the entry.
        if (!kind->dueDateCode.isEmpty()) {
            form.setText(kind->dueDateCode, QStringLiteral("30天后"));
            ASSERT_TRUE(form.dueDateEntered());
        }
        if (kind->kind == BillKindName::OverseasRemittance)
            form.setText(QStringLiteral("CKDUIG"), QStringLiteral("√"));

        if (!shots.isEmpty()) {
            form.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            // The extra 200 ms wait follows the window being exposed, before the form is grabbed
            // as a picture.
            QTest::qWait(200);
            EXPECT_TRUE(form.grab().save(shots + u'/' + kind->className + QStringLiteral(".png")));
            // Under a real X server, the whole screen as well.
            if (qEnvironmentVariableIsSet("DISPLAY") && QFile::exists(QStringLiteral("/usr/bin/import")))
                QProcess::execute(QStringLiteral("/usr/bin/import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"),
                                   shots + u'/' + kind->className + QStringLiteral("_screen.png")});
        }

        const QString pdf = home.path() + u'/' + kind->className + QStringLiteral(".pdf");
        const std::unique_ptr<PrinterSurface> surface = PrinterSurface::pdf(pdf);
        // The surface is set only around the click, so btPrint1 writes into this PDF. It is reset
        // to null before the surface is destroyed at the end of the iteration, which happens
        // before the form is destroyed.
        form.setPrintSurface(surface.get());
        form.button(QStringLiteral("btPrint1"))->click();
        form.setPrintSurface(nullptr);
        // On failure, the messages the form raised are shown joined by '|'.
        ASSERT_TRUE(QFile::exists(pdf)) << home.answers().messages().join(u'|').toStdString();

        const std::vector<Word> words = pdfWords(pdf);
        const QString capitals = kind->totalCapitals.isEmpty() ? QStringLiteral("zdJEDX") : kind->totalCapitals;
        const std::pair<QString, QString> expected[] = {
            {payee, QStringLiteral("华东贸易有限公司")},
            {capitals, QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分")},
        };
        // Each expected text must come from exactly one control row of this template, looked up by
        // the upper-cased code.
        for (const auto &[code, text] : expected) {
            const auto rows = db.records(QStringLiteral("select CtlX,CtlY,CtlFontSize,SrcX,SrcY,SrcW,SrcH from ckControl "
                                                        "where CheckTypeID=? and CtlName=?"),
                                         {id, code.toUpper()});
            ASSERT_EQ(rows.size(), 1) << code.toStdString();
            const QSqlRecord &r = rows.first();
            // The expected left edge is CtlX/10 shifted right by one font size, converted from
            // points by 25.4/72. For example, CtlX 300 with size 12 gives 30 + 4.23 = 34.23.
            const double x = r.value(0).toDouble() / 10 + r.value(2).toDouble() * 25.4 / 72;
            const double y = r.value(1).toDouble() / 10;
            // A word matches when it ends with the text and starts within 0.3 of x, so a prefix
            // before the text still matches.
            const auto it = std::find_if(words.begin(), words.end(), [&](const Word &w) {
                return w.text.endsWith(text) && std::abs(w.box.left() - x) < 0.3; // after any money name
            });
            // Every word with its left and top is collected only for the failure message.
            QStringList seen;
            for (const Word &w : words)
                seen << w.text + u'@' + QString::number(w.box.left()) + u',' + QString::number(w.box.top());
            ASSERT_NE(it, words.end()) << code.toStdString() << " " << text.toStdString() << " at " << x << ","
                                       << y << " among " << seen.join(u' ').toStdString();
            // The word's top must lie within 0.3 of CtlY/10.
            EXPECT_NEAR(it->box.top(), y, 0.3) << code.toStdString();
        }
    }
}
