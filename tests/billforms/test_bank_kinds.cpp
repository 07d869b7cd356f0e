// The six other bank bill kinds on the shared form: every stored column saved and read back,
// captions and messages, the kinds' own rules (due date, summed amounts and tick groups,
// capital digit boxes, two-digit year, recorded numbers, look-ups), the transfer to a deposit
// slip, printing on the recorder and the main window's commands.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/PrintSurface.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BankBillStore.h"
#include "bills/forms/BillAmount.h"
#include "bills/forms/ui/TfmCheckCDHP.h"
#include "bills/forms/ui/TfmCheckDHD.h"
#include "bills/forms/ui/TfmCheckDef.h"
#include "bills/forms/ui/TfmCheckJKD.h"
#include "bills/forms/ui/TfmCheckJWH.h"
#include "bills/forms/ui/TfmCheckJZD.h"
#include "bills/forms/ui/TfmCheckZP.h"
#include "core/Lookups.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlRecord>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace quillet;
using namespace quillet::test;

namespace {

// Where SetUp put a control on the printed page; there is one for each control code of each kind,
// and at() reads it back.
struct Place {
    int x, y; // print position, 0.1 mm
};

// Every kind's template gets this name; it comes back in the stored 模板种类 column and inside the
// captions, as in 进账单（样板）.
const QString kTemplate = QStringLiteral("样板");

class BankKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any question left without a scripted answer fails the test instead of going on with a
        // default reply.
        home.answers().setOnUnanswered(
            [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
        Database &db = home.db();
        // Earlier templates are removed so that only the seven added here exist and their ids are
        // known.
        clearTemplates(db);
        // One transaction for the few hundred rows of the seven templates.
        ASSERT_TRUE(db.exec(QStringLiteral("begin")));
        // Template ids start at 30 and rise by one per kind in bankBillKinds() order; ids maps
        // each kind's name to its id, and the dictionary test uses it for CheckTypeID.
        int id = 30;
        for (const BankBillKind *kind : bankBillKinds()) {
            ids[kind->kind] = id;
            addTemplate(db, id, kind->kind, kTemplate,
                        {{"TWidth", 960}, {"THeight", 400}, {"PWidth", 2400}, {"PHeight", 1000}});
            int i = 0;
            for (const BillControlDef &c : kind->controls) {
                // The catalogue type follows the control type: ticks become CHECKBOX, circles
                // SHAPE and all others TEXT; circles and the SelDate control are stored as not
                // printed.
                const bool tick = c.type == BillControlType::Tick;
                const bool circle = c.type == BillControlType::Circle;
                const bool printed = !circle && c.code != u"SelDate";
                addCatalogueItem(db, kind->kind, c.code, i, tick ? QStringLiteral("CHECKBOX") : circle ? "SHAPE" : "TEXT",
                                 printed ? 1 : 0);
                // Ten controls fit in each print row, 230 units apart and 80 units between rows,
                // starting at (100, 40); the 13th control (i = 12) therefore sits at (100 + 2 ×
                // 230, 40 + 80) = (560, 120).
                const Place p{100 + (i % 10) * 230, 40 + (i / 10) * 80};
                // Positions are keyed by the upper-cased code, and at() upper-cases too, so the
                // tests can name a control in either case.
                places[kind->kind][c.code.toUpper()] = p;
                // Controls whose code starts with DEFCHECK are stored with NeedShow 0; all others
                // are shown.
                const bool shown = !(c.code.startsWith(u"DEFCHECK"));
                // The digit box 百 is left out, so the cell width is the kind's default.
                if (c.code != u"zdBY")
                    addControl(db, id, c.code,
                               {{"SrcX", (i % 10) * 95}, {"SrcY", (i / 10) * 30}, {"SrcW", 90}, {"SrcH", 24},
                                {"NeedShow", shown ? 1 : 0}, {"CtlX", p.x}, {"CtlY", p.y}});
                ++i;
            }
            ++id;
        }
        ASSERT_TRUE(db.exec(QStringLiteral("commit")));
        // Our own company is saved as an Own person and made the default issuer, which the
        // transfer and swap tests expect as the drawer.
        TPerson own;
        own.Name = QStringLiteral("本公司");
        own.Bank = QStringLiteral("工行城东支行");
        own.BankAcct = QStringLiteral("6222000011112222");
        own.Address = QStringLiteral("杭州市文一路1号");
        own.AcountType = PersonKind::Own;
        ASSERT_TRUE(savePerson(db, own));
        home.ctx().DefaultIssuer = own;
        // The counterparty has a mnemonic (hdmy), a bank, the account 9559 and a province, which
        // the look-up tests find by name, by mnemonic and by account.
        TPerson payee;
        payee.Name = QStringLiteral("华东贸易公司");
        payee.InputCode = QStringLiteral("hdmy");
        payee.Bank = QStringLiteral("农行南站支行");
        payee.BankAcct = QStringLiteral("9559");
        payee.Province = QStringLiteral("浙江省");
        payee.AcountType = PersonKind::Counterparty;
        ASSERT_TRUE(savePerson(db, payee));
    }

    // The form is created on the heap, opened, pointed at the shared surface and kept in forms
    // until the fixture ends; the returned reference stays valid even when the vector grows,
    // because the vector holds pointers and not the forms.
    BankBillForm &open(const BankBillKind &kind)
    {
        auto *form = new BankBillForm(home.ctx(), kind);
        EXPECT_TRUE(form->open());
        form->setPrintSurface(&surface);
        forms.emplace_back(form);
        return *form;
    }
    QPoint at(const BankBillKind &kind, const QString &code) const
    {
        // map::at throws std::out_of_range for a kind or code SetUp never placed, so a wrong code
        // shows up as an error rather than as position (0, 0).
        const Place p = places.at(kind.kind).at(code.toUpper());
        return {p.x, p.y};
    }
    // Groups the positions of every drawn text by the text, truncated to whole device units; a
    // text drawn in several places keeps all of its positions.
    std::map<QString, QList<QPoint>> drawn() const
    {
        std::map<QString, QList<QPoint>> out;
        for (const auto &t : surface.texts())
            out[t.text] << QPoint(int(t.x), int(t.y));
        return out;
    }

    TempHome home;
    RecordingSurface surface{254, 254, 0}; // one device unit is 0.1 mm
    std::map<QString, int> ids;
    std::map<QString, std::map<QString, Place>> places;
    // Declared last, the forms are destroyed first, before the surface they print to and the home
    // that holds their database.
    std::vector<std::unique_ptr<BankBillForm>> forms;
};

// A NULL value and a column absent from the record both read as an empty string, so an expected ""
// covers either case.
QString stored(const QSqlRecord &row, const QString &column)
{
    return row.value(column).toString();
}

} // namespace

