#pragma once
// The express waybill form: a sender, a receiver, the goods and the charges typed over the
// picture of a courier's waybill. It shows and edits one waybill document; printing and
// saving read the document. The frame (template box and tabs, layout from the cache file,
// tool bar place, print steps) is the bill-form base's.

#include "bills/ui/BillFormBase.h"
#include "core/TPerson.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace quillet {

class PrinterSurface;
class WaybillRules;

class TfmCheckKDD : public BillFormBase {
    Q_OBJECT
public:
    explicit TfmCheckKDD(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCheckKDD() override;

    // A new waybill form laid out for the default template; null (nothing left open) when the
    // waybill has no usable template.
    static TfmCheckKDD *create(AppContext &ctx, QWidget *parent = nullptr);

    // What "地址串识别(&W)" and "批量打印" open (installed by the recognition and batch windows);
    // unset: not available yet.
    static std::function<void(TfmCheckKDD &)> &pasteHandler();
    static std::function<void(TfmCheckKDD &)> &batchHandler();
    // Sender from the default issuer, today's date, the default template laid out. False when
    // there is no usable template: the form must not open.
    bool open();

    // Controls by code or name (case ignored); text and setText read and write the document.
    QWidget *control(const QString &code) const;
    QString text(const QString &code) const;
    void setText(const QString &code, const QString &value);
    QCheckBox *optionBox(const QString &name) const;
    QComboBox *amountFormatBox() const { return m_formatBox; }
    QToolButton *button(const QString &name) const;
    // The pop-up lists laid over a box while it is edited: Cb_S, Cb_XS, cbCountry, cb_zdWPNR, cbBZ.
    QComboBox *popupList(const QString &name) const;
    QLineEdit *amountBox() const;
    WaybillRules &rules() const { return *m_rules; }

    // Parties: a record fills the party's ten boxes, none empties them.
    void setSender(const std::optional<TPerson> &person);
    void setReceiver(const std::optional<TPerson> &person);
    // The red circles: the address-book picker for the sender or the receiver.
    void pickParty(bool sender);
    // Enter in a party's unit box or a choice from its list: by full name, then by mnemonic.
    void partyNameEntered(bool sender);

    // The amount box: entering shows the number typed last; leaving converts it by the format
    // (telling when it is not a number).
    void amountBoxEntered();
    void amountBoxLeft();
    void setAmountFormat(const QString &format);

    // Shows a stored waybill from the history.
    void BrowseOldCheck(const QString &templateName, int number);

    enum class SaveResult { Saved, Unchanged, Declined, Refused, Failed };
    SaveResult btSaveCheckClick();
    // The saving steps; fromClose: reached from the close question.
    SaveResult save(bool fromClose);
    void btSaveAsClick();
    void btNewCheckClick();
    bool btPrint1Click(); // true when the page went to the printer
    void btMultiPrintFClick();
    void btPrintAndSaveClick();
    void btSaveSKRenClick();
    bool btRmemberClick();

    int runningNumber() const;
    bool isSaved() const;
    bool isHistory() const;
    QString caption() const { return windowTitle(); }

    // Printing goes to the printer chosen in the main window unless a surface is given here.
    void setPrintSurface(PrintSurface *surface);
    // Replaces the address book's record dialog that "存收件人" opens.
    void setRememberPersonDialog(std::function<void(const TPerson &)> dialog) { m_personDialog = std::move(dialog); }

protected:
    void applyTemplateOptions(const IniFile *cache) override;
    void clearDictionaryLists() override;
    BillValues printValues() const override;
    bool commitPendingEntry() override;
    void layoutApplied(bool newTemplate) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runHandler(const std::function<void(TfmCheckKDD &)> &handler);
    void buildControls();
    void buildPopups();
    void buildOptionBar();
    void buildCommands();
    QToolButton *addCommand(const QString &name, const QString &caption, const QString &hint,
                            const std::function<void()> &action);
    void bindControl(QWidget *w);
    void showValue(const QString &code);
    void showShown(const QString &code);
    void refreshControls();
    void rebuildEntryChain();
    void setCaption(const QString &caption);
    void templateCaption();
    void fillSiteLists();
    void showPopup(const QString &name, QWidget *target);
    void hidePopups();
    void popupEdited(const QString &text);
    bool switchTemplate(const QString &name);
    bool runMainCommand(const QString &name);
    void ensurePrinter();
    bool printOnce(int copies);
    void adjustAddressFont(QWidget *memo);

    QHash<QString, QWidget *> m_controls;  // by upper-case code
    QHash<QString, QCheckBox *> m_options; // by upper-case name
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QComboBox *> m_popups;  // by upper-case name
    QComboBox *m_formatBox = nullptr;
    QComboBox *m_openPopup = nullptr;
    QWidget *m_popupTarget = nullptr;
    WaybillRules *m_rules = nullptr;
    bool m_syncing = false;
    bool m_amountEditing = false;
    bool m_messages = true;
    bool m_partyListsFilled[2] = {false, false};
    std::function<void(const TPerson &)> m_personDialog;
    PrintSurface *m_givenSurface = nullptr;
    std::unique_ptr<PrinterSurface> m_printer;
    QString m_printerName;
};

} // namespace quillet
