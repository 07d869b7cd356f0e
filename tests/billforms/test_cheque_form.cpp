// The cheque form end to end: amount entry and its renderings, options, parties, saving,
// reopening, recorded numbers, printing on the recorder, and the main window's command.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/PrintSurface.h"
#include "bills/forms/BankBillStore.h"
#include "bills/forms/BillAmount.h"
#include "bills/forms/ui/TfmCheckZP.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace quillet;
using namespace quillet::test;

namespace {

// Drives the cheque form TfmCheckZP end to end against a temporary home database and a recording
// print surface. The fixture builds template 12 (工行, the one the form opens on) and template 13
// (农行). It lays every control of the cheque kind on a grid and remembers options for template 12.
// It also fills shared purposes, a default issuer, a counterparty with a mnemonic and an own
// account. Each test opens a form through open(), which points all printing at the recording
// surface. Tests then check shown texts, rows read back by running number, scripted dialog answers
// and drawn text positions. kCheque is the kind name on every template and catalogue row.
const QString kCheque = QStringLiteral("支票");

// Expected paper position of one control; SetUp records one per upper-cased code so print tests
// can check where each text was drawn.
struct Place {
    int x, y; // print position, 0.1 mm
};

class ChequeFormTest : public ::testing::Test {
protected:
    // Runs for each test on the fixture's own TempHome, so every test starts from these templates,
    // options and persons only.
    void SetUp() override
    {
        Database &db = home.db();
        clearTemplates(db);
        // TWidth 960 is the width the small-screen test relies on; CheckBoxs gives the two free
        // tick captions, 加急 and 复核, in that order.
        addTemplate(db, 12, kCheque, QStringLiteral("工行"),
                    {{"TWidth", 960}, {"THeight", 320}, {"PWidth", 2400}, {"PHeight", 800}, {"CheckBoxs", "加急,复核"}});
        // IsDefault 0 keeps template 12 as the one the form opens on; 13 gets only two controls
        // below.
        addTemplate(db, 13, kCheque, QStringLiteral("农行"), {{"IsDefault", "0"}});
        int i = 0;
        // Each control of the kind gets a catalogue row and a control on template 12, in
        // declaration order; i numbers them and drives the grid.
        for (const BillControlDef &c : chequeKind().controls) {
            const bool tick = c.type == BillControlType::Tick;
            const bool circle = c.type == BillControlType::Circle;
            // Circles and the date picker are catalogued as not printed; every other control
            // prints.
            const bool printed = !circle && c.code != u"SelDate";
            addCatalogueItem(db, kCheque, c.code, i, tick ? QStringLiteral("CHECKBOX") : circle ? "SHAPE" : "TEXT",
                             printed ? 1 : 0);
            // Paper positions form a grid of eight per row, 250 apart across and 100 down; for
            // example i = 9 lands at (100 + 1*250, 50 + 1*100) = (350, 150).
            const Place p{100 + (i % 8) * 250, 50 + (i / 8) * 100};
            // Keyed in upper case so the print tests can look a code up in any letter case.
            places[c.code.toUpper()] = p;
            // Tick controls whose code compares greater than DEFCHECK1, by character codes and so
            // case-sensitively, get NeedShow 0; every other control is shown.
            const bool shown = !(tick && c.code > u"DEFCHECK1");
            // Screen rectangles follow the same grid order, 115 across and 30 down, each box 110
            // by 24.
            addControl(db, 12, c.code,
                       {{"SrcX", (i % 8) * 115}, {"SrcY", (i / 8) * 30}, {"SrcW", 110}, {"SrcH", 24},
                        {"NeedShow", shown ? 1 : 0}, {"CtlX", p.x}, {"CtlY", p.y}});
            ++i;
        }
        // Template 13 lays out only these two controls, at screen positions of its own.
        addControl(db, 13, QStringLiteral("zdJEDX"), {{"SrcX", 5}, {"SrcY", 5}});
        addControl(db, 13, QStringLiteral("zdInComp"), {{"SrcX", 5}, {"SrcY", 40}});
        // Remembered options of template 12 as name/value text; the form reads them on opening,
        // which the first test checks tick by tick.
        const std::pair<const char *, const char *> options[] = {
            {"cfgDateChinese", "1"},       {"cfgJEDXRMBChecked", "0"},    {"cfgPrintOutBankAcct", "1"},
            {"cfgPrintOutBank", "0"},      {"cfgJEDXWithMoneyName", "1"}, {"cfgJEXXWithMoneyCode", "1"},
            {"cfgDefaultMoney", "人民币"},
        };
        for (const auto &[name, value] : options)
            insertRow(db, "DMTable", {{"CheckTypeID", 12}, {"DMName", name}, {"DMValue", QString::fromUtf8(value)}});
        // CheckTypeID 0 holds entries shared by every template; these two are the purposes offered
        // in zdYT.
        for (const char *purpose : {"货款", "劳务费"})
            insertRow(db, "DMTable", {{"CheckTypeID", 0}, {"DMName", "用途"}, {"DMValue", QString::fromUtf8(purpose)}});

        TPerson issuer;
        issuer.Name = QStringLiteral("本公司");
        issuer.Bank = QStringLiteral("工行城东支行");
        issuer.BankAcct = QStringLiteral("6222000011112222");
        // The default issuer is what fills the drawer's name, bank and account on a new cheque.
        home.ctx().DefaultIssuer = issuer;
        TPerson payee;
        payee.Name = QStringLiteral("华东贸易公司");
        // InputCode is the mnemonic that Enter in the payee box turns into the full name.
        payee.InputCode = QStringLiteral("hdmy");
        payee.AcountType = PersonKind::Counterparty;
        ASSERT_TRUE(savePerson(db, payee));
        TPerson own;
        own.Name = QStringLiteral("分公司");
        own.Bank = QStringLiteral("农行南站支行");
        own.BankAcct = QStringLiteral("9559");
        // An own account, found by name when typed into the drawer box, supplies the drawer's bank
        // and account.
        own.AcountType = PersonKind::Own;
        ASSERT_TRUE(savePerson(db, own));
    }

    // Each call replaces the held form and attaches the recording surface, so every print in a
    // test lands in surface.
    TfmCheckZP &open()
    {
        form.reset(TfmCheckZP::create(home.ctx()));
        EXPECT_NE(form, nullptr);
        form->setPrintSurface(&surface);
        return *form;
    }
    // What the clerk pastes into the amount entry, then Enter.
    void typeAmount(const QString &pasted)
    {
        // Opens the amount entry over the capitals box as a click would, sets the text in one
        // insert like a paste, then commits with Enter.
        form->showAmountEntry(form->control("zdJEDX"));
        form->amountEntry()->clear();
        form->amountEntry()->insert(pasted);
        QTest::keyClick(form->amountEntry(), Qt::Key_Return);
    }
    // Reads the eleven digit boxes from the highest place down to the last decimal place, as the
    // form shows them.
    QStringList boxes() const
    {
        QStringList out;
        for (const QString &code : digitBoxCodes())
            out << form->text(code);
        return out;
    }
    // Counts stored cheques; where is joined into the SQL as is, so callers pass ready-made
    // conditions.
    int rows(const QString &where = "1=1")
    {
        return home.db().scalar("select count(*) from DataZPTable where " + where)->toInt();
    }
    // Loads a stored cheque by running number; on a miss the expectation fails and an empty record
    // is returned so the test can carry on.
    QSqlRecord row(int runningNo)
    {
        const auto r = loadBankBill(home.db(), chequeKind(), runningNo);
        EXPECT_TRUE(r.has_value());
        return r.value_or(QSqlRecord());
    }
    // Finds the button by its object name and clicks it, as a toolbar click would.
    void click(const char *name) { form->button(QString::fromLatin1(name))->click(); }

