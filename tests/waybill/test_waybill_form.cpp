// The waybill form end to end on the shipped template: opening, the amount box by its format,
// the telephone merge, the options, the parties, saving, copying, reopening, printing on the
// recorder, print and save, the close question and the main window's command.

#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/ui/TfmCheckKDD.h"
#include "express/waybill/ui/WaybillCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace quillet;
using namespace quillet::test;

namespace {

// Drives the waybill form, TfmCheckKDD, through whole user flows in a temporary home whose context
// and database the fixture prepares, with a RecordingSurface receiving every print job. Most tests
// open a fresh form through open(), act on named controls through setText, button clicks and
// option boxes, and then check the stored rows, the form's texts and the messages recorded in
// home.answers(). Any question the form asks takes its answer from that same queue, so a test
// queues the answer before the click that asks. The last test opens the form through the main
// window's command instead.
const QString kTemplate = QStringLiteral("通用快递运单");

class WaybillFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default sender goes into the context, where a new form reads it; the receiver is
        // saved as a counterparty with mnemonic hdmy so that pickers and mnemonic lookups can find
        // it.
        TPerson issuer;
        issuer.Name = QStringLiteral("本公司");
        issuer.Contactor = QStringLiteral("李四");
        issuer.Phone = QStringLiteral("0755-12345678");
        issuer.Province = QStringLiteral("广东省");
        issuer.City = QStringLiteral("深圳市");
        issuer.Address = QStringLiteral("科技园1号");
        home.ctx().DefaultIssuer = issuer;
        TPerson receiver;
        receiver.Name = QStringLiteral("华东贸易公司");
        receiver.InputCode = QStringLiteral("hdmy");
        receiver.Contactor = QStringLiteral("王五");
        receiver.Phone = QStringLiteral("0571-87654321");
        receiver.Handset = QStringLiteral("13900000000");
        receiver.City = QStringLiteral("杭州市");
        receiver.AcountType = PersonKind::Counterparty;
        ASSERT_TRUE(savePerson(home.db(), receiver));
        // Measured text width is four times the font size, e.g. 40 for a size-10 font, so print
        // positions come out as fixed numbers.
        surface.setAverageWidth([](const PrintFont &f) { return f.size * 4; });
    }
    TfmCheckKDD &open()
    {
        // reset destroys any form an earlier open() made, so a test that opens twice keeps only
        // the newest; the surface is attached right after creation so every print click lands in
        // the recorder.
        form.reset(TfmCheckKDD::create(home.ctx()));
        EXPECT_NE(form, nullptr);
        form->setPrintSurface(&surface);
        return *form;
    }
    // Mimics focus entering and leaving the amount box, the two points where the form swaps the
    // shown text: on entry the typed number comes back, on exit it is converted by the chosen
    // format.
    void typeAmount(const QString &typed)
    {
        form->amountBoxEntered();
        form->amountBox()->setText(typed);
        form->amountBoxLeft();
    }
    // Counts stored waybills; each save that makes a new waybill adds one row.
    int rows() { return home.db().scalar(QStringLiteral("select count(*) from DataKDDTable"))->toInt(); }
    // Collects the text of every string drawn on the surface, in the order the surface holds them.
    QStringList printed() const
    {
        QStringList out;
        for (const auto &t : surface.texts())
            out << t.text;
        return out;
    }
    // Picks the saved counterparty as receiver and types goods, origin site, volume and charge,
    // which is enough for a save to store a row and for the close question to be asked.
    void fill()
    {
        form->setReceiver(findPersonByName(home.db(), QStringLiteral("华东贸易公司")));
        form->setText(QStringLiteral("zdWPNR"), QStringLiteral("文件"));
        form->setText(QStringLiteral("cbFromSite"), QStringLiteral("上海"));
        form->setText(QStringLiteral("zdTiJi"), QStringLiteral("0.5"));
        form->setText(QStringLiteral("edtMoney"), QStringLiteral("12"));
    }

    TempHome home;
    RecordingSurface surface;
    std::unique_ptr<TfmCheckKDD> form;
};

} // namespace