// Every column a kind stores, filled with its own value, saved, read back from the table and
// reopened into a second form that stores exactly the same again.
TEST_F(BankKindsTest, EveryKindSavesAndReopensEveryStoredColumn)
{
    // For each kind: the exact messages for a new save and for an edit save (some end in a space,
    // and that is compared too), and whether the kind stores a 票据状态.
    const struct {
        const BankBillKind &kind;
        QString savedNew, savedEdit;
        bool status;
    } kinds[] = {
        {depositSlipKind(), "新进账单保存成功！ ", "进账单修改保存成功（要修改成新进账单请先点击【复制】按钮）！ ", false},
        {wireTransferKind(), "新电汇单保存成功！ ", "电汇单修改保存成功（要修改成新电汇单请先点击【复制】按钮）！ ", true},
        {cashSlipKind(), "新缴款单保存成功!", "缴款单修改保存成功（要修改成新缴款单请先点击【复制】按钮）！", false},
        {acceptanceDraftKind(), "新承兑汇票保存成功！ ", "承兑汇票修改保存成功（要修改成新承兑汇票请先点击【复制】按钮）！ ",
         true},
        {remittanceKind(), "新境外汇款申请书保存成功!",
         "境外汇款申请书修改保存成功（要修改成新境外汇款申请书请先点击【复制】按钮）！", true},
        {customFormKind(), "新定制单保存成功！ ", "定制单修改保存成功（要修改成新定制单请先点击【复制】按钮）！ ", false},
    };
    for (const auto &k : kinds) {
        // Failures are labelled with the kind's name, since one loop runs all six kinds.
        SCOPED_TRACE(k.kind.kind.toStdString());
        BankBillForm &f = open(k.kind);
        f.setIssueDate(QDate(2009, 12, 15));
        std::map<QString, QString> expected;
        // Each column taken from a control is filled with 值 followed by its own column name, so
        // every stored value is distinct and can be traced back to its column.
        for (const BillColumnDef &c : k.kind.columns) {
            if (c.source != ColumnSource::Control)
                continue;
            const QString value = QStringLiteral("值") + c.column;
            f.setText(c.code, value);
            expected[c.column] = value;
        }
        // Kinds with amount parts take their amounts through the amount entry: 1000 + 234.5 gives
        // the total 1234.50 checked for 金额 below, and the untouched 购汇金额 is stored empty.
        if (!k.kind.amountParts.isEmpty()) {
            f.showAmountEntry(f.control("XIANHJE"));
            f.amountEntry()->setText("1000");
            ASSERT_TRUE(f.commitAmount());
            f.showAmountEntry(f.control("QITAJE"));
            f.amountEntry()->setText("234.5");
            ASSERT_TRUE(f.commitAmount());
            expected[QStringLiteral("现汇金额")] = "1000.00";
            expected[QStringLiteral("购汇金额")] = "";
            expected[QStringLiteral("其他金额")] = "234.50";
            // Ticking CKDUIS stores 对私 with the personal id, CKFEESHA stores 共同付, and tick groups
            // left alone store an empty value.
            f.setText("CKDUIS", QStringLiteral("√"));
            f.setText("DUISIDENTITY", QStringLiteral("330100199001011234"));
            f.setText("CKFEESHA", QStringLiteral("√"));
            expected[QStringLiteral("汇款人类型")] = QStringLiteral("对私");
            expected[QStringLiteral("汇款人身份编号")] = QStringLiteral("330100199001011234");
            expected[QStringLiteral("费用承担")] = QStringLiteral("共同付");
            expected[QStringLiteral("收款类型")] = QString();
            expected[QStringLiteral("进口核销项下付款")] = QString();
        } else {
            ASSERT_TRUE(f.setJEXX("1234.5"));
        }
        // "30天后" counts thirty days from the issue date, across the year end, and the result is
        // stored with a midnight time.
        if (!k.kind.dueDateCode.isEmpty()) {
            f.setText(k.kind.dueDateCode, QStringLiteral("30天后"));
            ASSERT_TRUE(f.dueDateEntered());
            expected[QStringLiteral("汇票到期日")] = "2010-01-14 00:00:00";
        }
        expected[QStringLiteral("金额")] = "1234.50";
        expected[QStringLiteral("币种")] = QStringLiteral("人民币");
        expected[QStringLiteral("模板种类")] = kTemplate;
        // Kinds with a status store 已用 on saving; the other kinds leave the column empty.
        expected[QStringLiteral("票据状态")] = k.status ? QStringLiteral("已用") : QString();
        // Kinds that only keep a formatted date do not store 出票日期, so no expectation is set for
        // it.
        if (!k.kind.formattedDateOnly)
            expected[QStringLiteral("出票日期")] = "2009-12-15 00:00:00";

        // Saving asks a question first; it is answered yes, and the save then shows the kind's
        // new-bill message.
        home.answers().answer(true);
        ASSERT_EQ(f.btSaveCheckClick(), BankBillForm::SaveResult::Saved);
        EXPECT_EQ(home.answers().lastMessage(), k.savedNew);
        const int no = f.runningNumber();
        ASSERT_GT(no, 0);
        const auto row = loadBankBill(home.db(), k.kind, no);
        ASSERT_TRUE(row.has_value());
        for (const auto &[column, value] : expected)
            EXPECT_EQ(stored(*row, column), value) << column.toStdString();

        // Reopened in a new form: the same bill, and stored again column for column.
        BankBillForm &g = open(k.kind);
        // The bill is reopened by template name and running number; 1234.50 comes back as 123450
        // cents, and a stored status of 已用 makes it a history bill.
        g.BrowseOldCheck(kTemplate, no);
        EXPECT_EQ(g.amountCents(), 123450);
        EXPECT_EQ(g.issueDate(), QDate(2009, 12, 15));
        EXPECT_EQ(g.isHistory(), k.status);
        // bankColumns() recomputes from the reopened document what a save would store, and each of
        // those values must equal the stored row.
        const BillColumnValues again = bankColumns(k.kind, g.document());
        for (const auto &[column, value] : again)
            EXPECT_EQ(value.toString(), stored(*row, column)) << column.toStdString();
        if (!k.kind.dueDateCode.isEmpty()) {
            // The reopened due date is shown in capital digits, not in the words that were typed.
            EXPECT_EQ(g.text(k.kind.dueDateCode), QStringLiteral("贰零壹零年零壹月壹拾肆日"));
        }

        // A second save of the same bill edits its row (kinds without a status reopen editable).
        if (!k.status) {
            // Changing the last column and saving again edits the same row, so the running number
            // stays the same and the edit message is shown.
            g.setText(k.kind.columns.back().code, QStringLiteral("改"));
            home.answers().answer(true);
            ASSERT_EQ(g.btSaveCheckClick(), BankBillForm::SaveResult::Saved);
            EXPECT_EQ(home.answers().lastMessage(), k.savedEdit);
            EXPECT_EQ(g.runningNumber(), no);
        }
    }
}