    TempHome home;
    RecordingSurface surface{254, 254, 0}; // one device unit is 0.1 mm
    // Filled by SetUp: where each control's text is expected on paper, keyed by upper-cased code.
    std::map<QString, Place> places;
    std::unique_ptr<TfmCheckZP> form;
};

} // namespace

TEST_F(ChequeFormTest, OpensOnTheDefaultTemplateWithDrawerDateAndOptions)
{
    TfmCheckZP &f = open();
    EXPECT_EQ(f.currentTemplateId(), 12);
    // Title is kind(template)-ID=running number; -1 means the cheque has not been stored yet.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("支票(工行)-ID=-1"));
    EXPECT_EQ(f.text("zdOutComp"), QStringLiteral("本公司"));
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("工行城东支行"));
    EXPECT_EQ(f.text("zdOutBankAcct"), QStringLiteral("6222000011112222"));
    // Expected date texts come from the same helper for today with Chinese dates on, since
    // template 12 remembers cfgDateChinese as 1.
    const BillDateTexts today = billDateTexts(QDate::currentDate(), true);
    EXPECT_EQ(f.text("zdNian") + f.text("zdYue") + f.text("zdRi"), today.year + today.month + today.day);
    EXPECT_EQ(f.text("cgNian"), today.stubYear);
    EXPECT_EQ(f.text("zdNianYueRi"), today.iso);
    // Remembered options: "1" ticks the first kind, only "0" unticks the second.
    EXPECT_TRUE(f.optionBox("cfgDateChinese")->isChecked());
    // cfgPrintOutBank was remembered as 0 and stays unticked.
    EXPECT_FALSE(f.optionBox("cfgPrintOutBank")->isChecked());
    EXPECT_TRUE(f.optionBox("cfgJEDXWithMoneyName")->isChecked());
    EXPECT_EQ(f.moneyBox()->currentText(), QStringLiteral("人民币"));
    // One free tick box per CheckBoxs caption of the template, so two.
    EXPECT_EQ(f.freeCheckBoxes().size(), 2);
    // Save As stays off until the cheque has a running number.
    EXPECT_FALSE(f.button("btSaveAs")->isEnabled());

    // A kind without any usable template opens no form.
    clearTemplates(home.db());
    // With every template gone, create returns null instead of an empty form.
    EXPECT_EQ(TfmCheckZP::create(home.ctx()), nullptr);
}

TEST_F(ChequeFormTest, PastedAmountRendersInFiguresCapitalsAndBoxes)
{
    TfmCheckZP &f = open();
    f.show();
    // The window must be shown and active for the mouse click below to give focus and open the
    // entry.
    QApplication::setActiveWindow(&f);

    // Entering the capitals box lays the amount entry over it.
    QTest::mouseClick(f.control("zdJEDX"), Qt::LeftButton);
    QLineEdit *entry = f.amountEntry();
    ASSERT_FALSE(entry->isHidden());
    // The entry takes exactly the capitals box's geometry, covering it.
    EXPECT_EQ(entry->geometry(), f.control("zdJEDX")->geometry());

    // Typed full-width digits, letters, blanks and minus signs are refused key by key.
    for (const QString &typed : {QStringLiteral("１"), QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("-")}) {
        home.answers().clear();
        // Sent as a raw key press carrying the character, so the entry's key filter sees it; each
        // refusal posts kAmountKeyRefused and leaves the text empty.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(entry, &press);
        EXPECT_EQ(home.answers().lastMessage(), kAmountKeyRefused) << typed.toStdString();
        EXPECT_EQ(entry->text(), QString());
    }
    // Half-width digits and the comma pass the same filter key by key.
    QTest::keyClicks(entry, "7,");
    EXPECT_EQ(entry->text(), QStringLiteral("7,"));

    // Pasted full-width text is read on Enter; until then the bill keeps its amount.
    entry->clear();
    // insert goes round the key filter as a paste does; the full-width １２３４．５ is read only when
    // Enter commits it, so the figures stay empty until then.
    entry->insert(QStringLiteral("１２３４．５"));
    EXPECT_EQ(f.text("zdJEXX"), QString());
    EXPECT_EQ(f.amountCents(), 0);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(entry->isHidden());
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(f.text("cgJEXX"), QStringLiteral("￥1,234.50"));
    // Eleven boxes, highest first: 1234.50 fills seven of them, ￥ takes the box before the highest
    // digit, and the four above stay empty.
    EXPECT_EQ(boxes(), (QStringList{"", "", "", "", "￥", "1", "2", "3", "4", "5", "0"}));
    EXPECT_EQ(f.amountCents(), 123450);
}

TEST_F(ChequeFormTest, AmountsOutsideTheLimitOrNotNumbersChangeNothing)
{
    TfmCheckZP &f = open();
    typeAmount("1234.5");
    // Each refused text with its message: 1000000000 is over the limit; three decimals, a minus
    // sign, the letter O and misplaced commas are not numbers.
    const struct {
        const char *text;
        const QString &message;
    } refused[] = {{"1000000000", kAmountOutOfRange}, {"1.2.3", kAmountNotANumber}, {"12.345", kAmountNotANumber},
                   {"-5", kAmountNotANumber},        {"1O0", kAmountNotANumber},   {"1,2,3.4", kAmountNotANumber}};
    // Each refusal starts from the committed 1234.5, so the checks show the bill kept that amount.
    for (const auto &r : refused) {
        home.answers().clear();
        typeAmount(QString::fromLatin1(r.text));
        // The refusal message is shown under kAmountTitle as its caption.
        EXPECT_EQ(home.answers().lastMessage(), r.message) << r.text;
        EXPECT_EQ(home.answers().asked().back().caption, kAmountTitle);
        EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("壹仟贰佰叁拾肆元伍角整")) << r.text;
        EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("￥1,234.50")) << r.text;
        EXPECT_EQ(f.amountCents(), 123450) << r.text;
        EXPECT_FALSE(f.amountEntry()->isHidden()) << r.text; // kept open to be mended
    }

    typeAmount("999999999.99");
    // 999999999.99, the largest accepted, fills all eleven boxes, leaving no box for ￥.
    EXPECT_EQ(boxes(), (QStringList{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}));
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"));

    typeAmount("1,212.34");
    // Together these two boxes read 34, the two digits after the point of 1,212.34; the comma in
    // the text is accepted.
    EXPECT_EQ(f.text("zdJ") + f.text("zdF"), QStringLiteral("34"));
    EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("￥1,212.34"));
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("壹仟贰佰壹拾贰元叁角肆分"));

    typeAmount("0.05");
    // 0.05 keeps the zero before the point, with ￥ in the box just above it and the upper eight
    // boxes empty.
    EXPECT_EQ(boxes(), (QStringList{"", "", "", "", "", "", "", "", "￥", "0", "5"}));

    // An empty amount clears every digit box and all three amount texts.
    typeAmount("");
    EXPECT_EQ(boxes(), QStringList(11));
    EXPECT_EQ(f.text("zdJEDX") + f.text("zdJEXX") + f.text("cgJEXX"), QString());
}

