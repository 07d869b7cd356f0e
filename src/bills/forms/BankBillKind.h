#pragma once
// What differs between the bank bill forms, as data: the bill table and how its columns are
// filled, the entry controls, the option bar, the party pickers, the print skips, what "新建"
// empties and the form's own texts. One shared form runs every kind from its entry here.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quillet {

enum class BillControlType { Edit, Combo, Memo, Date, Tick, Circle, DateTime };

struct BillControlDef {
    QString code; // the item code, also the control's name
    BillControlType type = BillControlType::Edit;
    QString hint;
};

// Where a stored column's value comes from, and goes back to when the bill is reopened.
enum class ColumnSource {
    Control,      // the entry control `code`
    TemplateName, // the template box
    Amount,       // the committed amount, plain ("1234.50")
    Currency,     // the money name
    IssueDate,    // the date picker
    FreeTicks,    // captions of the ticked free tick boxes
    AmountPart,   // one of several amounts summed into the bill's amount (`code`), plain
    DueDate,      // a due date typed in words or figures (`code`), stored as a date
};

struct BillColumnDef {
    QString column;
    ColumnSource source = ColumnSource::Control;
    QString code;
    bool onlyWhenShown = false; // a hidden box leaves the column as it was
};

// A group of tick boxes stored as one column: the caption of the first ticked one.
struct TickChoiceDef {
    QString code;    // the tick box
    QString caption; // what the column stores
    QString valueCode; // a box whose value goes with this choice (TickGroupValue), or empty
};
struct TickGroupDef {
    QString column;
    QList<TickChoiceDef> choices;
    QString valueColumn; // the column the chosen box's `valueCode` goes to, or empty
};

// A party's boxes and the record fields that fill them.
enum class PartyField { Name, Bank, BankAcct, BankAddr, BankNo, Province, City, Address, Country, Def1, Def2, Def3 };
struct PartyBoxDef {
    QString code;
    PartyField field;
};

// What a party's name typed into its box looks up in the address book.
enum class NameLookup {
    DrawerOnLeave,     // leaving the drawer's box fills its bank and account; Enter on the payee: mnemonic
    BankAndAccount,    // a changed name fills that party's bank and account
    WholeParty,        // a changed name fills the whole party; Enter on the payee: mnemonic
    NameThenMnemonic,  // a name chosen fills the party; Enter: by name, else as a mnemonic
};

// A fixed drop-down list.
struct FixedListDef {
    QString code;
    QStringList items;
};

// A province box and the city box that lists the province's cities.
struct ProvinceCityDef {
    QString province;
    QString city;
};

// How a remembered option is read back from the template's options.
enum class OptionRemember { No, TickedOnlyForOne, TickedUnlessZero };
// What ticking or unticking an option does at once.
enum class OptionEffect { None, Amount, Date, Hide };

struct BillOptionDef {
    QString name; // control name, and the option's name among the template's options
    QString caption;
    QString hint;
    OptionRemember remember = OptionRemember::No;
    OptionEffect effect = OptionEffect::None;
    QStringList hides; // item codes hidden while ticked (effect Hide)
};

// A red circle that opens the address-book picker for one party.
struct PartyCircleDef {
    QString circle;
    QString partyType; // "我方单位" or "往来单位"
    QString title;
    bool drawer = false; // the drawer's side; else the payee's
    QString hint;
};

// An item printed only while an option is ticked.
struct PrintSkipDef {
    QString code;
    QString option;
};

// A drop-down list filled from a dictionary the first time its box is entered after a layout:
// the template's own values, else (or only, when `sharedOnly`) the shared ones.
struct BillDictionaryDef {
    QString code;
    QString name;
    bool sharedOnly = false;
};

// A box whose text is copied into a stub box as it changes.
struct StubCopyDef {
    QString from;
    QString to;
};

struct BankBillKind {
    QString kind;      // "支票"
    QString className; // "TfmCheckZP"
    QString formName;  // "fmCheckZP": its upper case names the form's section in Config.ini
    QString table;     // "DataZPTable"
    QString historyCommand; // the main window's history command for this kind
    QString payeePlaceholder;