TEST_F(BankKindsTest, CaptionsNewAndCopyFollowTheKind)
{
    BankBillForm &slip = open(depositSlipKind());
    // An unsaved bill has the caption: kind, then the template name in full-width brackets, then
    // -ID=-1.
    EXPECT_EQ(slip.caption(), QStringLiteral("进账单（样板）-ID=-1"));
    // Copy of a bill never stored is refused with the kind's words.
    slip.button("btSaveAs")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("未保存单据不需要复制即为一张新单！"));
    slip.setText("zdInComp", QStringLiteral("华东贸易公司"));
    slip.setText("zdRemark", QStringLiteral("说明"));
    ASSERT_TRUE(slip.setJEXX("88"));
    home.answers().answer(true);
    ASSERT_EQ(slip.btSaveCheckClick(), BankBillForm::SaveResult::Saved);
    // After saving, the caption carries the running number, and copying replaces it with the
    // copied-bill text.
    EXPECT_EQ(slip.caption(), QStringLiteral("进账单（样板）-ID=") + QString::number(slip.runningNumber()));
    slip.btSaveAsClick();
    EXPECT_EQ(slip.caption(), QStringLiteral("已复制保存过的单据为一张新单~"));
    // New empties the payee (and its stub) and the remark, and keeps the amount.
    slip.btNewCheckClick();
    EXPECT_EQ(slip.caption(), QStringLiteral("新进账单-ID=-1"));
    EXPECT_EQ(slip.text("zdInComp"), QString());
    EXPECT_EQ(slip.text("cgInComp"), QString());
    EXPECT_EQ(slip.text("zdRemark"), QString());
    // New clears the payee, its stub and the remark but keeps the amount: 88 yuan stays as 8800
    // cents.
    EXPECT_EQ(slip.amountCents(), 8800);

    // The cash slip empties its amount and purpose too; the custom form the payee's bank.
    BankBillForm &cash = open(cashSlipKind());
    cash.setText("zdYT", QStringLiteral("货款"));
    ASSERT_TRUE(cash.setJEXX("5"));
    cash.btNewCheckClick();
    EXPECT_EQ(cash.text("zdYT"), QString());
    // The cash slip's New resets the amount to 0 cents as well as clearing the purpose.
    EXPECT_EQ(cash.amountCents(), 0);
    BankBillForm &custom = open(customFormKind());
    custom.setReceiver(findPersonByName(home.db(), QStringLiteral("华东贸易公司")));
    // Choosing the receiver fills the payee's bank in the custom form; New clears that bank and
    // the account.
    EXPECT_EQ(custom.text("zdInBank"), QStringLiteral("农行南站支行"));
    custom.btNewCheckClick();
    EXPECT_EQ(custom.text("zdInBank"), QString());
    EXPECT_EQ(custom.text("zdInBankAcct"), QString());
    // The custom form has no history window to open.
    QToolButton *openButton = custom.button("btOpenCheck");
    // isVisibleTo() checks the button against its form, so it answers even though the form itself
    // is never shown.
    EXPECT_FALSE(openButton->isVisibleTo(&custom));

    // The wire transfer keeps the cheque's caption style.
    BankBillForm &wire = open(wireTransferKind());
    wire.btNewCheckClick();
    // The wire transfer uses half-width brackets and adds a [新] suffix after New.
    EXPECT_EQ(wire.caption(), QStringLiteral("电汇单(样板)-ID=-1[新]"));
    // The overseas remittance's own copy message.
    BankBillForm &jwh = open(remittanceKind());
    jwh.btSaveAsClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("未保存单据不需要【复制】即为一张新单！"));
}