TEST_F(ChequeFormTest, CurrencyAndOptionsFollowAtOnce)
{
    TfmCheckZP &f = open();
    typeAmount("1234.5");
    // cfgJEDXRMBChecked prefixes the currency name to the capitals at once.
    f.optionBox("cfgJEDXRMBChecked")->setChecked(true);
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("人民币壹仟贰佰叁拾肆元伍角整"));
    // Without cfgJEXXWithMoneyCode the figures lose the ￥ mark but keep the comma and two
    // decimals.
    f.optionBox("cfgJEXXWithMoneyCode")->setChecked(false);
    EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("1,234.50"));
    // cfgNoPrtSheep blanks zdWY; it is unticked again right after so later checks see zdWY.
    f.optionBox("cfgNoPrtSheep")->setChecked(true);
    EXPECT_EQ(f.text("zdWY"), QString());
    f.optionBox("cfgNoPrtSheep")->setChecked(false);

    // A new currency re-derives the capitals with its name, and zdWY then carries the currency's
    // code, USD.
    f.moneyBox()->setCurrentText(QStringLiteral("美元"));
    EXPECT_EQ(f.moneyName(), QStringLiteral("美元"));
    EXPECT_EQ(f.getMoneyCode(), QStringLiteral("USD"));
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("美元壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(f.text("zdWY"), QStringLiteral("USD"));

    // The date change re-derives at once; in Chinese, month 12 is written 壹拾贰.
    f.setIssueDate(QDate(2009, 12, 5));
    EXPECT_EQ(f.text("zdYue"), QStringLiteral("壹拾贰"));
    f.optionBox("cfgDateChinese")->setChecked(false);
    EXPECT_EQ(f.text("zdNian") + f.text("zdYue") + f.text("zdRi"), QStringLiteral("20091205"));

    // Hiding options hide at once; on a new template the option still ticked keeps its box
    // hidden, so the screen, the option and the paper agree.
    f.optionBox("cfgNoPrtJEDX")->setChecked(true);
    EXPECT_TRUE(f.control("zdJEDX")->isHidden());
    const QRect bankBox = f.control("zdOutBank")->geometry();
    f.optionBox("cfgNoPrtOutter")->setChecked(true);
    EXPECT_TRUE(f.control("zdOutBank")->isHidden());
    // Moved deliberately, so the next check can prove unhiding places the box again from the
    // template.
    f.control("zdOutBank")->setGeometry(0, 0, 1, 1);
    f.optionBox("cfgNoPrtOutter")->setChecked(false);
    EXPECT_FALSE(f.control("zdOutBank")->isHidden());
    EXPECT_EQ(f.control("zdOutBank")->geometry(), bankBox); // placed again from the template
    // Selecting by template name switches to 13; the title follows.
    ASSERT_TRUE(f.selectTemplate(QStringLiteral("农行")));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("支票(农行)-ID=-1"));
    // The ticked option survives the switch and keeps the capitals hidden on the new layout.
    EXPECT_TRUE(f.optionBox("cfgNoPrtJEDX")->isChecked());
    EXPECT_TRUE(f.control("zdJEDX")->isHidden());
    f.optionBox("cfgNoPrtJEDX")->setChecked(false);
    EXPECT_FALSE(f.control("zdJEDX")->isHidden());
    // The new template remembers nothing: its defaults apply.
    EXPECT_FALSE(f.optionBox("cfgDateChinese")->isChecked());
    // Template 13 remembers no options, so the ticked default applies here.
    EXPECT_TRUE(f.optionBox("cfgJEXXWithMoneyCode")->isChecked());
    EXPECT_EQ(f.moneyName(), QStringLiteral("人民币"));
    EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("￥1,234.50"));

    // Remembered for the template, and read back by the next form.
    f.optionBox("cfgPrintOutBank")->setChecked(true);
    f.moneyBox()->setCurrentText(QStringLiteral("美元"));
    // btRmember writes the cfg options of the current template, 13, and the currency.
    f.button("btRmember")->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("打印勾选及选项已记住！"));
    form.reset();
    TfmCheckZP &again = open();
    ASSERT_TRUE(again.selectTemplate(QStringLiteral("农行")));
    EXPECT_TRUE(again.optionBox("cfgPrintOutBank")->isChecked());
    EXPECT_EQ(again.moneyName(), QStringLiteral("美元"));
    // Template 13 had no cfg rows before, so this one remember wrote seven.
    EXPECT_EQ(home.db().scalar("select count(*) from DMTable where CheckTypeID=13 and DMName like 'cfg%'")->toInt(), 7);
}

TEST_F(ChequeFormTest, PartiesFromPickersNamesAndMnemonics)
{
    TfmCheckZP &f = open();
    TPerson picked;
    picked.Name = QStringLiteral("上海某某公司");
    // Two scripted picker answers, taken in order: a person for the payee circle, then no choice
    // for the drawer circle.
    home.answers().pick(picked).pick(std::nullopt);
    QTest::mouseClick(f.control("shpskr"), Qt::LeftButton);
    EXPECT_EQ(home.answers().asked().back().text, QStringLiteral("选取收款人"));
    // The picker is asked for counterparties; the kind is recorded in the caption field of the
    // scripted answers.
    EXPECT_EQ(home.answers().asked().back().caption, PersonKind::Counterparty);
    EXPECT_EQ(f.text("zdInComp"), QStringLiteral("上海某某公司"));
    EXPECT_EQ(f.text("cgInComp"), QStringLiteral("上海某某公司"));
    // The drawer's circle; no choice empties the drawer's three boxes.
    QTest::mouseClick(f.control("shpHKR"), Qt::LeftButton);
    EXPECT_EQ(home.answers().asked().back().text, QStringLiteral("选取付款行"));
    EXPECT_EQ(f.text("zdOutComp") + f.text("zdOutBank") + f.text("zdOutBankAcct"), QString());

    // The payee by mnemonic on Enter, and typed text kept in the stub.
    f.setText("zdInComp", QStringLiteral("hdmy"));
    // hdmy is the mnemonic saved in SetUp; Enter swaps it for the full name and keeps that person
    // as payee.
    QTest::keyClick(f.control("zdInComp"), Qt::Key_Return);
    EXPECT_EQ(f.text("zdInComp"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(f.payee().InputCode, QStringLiteral("hdmy"));
    EXPECT_EQ(f.text("cgInComp"), QStringLiteral("华东贸易公司"));

    // The drawer typed by name takes its bank and account from the address book.
    f.setText("zdOutComp", QStringLiteral(" 分公司 "));
    // Stands for focus leaving the drawer box, the point at which the name is looked up; the
    // blanks around the typed name do not stop the match.
    f.drawerBoxLeft();
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("农行南站支行"));
    EXPECT_EQ(f.text("zdOutBankAcct"), QStringLiteral("9559"));

    // Purpose from the shared dictionary, copied to the stub.
    QFocusEvent focusIn(QEvent::FocusIn);
    // The purpose list is filled on focus-in from the shared CheckTypeID 0 rows, 货款 and 劳务费;
    // choosing one copies it to cgYT.
    QApplication::sendEvent(f.control("zdYT"), &focusIn);
    auto *purpose = qobject_cast<QComboBox *>(f.control("zdYT"));
    EXPECT_EQ(purpose->count(), 2);
    purpose->setCurrentIndex(1);
    EXPECT_EQ(f.text("cgYT"), QStringLiteral("劳务费"));
    // Free fields: the template's own list, else the shared one.
    insertRow(home.db(), "DMTable", {{"CheckTypeID", 12}, {"DMName", "自定义1"}, {"DMValue", "甲"}});
    // Template 12 has its own 自定义1 list, so the shared 乙 is not added; 自定义2 has only a shared
    // list, which is used.
    insertRow(home.db(), "DMTable", {{"CheckTypeID", 0}, {"DMName", "自定义1"}, {"DMValue", "乙"}});
    insertRow(home.db(), "DMTable", {{"CheckTypeID", 0}, {"DMName", "自定义2"}, {"DMValue", "丙"}});
    for (const char *code : {"zdDef1", "zdDef2"})
        QApplication::sendEvent(f.control(code), &focusIn);
    EXPECT_EQ(qobject_cast<QComboBox *>(f.control("zdDef1"))->itemText(0), QStringLiteral("甲"));
    EXPECT_EQ(qobject_cast<QComboBox *>(f.control("zdDef1"))->count(), 1);
    EXPECT_EQ(qobject_cast<QComboBox *>(f.control("zdDef2"))->itemText(0), QStringLiteral("丙"));

    // "存收款人" opens the record dialog with the payee as a counterparty.
    std::optional<TPerson> draft;
    // Replaces the record dialog with a hook so the draft person can be inspected instead of
    // shown.
    f.setRememberPersonDialog([&](const TPerson &p) { draft = p; });
    f.setText("zdInComp", QStringLiteral("新客户"));
    f.button("btSaveSKRen")->click();
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->Name, QStringLiteral("新客户"));
    EXPECT_EQ(draft->AcountType, PersonKind::Counterparty);
}

