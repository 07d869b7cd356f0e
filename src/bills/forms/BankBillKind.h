#pragma once
// What differs between the bank bill forms, as data: the bill table and how its columns are
// filled, the entry controls, the option bar, the party pickers, the print skips, what "新建"
// empties and the form's own texts. One shared form runs every kind from its entry here.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

enum class BillControlType { Edit, Combo, Memo, Date, Tick, Circle };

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
};

struct BillColumnDef {
    QString column;
    ColumnSource source = ColumnSource::Control;
    QString code;
    bool onlyWhenShown = false; // a hidden box leaves the column as it was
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
    QStringList dateControls; // hidden by "不打印出票日期" (besides the date picker)

    // "新建": the boxes emptied; whether the amount is emptied and the date set to today.
    QStringList newClears;
    bool newClearsAmount = false;
    bool newResetsDate = false;

    bool writesStatus = false;    // every save writes 票据状态 "已用"
    bool refusesVoided = false;   // a voided row is never saved over
    bool recordedNumbers = false; // the bill-number box lists the numbers recorded in advance
    bool depositSlipTransfer = false; // "转进账单(&T)" fills a deposit slip from this bill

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

// The cheque (支票).
const BankBillKind &chequeKind();
// The kind of that name, or null for a kind without an entry yet.
const BankBillKind *findBankBillKind(const QString &kind);

} // namespace quillet
