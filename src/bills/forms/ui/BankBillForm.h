#pragma once
// The entry form every bank bill kind shares: the amount entry and its renderings, the date,
// the currency, the parties and their pickers, the dictionary lists, the option bar, saving
// and reopening with the saved and history flags, new, copy and the print commands. What
// differs between the kinds comes from their BankBillKind entry; a kind with real extra
// behaviour subclasses this form.

#include "bills/forms/BankBillKind.h"
#include "bills/forms/BankBillStore.h"
#include "bills/ui/BillFormBase.h"
#include "core/Conversions.h"
#include "core/TPerson.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace quillet {

class PrinterSurface;

class BankBillForm : public BillFormBase {
    Q_OBJECT
public:
    // What "批量打印" opens (installed by the batch windows); unset: not available yet.
    static std::function<void(BankBillForm &)> &batchHandler();
    BankBillForm(AppContext &ctx, const BankBillKind &kind, QWidget *parent = nullptr);
    ~BankBillForm() override;

    const BankBillKind &kindDef() const { return m_def; }

    // Fills the lists, takes the drawer from the default issuer and today's date, and lays the
    // form out for the kind's default template. False when the kind has no usable template:
    // the form must not open.
    bool open();

    // Shows a stored bill (from the history): its template, its values and its state.
    void BrowseOldCheck(const QString &templateName, int number);
    // Sets the amount from a text (the one amount rule) and renders it everywhere; a refused
    // text is said and changes nothing. True when taken.
    bool setJEXX(const QString &text);
    void setMoneyName(const QString &name);
    QString getMoneyCode();
    void setReceiver(const std::optional<TPerson> &person);
    void setSender(const std::optional<TPerson> &person);
    void setInComp(const QString &name);
    void setYongTu(const QString &text);
    void setIssueDate(const QDate &date);
    QDate issueDate() const;

    // The amount entry laid over a box while the clerk types; commit reads it with the one
    // amount rule into the document. False (said, the entry kept open) when it is refused.
    void showAmountEntry(QWidget *box);
    bool commitAmount();

    enum class SaveResult { Saved, Unchanged, Declined, Refused, Failed };

    // Commands. Each first commits the amount entry.
    void btNewCheckClick();
    void btSaveAsClick();
    SaveResult btSaveCheckClick();
    bool btPrint1Click(); // true when the page went to the printer
    void btPrintAndSaveClick();
    void btMultiPrintFClick();
    bool btRmemberClick(); // true when the options were stored and the cache rebuilt
    void btSaveSKRenClick();
    // Parties typed into their boxes: the drawer looked up when its box is left, the payee
    // chosen from the list or looked up as a mnemonic on Enter.
    void drawerBoxLeft();
    void payeeChosen(const QString &name);
    void payeeEntered();
    // A recorded number chosen from the bill-number list.
    void recordedNumberChosen(const QString &number);
    // A party name chosen from its list or entered with Enter (the drawer's side or the payee's).
    void partyNameChosen(bool drawer, const QString &name);
    void partyNameEntered(bool drawer);
    // A party name or an account the clerk changed (the look-ups the kind makes on typing).
    void partyNameEdited(bool drawer);
    void partyNameLeft(bool drawer);
    void accountEdited(bool drawer);
    // The due date typed into its box: Enter or leaving the box. False when it was refused.
    bool dueDateEntered();
    // While a bill is handed over from another form, this form's own look-ups stay quiet.
    void setOutsideFilling(bool on) { m_outside = on; }
    bool outsideFilling() const { return m_outside; }
    // "转进账单(&T)": fills a deposit slip from this bill; the slip, or null.
    virtual BankBillForm *transferToDepositSlip();
    // Opens (or finds) the deposit slip the transfer fills; tests replace it.
    void setDepositSlipOpener(std::function<BankBillForm *()> opener) { m_slipOpener = std::move(opener); }
    // A click on the picture outside any box.
    void pictureClicked();