TEST_F(ChequeFormTest, SavesReadsBackTheRunningNumberAndReopens)
{
    TfmCheckZP &f = open();
    // The apostrophe must come back unchanged from the stored row.
    f.setText("zdInComp", QStringLiteral("O'Brien 公司"));
    f.setText("zdYT", QStringLiteral("货款"));
    f.setText("zdZFMM", QStringLiteral("1234567890123456"));
    f.setText("zdRemark", QStringLiteral("第一行\n第二行"));
    f.setText("zdPJBH", QStringLiteral("10203040"));
    f.setText("zdDef1", QStringLiteral("shown"));
    // Hidden by the template before it is given a value, so it is stored as null rather than as
    // hidden.
    f.document().setTemplateShown("zdDef2", false);
    f.setText("zdDef2", QStringLiteral("hidden"));
    // Index 1 is 复核, the only tick that should reach 其他选项.
    f.freeCheckBoxes()[1]->setChecked(true);
    f.setIssueDate(QDate(2024, 5, 20));
    typeAmount("1234.5");

    // The first save inserts and reads back the new running number, which the title then shows.
    f.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新支票保存成功！ "));
    const int id = f.runningNumber();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("支票(工行)-ID=%1").arg(id));
    EXPECT_TRUE(f.button("btSaveAs")->isEnabled());
    const QSqlRecord r = row(id);
    // Expected stored text per column; 出票日期 is a full date-time text and 金额 keeps two decimals.
    const std::pair<const char *, QVariant> stored[] = {
        {"模板种类", "工行"},        {"票据编号", "10203040"},      {"票据状态", "已用"},
        {"出票日期", "2024-05-20 00:00:00"}, {"收款人全称", "O'Brien 公司"}, {"金额", "1234.50"},
        {"币种", "人民币"},          {"用途", "货款"},              {"出票人全称", "本公司"},
        {"出票人账号", "6222000011112222"}, {"付款行名称", "工行城东支行"}, {"支付密码", "1234567890123456"},
        {"备注", "第一行\n第二行"},  {"其他选项", "复核"},          {"自定义1", "shown"},
        {"自定义2", QVariant()},
    };
    for (const auto &[column, value] : stored)
        EXPECT_EQ(r.value(QString::fromUtf8(column)).toString(), value.toString()) << column;
    // Null, not an empty string, for the box the template hides.
    EXPECT_TRUE(r.value("自定义2").isNull());

    // No change since the save, so nothing is written and the clerk is told so.
    f.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有改动,无需保存~"));
    f.setText("zdYT", QStringLiteral("劳务费"));
    f.btSaveCheckClick();
    // A stored cheque that is not history is updated in its own row, so the count stays at one.
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("支票修改保存成功（要修改成新支票请先点击【复制】按钮）！ "));
    EXPECT_EQ(rows(), 1);

    // Reopened in a fresh form (with something else on screen first): every field is back,
    // and a used cheque is history.
    form.reset();
    // A fresh form on the same database, so every field below has to come from the stored row.
    TfmCheckZP &g = open();
    // Leftover screen state, including an unrelated free tick, that BrowseOldCheck must overwrite.
    g.freeCheckBoxes()[0]->setChecked(true);
    g.setText("zdInComp", QStringLiteral("别的"));
    g.BrowseOldCheck(QStringLiteral("工行"), id);
    EXPECT_EQ(g.text("zdInComp"), QStringLiteral("O'Brien 公司"));
    EXPECT_EQ(g.text("cgInComp"), QStringLiteral("O'Brien 公司"));
    EXPECT_EQ(g.text("cgYT"), QStringLiteral("劳务费"));
    EXPECT_EQ(g.text("zdRemark"), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(g.text("zdPJBH"), QStringLiteral("10203040"));
    EXPECT_EQ(g.text("zdJEDX"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    // Digit boxes are re-derived from the stored 金额 on loading.
    EXPECT_EQ(g.text("zdQY"), QStringLiteral("1"));
    EXPECT_EQ(g.issueDate(), QDate(2024, 5, 20));
    EXPECT_EQ(g.getItemCheckTitle(), QStringLiteral("复核"));
    // The row's status is 已用, so it opens as history and the title says so.
    EXPECT_TRUE(g.isHistory());
    EXPECT_EQ(g.windowTitle(), QStringLiteral("支票(工行)-ID=%1[历史]").arg(id));
    EXPECT_TRUE(g.button("btSaveAs")->isEnabled());

    g.setText("zdYT", QStringLiteral("改了"));
    g.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("历史单据不能保存，请点击[复制]后,再保存为新单据！"));
    // Copy drops the running number and the cheque number but keeps the other fields.
    g.btSaveAsClick();
    EXPECT_EQ(g.runningNumber(), -1);
    EXPECT_EQ(g.text("zdPJBH"), QString());
    EXPECT_EQ(g.windowTitle(), QStringLiteral("支票(工行)-ID=-1[已复制保存过的单据为一张新单]"));
    g.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新支票保存成功！ "));
    EXPECT_EQ(rows(), 2);
    // The original row still holds the purpose saved before; saving the copy added a row instead.
    EXPECT_EQ(row(id).value("用途").toString(), QStringLiteral("劳务费"));

    // New keeps the drawer and the bill's other fields, empties payee, remark, amount and purpose.
    g.btNewCheckClick();
    // New also starts an unsaved bill.
    EXPECT_EQ(g.runningNumber(), -1);
    EXPECT_EQ(g.text("zdInComp") + g.text("cgInComp") + g.text("zdRemark") + g.text("zdYT") + g.text("zdJEDX"),
              QString());
    EXPECT_EQ(g.text("zdZFMM"), QStringLiteral("1234567890123456"));
    EXPECT_EQ(g.text("zdOutComp"), QStringLiteral("本公司"));
    // New resets the issue date to today.
    EXPECT_EQ(g.issueDate(), QDate::currentDate());
    EXPECT_EQ(g.windowTitle(), QStringLiteral("支票(工行)-ID=-1[新建]"));
    EXPECT_FALSE(g.button("btSaveAs")->isEnabled());
}

TEST_F(ChequeFormTest, RecordedNumbersAndVoidedCheques)
{
    Database &db = home.db();
    // Two rows share the number A001: one written (已用), one still blank (未用) on template 农行; A002
    // is blank too.
    insertRow(db, "DataZPTable", {{"票据编号", "A001"}, {"票据状态", "已用"}, {"金额", "9.00"}, {"模板种类", "工行"}});
    insertRow(db, "DataZPTable",
              {{"票据编号", "A001"}, {"票据状态", "未用"}, {"金额", "0"}, {"付款行名称", "建行"}, {"出票人账号", "777"},
               {"模板种类", "农行"}});
    insertRow(db, "DataZPTable", {{"票据编号", "A002"}, {"票据状态", "未用"}});
    const int recorded = db.scalar("select 流水号 from DataZPTable where 票据状态='未用' and 票据编号='A001'")->toInt();

    TfmCheckZP &f = open();
    auto *numbers = qobject_cast<QComboBox *>(f.control("zdPJBH"));
    // The number list offers only numbers of unused rows, A001 and A002.
    EXPECT_EQ(numbers->count(), 2);
    numbers->setCurrentText(QStringLiteral("A001"));
    // Choosing a recorded number loads that unused row, with its payer bank, account and template.
    f.recordedNumberChosen(QStringLiteral("A001"));
    EXPECT_EQ(f.runningNumber(), recorded); // never the cheque already written on that number
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("建行"));
    EXPECT_EQ(f.text("zdOutBankAcct"), QStringLiteral("777"));
    EXPECT_EQ(f.cbFirstTypeName->currentText(), QStringLiteral("农行"));
    typeAmount("50");
    f.btSaveCheckClick();
    // The recorded row is updated in place, so the count stays at three.
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("支票修改保存成功（要修改成新支票请先点击【复制】按钮）！ "));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(row(recorded).value("票据状态").toString(), QStringLiteral("已用"));
    EXPECT_EQ(row(recorded).value("金额").toString(), QStringLiteral("50.00"));
    // Once used, A001 leaves the list and A002 moves to the first place.
    EXPECT_EQ(numbers->findText("A001"), -1);
    EXPECT_EQ(numbers->findText("A002"), 0);

    // A row voided in the history meanwhile is never written over.
    db.exec("update DataZPTable set 票据状态='作废' where 流水号=?", {recorded});
    // The row was voided from outside after the form loaded it; the save below must find that and
    // refuse.
    f.setText("zdYT", QStringLiteral("改"));
    f.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("支票已经作废,保存失败！"));
    // The voided row keeps its empty purpose.
    EXPECT_EQ(row(recorded).value("用途").toString(), QString());

    // Opened from the history, a voided cheque is history; only a copy can be saved.
    f.BrowseOldCheck(QStringLiteral("农行"), recorded);
    // Reopened from the history: a voided row opens as history too.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("支票(农行)-ID=%1[历史]").arg(recorded));
    f.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("历史单据不能保存，请点击[复制]后,再保存为新单据！"));
    f.btSaveAsClick();
    f.btSaveCheckClick();
    // Only the copy is stored, as a fourth row.
    EXPECT_EQ(rows(), 4);

    // An unused row reopens editable on its own running number.
    f.BrowseOldCheck(QString(), db.scalar("select 流水号 from DataZPTable where 票据编号='A002'")->toInt());
    // A row still 未用 is neither history nor saved, so it can be filled in and saved.
    EXPECT_FALSE(f.isHistory());
    EXPECT_FALSE(f.isSaved());
    // The caption note 新 marks the bill as new.
    EXPECT_EQ(f.captionNote(), QStringLiteral("新"));
}

