// Wrap widths of the shipped templates: the widest line a wrapped item can print, in the
// template's own font and after the engine's shift of one em, ends inside the item's box on
// the form. Checked by the picture generator, and here on a real PDF read back with pdftotext.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "WrapCheck.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/content/FormLayout.h"
#include "core/content/ShippedContent.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::content;
using namespace quillet::test;

namespace {

std::string str(const QString &s)
{
    return s.toStdString();
}

std::vector<FormDescription> shippedForms()
{
    QString err;
    auto forms = loadForms(&err);
    EXPECT_TRUE(forms.has_value()) << str(err);
    return forms ? std::move(*forms) : std::vector<FormDescription>();
}

} // namespace

TEST(WrapWidths, GeneratorRefusesAWrapWidthThatRunsPastItsBox)
{
    const std::vector<FormDescription> forms = shippedForms();
    ASSERT_EQ(forms.size(), 8u);
    for (const FormDescription &f : forms)
        EXPECT_EQ(formgen::checkWrapWidths(f), QStringList()) << str(f.source);

    // The cheque's stub note at 17 (34 bytes, 35 with a two-byte character at the limit) ends
    // half a millimetre past its box.
    auto zp = std::find_if(forms.begin(), forms.end(), [](const FormDescription &f) { return f.kind == u"支票"; });
    ASSERT_NE(zp, forms.end());
    FormDescription wide = *zp;
    for (Placement &p : wide.items)
        if (p.code == u"zdRemark")
            p.breakNum = 17;
    const QStringList problems = formgen::checkWrapWidths(wide);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("zdRemark"))) << str(problems[0]);
}

TEST(WrapWidths, WidestLinesOfEveryWrappedItemPrintInsideTheirBoxes)
{
    TempHome home;
    int checked = 0, wrapped = 0;
    for (const FormDescription &f : shippedForms()) {
        wrapped += int(std::count_if(f.items.begin(), f.items.end(), [](const Placement &p) { return p.breakNum > 0; }));
        SCOPED_TRACE(str(f.kind));
        const auto types = home.db().records(
            QStringLiteral("select CheckTypeID,TypeName,XMove,YMove from CKTypeTable where TypeFirstName=? and "
                           "IsDefault='默认'"),
            {f.kind});
        ASSERT_EQ(types.size(), 1);
        const int id = types.first().value(0).toInt();
        const double xMove = types.first().value(2).toDouble() / 10;
        const auto items = home.db().records(
            QStringLiteral("select CtlName,BreakNum from ckControl where CheckTypeID=? and cast(BreakNum as integer)>0"),
            {id});
        for (const QSqlRecord &r : items) {
            const QString code = r.value(0).toString();
            const int n = r.value(1).toInt();
            SCOPED_TRACE(str(code));
            const Placement *p = f.placement(code);
            ASSERT_NE(p, nullptr);
            const QRectF box = f.itemRect(*p).translated(xMove, 0);

            // One line of 2n letters at the item's size; then 2n - 1 letters and a two-byte
            // character, the widest wrapped line (2n + 1 bytes) at the wrapped size.
            const QStringList texts{QString(2 * n, u'W'), QString(2 * n - 1, u'W') + QStringLiteral("中中中")};
            const QString pdf = home.path() + u'/' + code + QStringLiteral(".pdf");
            {
                const std::unique_ptr<PrinterSurface> surface = PrinterSurface::pdf(pdf);
                PrintEngine engine(home.ctx(), *surface);
                ASSERT_EQ(engine.PrintPrepare(f.kind, id, types.first().value(1).toString()), PrepareResult::Ready);
                ASSERT_TRUE(engine.PrinterTransBegin(1));
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    if (i > 0)
                        ASSERT_TRUE(engine.NewCheckPage());
                    BillValues bill;
                    bill.valueOf = [&](const QString &c) { return c.compare(code, Qt::CaseInsensitive) == 0 ? texts[i] : QString(); };
                    const SendResult sent = engine.SendCheckToPrinter(bill);
                    ASSERT_EQ(sent.printed, 1);
                    ASSERT_EQ(sent.failed, 0);
                }
                ASSERT_TRUE(engine.PrinterTransEnd());
            }
            const PdfText text = readPdfWords(pdf);
            ASSERT_TRUE(text.error.isEmpty()) << str(text.error);
            const QStringList lines[] = {{texts[0]}, {QString(2 * n - 1, u'W') + QStringLiteral("中"), QStringLiteral("中中")}};
            for (int page = 0; page < 2; ++page) {
                QStringList got;
                for (const PdfWord &w : text.words) {
                    if (w.page != page)
                        continue;
                    got << w.text;
                    EXPECT_LE(w.box.right(), box.right() + 0.1)
                        << "page " << page << ": " << str(w.text) << " ends at " << w.box.right() << " mm, its box at "
                        << box.right() << " mm";
                    EXPECT_GE(w.box.left(), box.left() - 0.1) << "page " << page;
                }
                EXPECT_EQ(got, lines[page]) << "page " << page;
            }
            ++checked;
        }
    }
    // Every wrapped item of the descriptions is a wrapped row of its template.
    EXPECT_GT(wrapped, 0);
    EXPECT_EQ(checked, wrapped);
}
