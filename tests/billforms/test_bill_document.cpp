// The bill document without any window: derived items follow the amount, the date and the
// options; hidden items keep their values; stored columns and print values come from it; the
// print policy rehearses before the printer.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintSurface.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BankBillKind.h"

#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Exercises the bill document and the print policy with no window. Each document test attaches the
// bank rules to a cheque document, sets the amount, date, options and values, then reads back the
// derived items, the stored columns, the print values and a document reloaded from those columns.
// The print-job test builds two-item templates in a temporary home database and drives printBill
// against a recording surface. It checks that a rehearsal catches a failing item before any job
// opens, and that a printer failing to begin counts as a failure. The helper here turns the stored
// column/value pairs into a lookup.
QString column(const BillColumnValues &values, const QString &name)
{
    // Linear scan over the pairs; the first pair carrying that column name wins, and its value is
    // turned to text.
    for (const auto &[c, v] : values)
        if (c == name)
            return v.toString();
    // Answered when no pair names the column, so comparing against this marker shows the column
    // was left out of the row rather than stored empty.
    return QStringLiteral("<absent>");
}

} // namespace

TEST(BillDocument, DerivedItemsFollowTheAmountDateAndOptionsOnly)
{
    const BankBillKind &kind = chequeKind();
    BillDocument doc(kind.kind);
    attachBankRules(kind, doc);
    doc.setMoney(QStringLiteral("人民币"), QStringLiteral("￥"));
    // The amount is in cents: 123450 is 1,234.50, which the checks below read as capitals and as
    // figures with the ￥ mark and a thousands comma.
    doc.setAmount(123450);
    doc.setIssueDate(QDate(2024, 5, 20));
    // With cfgJEDXRMBChecked still off, no currency name is prefixed, so the capitals equal the
    // full text minus its first three characters, 人民币.
    EXPECT_EQ(doc.value("zdJEDX"), QStringLiteral("人民币壹仟贰佰叁拾肆元伍角整").mid(3));
    EXPECT_EQ(doc.value("zdJEXX"), QStringLiteral("￥1,234.50"));
    // Codes match whatever their letter case, as ZDQY here and zdQY elsewhere show; for 1,234.50
    // this digit box holds the thousands digit, 1.
    EXPECT_EQ(doc.value("ZDQY"), QStringLiteral("1"));
    // With cfgDateChinese off, year, month and day are plain digits, so together they read
    // 20240520.
    EXPECT_EQ(doc.value("zdNian") + doc.value("zdYue") + doc.value("zdRi"), QStringLiteral("20240520"));

    // Typing into a derived item changes nothing; options re-derive.
    doc.setValue("zdJEDX", QStringLiteral("玖仟元整"));
    // The setValue just above on a derived item is ignored; the capitals still come from the
    // amount 123450.
    EXPECT_EQ(doc.value("zdJEDX"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    doc.setOption("cfgJEDXRMBChecked", true);
    doc.setOption("cfgDateChinese", true);
    // Ticking an option re-derives at once, without another setAmount.
    EXPECT_EQ(doc.value("zdJEDX"), QStringLiteral("人民币壹仟贰佰叁拾肆元伍角整"));
    // In Chinese dates, month 5 is written with a leading 零, as 零伍.
    EXPECT_EQ(doc.value("zdYue"), QStringLiteral("零伍"));
    doc.setValue("zdInComp", QStringLiteral("甲公司"));
    // cgInComp is the stub copy of the payee and follows every change to zdInComp.
    EXPECT_EQ(doc.value("cgInComp"), QStringLiteral("甲公司"));

    // An option that hides an item keeps its value off the paper only.
    doc.setValue("zdOutBank", QStringLiteral("建行"));
    doc.setOption("cfgNoPrtOutter", true);
    // printValue blanks an item whose hiding option is on, while value still returns what was
    // typed.
    EXPECT_EQ(doc.printValue("zdOutBank"), QString());
    EXPECT_EQ(doc.value("zdOutBank"), QStringLiteral("建行"));
    doc.setOption("cfgNoPrtOutter", false);
    // Unticking the option brings the kept value back onto the paper.
    EXPECT_EQ(doc.printValue("zdOutBank"), QStringLiteral("建行"));
}

TEST(BillDocument, ColumnsAndPrintValuesComeFromTheOneAmount)
{
    const BankBillKind &kind = chequeKind();
    BillDocument doc(kind.kind);
    attachBankRules(kind, doc);
    // Template 12 named 工行; the name is what the 模板种类 column stores.
    doc.setTemplate(12, QStringLiteral("工行"));
    doc.setFreeTickCaptions({QStringLiteral("加急"), QStringLiteral("复核")});
    // Tick index 1 is the second caption, so only 复核 ends up in 其他选项.
    doc.setValue(BillDocument::freeTickCode(1), QStringLiteral("√"));
    // 900000 cents is 9000.00: stored with two decimals and spelled 玖仟元整 in the print values.
    doc.setAmount(900000);
    doc.setValue("zdDef2", QStringLiteral("x"));
    // Hidden by the template after being given x, so bankColumns leaves 自定义2 out of the columns
    // altogether.
    doc.setTemplateShown("zdDef2", false);
    const BillColumnValues columns = bankColumns(kind, doc);
    EXPECT_EQ(column(columns, "金额"), QStringLiteral("9000.00"));
    EXPECT_EQ(column(columns, "模板种类"), QStringLiteral("工行"));
    EXPECT_EQ(column(columns, "其他选项"), QStringLiteral("复核"));
    // A document turned into columns is stored with the status 已用.
    EXPECT_EQ(column(columns, "票据状态"), QStringLiteral("已用"));
    EXPECT_EQ(column(columns, "自定义2"), QStringLiteral("<absent>")); // hidden: left as it was

    doc.setOption("cfgPrintOutBank", false);
    // Print values are taken while cfgPrintOutBank is off, so the payer-bank item is marked to
    // skip.
    const BillValues values = bankPrintValues(kind, doc);
    EXPECT_EQ(values.valueOf("zdJEDX"), QStringLiteral("玖仟元整"));
    EXPECT_TRUE(values.skip("ZDOUTBANK")); // "打印付款银行" unticked
    doc.setOption("cfgPrintOutBank", true);
    // The same values object is queried after the option is ticked again.
    EXPECT_FALSE(values.skip("zdOutBank"));

    // A stored row read back: the state follows its status, nothing is marked unsaved.
    QSqlRecord row;
    // Rebuilds a query-result row from the stored pairs, every field typed as a string, which is
    // the shape loadBankColumns reads.
    for (const auto &[c, v] : columns) {
        QSqlField f(c, QMetaType(QMetaType::QString));
        f.setValue(v);
        row.append(f);
    }
    BillDocument back(kind.kind);
    attachBankRules(kind, back);
    // Captions are given before loading, because the stored 其他选项 text names the ticks by caption.
    back.setFreeTickCaptions(doc.freeTickCaptions());
    loadBankColumns(kind, back, row);
    EXPECT_EQ(back.amount(), 900000);
    EXPECT_EQ(back.value("zdJEXX"), doc.value("zdJEXX"));
    EXPECT_EQ(back.freeTicksText(), QStringLiteral("复核"));
    // A row whose status is 已用 loads as history, and loading marks nothing as changed, so the
    // document counts as saved.
    EXPECT_TRUE(back.isHistory());
    EXPECT_TRUE(back.isSaved());
}

TEST(BillPrintJob, RehearsesBeforeThePrinterAndNeverCountsAFailureAsPrinted)
{
    TempHome home;
    Database &db = home.db();
    clearTemplates(db);
    addTemplate(db, 1, QStringLiteral("支票"), QStringLiteral("工行"), {});
    addCatalogueItem(db, QStringLiteral("支票"), QStringLiteral("zdA"), 1);
    addCatalogueItem(db, QStringLiteral("支票"), QStringLiteral("zdB"), 2);
    addControl(db, 1, QStringLiteral("zdA"), {{"CtlX", 10}});
    // zdB's control carries the FitParam x; printing zdB fails once zdB has a value, while an
    // empty zdB is never drawn.
    addControl(db, 1, QStringLiteral("zdB"), {{"CtlX", 20}, {"FitParam", "x"}});

    RecordingSurface surface;
    PrintEngine engine(home.ctx(), surface);
    // Kind, template 1 named 工行, two copies; the values callback reads b by reference, so changing
    // b later changes what zdB gets without rebuilding the request.
    BillPrintRequest request{QStringLiteral("支票"), 1, QStringLiteral("工行"), 2, {}};
    QString b;
    request.values.valueOf = [&](const QString &code) { return code == u"zdA" ? QStringLiteral("a") : b; };

    // b is still empty, so only zdA is drawn and the bad FitParam of zdB is never reached.
    EXPECT_EQ(printBill(home.ctx(), engine, request), BillPrintOutcome::Printed);
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].copies, 2);
    EXPECT_TRUE(surface.jobs()[0].ended);

    b = QStringLiteral("b"); // the item with the broken pitch now has a value
    // The rehearsal draws zdB, fails, names the item in the message, and refuses before the
    // surface opens a second job.
    EXPECT_EQ(printBill(home.ctx(), engine, request), BillPrintOutcome::Refused);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("打印zdB出现错误！"));
    EXPECT_EQ(surface.jobs().size(), 1u); // nothing reached the printer

    b.clear();
    request.values.valueOf = [](const QString &) { return QString(); };
    // No item has any value: refused with the nothing-to-print message rather than printing a
    // blank bill.
    EXPECT_EQ(printBill(home.ctx(), engine, request), BillPrintOutcome::Refused);
    EXPECT_EQ(home.answers().lastMessage(), kNothingToPrintMessage);

    // The printer failing at the end is a failure.
    request.values.valueOf = [](const QString &code) { return code == u"zdA" ? QStringLiteral("a") : QString(); };
    // With beginning a job forced to fail, the rehearsal passes but the real job does not, so the
    // outcome is Failed and goAhead stays false.
    surface.setFailBegin(true);
    EXPECT_EQ(printBill(home.ctx(), engine, request), BillPrintOutcome::Failed);
    EXPECT_FALSE(engine.goAhead());
}