TEST_F(ChequeFormTest, PrintsValuesAtTheirTemplatePositions)
{
    TfmCheckZP &f = open();
    f.setText("zdInComp", QStringLiteral("华东贸易公司"));
    f.setText("zdYT", QStringLiteral("货款"));
    f.setIssueDate(QDate(2024, 5, 20));
    typeAmount("1234.5");
    f.document().setTemplateShown("zdRemark", false); // hidden boxes stay off the paper
    f.setText("zdRemark", QStringLiteral("不印"));

    // btPrint1Click reports whether the job went out.
    ASSERT_TRUE(f.btPrint1Click());
    ASSERT_EQ(surface.jobs().size(), 1u);
    // The job title is a fixed prefix followed by the template name.
    EXPECT_EQ(surface.jobs()[0].title, QStringLiteral("Tarnvik支票打印-工行"));
    EXPECT_TRUE(surface.jobs()[0].ended);
    std::map<QString, QList<QPoint>> drawn;
    // Groups drawn positions by text; several items print the same string, so each text collects a
    // list of points.
    for (const auto &t : surface.texts())
        drawn[t.text] << QPoint(int(t.x), int(t.y));
    // Looks the expected place up by upper-cased code, matching how SetUp keyed it.
    const auto at = [&](const char *code) {
        const Place p = places.at(QString::fromLatin1(code).toUpper());
        return QPoint(p.x, p.y);
    };
    // Chinese dates on: 2024 as 贰零贰肆, May as 零伍, the 20th as 零贰拾; zdQY holds 1 and zdY the units
    // digit 4 of 1,234.50.
    const std::pair<QString, QPoint> expected[] = {
        {QStringLiteral("壹仟贰佰叁拾肆元伍角整"), at("zdJEDX")},
        {QStringLiteral("华东贸易公司"), at("zdInComp")},
        {QStringLiteral("华东贸易公司"), at("cgInComp")},
        {QStringLiteral("贰零贰肆"), at("zdNian")},
        {QStringLiteral("零伍"), at("zdYue")},
        {QStringLiteral("零贰拾"), at("zdRi")},
        {QStringLiteral("货款"), at("zdYT")},
        {QStringLiteral("6222000011112222"), at("zdOutBankAcct")},
        {QStringLiteral("1"), at("zdQY")},
        {QStringLiteral("4"), at("zdY")},
        {QStringLiteral("￥"), at("zdWY") - QPoint(10, 0)}, // the mark moves 1 mm left
    };
    for (const auto &[text, place] : expected)
        EXPECT_TRUE(drawn[text].contains(place)) << text.toStdString();
    EXPECT_EQ(drawn.count(QStringLiteral("不印")), 0u);
    EXPECT_EQ(drawn.count(QStringLiteral("工行城东支行")), 0u); // "打印付款银行" is off
    EXPECT_EQ(rows(), 0);                                       // printing alone stores nothing

    surface.clear();
    f.optionBox("cfgPrintOutBank")->setChecked(true);
    // Bank on and account off swaps which of the two reaches the paper.
    f.optionBox("cfgPrintOutBankAcct")->setChecked(false);
    ASSERT_TRUE(f.btPrint1Click());
    drawn.clear();
    for (const auto &t : surface.texts())
        drawn[t.text] << QPoint(int(t.x), int(t.y));
    EXPECT_TRUE(drawn[QStringLiteral("工行城东支行")].contains(at("zdOutBank")));
    EXPECT_EQ(drawn.count(QStringLiteral("6222000011112222")), 0u);

    // Repeated printing: one job of that many copies; a wrong number prints nothing.
    surface.clear();
    // Scripted answer 3 to the copies question; the repeat is a single job of three copies.
    home.answers().answer("3");
    f.btMultiPrintFClick();
    EXPECT_EQ(home.answers().asked().back().text, QStringLiteral("输入重复打印的张数"));
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].copies, 3);
    // A non-number is refused before any job opens.
    home.answers().answer("x");
    f.btMultiPrintFClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("输入错误的数字！"));
    EXPECT_EQ(surface.jobs().size(), 1u);
    // The print button is usable again after the command.
    EXPECT_TRUE(f.button("btPrint1")->isEnabled());
}