TEST_F(WaybillFormTest, OpensOnTheDefaultTemplateWithSenderDateAndSiteLists)
{
    TfmCheckKDD &f = open();
    // A new form takes the first template, shows ID=-1 while unsaved, and copies the default
    // sender's name and city and today's year and month into their boxes.
    EXPECT_EQ(f.cbFirstTypeName->currentText(), kTemplate);
    EXPECT_EQ(f.caption(), QStringLiteral("快递单（通用快递运单）-ID=-1"));
    EXPECT_EQ(f.text("zdHKR"), QStringLiteral("本公司"));
    EXPECT_EQ(f.text("zdHKRXS"), QStringLiteral("深圳市"));
    EXPECT_EQ(f.text("zdNian"), QDate::currentDate().toString("yyyy"));
    EXPECT_EQ(f.text("zdYue"), QDate::currentDate().toString("MM"));
    // The shipped lists: the first entry is chosen while the box is empty.
    auto *from = qobject_cast<QComboBox *>(f.control("cbFromSite"));
    ASSERT_GT(from->count(), 3);
    EXPECT_EQ(f.text("cbFromSite"), from->itemText(0));
    EXPECT_GT(qobject_cast<QComboBox *>(f.control("zdSign"))->count(), 1);
    EXPECT_FALSE(f.control("zdHKR")->isHidden());
    EXPECT_FALSE(f.isSaved());
    // The receiver unit box carries the prompt only as a placeholder, not as its text.
    EXPECT_EQ(qobject_cast<QLineEdit *>(qobject_cast<QComboBox *>(f.control("zdSKR"))->lineEdit())->placeholderText(),
              kReceiverPrompt);
    EXPECT_EQ(f.amountFormatBox()->count(), 14);
    // Paste and the S multi-print button only answer with the main window's not-available message.
    f.button("btPaste")->click();
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
    f.button("btMultiPrintS")->click();
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
}

