// A filled waybill printed to a real PDF on the shipped template: every value lands at its
// item's print position, inside its box of the picture. With QUILLET_SHOT_DIR set, the filled
// form is left there as a picture.

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/TemplateCatalogue.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/ui/TfmCheckKDD.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

// The test fills the form box by box and prints it to PDF. It then finds each value's word in the
// PDF and compares the word's position with the template row in ckControl for that control name in
// upper case.
TEST(WaybillPdf, FilledWaybillPrintsEveryValueOnItsBox)
{
    TempHome home;
    Database &db = home.db();
    // Every control row is switched to one installed font before the form opens.
    ASSERT_TRUE(db.exec(QStringLiteral("update ckControl set CtlFontName='WenQuanYi Micro Hei'")));
    // The waybill's default template id; each ckControl query below filters by it.
    const int id = TemplateCatalogue(home.ctx()).loadDefaultCheckTypeId(kWaybillKind);
    ASSERT_GT(id, 0);
    TfmCheckKDD form(home.ctx());
    ASSERT_TRUE(form.open());
    form.document().setIssueDate(QDate(2024, 5, 20));
    const std::pair<const char *, const char *> values[] = {
        {"zdHKR", "示例科技公司"},   {"zdHKRLXR", "李四"},        {"zdhkrDH", "0755-12345678"},
        {"hkrHandset", "13800000000"}, {"zdUserCode", "7550000001"}, {"edtCountryFrom", "中国"},
        {"zdHKRS", "广东省"},        {"zdHKRXS", "深圳市"},       {"edtFJRTown", "南山区"},
        {"zdHkrDZ", "科技园1号"},    {"cbFromSite", "深圳"},       {"zdSign", "本人"},
        {"zdJFKHBM", "KH01"},        {"zdSKR", "华东贸易公司"},    {"zdSKRLXR", "王五"},
        {"zdskrDH", "0571-87654321"}, {"skrHandset", "13900000000"}, {"cbDestSite", "杭州"},
        {"edtCountryDest", "日本"},  {"zdSKRS", "浙江省"},        {"zdSKRXS", "杭州市"},
        {"edtSJRTown", "西湖区"},    {"zdSkrDZ", "文三路8号"},    {"zdWPNR", "样品"},
        {"edtAmount", "2"},          {"edtWeight", "1.5"},         {"edtMoney", "23"},
        {"zdTiJi", "0.1"},           {"zdYunFee", "20"},           {"zdBJJE", "500"},
        {"zdBJFee", "3"},            {"zdBaoZFee", "4"},           {"zdJiaJiFee", "5"},
        {"zdSongHFee", "6"},         {"zdQiTaFee", "7"},           {"zdShouxuFee", "8"},
        {"zdDaisJE", "9"},           {"zdBz", "易碎"},             {"zdTime", "14"},
    };
    for (const auto &[code, value] : values)
        form.setText(QString::fromLatin1(code), QString::fromUtf8(value));
    // The traditional format is chosen before 23 is typed, so the amount box converts; the
    // expected print wording is added further down.
    form.amountFormatBox()->setCurrentText(QStringLiteral("打印中国传统大写金额"));
    form.setText(QStringLiteral("zdJEDX1"), QStringLiteral("23"));
    form.setText(QStringLiteral("DEFCHECK1"), QStringLiteral("√"));

    const QString shots = qEnvironmentVariable("QUILLET_SHOT_DIR");
    // Screenshots are taken only when the variable is set, and a whole-screen grab only when a
    // display and the import tool are present.
    if (!shots.isEmpty()) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(300);
        EXPECT_TRUE(form.grab().save(shots + QStringLiteral("/TfmCheckKDD.png")));
        if (qEnvironmentVariableIsSet("DISPLAY") && QFile::exists(QStringLiteral("/usr/bin/import")))
            QProcess::execute(QStringLiteral("/usr/bin/import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), shots + QStringLiteral("/TfmCheckKDD_screen.png")});
    }

    const QString pdf = home.path() + QStringLiteral("/waybill.pdf");
    ASSERT_TRUE(form.printToPdfFile(pdf)) << home.answers().messages().join(u'|').toStdString();
    const std::vector<PdfWord> words = pdfWords(pdf);
    // seen pairs every word with its position; it is used only in failure messages.
    QStringList seen;
    for (const PdfWord &w : words)
        seen << w.text + u'@' + QString::number(w.box.left()) + u',' + QString::number(w.box.top());

    std::vector<std::pair<QString, QString>> expected;
    for (const auto &[code, value] : values)
        expected.emplace_back(QString::fromLatin1(code), QString::fromUtf8(value));
    expected.emplace_back(QStringLiteral("zdJEDX1"), QStringLiteral("贰拾叁元整"));
    expected.emplace_back(QStringLiteral("zdNian"), QStringLiteral("2024"));
    expected.emplace_back(QStringLiteral("zdYue"), QStringLiteral("05"));
    expected.emplace_back(QStringLiteral("zdRi"), QStringLiteral("20"));
    const double scale = 4.0; // picture pixels per millimetre of the shipped waybill
    for (const auto &[code, text] : expected) {
        SCOPED_TRACE(code.toStdString() + " " + text.toStdString());
        const auto rows = db.records(QStringLiteral("select CtlX,CtlY,CtlFontSize,SrcX,SrcY,SrcW,SrcH from ckControl "
                                                    "where CheckTypeID=? and CtlName=?"),
                                     {id, code.toUpper()});
        ASSERT_EQ(rows.size(), 1);
        const QSqlRecord &r = rows.first();
        // CtlX and CtlY are in tenths of a millimetre. The font size in points is added to x as
        // millimetres: CtlX 250 with size 9 gives 25 + 9 × 25.4 / 72 ≈ 28.18 mm.
        const double x = r.value(0).toDouble() / 10 + r.value(2).toDouble() * 25.4 / 72;
        const double y = r.value(1).toDouble() / 10;
        // Short values ("2", "5") start other words too: take the one nearest the box's line.
        auto it = words.end();
        // Among words that start with the text and lie within 0.3 mm of x, the loop keeps the one
        // whose top is closest to y.
        for (auto w = words.begin(); w != words.end(); ++w)
            if (w->text.startsWith(text) && std::abs(w->box.left() - x) < 0.3 &&
                (it == words.end() || std::abs(w->box.top() - y) < std::abs(it->box.top() - y)))
                it = w;
        ASSERT_NE(it, words.end()) << "at " << x << "," << y << " among " << seen.join(u' ').toStdString();
        EXPECT_NEAR(it->box.top(), y, 0.3);
        // SrcX to SrcH are picture pixels; dividing by the scale gives millimetres. The box is
        // widened by 1 mm on each side before the word centre is tested.
        const QRectF box(r.value(3).toDouble() / scale, r.value(4).toDouble() / scale, r.value(5).toDouble() / scale,
                         r.value(6).toDouble() / scale);
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(it->box.center()))
            << "word at " << it->box.center().x() << "," << it->box.center().y() << " box " << box.x() << ","
            << box.y() << " " << box.width() << "x" << box.height();
    }
    // The ticked DEFCHECK1 must print as a "√" word, and no word may carry the receiver prompt.
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord &w) { return w.text == QStringLiteral("√"); }));
    for (const PdfWord &w : words)
        EXPECT_FALSE(w.text.contains(kReceiverPrompt));
}