TEST_F(ChequeFormTest, PrintAndSaveStoresOnlyWhatWentToThePrinter)
{
    TfmCheckZP &f = open();
    f.setText("zdInComp", QStringLiteral("华东贸易公司"));
    f.setText("zdPJBH", QStringLiteral("N100"));
    typeAmount("88");

    // The set-up dialog cancelled: nothing printed, nothing stored, the form as it was.
    home.ctx().PopPrinterSetup = true;
    // The set-up hook stands in for the printer dialog and cancels it; with PopPrinterSetup on it
    // is asked before printing.
    f.printEngine().setSetupHook([](PrintSurface &) { return SetupAnswer::Cancelled; });
    f.btPrintAndSaveClick();
    EXPECT_EQ(surface.texts().size(), 0u);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(f.text("zdPJBH"), QStringLiteral("N100"));
    // No printer at all: the same (the PDF offered instead is declined).
    home.ctx().PopPrinterSetup = false;
    surface.setHasPrinter(false);
    // Declines the offer to print to PDF instead.
    home.answers().answer(false);
    f.btPrintAndSaveClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("你需要安装打印机才能打印！\r要把这张票据打印到PDF文件吗？"));
    EXPECT_EQ(rows(), 0);

    surface.setHasPrinter(true);
    home.answers().clear();
    // With a printer and no set-up dialog, the job prints and the bill is stored with status 已用.
    f.btPrintAndSaveClick();
    EXPECT_GT(surface.texts().size(), 0u);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(rows("票据编号='N100' and 票据状态='已用' and 金额='88.00'"), 1);
    EXPECT_FALSE(home.answers().sawMessage(QStringLiteral("新支票保存成功！ "))); // saved silently
    // Left as a new unsaved copy, ready for the next cheque.
    EXPECT_EQ(f.runningNumber(), -1);
    // After print-and-save the form becomes a new copy: running number -1, cheque number cleared,
    // payee kept.
    EXPECT_FALSE(f.isSaved());
    EXPECT_EQ(f.text("zdPJBH"), QString());
    EXPECT_EQ(f.text("zdInComp"), QStringLiteral("华东贸易公司"));
    EXPECT_FALSE(f.button("btSaveAs")->isEnabled());
    EXPECT_TRUE(f.button("btPrintAndSave")->isEnabled());
    f.btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新支票保存成功！ ")); // messages are back on
}

TEST_F(ChequeFormTest, ClosingAnUnsavedChequeAsksToSaveIt)
{
    // Running number of the first stored cheque, carried to the third block.
    int stored = 0;
    {
        TfmCheckZP &f = open();
        // A date away from today, so the third block's date question can arise.
        f.setIssueDate(QDate(2020, 1, 2));
        typeAmount("5");
        // Yes to the save question that close asks.
        home.answers().answer(true);
        EXPECT_TRUE(f.close());
        // The save question is second last; the last entry is the save message.
        const auto &question = home.answers().asked().at(home.answers().asked().size() - 2);
        EXPECT_EQ(question.text, QStringLiteral("是否保存该支票？"));
        EXPECT_EQ(question.caption, QStringLiteral("关闭票据"));
        EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新支票保存成功！ "));
        EXPECT_EQ(rows(), 1);
        // Closing resets the context's current template id to -1.
        EXPECT_EQ(home.ctx().CurrentCheckTypeId, -1);
        stored = f.runningNumber();
    }
    {
        TfmCheckZP &f = open();
        typeAmount("6");
        // No to the save question: the cheque is dropped.
        home.answers().answer(false);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(rows(), 1);
    }
    {
        // A changed history cheque is stored as a new one, dated today when the clerk agrees.
        TfmCheckZP &f = open();
        // The first cheque, stored as 已用, opens as history, so a change cannot be saved onto it.
        f.BrowseOldCheck(QString(), stored);
        f.setText("zdYT", QStringLiteral("改"));
        // Yes to each question close asks about the changed history cheque.
        home.answers().answer(true).answer(true).answer(true);
        EXPECT_TRUE(f.close());
        EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("该单据来自历史单据，历史单据不能修改！\r另存为新单据吗？")));
        EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("票据的日期与当前日期不符！\r修正为当前日期吗？(修正后日期：")
                                              + QDate::currentDate().toString("yyyy-MM-dd") + ")"));
        EXPECT_EQ(rows(), 2);
        // The original row keeps its empty purpose.
        EXPECT_EQ(row(stored).value("用途").toString(), QString());
        EXPECT_EQ(rows("用途='改' and 出票日期='" + toDbDate(QDate::currentDate()) + "'"), 1);
    }
    {
        // Asked to keep a cheque that cannot be stored, the form stays open.
        TfmCheckZP &f = open();
        typeAmount("7");
        // Dropping the table makes the save fail.
        ASSERT_TRUE(home.db().exec("drop table DataZPTable"));
        home.answers().answer(true);
        // The failed save keeps the form open, so close reports false.
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("保存失败：")));
    }
}