    // State, as the document holds it.
    int runningNumber() const;
    bool isSaved() const;
    bool isHistory() const;
    QString captionNote() const { return m_note; }
    const QString &moneyName() const;
    Cents amountCents() const;
    const TPerson &payee() const { return m_payee; }
    const TPerson &drawer() const { return m_drawer; }
    // The caption as the kind writes it (the window title).
    QString caption() const { return windowTitle(); }

    // Controls by item code or name (case ignored). text and setText read and write the
    // document's value of the item; the control follows.
    QWidget *control(const QString &code) const;
    QString text(const QString &code) const;
    void setText(const QString &code, const QString &text);
    QLineEdit *amountEntry() const { return m_entry; }
    QComboBox *moneyBox() const { return m_moneyBox; }
    QCheckBox *optionBox(const QString &name) const;
    QToolButton *button(const QString &name) const;

    // Printing goes to the printer chosen in the main window unless a surface is given here
    // (null: back to that printer).
    void setPrintSurface(PrintSurface *surface);
    // Replaces the address book's record dialog that "存收款人" opens for a party not stored yet.
    void setRememberPersonDialog(std::function<void(const TPerson &)> dialog);

protected:
    void applyTemplateOptions(const IniFile *cache) override;
    void clearDictionaryLists() override;
    BillValues printValues() const override;
    bool commitPendingEntry() override { return commitAmount(); }
    void layoutApplied(bool newTemplate) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Selects a template by name, adding it to the template box when the box lacks it.
    bool switchTemplate(const QString &name);

    // Adds a command button to the tool bar.
    QToolButton *addCommand(const QString &name, const QString &caption, const QString &hint,
                            const std::function<void()> &action);
    // The main window's command of that name (history, design, offset), when there is one.
    bool runMainCommand(const QString &name);

    SaveResult Save();

private:
    void buildControls();
    void buildOptionBar();
    void buildCommands();
    void wireControls();
    void bindControl(const QString &code, QWidget *w);
    void showValue(const QString &code);
    void showShown(const QString &code);
    void refreshControls();
    void refreshCaption();
    void rebuildEntryChain();
    // The box that opens the amount entry: the capitals, or the figures when they are hidden.
    QWidget *amountBox() const;
    void setNote(const QString &note);
    bool isTicked(const QString &option, bool whenAbsent) const;
    void optionToggled(const BillOptionDef &option, bool on);
    void moneyBoxChanged(const QString &text);
    void fillDictionary(const BillDictionaryDef &dictionary);
    void fillPartyList(QComboBox *box, const QString &partyType);
    void removeRecordedNumber(const QString &number);
    void pickParty(const PartyCircleDef &circle);
    void fillParty(bool drawer, const TPerson &person);
    QString partyBox(bool drawer, PartyField field) const;
    bool isAmountBox(const QString &code) const;
    void swapParties();
    void fillCities(const ProvinceCityDef &pair);
    void refreshCopyButton();
    BankBillForm *openDepositSlip();
    bool printOnce(int copies);
    void ensurePrinter();

    const BankBillKind &m_def;
    QHash<QString, QWidget *> m_controls; // by upper-case code
    QHash<QString, QCheckBox *> m_options; // by upper-case name
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, bool> m_dictionaryFilled; // by upper-case code
    QLineEdit *m_entry = nullptr;
    QComboBox *m_moneyBox = nullptr;

    bool m_messages = true;
    bool m_committing = false;
    bool m_syncing = false; // a control is being set from the document
    bool m_outside = false;
    bool m_checkingDueDate = false;
    QString m_note;
    QString m_captionOverride; // a whole caption ("新进账单-ID=-1") until the next change of bill
    QString m_entryTarget;     // the amount box the entry is laid over
    std::function<BankBillForm *()> m_slipOpener;
    TPerson m_payee;
    TPerson m_drawer;

    std::function<void(const TPerson &)> m_personDialog;
    PrintSurface *m_givenSurface = nullptr;
    std::unique_ptr<PrinterSurface> m_printer;
    QString m_printerName;
};

} // namespace quillet