    QList<BillControlDef> controls;
    QList<BillColumnDef> columns;
    QList<BillOptionDef> options;
    QString rememberCaption;
    QList<PartyCircleDef> circles;
    QList<PrintSkipDef> printSkips;
    QList<StubCopyDef> stubCopies;
    QList<BillDictionaryDef> dictionaries;
    QList<FixedListDef> fixedLists;
    QStringList dateControls; // hidden by "不打印出票日期" (besides the date picker)

    // The parties' boxes: the drawer (or remitter) and the payee. The first box is the name.
    QList<PartyBoxDef> drawerBoxes;
    QList<PartyBoxDef> payeeBoxes;
    // Leaving a name box fills that party's account list; an account typed looks its bank up.
    bool accountLookups = false;
    NameLookup nameLookup = NameLookup::DrawerOnLeave;
    QList<ProvinceCityDef> provinceBoxes;
    QString swapOption; // the option that swaps the drawer and the payee

    // Derived renderings besides the cheque's.
    bool stubDigitBoxes = false;    // cgYY … cgF get the digit boxes too
    bool capitalDigitBoxes = false; // zdDXYY … zdDXF get one capital digit each
    QString stubDateText;           // a stub box with year + "年" + month + "月" + day + "日"
    bool formattedDateOnly = false; // the date goes only into zdNianYueRi, in the chosen format
    QString dueDateCode;            // a due date typed in words or figures, shown in capitals
    // Several amounts summed into the bill's amount, shown with the code; the total in
    // figures and capitals.
    QStringList amountParts;
    QString totalFigures;
    QString totalCapitals;
    QList<TickGroupDef> tickGroups;

    // Caption: the cheque's "支票(name)-ID=n[note]" or the other kinds' "kind（name）-ID=n".
    bool kindCaption = false;
    QString newNote = QStringLiteral("新建");     // cheque-style caption note after "新建"
    QString reopenedNewNote = QStringLiteral("新"); // note of a stored bill not yet issued

    // "新建": the boxes emptied; whether the amount is emptied and the date set to today.
    QStringList newClears;
    bool newClearsAmount = false;
    bool newResetsDate = false;

    bool writesStatus = false;    // every save writes 票据状态 "已用"
    bool refusesVoided = false;   // a voided row is never saved over
    bool recordedNumbers = false; // the bill-number box lists the numbers recorded in advance
    bool depositSlipTransfer = false; // "转进账单(&T)" fills a deposit slip from this bill
    // Columns of a recorded number's row taken into their boxes when the number is picked.
    QList<QPair<QString, QString>> recordedNumberFields; // column, code
    bool batchPrint = false; // "批量打印"

    // The form's own texts.
    QString savedNewMessage;
    QString savedEditMessage;
    QString closeQuestion;
    QString voidedMessage;      // saving over a voided row
    QString copyUnsavedMessage; // "复制" on a bill never stored; empty: nothing happens
    QString copyNote;           // caption note after "复制"

    const BillOptionDef *option(const QString &name) const;
    const BillControlDef *control(const QString &code) const;
};

// The item codes of the eleven digit boxes, from 亿 down to 分.
const QStringList &digitBoxCodes();

// The item codes of the deposit slip's stub digit boxes and the custom form's capital digit
// boxes, from 亿 down to 分.
const QStringList &stubDigitBoxCodes();
const QStringList &capitalDigitBoxCodes();

// The cheque (支票) and the six other bank kinds.
const BankBillKind &chequeKind();
const BankBillKind &depositSlipKind();
const BankBillKind &wireTransferKind();
const BankBillKind &cashSlipKind();
const BankBillKind &acceptanceDraftKind();
const BankBillKind &remittanceKind();
const BankBillKind &customFormKind();
// Every bank kind, the cheque first.
QList<const BankBillKind *> bankBillKinds();
// The kind of that name, or null for a kind without an entry yet.
const BankBillKind *findBankBillKind(const QString &kind);

} // namespace quillet