TEST_F(ChequeFormTest, TheMainWindowsNewChequeCommandOpensIt)
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    // Registers the factory that the command uses to build the form.
    main.setBillForm("m_new_zp", [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    main.runCommand("m_new_zp");
    ASSERT_EQ(main.openChildCount(), 1);
    auto *form = qobject_cast<TfmCheckZP *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(main.mdiArea()->subWindowList().first()->windowTitle(), QStringLiteral("支票(工行)-ID=-1"));
    // Opening the form sets the context's current template to 12.
    EXPECT_EQ(home.ctx().CurrentCheckTypeId, 12);
    // The form's "打开" runs the main window's cheque history command.
    form->button("btOpenCheck")->click();
    // This main window answers the history command with its not-available message.
    EXPECT_EQ(home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
    EXPECT_TRUE(main.closeAllForms());
}

// What the paper, the screen and the stored row carry always agree: they all come from the
// bill's one document.

TEST_F(ChequeFormTest, AnAmountStillBeingTypedIsCommittedByEveryCommand)
{
    TfmCheckZP &f = open();
    f.setText("zdInComp", QStringLiteral("华东贸易公司"));
    typeAmount("100");
    // 9000 typed over it and the toolbar button clicked without leaving the entry.
    f.showAmountEntry(f.control("zdJEDX"));
    f.amountEntry()->clear();
    f.amountEntry()->insert(QStringLiteral("9000"));
    // Clicked without Enter: the command commits the typed 9000 before printing and saving.
    click("btPrintAndSave");

    std::map<QString, int> drawn;
    for (const auto &t : surface.texts())
        ++drawn[t.text];
    EXPECT_EQ(drawn[QStringLiteral("玖仟元整")], 1);
    EXPECT_EQ(drawn[QStringLiteral("￥9,000.00")], 2); // figures and stub
    EXPECT_EQ(drawn.count(QStringLiteral("壹佰元整")), 0u);
    EXPECT_EQ(drawn[QStringLiteral("9")], 1); // 千 box
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(rows("金额='9000.00'"), 1);

    // The same for save, and a refused amount stops the command with nothing stored.
    f.showAmountEntry(f.control("zdJEDX"));
    f.amountEntry()->clear();
    f.amountEntry()->insert(QStringLiteral("12.345"));
    surface.clear();
    // The typed 12.345 is refused on commit, and printing stops before any job opens.
    click("btPrint1");
    EXPECT_EQ(home.answers().lastMessage(), kAmountNotANumber);
    EXPECT_TRUE(surface.jobs().empty());
    f.amountEntry()->clear();
    f.amountEntry()->insert(QStringLiteral("77"));
    // Mended to 77, the save command commits it and stores 77.00.
    click("btSaveCheck");
    EXPECT_EQ(rows("金额='77.00'"), 1);
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("柒拾柒元整"));
}

TEST_F(ChequeFormTest, AnAmountSetFromCodeSurvivesOptionsAndTemplateSwitches)
{
    TfmCheckZP &f = open();
    typeAmount("100");
    // setJEXX takes a figure text in yuan: 250 becomes 25000 cents and the digits follow.
    EXPECT_TRUE(f.setJEXX("250"));
    f.optionBox("cfgJEDXRMBChecked")->setChecked(true);
    EXPECT_EQ(f.amountCents(), 25000);
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("人民币贰佰伍拾元整"));
    // zdBY holds the hundreds digit of 250, 2.
    EXPECT_EQ(f.text("zdBY"), QStringLiteral("2"));
    // A negative text is refused and the amount stays at 25000.
    EXPECT_FALSE(f.setJEXX("-5"));
    EXPECT_EQ(f.amountCents(), 25000);

    // A template switch in the middle of typing: the typed amount is taken first.
    f.showAmountEntry(f.control("zdJEDX"));
    f.amountEntry()->clear();
    f.amountEntry()->insert(QStringLiteral("321"));
    // The template switch commits the typed 321 before laying out template 13.
    f.cbFirstTypeName->setCurrentText(QStringLiteral("农行"));
    EXPECT_EQ(f.currentTemplateId(), 13);
    EXPECT_EQ(f.amountCents(), 32100);
    EXPECT_EQ(f.text("zdJEXX"), QStringLiteral("￥321.00"));
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("叁佰贰拾壹元整"));
}

TEST_F(ChequeFormTest, AnOptionThatHidesABoxChangesNoValue)
{
    // A template default on zdOutBank, so the test can tell a fresh layout from the kept typed
    // value.
    home.db().exec("update ckControl set InitValue='模板默认行' where CheckTypeID=12 and CtlName='zdOutBank'");
    TfmCheckZP &f = open();
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("模板默认行")); // the template's default on layout
    f.setText("zdOutBank", QStringLiteral("建行西湖支行"));
    typeAmount("5");
    f.optionBox("cfgNoPrtOutter")->setChecked(true);
    EXPECT_FALSE(f.document().isShown("zdOutBank"));
    f.optionBox("cfgNoPrtOutter")->setChecked(false);
    EXPECT_FALSE(f.control("zdOutBank")->isHidden());
    // After hiding and unhiding, both the document and the line edit still hold the typed bank.
    EXPECT_EQ(f.text("zdOutBank"), QStringLiteral("建行西湖支行"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(f.control("zdOutBank"))->text(), QStringLiteral("建行西湖支行"));
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("伍元整"));

    // Hidden by an option: kept, but not printed.
    f.optionBox("cfgPrintOutBank")->setChecked(true);
    // cfgPrintOutBank lets the bank print, and cfgNoPrtJEDX hides the capitals without clearing
    // them.
    f.optionBox("cfgNoPrtJEDX")->setChecked(true);
    ASSERT_TRUE(f.btPrint1Click());
    bool capitals = false, bank = false;
    for (const auto &t : surface.texts()) {
        capitals = capitals || t.text == QStringLiteral("伍元整");
        bank = bank || t.text == QStringLiteral("建行西湖支行");
    }
    EXPECT_FALSE(capitals);
    EXPECT_TRUE(bank);
    EXPECT_EQ(f.text("zdJEDX"), QStringLiteral("伍元整"));
}

TEST_F(ChequeFormTest, ASaveThatFailsAfterPrintingKeepsTheBillAndSaysSo)
{
    TfmCheckZP &f = open();
    f.setText("zdPJBH", QStringLiteral("N7"));
    typeAmount("88");
    // The save will fail after the paper is printed.
    ASSERT_TRUE(home.db().exec("drop table DataZPTable"));
    click("btPrintAndSave");
    EXPECT_FALSE(surface.texts().empty()); // the paper went out
    EXPECT_TRUE(home.answers().sawMessage(
        QStringLiteral("票据已经打印，但没有保存成功，该票据没有记录到历史中！\r请检查后再点击【保存】。")));
    // Still the same unsaved bill, its number kept: not turned into a copy.
    EXPECT_FALSE(f.isSaved());
    EXPECT_EQ(f.text("zdPJBH"), QStringLiteral("N7"));
    // Not the kind's copy note: the form was not turned into a copy.
    EXPECT_NE(f.captionNote(), chequeKind().copyNote);
    EXPECT_EQ(f.amountCents(), 8800);
}

TEST_F(ChequeFormTest, AFailingItemOrAnEmptyTemplatePrintsAndStoresNothing)
{
    // An unusable FitParam on zdInComp makes its rehearsal fail.
    home.db().exec("update ckControl set FitParam='abc' where CheckTypeID=12 and CtlName='zdInComp'");
    TfmCheckZP &f = open();
    f.setText("zdInComp", QStringLiteral("华东贸易公司"));
    typeAmount("10");
    click("btPrintAndSave");
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("打印zdInComp出现错误！")));
    EXPECT_TRUE(surface.jobs().empty()); // stopped on the rehearsal, before the printer
    EXPECT_EQ(rows(), 0);
    // Plain printing stops at the same rehearsal.
    EXPECT_FALSE(f.btPrint1Click());

    home.answers().clear();
    // With no controls on template 12 nothing can be printed, and the clerk is told to design the
    // template.
    home.db().exec("delete from ckControl where CheckTypeID=12");
    click("btPrintAndSave");
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("该模板没有任何打印项目，请先在设计模式中设置！"));
    EXPECT_TRUE(surface.jobs().empty());
    EXPECT_EQ(rows(), 0);
}