TEST_F(WaybillFormTest, AmountBoxConvertsByItsFormatAndShowsTheTypedNumberAgain)
{
    TfmCheckKDD &f = open();
    // This format allows four integer digits and two decimals; 12345 has five integer digits, so
    // both the amount box and zdJEDX1 get the over-limit text.
    f.amountFormatBox()->setCurrentText(QStringLiteral("0000.00   限千位到分"));
    typeAmount("12345");
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("超出位数限制"));
    EXPECT_EQ(f.text("zdJEDX1"), QStringLiteral("超出位数限制"));
    // Entering the box brings back the number as typed, not the converted text.
    f.amountBoxEntered();
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("12345"));
    f.amountBox()->setText("116.5");
    // 116.5 is padded to 0116.50 and each digit, the zeros included, is written as a capital
    // numeral.
    f.amountBoxLeft();
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("零壹壹陆伍零")); // 0116.50
    // Changing the format converts the last typed number again at once: with three integer digits
    // the leading zero of 0116.50 is dropped.
    f.amountFormatBox()->setCurrentText(QStringLiteral("000.00    限百位到分"));
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("壹壹陆伍零"));
    // The traditional format writes 116.5 with unit characters rather than one numeral per digit.
    f.amountFormatBox()->setCurrentText(QStringLiteral("打印中国传统大写金额"));
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("壹佰壹拾陆元伍角整"));
    // The question count is kept so the next check can show that one invalid entry asks exactly
    // once.
    const size_t before = home.answers().asked().size();
    // Two decimal points make the text no number: a message is shown and the typed text stays in
    // the box unconverted.
    typeAmount("1.2.3");
    EXPECT_EQ(home.answers().lastMessage(),
              QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~"));
    EXPECT_EQ(f.amountBox()->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(home.answers().asked().size(), before + 1);
    f.amountFormatBox()->setCurrentText(QStringLiteral("打印小写金额"));
    // With the plain format no conversion runs, so letters pass straight into zdJEDX1 without a
    // message.
    typeAmount("abc");
    EXPECT_EQ(home.answers().asked().size(), before + 1); // the plain format takes any text
    EXPECT_EQ(f.text("zdJEDX1"), QStringLiteral("abc"));

    // The real focus does the same.
    f.amountFormatBox()->setCurrentText(QStringLiteral("000.00    限百位到分"));
    // The form must be shown and active for setFocus to deliver real focus events; QTRY_COMPARE
    // waits for them to be processed.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.amountBox()->setFocus();
    // Focus in shows the last typed text, abc, again.
    QTRY_COMPARE(f.amountBox()->text(), QStringLiteral("abc"));
    f.amountBox()->setText("116.5");
    // Moving focus to another box leaves the amount box and converts 116.5 in the three-digit
    // format.
    f.control("zdTime")->setFocus();
    QTRY_COMPARE(f.amountBox()->text(), QStringLiteral("壹壹陆伍零"));
}

TEST_F(WaybillFormTest, TelephoneMergeDestinationStationAndHiddenBoxes)
{
    TfmCheckKDD &f = open();
    f.setText("zdskrDH", "0755-1234567");
    f.setText("skrHandset", "13800138000");
    QCheckBox *merge = f.optionBox("ckHandset2Phone");
    // Ticking the merge option appends the handset to the phone after a backslash, both in the
    // form's value and in the visible edit; unticking takes it off again.
    merge->click();
    EXPECT_EQ(f.text("zdskrDH"), QStringLiteral("0755-1234567\\13800138000"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(f.control("zdskrDH"))->text(), QStringLiteral("0755-1234567\\13800138000"));
    merge->click();
    EXPECT_EQ(f.text("zdskrDH"), QStringLiteral("0755-1234567"));

    QCheckBox *destIsCity = f.optionBox("cfgDestSiteIsCity");
    // click toggles, so it is clicked only while unticked; once ticked, the destination site
    // follows the receiver's city as it is typed and cleared.
    if (!destIsCity->isChecked())
        destIsCity->click();
    qobject_cast<QLineEdit *>(f.control("zdSKRXS"))->setText(QStringLiteral("杭州市"));
    EXPECT_EQ(f.text("cbDestSite"), QStringLiteral("杭州市"));
    qobject_cast<QLineEdit *>(f.control("zdSKRXS"))->clear();
    EXPECT_EQ(f.text("cbDestSite"), QString());

    // Printing for the sender only hides every receiver print box but leaves the sender unit
    // visible; unticking shows them all again.
    f.optionBox("ckPrintFJROnly")->click();
    for (const QString &code : waybillReceiverPrintBoxes())
        EXPECT_TRUE(f.control(code)->isHidden()) << code.toStdString();
    EXPECT_FALSE(f.control("zdHKR")->isHidden());
    f.optionBox("ckPrintFJROnly")->click();
    for (const QString &code : waybillReceiverPrintBoxes())
        EXPECT_FALSE(f.control(code)->isHidden()) << code.toStdString();
    // The date option hides and shows the year box along with it.
    f.optionBox("cfgWantPrintRQ")->setChecked(false);
    EXPECT_TRUE(f.control("zdNian")->isHidden());
    f.optionBox("cfgWantPrintRQ")->setChecked(true);
    EXPECT_FALSE(f.control("zdNian")->isHidden());
}

TEST_F(WaybillFormTest, PartiesFromPickersAndMnemonicsAndStoringTheReceiver)
{
    TfmCheckKDD &f = open();
    // pick queues the person the picker returns; false asks for the receiver side, and unit and
    // handset are filled from the stored person.
    home.answers().pick(findPersonByName(home.db(), QStringLiteral("华东贸易公司")));
    f.pickParty(false);
    EXPECT_EQ(f.text("zdSKR"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(f.text("skrHandset"), QStringLiteral("13900000000"));
    ASSERT_FALSE(home.answers().asked().empty());
    // The picker is asked for counterparties, with the receiver caption as its text.
    EXPECT_EQ(home.answers().asked().back().caption, PersonKind::Counterparty);
    EXPECT_EQ(home.answers().asked().back().text, QStringLiteral("选择收件人资料"));
    // A cancelled pick empties the receiver unit and contact instead of keeping the earlier
    // person.
    home.answers().pick(std::nullopt);
    f.pickParty(false);
    EXPECT_EQ(f.text("zdSKR"), QString());
    EXPECT_EQ(f.text("zdSKRLXR"), QString());

    auto *unit = qobject_cast<QComboBox *>(f.control("zdSKR"));
    // The mnemonic typed into the unit box is replaced by the stored name, and that person's city
    // is filled in too.
    unit->setEditText(QStringLiteral("hdmy"));
    f.partyNameEntered(false);
    EXPECT_EQ(f.text("zdSKR"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(f.text("zdSKRXS"), QStringLiteral("杭州市"));

    TPerson stored;
    // The remember dialog is replaced by a lambda that keeps the person it receives, so the test
    // can read the gathered fields: the name, the zip typed into the form and the counterparty
    // kind.
    f.setRememberPersonDialog([&](const TPerson &p) { stored = p; });
    f.setText("zdSKRYB", "310000");
    f.button("btSaveSKRen")->click();
    EXPECT_EQ(stored.Name, QStringLiteral("华东贸易公司"));
    EXPECT_EQ(stored.Zipcode, QStringLiteral("310000"));
    EXPECT_EQ(stored.AcountType, PersonKind::Counterparty);
}

TEST_F(WaybillFormTest, SaveTwiceCopyAndReopenEveryColumn)
{
    TfmCheckKDD &f = open();
    fill();
    // The first save inserts a row, gives a positive running number and enables copying.
    f.button("btSaveCheck")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新快递单保存成功！ "));
    EXPECT_TRUE(f.isSaved());
    const int n = f.runningNumber();
    EXPECT_GT(n, 0);
    EXPECT_EQ(f.caption(), QStringLiteral("快递单(通用快递运单)-ID=") + QString::number(n));
    EXPECT_TRUE(f.button("btSaveAs")->isEnabled());
    // A second save with nothing changed stores nothing and says so.
    f.button("btSaveCheck")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有改动,无需保存~"));
    EXPECT_EQ(rows(), 1);
    // A change and save edits the same row.
    f.setText("edtWeight", "2");
    // The edit updates the stored row in place, so there is still only one row.
    f.button("btSaveCheck")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击【复制】按钮）！ "));
    EXPECT_EQ(rows(), 1);

    // Another waybill on the form, then the stored one reopened.
    f.button("btNewCheck")->click();
    // A new waybill clears the receiver and shows ID=-1.
    EXPECT_EQ(f.caption(), QStringLiteral("新快递单-ID=-1"));
    EXPECT_EQ(f.text("zdSKR"), QString());
    EXPECT_EQ(f.text("zdHKR"), QStringLiteral("本公司")); // the sender stays
    // These unsaved edits on the new waybill are then overwritten by reopening waybill n.
    f.setText("cbFromSite", QStringLiteral("北京"));
    f.setText("zdTiJi", QStringLiteral("9"));
    f.setText("edtCountryDest", QStringLiteral("日本"));
    // Reopening reads every column back, so edtCountryDest, left empty when n was saved, is
    // emptied instead of keeping its typed value, and the combo box shows the stored site.
    f.BrowseOldCheck(kTemplate, n);
    EXPECT_EQ(f.text("cbFromSite"), QStringLiteral("上海"));
    EXPECT_EQ(f.text("zdTiJi"), QStringLiteral("0.5"));
    EXPECT_EQ(f.text("edtCountryDest"), QString());
    EXPECT_EQ(f.text("zdSKR"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(f.text("edtWeight"), QStringLiteral("2"));
    EXPECT_EQ(qobject_cast<QComboBox *>(f.control("cbFromSite"))->currentText(), QStringLiteral("上海"));
    EXPECT_EQ(f.caption(), QStringLiteral("历史快递单查看（流水号为：") + QString::number(n) + u')');
    // A reopened waybill counts both as saved and as history.
    EXPECT_TRUE(f.isSaved());
    EXPECT_TRUE(f.isHistory());
    f.setText("edtWeight", "3");
    // A history waybill refuses to save, even after an edit.
    f.button("btSaveCheck")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("历史单据不能保存，请点击【复制】后,再保存为新单据！"));
    // Copying turns the history waybill into a new one with running number -1, and saving it
    // inserts a second row.
    f.button("btSaveAs")->click();
    EXPECT_EQ(f.caption(), QStringLiteral("已复制保存过的单据为一张新单~"));
    EXPECT_EQ(f.runningNumber(), -1);
    f.button("btSaveCheck")->click();
    EXPECT_EQ(rows(), 2);
    f.button("btNewCheck")->click();
    // Copy is forced on for an unsaved waybill to reach the message that such a waybill needs no
    // copy.
    f.button("btSaveAs")->setEnabled(true);
    f.button("btSaveAs")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("未保存单据不需要复制即为一张新单！"));
    // A running number with no stored row fails with a message.
    f.BrowseOldCheck(kTemplate, 999);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("调出历史数据失败！"));
}

TEST_F(WaybillFormTest, PrintsWithoutThePromptAndLinesSplitCopiesCapped)
{
    TfmCheckKDD &f = open();
    // The goods text holds a CRLF, so the print splits it into two drawn lines.
    f.setText("zdWPNR", QStringLiteral("a\r\nb"));
    f.setText("zdSKRLXR", QStringLiteral("王五"));
    // If printing fails, the assertion shows every message the form gave.
    ASSERT_TRUE(f.btPrint1Click()) << home.answers().messages().join('|').toStdString();
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].title, QStringLiteral("Tarnvik打印-通用快递运单"));
    EXPECT_FALSE(printed().contains(kReceiverPrompt));
    // Finds the drawn text with exactly this content; a missing one records a failure and yields
    // an empty Text so the comparisons still run.
    const auto line = [&](const QString &text) {
        for (const auto &t : surface.texts())
            if (t.text == text)
                return t;
        ADD_FAILURE() << "not printed: " << text.toStdString();
        return RecordingSurface::Text{};
    };
    // Split lines share their x and step down: the second line has the larger y.
    EXPECT_EQ(line("a").x, line("b").x);
    EXPECT_GT(line("b").y, line("a").y);
    // No ## mark reaches the printout.
    EXPECT_FALSE(printed().join('|').contains(QStringLiteral("##")));

    // The prompt typed in as text prints nothing either.
    surface.clear();
    f.setText("zdSKR", kReceiverPrompt);
    ASSERT_TRUE(f.btPrint1Click());
    EXPECT_FALSE(printed().contains(kReceiverPrompt));

    surface.clear();
    // Asked for 120 copies, the form sends one job capped at 50 copies and enables its print
    // buttons again afterwards.
    home.answers().answer("120");
    f.button("btMultiPrintF")->click();
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].copies, 50);
    EXPECT_TRUE(f.button("btPrint1")->isEnabled());
    EXPECT_TRUE(f.button("btMultiPrintF")->isEnabled());
    surface.clear();
    // A non-number answer shows the error and sends no job.
    home.answers().answer("abc");
    f.button("btMultiPrintF")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("输入错误的数字！"));
    EXPECT_TRUE(surface.jobs().empty());
}

