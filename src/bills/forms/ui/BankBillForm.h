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
    BankBillForm(AppContext &ctx, const BankBillKind &kind, QWidget *parent = nullptr);
    ~BankBillForm() override;

    const BankBillKind &kindDef() const { return m_def; }

    // Fills the lists, takes the drawer from the default issuer and today's date, and lays the
    // form out for the kind's default template. False when the kind has no usable template:
    // the form must not open.
    bool open();

    // Shows a stored bill (from the history): its template, its values and its state.
    void BrowseOldCheck(const QString &templateName, int number);
    // Sets the amount from a text and renders it everywhere.
    void setJEXX(const QString &text);
    void setMoneyName(const QString &name);
    QString getMoneyCode();
    void setReceiver(const std::optional<TPerson> &person);
    void setSender(const std::optional<TPerson> &person);
    void setInComp(const QString &name);
    void setYongTu(const QString &text);
    void setIssueDate(const QDate &date);
    QDate issueDate() const;

    // The amount entry laid over a box; commit cleans its text and renders it.
    void showAmountEntry(QWidget *box);
    void commitAmount();

    // Commands.
    void btNewCheckClick();
    void btSaveAsClick();
    void btSaveCheckClick();
    bool btPrint1Click(); // true when the page went to the printer
    void btPrintAndSaveClick();
    void btMultiPrintFClick();
    void btRmemberClick();
    void btSaveSKRenClick();
    // Parties typed into their boxes: the drawer looked up when its box is left, the payee
    // chosen from the list or looked up as a mnemonic on Enter.
    void drawerBoxLeft();
    void payeeChosen(const QString &name);
    void payeeEntered();
    // A recorded number chosen from the bill-number list.
    void recordedNumberChosen(const QString &number);
    // A click on the picture outside any box.
    void pictureClicked();

    // State.
    int runningNumber() const { return m_runningNo; }
    bool isSaved() const { return m_saved; }
    bool isHistory() const { return m_history; }
    QString captionNote() const { return m_note; }
    const QString &moneyName() const { return m_moneyName; }
    Cents amountCents() const { return m_cents; }
    const TPerson &payee() const { return m_payee; }
    const TPerson &drawer() const { return m_drawer; }

    // Controls by item code or name (case ignored), and their texts.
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
    bool skipPrintItem(const QString &code) const override;
    QString moneyCodeForPrint() const override;
    void clearPlaceholders() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // "转进账单(&T)": fills a deposit slip from this bill.
    virtual void transferToDepositSlip();
    // Selects a template by name, adding it to the template box when the box lacks it.
    bool switchTemplate(const QString &name);

    // Adds a command button to the tool bar.
    QToolButton *addCommand(const QString &name, const QString &caption, const QString &hint,
                            const std::function<void()> &action);
    // The main window's command of that name (history, design, offset), when there is one.
    bool runMainCommand(const QString &name);

    enum class SaveResult { Saved, Declined, Refused, Failed };
    SaveResult Save();

private:
    void buildControls();
    void buildOptionBar();
    void buildCommands();
    void wireControls();
    void markChanged();
    void renderAmount();
    void renderDate();
    void refreshCaption();
    void setNote(const QString &note);
    bool isTicked(const QString &option, bool whenAbsent) const;
    void optionToggled(const BillOptionDef &option, bool on);
    void moneyBoxChanged(const QString &text);
    void fillDictionary(const BillDictionaryDef &dictionary);
    void fillPartyList(QComboBox *box, const QString &partyType);
    void removeRecordedNumber(const QString &number);
    void pickParty(const PartyCircleDef &circle);
    BillColumnValues collectColumns() const;
    bool printOnce(int copies);
    void ensurePrinter();

    const BankBillKind &m_def;
    QHash<QString, QWidget *> m_controls; // by upper-case code
    QHash<QString, QCheckBox *> m_options; // by upper-case name
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, bool> m_dictionaryFilled; // by upper-case code
    QLineEdit *m_entry = nullptr;
    QComboBox *m_moneyBox = nullptr;

    int m_runningNo = -1;
    bool m_saved = false;
    bool m_history = false;
    bool m_loading = false;
    bool m_messages = true;
    bool m_committing = false;
    QString m_note;
    QString m_moneyName = QStringLiteral("人民币");
    QString m_moneyCode;
    Cents m_cents = 0;
    TPerson m_payee;
    TPerson m_drawer;

    std::function<void(const TPerson &)> m_personDialog;
    PrintSurface *m_givenSurface = nullptr;
    std::unique_ptr<PrinterSurface> m_printer;
    QString m_printerName;
};

} // namespace quillet