TEST_F(BankKindsTest, WireTransferPicksARecordedNumberAndIssuesThatRow)
{
    // A recorded, unused number with drawer details; picking it must reuse this row and not insert
    // a new one.
    insertRow(home.db(), "DataDHDTable",
              {{"票据编号", "DH001"}, {"票据状态", QStringLiteral("未用")}, {"金额", "0"},
               {"出票人全称", QStringLiteral("分公司")}, {"出票人开户行", QStringLiteral("建行")}, {"出票人账号", "777"},
               {"模板种类", kTemplate}});
    const auto count = [&] { return home.db().scalar("select count(*) from DataDHDTable")->toInt(); };
    BankBillForm &f = open(wireTransferKind());
    auto *numbers = qobject_cast<QComboBox *>(f.control("zdPJBH"));
    ASSERT_NE(numbers, nullptr);
    // The unused number is offered as the first item of the number box.
    EXPECT_EQ(numbers->findText("DH001"), 0);
    f.setText("zdPJBH", "DH001");
    // Choosing the number loads the recorded row: the drawer, its stub copy, its bank and its
    // account are filled, and the running number becomes that row's id.
    f.recordedNumberChosen("DH001");
    EXPECT_EQ(f.text("zdOutComp"), QStringLiteral("分公司"));
    EXPECT_EQ(f.text("cgOutComp"), QStringLiteral("分公司"));
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("建行"));
    EXPECT_EQ(f.text("zdOutBankAcct"), "777");
    const int recorded = f.runningNumber();
    EXPECT_GT(recorded, 0);
    ASSERT_TRUE(f.setJEXX("300"));
    home.answers().answer(true);
    ASSERT_EQ(f.btSaveCheckClick(), BankBillForm::SaveResult::Saved);
    // The save updates the recorded row, marks it 已用 and removes the number from the box, since it
    // is no longer unused.
    EXPECT_EQ(count(), 1); // the recorded row, no new one
    EXPECT_EQ(f.runningNumber(), recorded);
    EXPECT_EQ(stored(*loadBankBill(home.db(), wireTransferKind(), recorded), "票据状态"), QStringLiteral("已用"));
    EXPECT_EQ(numbers->findText("DH001"), -1);
    // Reopened: issued, so history.
    BankBillForm &g = open(wireTransferKind());
    g.BrowseOldCheck(kTemplate, recorded);
    EXPECT_TRUE(g.isHistory());
    // An issued bill reopens as history, and its caption ends in [历史].
    EXPECT_EQ(g.caption(), QStringLiteral("电汇单(样板)-ID=") + QString::number(recorded) + QStringLiteral("[历史]"));
}