TEST_F(WaybillFormTest, PrintAndSaveLeavesTheNextWaybillAndTheButtonsBack)
{
    TfmCheckKDD &f = open();
    fill();
    f.setText("zdPJBH", "SF001");
    // The question count is kept to show that print and save asks nothing.
    const size_t before = home.answers().asked().size();
    // One click prints and stores a row with number SF001, then readies the next waybill: number
    // cleared, receiver kept, running number -1, not saved and copy disabled.
    f.button("btPrintAndSave")->click();
    EXPECT_EQ(home.answers().asked().size(), before); // quiet
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(home.db().scalar("select 快递单号 from DataKDDTable")->toString(), QStringLiteral("SF001"));
    EXPECT_EQ(f.text("zdPJBH"), QString());
    EXPECT_EQ(f.text("zdSKR"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(f.runningNumber(), -1);
    EXPECT_FALSE(f.isSaved());
    EXPECT_FALSE(f.button("btSaveAs")->isEnabled());
    EXPECT_TRUE(f.button("btPrintAndSave")->isEnabled());
    // Messages are on again.
    f.button("btSaveCheck")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新快递单保存成功！ "));

    // No printer: nothing saved, the button comes back.
    surface.setHasPrinter(false);
    // With no printer the click stores nothing, so rows stay at two, and the typed number is kept
    // for another try.
    f.setText("zdPJBH", "SF002");
    f.button("btPrintAndSave")->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(f.button("btPrintAndSave")->isEnabled());
    EXPECT_EQ(f.text("zdPJBH"), QStringLiteral("SF002"));
}

TEST_F(WaybillFormTest, CloseAsksOnlyForAFilledReceiverAndSaves)
{
    TfmCheckKDD &f = open();
    fill();
    // The queued true answers the save question, so closing stores the filled waybill.
    home.answers().answer(true);
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("是否保存该快递单？")));
    EXPECT_EQ(rows(), 1);

    // open() destroys the first form and makes a new one.
    TfmCheckKDD &g = open();
    // With only a receiver unit typed, closing asks nothing.
    g.setText("zdSKR", QStringLiteral("只有单位"));
    const size_t before = home.answers().asked().size();
    EXPECT_TRUE(g.close());
    EXPECT_EQ(home.answers().asked().size(), before);
}

TEST_F(WaybillFormTest, TheMainWindowsCommandOpensOneWaybillForm)
{
    // A main window with a fixed screen size and one printer; installWaybillCommands registers the
    // waybill commands so runCommand can open the form.
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    installWaybillCommands(main);
    main.runCommand("m_new_kdd");
    ASSERT_EQ(main.openChildCount(), 1);
    // The only sub-window holds the form, and the context's current template id is the form's.
    auto *f = qobject_cast<TfmCheckKDD *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(home.ctx().CurrentCheckTypeId, f->currentTemplateId());
    // An untouched new form lets closeAllForms succeed.
    EXPECT_TRUE(main.closeAllForms());
}