TEST_F(ChequeFormTest, RepeatedPrintingIsBoundedAndLargeCountsAreConfirmed)
{
    TfmCheckZP &f = open();
    typeAmount("1");
    // Zero and negative counts are refused before any job.
    for (const char *bad : {"0", "-3"}) {
        home.answers().answer(bad);
        f.btMultiPrintFClick();
        EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("输入错误的数字！")) << bad;
    }
    EXPECT_TRUE(surface.jobs().empty());
    // 9999999 is capped at 50, which the clerk must confirm; declined, nothing prints.
    home.answers().answer("9999999").answer(false);
    f.btMultiPrintFClick();
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("确定要重复打印50张吗？")));
    EXPECT_TRUE(surface.jobs().empty());
    // Confirmed, one job of 50 copies.
    home.answers().answer("9999999").answer(true);
    f.btMultiPrintFClick();
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].copies, 50);
}

TEST_F(ChequeFormTest, TheKeyboardWalksTheBoxesAClerkFillsInReadingOrder)
{
    TfmCheckZP &f = open();
    f.show();
    QApplication::setActiveWindow(&f);
    // Lets the shown form settle so focus lands before the checks.
    QTest::qWait(20);
    // The keyboard walks these boxes in this order, following the paper, ending with the five free
    // fields.
    const QStringList chain{"SelDate", "zdInComp", "zdJEDX", "zdYT", "zdOutComp", "zdOutBank", "zdOutBankAcct",
                            "zdZFMM", "zdPJBH", "zdRemark", "zdDef1", "zdDef2", "zdDef3", "zdDef4", "zdDef5"};
    EXPECT_EQ(f.entryChainNames(), chain);
    // Derived boxes, options and commands are out of the chain.
    EXPECT_EQ(f.control("zdNian")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f.control("cgInComp")->focusPolicy(), Qt::NoFocus);
    // Options take focus only by clicking, so Tab skips them.
    EXPECT_EQ(f.optionBox("cfgDateChinese")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(f.button("btPrint1")->focusPolicy(), Qt::NoFocus);
    // The first box has the focus when the form opens.
    EXPECT_TRUE(f.control("SelDate")->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

    // Enter: the payee's mnemonic, then the amount, then on down the paper.
    f.control("zdInComp")->setFocus();
    f.setText("zdInComp", QStringLiteral("hdmy"));
    // Enter turns the mnemonic into the name and opens the amount entry with focus in it.
    QTest::keyClick(f.control("zdInComp"), Qt::Key_Return);
    EXPECT_EQ(f.text("zdInComp"), QStringLiteral("华东贸易公司"));
    ASSERT_FALSE(f.amountEntry()->isHidden());
    EXPECT_TRUE(f.amountEntry()->hasFocus());
    QTest::keyClicks(f.amountEntry(), "1234.5");
    QTest::keyClick(f.amountEntry(), Qt::Key_Return);
    EXPECT_EQ(f.amountCents(), 123450);
    // Enter in the amount entry commits and moves to the purpose box.
    EXPECT_TRUE(f.control("zdYT")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(f.control("zdOutComp")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(f.control("zdOutBank")->hasFocus());

    // Ctrl+S saves, Ctrl+P prints, whatever box has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S saves whatever box has the focus.
    EXPECT_EQ(rows(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(surface.jobs().size(), 1u);
}

TEST_F(ChequeFormTest, TheFormsAltLettersWinOverTheMainMenu)
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    // Factory that attaches the recording surface, so the form opened by the command prints and
    // saves here.
    main.setBillForm("m_new_zp", [this](Tfm_Main &m) -> QWidget * {
        auto *f = TfmCheckZP::create(m.ctx());
        if (f)
            f->setPrintSurface(&surface);
        return f;
    });
    main.show();
    QApplication::setActiveWindow(&main);
    main.runCommand("m_new_zp");
    auto *f = qobject_cast<TfmCheckZP *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(f, nullptr);
    f->setText("zdYT", QStringLiteral("货款"));
    f->control("zdYT")->setFocus();
    // Alt+S on the form saves rather than opening a menu of the main window.
    QTest::keyClick(f->control("zdYT"), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("新支票保存成功！ "));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // no menu opened
    // Declines any save question asked on closing.
    home.answers().answer(false);
    EXPECT_TRUE(main.closeAllForms());
}

TEST_F(ChequeFormTest, RememberingOptionsIsAllOrNothing)
{
    TfmCheckZP &f = open();
    // Joins template 12's remembered cfg rows, sorted by name, into one string so before and after
    // compare directly.
    const auto remembered = [&] {
        return home.db().scalar("select group_concat(DMName||'='||DMValue) from (select * from DMTable where "
                                "CheckTypeID=12 and DMName like 'cfg%' order by DMName)")->toString();
    };
    const QString before = remembered();
    // The store refuses one of the options half-way through.
    ASSERT_TRUE(home.db().exec("create trigger refuse before update on DMTable when new.DMName='cfgJEXXWithMoneyCode' "
                               "begin select raise(abort, 'refused'); end"));
    // The trigger just made aborts any update of cfgJEXXWithMoneyCode, so remembering fails
    // part-way; since the whole set must still equal before, rows written in that attempt are
    // undone too.
    f.optionBox("cfgDateChinese")->setChecked(false);
    f.optionBox("cfgPrintOutBank")->setChecked(true);
    // The failed remember reports false and posts no success message.
    EXPECT_FALSE(f.btRmemberClick());
    EXPECT_EQ(remembered(), before);
    EXPECT_FALSE(home.answers().sawMessage(QStringLiteral("打印勾选及选项已记住！")));

    ASSERT_TRUE(home.db().exec("drop trigger refuse"));
    EXPECT_TRUE(f.btRmemberClick());
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("打印勾选及选项已记住！"));
    EXPECT_NE(remembered(), before);
}

TEST_F(ChequeFormTest, OnASmallScreenTheWorkAreaComesFirst)
{
    Tfm_Main::Options o;
    o.screen = QSize(1024, 768);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    main.setBillForm("m_new_zp", [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    main.resize(1024, 768);
    main.show();
    // panalAd is the main window's side panel, shown first so the test can see it give way.
    QWidget *panel = main.findChild<QWidget *>(QStringLiteral("panalAd"));
    ASSERT_NE(panel, nullptr);
    panel->show();
    // Lets the layout settle before the form opens.
    QTest::qWait(20);
    main.runCommand("m_new_zp");
    ASSERT_EQ(main.openChildCount(), 1);
    // The cheque (960 px) does not fit beside the panel: the panel gives its room up, and
    // what still does not fit scrolls.
    EXPECT_TRUE(panel->isHidden());
    // Both scroll bars appear as needed, so what still does not fit can be reached.
    EXPECT_EQ(main.mdiArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(main.mdiArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(main.closeAllForms());
}