TEST(BankDueDate, DaysAfterIssueDatesAndBadText)
{
    const QDate issue(2009, 12, 15);
    const struct {
        const char *typed;
        QDate due;
    } cases[] = {
        {"30天后", QDate(2010, 1, 14)}, {"+180", QDate(2010, 6, 13)}, {"2009.12.15", QDate(2009, 12, 15)},
        {"2010/2/3", QDate(2010, 2, 3)}, {"2010-02-03", QDate(2010, 2, 3)}, {"3.4", QDate(2009, 3, 4)},
        {"abc", QDate()},               {"2010.2.30", QDate()},        {"+x", QDate()},
        {"2010年1月14日", QDate(2010, 1, 14)}, {"贰零壹零年零壹月壹拾肆日", QDate(2010, 1, 14)},
        {"贰零零玖年壹拾贰月零贰拾日", QDate(2009, 12, 20)}, {"贰零壹零年零壹月叁拾壹日", QDate(2010, 1, 31)},
        {"贰零壹零年零壹月叁拾叁日", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readDueDate(QString::fromUtf8(c.typed), issue).value_or(QDate()), c.due) << c.typed;
    // Single-digit months get a leading 零 (零壹月), and tens are written as 壹拾 (壹拾贰月, 壹拾伍日).
    EXPECT_EQ(dueDateCapitals(QDate(2010, 1, 14)), QStringLiteral("贰零壹零年零壹月壹拾肆日"));
    EXPECT_EQ(dueDateCapitals(QDate(2009, 12, 15)), QStringLiteral("贰零零玖年壹拾贰月壹拾伍日"));
}

TEST_F(BankKindsTest, AcceptanceDraftDueDateInTheForm)
{
    BankBillForm &f = open(acceptanceDraftKind());
    f.setIssueDate(QDate(2009, 12, 15));
    auto *box = qobject_cast<QComboBox *>(f.control("zdTimeOutDate"));
    ASSERT_NE(box, nullptr);
    // Item 1 of the due-date box offers 30天后; entering it turns the box text into the date in
    // capitals.
    EXPECT_EQ(box->itemText(1), QStringLiteral("30天后"));
    box->setEditText(QStringLiteral("30天后"));
    EXPECT_TRUE(f.dueDateEntered());
    EXPECT_EQ(box->currentText(), QStringLiteral("贰零壹零年零壹月壹拾肆日"));
    EXPECT_TRUE(f.dueDateEntered()); // a text with 年 is left alone
    EXPECT_EQ(f.text("zdTimeOutDate"), QStringLiteral("贰零壹零年零壹月壹拾肆日"));
    // Unreadable text returns false and shows kDueDateMessage; the text stays in the box for the
    // clerk to correct.
    box->setEditText(QStringLiteral("abc"));
    EXPECT_FALSE(f.dueDateEntered());
    EXPECT_EQ(home.answers().lastMessage(), kDueDateMessage);
    EXPECT_EQ(f.text("zdTimeOutDate"), QStringLiteral("abc"));
    // Unreadable text is not stored as a date.
    const BillColumnValues columns = bankColumns(acceptanceDraftKind(), f.document());
    for (const auto &[column, value] : columns)
        if (column == u"汇票到期日") {
            EXPECT_TRUE(value.isNull());
        }
    // Nor saved: the clerk mends it first; a date in words with 年 is read back.
    ASSERT_TRUE(f.setJEXX("10"));
    // The save is refused with the same message, and nothing is inserted into DataCDHPTable.
    EXPECT_EQ(f.btSaveCheckClick(), BankBillForm::SaveResult::Failed);
    EXPECT_EQ(home.answers().lastMessage(), kDueDateMessage);
    EXPECT_EQ(home.db().scalar("select count(*) from DataCDHPTable")->toInt(), 0);
    // A date written with 年月日 is accepted and stored at midnight.
    box->setEditText(QStringLiteral("2010年2月3日"));
    home.answers().answer(true);
    ASSERT_EQ(f.btSaveCheckClick(), BankBillForm::SaveResult::Saved);
    EXPECT_EQ(stored(*loadBankBill(home.db(), acceptanceDraftKind(), f.runningNumber()), "汇票到期日"),
              "2010-02-03 00:00:00");
    // "批量打印" waits for batch printing.
    f.button("btMultiPrint")->click();
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
}

TEST_F(BankKindsTest, RemittanceSumsItsAmountsAndStoresItsTickGroups)
{
    BankBillForm &f = open(remittanceKind());
    // Clicks the box, opens the amount entry on it, types the amount and returns whether the
    // commit was accepted.
    const auto enter = [&](const char *box, const char *amount) {
        QTest::mouseClick(f.control(box), Qt::LeftButton);
        f.showAmountEntry(f.control(box));
        f.amountEntry()->setText(QString::fromUtf8(amount));
        return f.commitAmount();
    };
    ASSERT_TRUE(enter("XIANHJE", "100"));
    ASSERT_TRUE(enter("GOUHJE", "50"));
    // An empty amount is accepted and leaves that box blank.
    ASSERT_TRUE(enter("QITAJE", ""));
    EXPECT_EQ(f.text("XIANHJE"), QStringLiteral("￥100.00"));
    EXPECT_EQ(f.text("GOUHJE"), QStringLiteral("￥50.00"));
    EXPECT_EQ(f.text("QITAJE"), QString());
    // The total is 100 + 50 = 150, shown in figures with ￥ and in capitals as 壹佰伍拾元整, and held as
    // 15000 cents.
    EXPECT_EQ(f.text("TOTALJEXX"), QStringLiteral("￥150.00"));
    EXPECT_EQ(f.text("TOTALJEDX"), QStringLiteral("壹佰伍拾元整"));
    EXPECT_EQ(f.amountCents(), 15000);
    // In dollars the name stands before the capitals.
    f.moneyBox()->setCurrentText(QStringLiteral("美元"));
    EXPECT_EQ(f.text("TOTALJEXX"), QStringLiteral("USD150.00"));
    EXPECT_EQ(f.text("TOTALJEDX"), QStringLiteral("美元壹佰伍拾元整"));
    // A total past the limit is refused; the amounts stay as they were.
    EXPECT_FALSE(enter("QITAJE", "999999900"));
    EXPECT_EQ(home.answers().lastMessage(), kAmountOutOfRange);
    // Text that is not a number is refused with the caption 金额输入错误.
    f.amountEntry()->setText("x1");
    EXPECT_FALSE(f.commitAmount());
    EXPECT_EQ(home.answers().asked().back().caption, QStringLiteral("金额输入错误"));
    // An empty entry is accepted and the total is still 15000 cents, so the refused amounts were
    // never applied.
    f.amountEntry()->setText("");
    ASSERT_TRUE(f.commitAmount());
    EXPECT_EQ(f.amountCents(), 15000);

    // Returns <absent> when the kind produces no such column, so an absent column cannot be
    // mistaken for an empty one.
    const auto column = [&](const char *name) {
        for (const auto &[c, v] : bankColumns(remittanceKind(), f.document()))
            if (c == QString::fromUtf8(name))
                return v.toString();
        return QStringLiteral("<absent>");
    };
    EXPECT_EQ(column("金额"), "150.00");
    EXPECT_EQ(column("汇款人类型"), QString()); // nothing ticked stores ""
    auto *personal = qobject_cast<QCheckBox *>(f.control("CKDUIS"));
    ASSERT_NE(personal, nullptr);
    personal->setChecked(true);
    // A company id is typed as well, but with the personal tick set only the personal id is
    // stored; unticking clears both the type and the id.
    f.setText("DUIGIDENTITY", "91330100");
    f.setText("DUISIDENTITY", "330100199001011234");
    EXPECT_EQ(column("汇款人类型"), QStringLiteral("对私"));
    EXPECT_EQ(column("汇款人身份编号"), "330100199001011234");
    personal->setChecked(false);
    EXPECT_EQ(column("汇款人类型"), QString());
    EXPECT_EQ(column("汇款人身份编号"), QString());

    // The date in the chosen format, with the time of day.
    const QDateTime when(QDate(2009, 12, 15), QTime(10, 5));
    // YYYY, MM, DD, hh and nn stand for year, month, day, hour and minute; a format that is not
    // recognised falls back to a dashed year-month-day.
    EXPECT_EQ(remittanceDateText(when, QStringLiteral("YYYY年MM月DD日")), QStringLiteral("2009年12月15日"));
    EXPECT_EQ(remittanceDateText(when, QStringLiteral("YYYYMMDD hh:nn")), "20091215 10:05");
    EXPECT_EQ(remittanceDateText(when, QStringLiteral("YYYY/MM/DD")), "2009/12/15");
    EXPECT_EQ(remittanceDateText(when, QStringLiteral("?")), "2009-12-15");
    f.setIssueDate(QDate(2009, 12, 15));
    // Setting the issue date fills zdNianYueRi in the 年月日 format; after the format changes, the
    // time comes from kIssueTimeCode.
    EXPECT_EQ(f.text("zdNianYueRi"), QStringLiteral("2009年12月15日"));
    auto *format = f.findChild<QComboBox *>(QStringLiteral("cfgDateFormat"));
    ASSERT_NE(format, nullptr);
    f.document().setValue(kIssueTimeCode, "10:05");
    format->setCurrentText(QStringLiteral("YYYY/MM/DD hh:nn"));
    EXPECT_EQ(f.text("zdNianYueRi"), "2009/12/15 10:05");

    // New empties every amount.
    f.btNewCheckClick();
    EXPECT_EQ(f.text("XIANHJE"), QString());
    EXPECT_EQ(f.text("TOTALJEXX"), QString());
    EXPECT_EQ(f.amountCents(), 0);
}

TEST_F(BankKindsTest, CustomFormCapitalDigitBoxesAndTwoDigitYear)
{
    BankBillForm &f = open(customFormKind());
    // 1234.5 is 123450 cents, written digit by digit as capitals into eleven boxes, with 零 filling
    // the leading boxes.
    ASSERT_TRUE(f.setJEXX("1234.5"));
    QString boxes;
    for (const QString &code : capitalDigitBoxCodes())
        boxes += f.text(code);
    EXPECT_EQ(boxes, QStringLiteral("零零零零零壹贰叁肆伍零"));
    // An amount of zero leaves every digit box empty instead of filling it with 零.
    ASSERT_TRUE(f.setJEXX("0"));
    for (const QString &code : capitalDigitBoxCodes())
        EXPECT_EQ(f.text(code), QString()) << code.toStdString();

    // "2位年" keeps the last two digits of the year, unless the date is in capitals.
    BankBillForm &slip = open(depositSlipKind());
    slip.setIssueDate(QDate(2009, 12, 15));
    slip.optionBox("cfgMiniYear")->setChecked(true);
    // The two-digit year keeps 09, but once capitals are chosen the full year is written in
    // capitals.
    EXPECT_EQ(slip.text("zdNian"), "09");
    slip.optionBox("cfgDateChinese")->setChecked(true);
    EXPECT_EQ(slip.text("zdNian"), QStringLiteral("贰零零玖"));
    // The slip's stub gets its own digit boxes.
    ASSERT_TRUE(slip.setJEXX("1234.5"));
    // The stub's own boxes get the leading digit 1 and the ￥ mark, and its figures box gets the
    // grouped ￥1,234.50.
    EXPECT_EQ(slip.text("cgQY"), "1");
    EXPECT_EQ(slip.text("cgWY"), QStringLiteral("￥"));
    EXPECT_EQ(slip.text("cgJEXX"), QStringLiteral("￥1,234.50"));
}

TEST_F(BankKindsTest, PartyLookUpsAndTheSwapOption)
{
    TPerson twice;
    twice.Name = QStringLiteral("甲");
    twice.Bank = QStringLiteral("中行");
    twice.BankAcct = "555";
    twice.AcountType = PersonKind::Counterparty;
    ASSERT_TRUE(savePerson(home.db(), twice));
    // Resetting ID makes the second save insert a new person, so account 555 ends up held under
    // two banks.
    twice.ID = 0;
    twice.Name = QStringLiteral("乙");
    twice.Bank = QStringLiteral("交行");
    ASSERT_TRUE(savePerson(home.db(), twice));

    BankBillForm &slip = open(depositSlipKind());
    auto *account = qobject_cast<QComboBox *>(slip.control("zdInBankAcct"));
    ASSERT_NE(account, nullptr);
    // An account of one bank fills the bank; one held by two banks is said and fills nothing.
    account->setEditText("9559");
    EXPECT_EQ(slip.text("zdInBank"), QStringLiteral("农行南站支行"));
    EXPECT_EQ(slip.text("cgInBank"), QStringLiteral("农行南站支行"));
    slip.setText("zdInBank", {});
    account->setEditText("555");
    // The message names both banks, and the bank is left empty.
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("异常：查询到账号中同一个账号对应两个银行的错误数据,中行,交行"));
    EXPECT_EQ(slip.text("zdInBank"), QString());
    // A payee name typed fills its bank and account.
    qobject_cast<QComboBox *>(slip.control("zdInComp"))->setEditText(QStringLiteral("华东贸易公司"));
    EXPECT_EQ(slip.text("zdInBankAcct"), "9559");
    // Swapping the parties.
    slip.optionBox("cfgSwapComp")->setChecked(true);
    // Swapping turns the payee into the drawer and puts our own company, with its account, in the
    // payee boxes.
    EXPECT_EQ(slip.text("zdOutComp"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(slip.text("zdInComp"), QStringLiteral("本公司"));
    EXPECT_EQ(slip.text("zdInBankAcct"), "6222000011112222");

    // The wire transfer takes the whole party by name, with its province and its cities.
    BankBillForm &wire = open(wireTransferKind());
    qobject_cast<QComboBox *>(wire.control("zdInComp"))->setEditText(QStringLiteral("华东贸易公司"));
    // The wire transfer fills the province and its stub copy as well as the bank.
    EXPECT_EQ(wire.text("zdInBank"), QStringLiteral("农行南站支行"));
    EXPECT_EQ(wire.text("zdInProv"), QStringLiteral("浙江省"));
    EXPECT_EQ(wire.text("cgInProv"), QStringLiteral("浙江省"));
    // The acceptance draft: Enter looks the name up, then as a mnemonic.
    BankBillForm &draft = open(acceptanceDraftKind());
    draft.setText("zdInComp", "hdmy");
    // hdmy is not a stored name, so the look-up falls back to the mnemonic and fills in the full
    // name and the account.
    draft.partyNameEntered(false);
    EXPECT_EQ(draft.text("zdInComp"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(draft.text("zdInBankAcct"), "9559");
}

TEST_F(BankKindsTest, ChequeTransfersToADepositSlip)
{
    ids.clear();
    std::unique_ptr<TfmCheckZP> cheque(TfmCheckZP::create(home.ctx()));
    ASSERT_NE(cheque, nullptr);
    BankBillForm *slip = nullptr;
    // Each transfer calls this opener, which opens a new fixture-owned slip and records it in slip
    // for the checks that follow.
    cheque->setDepositSlipOpener([&]() -> BankBillForm * { return slip = &open(depositSlipKind()); });
    // The payee picked from the address book goes over with its bank.
    cheque->setReceiver(findPersonByName(home.db(), QStringLiteral("华东贸易公司")));
    cheque->setText("zdPJBH", "ZP77");
    cheque->setIssueDate(QDate(2024, 3, 1));
    ASSERT_TRUE(cheque->setJEXX("1234.5"));

    // The drawer's account is known, under another bank than the cheque says.
    cheque->setText("zdOutBank", QStringLiteral("工行西湖支行"));
    // The drawer's stored bank differs from the typed one; the message lists the stored bank, then
    // the typed one, separated by \r, and the transfer still goes ahead with the stored bank.
    ASSERT_NE(cheque->transferToDepositSlip(), nullptr);
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(home.answers().lastMessage(),
              QStringLiteral("账号(6222000011112222)的银行信息与填写的不一致，请核对单位账户相应资料.\r工行城东支行\r工行西湖支行"));
    EXPECT_EQ(slip->text("zdInComp"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(slip->text("zdInBank"), QStringLiteral("农行南站支行"));
    EXPECT_EQ(slip->text("zdInBankAcct"), "9559");
    EXPECT_EQ(slip->text("zdOutComp"), QStringLiteral("本公司"));
    EXPECT_EQ(slip->text("zdOutBank"), QStringLiteral("工行城东支行"));
    EXPECT_EQ(slip->text("zdOutBankAcct"), "6222000011112222");
    // The amount goes over as 123450 cents with the figures ￥1,234.50; the slip records a cheque
    // (支票), one bill, the cheque's number and its issue date.
    EXPECT_EQ(slip->amountCents(), 123450);
    EXPECT_EQ(slip->text("zdJEXX"), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(slip->text("zdPJZL"), QStringLiteral("支票"));
    EXPECT_EQ(slip->text("cgPJZL"), QStringLiteral("支票"));
    EXPECT_EQ(slip->text("zdPJZS"), "1");
    EXPECT_EQ(slip->text("zdPJHM"), "ZP77");
    EXPECT_EQ(slip->issueDate(), QDate(2024, 3, 1));
    EXPECT_FALSE(slip->outsideFilling());

    // An account the address book lacks: the clerk is offered to remember it.
    cheque->setText("zdOutBankAcct", "8888");
    TPerson offered;
    // The remember-person dialog is replaced by a callback that keeps the offered draft; it comes
    // as an Own person holding the new account 8888.
    cheque->setRememberPersonDialog([&](const TPerson &draft) { offered = draft; });
    home.answers().answer(true);
    ASSERT_NE(cheque->transferToDepositSlip(), nullptr);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("账号(8888)没有单位账户的保存记录，是否要添加")));
    EXPECT_EQ(offered.BankAcct, "8888");
    EXPECT_EQ(offered.AcountType, PersonKind::Own);
    EXPECT_EQ(slip->text("zdOutBankAcct"), "8888");

    // A payee typed by name only goes over as that name, padded blanks trimmed.
    cheque->setText("zdOutBankAcct", "6222000011112222");
    cheque->setText("zdOutBank", QString());
    cheque->setText("zdInComp", QStringLiteral(" 西湖商行 "));
    ASSERT_NE(cheque->transferToDepositSlip(), nullptr);
    // The padded name is trimmed in the cheque itself as well as on the slip, and the slip's bank
    // stays empty.
    EXPECT_EQ(cheque->text("zdInComp"), QStringLiteral("西湖商行"));
    EXPECT_EQ(slip->text("zdInComp"), QStringLiteral("西湖商行"));
    EXPECT_EQ(slip->text("zdInBank"), QString());
}

TEST_F(BankKindsTest, WireTransferHandsItsPartiesToTheSlipUntouchedByTheSlipsLookUps)
{
    // An account the address book holds under two banks: the slip's own look-up would object.
    for (const char *bank : {"中行", "交行"}) {
        TPerson p;
        p.Name = QStringLiteral("甲");
        p.Bank = QString::fromUtf8(bank);
        p.BankAcct = "555";
        p.AcountType = PersonKind::Counterparty;
        ASSERT_TRUE(savePerson(home.db(), p));
    }
    BankBillForm &wire = open(wireTransferKind());
    BankBillForm *slip = nullptr;
    wire.setDepositSlipOpener([&]() -> BankBillForm * { return slip = &open(depositSlipKind()); });
    wire.setText("zdInComp", QStringLiteral("甲"));
    wire.setText("zdInBank", QStringLiteral("手填银行"));
    wire.setText("zdInBankAcct", "555");
    wire.moneyBox()->setCurrentText(QStringLiteral("美元"));
    ASSERT_TRUE(wire.setJEXX("20"));
    // Earlier messages are cleared so that the emptiness check sees only what the transfer said;
    // no message appears, so the slip's account look-up that would object to 555 is not run.
    home.answers().clear();
    ASSERT_NE(wire.transferToDepositSlip(), nullptr);
    EXPECT_TRUE(home.answers().messages().isEmpty()) << home.answers().messages().join(u'|').toStdString();
    EXPECT_EQ(slip->text("zdInComp"), QStringLiteral("甲"));
    EXPECT_EQ(slip->text("zdInBank"), QStringLiteral("手填银行"));
    EXPECT_EQ(slip->text("zdInBankAcct"), "555");
    EXPECT_EQ(slip->text("zdOutComp"), QStringLiteral("本公司"));
    // The slip takes over the dollars and shows USD20.00; the bill count is 1, and no bill type is
    // set.
    EXPECT_EQ(slip->moneyName(), QStringLiteral("美元"));
    EXPECT_EQ(slip->text("zdJEXX"), QStringLiteral("USD20.00"));
    EXPECT_EQ(slip->text("zdPJZS"), "1");
    EXPECT_EQ(slip->text("zdPJZL"), QString());
}

TEST_F(BankKindsTest, EachKindPrintsAtItsTemplatePositionsWithItsTitle)
{
    // For each kind: the expected print-job title and the box that shows the amount in figures.
    const struct {
        const BankBillKind &kind;
        const char *title;
        const char *figuresBox;
    } kinds[] = {
        {depositSlipKind(), "Tarnvik打印进账单-样板", "zdJEXX"},   {wireTransferKind(), "Tarnvik打印电汇-样板", "zdJEXX"},
        {cashSlipKind(), "Tarnvik打印缴款-样板", "zdJEXX"},        {acceptanceDraftKind(), "Tarnvik打印承兑-样板", "zdJEXX"},
        {remittanceKind(), "Tarnvik打印-样板", "TOTALJEXX"},       {customFormKind(), "Tarnvik打印定制单-样板", "zdJEXX"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind.kind.toStdString());
        surface.clear();
        BankBillForm &f = open(k.kind);
        f.setMoneyName(QStringLiteral("美元"));
        if (k.kind.amountParts.isEmpty()) {
            ASSERT_TRUE(f.setJEXX("1234.5"));
        } else {
            f.showAmountEntry(f.control("XIANHJE"));
            f.amountEntry()->setText("1234.5");
            ASSERT_TRUE(f.commitAmount());
        }
        // The first payee box of each kind gets the payee's name, which must be drawn at that
        // box's template position.
        const QString payee = k.kind.payeeBoxes.first().code;
        f.setText(payee, QStringLiteral("华东贸易公司"));
        if (k.kind.capitalDigitBoxes) {
            f.setText("zdThirdComp", QStringLiteral("第三方商行"));
            f.setText("zdDef20", QStringLiteral("附注二十"));
        }
        ASSERT_TRUE(f.btPrint1Click()) << home.answers().messages().join(u'|').toStdString();
        ASSERT_EQ(surface.jobs().size(), 1u);
        EXPECT_EQ(surface.jobs()[0].title, QString::fromUtf8(k.title));
        const auto texts = drawn();
        // True only when the text was drawn exactly at that point; the positions compared are the
        // ones SetUp placed.
        const auto has = [&](const QString &text, QPoint p) {
            const auto it = texts.find(text);
            return it != texts.end() && it->second.contains(p);
        };
        EXPECT_TRUE(has(QStringLiteral("华东贸易公司"), at(k.kind, payee)));
        EXPECT_TRUE(has(QStringLiteral("USD1,234.50"), at(k.kind, QString::fromLatin1(k.figuresBox))));
        if (k.kind.amountParts.isEmpty()) {
            EXPECT_TRUE(has(QStringLiteral("美元壹仟贰佰叁拾肆元伍角整"), at(k.kind, "zdJEDX")));
            // The leading digit 1 is drawn in zdQY.
            EXPECT_TRUE(has("1", at(k.kind, "zdQY")));
            // The three-letter mark moves one cell of the default 36 left, less 0.4 mm.
            EXPECT_TRUE(has("USD", at(k.kind, "zdWY") - QPoint(32, 0)));
        } else {
            EXPECT_TRUE(has(QStringLiteral("美元壹仟贰佰叁拾肆元伍角整"), at(k.kind, "TOTALJEDX")));
        }
        if (k.kind.capitalDigitBoxes) {
            // Kinds with capital digit boxes draw 壹 in zdDXQY.
            EXPECT_TRUE(has(QStringLiteral("壹"), at(k.kind, "zdDXQY")));
            // The third party and the free fields 6 to 20 are printed, never stored.
            EXPECT_TRUE(has(QStringLiteral("第三方商行"), at(k.kind, "zdThirdComp")));
            EXPECT_TRUE(has(QStringLiteral("附注二十"), at(k.kind, "zdDef20")));
            // No stored column may hold the third party's text.
            for (const auto &[column, value] : bankColumns(k.kind, f.document()))
                EXPECT_NE(value.toString(), QStringLiteral("第三方商行")) << column.toStdString();
        }
    }
}

TEST_F(BankKindsTest, TheMainWindowsNewBillCommandsOpenTheSixForms)
{
    Tfm_Main::Options o;
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    // Each command is given a factory that creates its form; runCommand must open exactly one MDI
    // sub-window whose widget's class is the named form.
    main.setBillForm("m_new_jzd", [](Tfm_Main &m) -> QWidget * { return TfmCheckJZD::create(m.ctx()); });
    main.setBillForm("m_new_dhd", [](Tfm_Main &m) -> QWidget * { return TfmCheckDHD::create(m.ctx()); });
    main.setBillForm("m_new_JKD", [](Tfm_Main &m) -> QWidget * { return TfmCheckJKD::create(m.ctx()); });
    main.setBillForm("m_new_cdhp", [](Tfm_Main &m) -> QWidget * { return TfmCheckCDHP::create(m.ctx()); });
    main.setBillForm("m_new_JWH", [](Tfm_Main &m) -> QWidget * { return TfmCheckJWH::create(m.ctx()); });
    main.setBillForm("m_new_Def", [](Tfm_Main &m) -> QWidget * { return TfmCheckDef::create(m.ctx()); });
    const std::pair<const char *, const char *> commands[] = {
        {"m_new_jzd", "TfmCheckJZD"}, {"m_new_dhd", "TfmCheckDHD"},   {"m_new_JKD", "TfmCheckJKD"},
        {"m_new_cdhp", "TfmCheckCDHP"}, {"m_new_JWH", "TfmCheckJWH"}, {"m_new_Def", "TfmCheckDef"},
    };
    auto *area = main.findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    for (const auto &[command, form] : commands) {
        main.runCommand(QString::fromLatin1(command));
        ASSERT_EQ(area->subWindowList().size(), 1) << command;
        QWidget *opened = area->subWindowList().first()->widget();
        EXPECT_STREQ(opened->metaObject()->className(), (std::string("quillet::") + form).c_str());
        // The sub-window is closed and events are processed so the close completes before the next
        // command, which again expects exactly one sub-window.
        area->subWindowList().first()->close();
        QApplication::processEvents();
    }
}

TEST_F(BankKindsTest, DictionaryAndFixedListsOfTheKinds)
{
    Database &db = home.db();
    // This entry is bound to the cash slip's template id; the others use CheckTypeID 0.
    insertRow(db, "DMTable", {{"CheckTypeID", ids[cashSlipKind().kind]}, {"DMName", QStringLiteral("缴款人")},
                              {"DMValue", QStringLiteral("张会计")}});
    insertRow(db, "DMTable", {{"CheckTypeID", 0}, {"DMName", QStringLiteral("缴款人")}, {"DMValue", QStringLiteral("共用")}});
    insertRow(db, "DMTable", {{"CheckTypeID", 0}, {"DMName", QStringLiteral("票据种类")}, {"DMValue", QStringLiteral("汇票")}});
    insertRow(db, "DMTable", {{"CheckTypeID", 0}, {"DMName", QStringLiteral("外汇账户")}, {"DMValue", "FX-01"}});
    // Sends the FocusIn the forms fill their lists on, then returns the combo box's items; a
    // control that is not a combo box gives an empty list.
    const auto entered = [](QWidget *w) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &in);
        QStringList items;
        auto *box = qobject_cast<QComboBox *>(w);
        for (int i = 0; box && i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    };
    BankBillForm &cash = open(cashSlipKind());
    EXPECT_TRUE(entered(cash.control("zdInContactor")).contains(QStringLiteral("张会计")));
    BankBillForm &slip = open(depositSlipKind());
    // The bill-type list holds just the dictionary's 汇票, while the bill-count list is the fixed 1
    // to 9.
    EXPECT_EQ(entered(slip.control("zdPJZL")), QStringList{QStringLiteral("汇票")});
    EXPECT_EQ(entered(slip.control("zdPJZS")), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    BankBillForm &jwh = open(remittanceKind());
    EXPECT_EQ(entered(jwh.control("GouHACCT")), QStringList{"FX-01"});
    // The province boxes list the provinces, the city box the cities of the one chosen.
    BankBillForm &wire = open(wireTransferKind());
    const QStringList provinces = entered(wire.control("zdInProv"));
    ASSERT_FALSE(provinces.isEmpty());
    qobject_cast<QComboBox *>(wire.control("zdInProv"))->setEditText(provinces.first());
    // After a province is chosen, the city box lists exactly the cities loadCitysByProvince
    // returns for it.
    EXPECT_EQ(entered(wire.control("zdInCity")), loadCitysByProvince(db, provinces.first()));
}
