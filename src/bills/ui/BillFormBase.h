#pragma once
// The frame every bill form shares: the template picture with the entry controls laid over
// its boxes from the template's cache file, the free tick boxes of the template, the tool bar
// and the form's place kept in Config.ini, the template box and tabs, and the print steps.
// A bill form adds its entry controls as children of panelImgBg, named by their item codes.

#include "bills/PrintEngine.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeySequence;
class QLabel;
class QTabBar;
class QToolBar;
class QToolButton;

namespace quillet {

class AppContext;
class BillDocument;
class IniFile;
class PrintSurface;

// The text an entry control holds for printing (a tick box gives "√" or nothing); nothing
// for a kind of control that is not printed, such as a date picker.
std::optional<QString> controlText(const QWidget *control);
// Puts a value into an entry control the way controlText reads it back ("yyyy-MM-dd" for a
// date box; any text ticks a tick box). Nothing changes when the control shows it already.
void setControlText(QWidget *control, const QString &value);

class BillFormBase : public QWidget {
    Q_OBJECT
public:
    // kind: the bill kind name ("支票"); formName: the form's name, whose upper case names its
    // section in Config.ini ("fmCheckZP").
    BillFormBase(AppContext &ctx, const QString &kind, const QString &formName, QWidget *parent = nullptr);
    ~BillFormBase() override;

    const QString &kind() const { return m_kind; }
    AppContext &context() const { return m_ctx; }
    // The bill the form shows and edits; printing and saving read it.
    BillDocument &document() const { return *m_doc; }

    // Finding the template: the kind's default, the template box and the tabs. False when the
    // kind has no usable template (the form should close).
    bool openDefaultTemplate();
    // Selects a template by its name in the template box (lays the form out for it).
    bool selectTemplate(const QString &name);
    int currentTemplateId() const { return m_currentId; }
    void setCurrentTemplateId(int id);
    int tag() const { return m_currentId; }

    // Layout.
    void initFormType();
    void loadParam(int id);
    void loadCheckBox(const QString &captions);
    QString getItemCheckTitle() const;
    void setItemCheckTitle(const QString &captions);
    const QList<QCheckBox *> &freeCheckBoxes() const { return m_freeBoxes; }
    // After design mode: the cache is reopened and the controls placed again, the picture kept.
    void reloadLayout();
    const IniFile *cache() const { return m_cache.get(); }
    // The form's fixed size for a picture of w × h.
    QSize formSizeFor(int w, int h) const;

    // Shared operations.
    static void setFormControlsPosition(AppContext &ctx, const QString &kind, QWidget *form, const IniFile *file);
    // Places and shows (or hides) the control as the cache file says; with applyDefault the
    // template's default value is put into it as well.
    static void setFormCtlPositionFromIni(const QString &code, const IniFile *file, QWidget *form,
                                          bool applyDefault = true);
    // Whether the cache file lays the item out (shown on the form and printed).
    static bool cacheShowsItem(const IniFile *file, const QString &code);
    // The value of an entry control for printing: empty for a missing or hidden control.
    QString getControlValue(QWidget *container, const QString &code);
    // A child named `name` without regard to case (direct children only unless recursive).
    static QWidget *findControl(const QWidget *parent, const QString &name, bool recursive);

    // Drop-down line counts by screen height.
    static int partyDropDownLines(int screenHeight);
    static int templateDropDownLines(int screenHeight);

    // The form's place.
    void loadFormPlace();
    void saveFormPlace();
    void setBarAtBottom(bool bottom);
    bool barAtBottom() const { return m_barAtBottom; }

    // Print steps of every bill form: prepare, begin, send, new page, end, abort.
    PrepareResult PrintPrepare();
    bool PrinterTransBegin(int copies);
    SendResult SendCheckToPrinter();
    // What is printed: the document's shown values with the form's skip rules.
    virtual BillValues printValues() const;
    bool NewCheckPage();
    bool PrinterTransEnd();
    void AbortPrint();
    // The surface printed on; the system's default printer unless one is given.
    void setPrintSurface(PrintSurface *surface);
    PrintEngine &printEngine();

    // "打印到PDF…": the bill printed the way the printer would print it, into a PDF file the
    // clerk names (written aside and moved into place only when complete). True when the
    // file was written.
    bool printToPdfFile(const QString &path, int copies = 1);
    bool btPrintPdfClick();
    // Asks for the PDF file's name (a save dialog unless replaced, for tests); empty: cancelled.
    void setPdfPathChooser(std::function<QString()> chooser) { m_pdfChooser = std::move(chooser); }

    // Binds an entry control to the document item of its name: the control writes the
    // document as it changes and is redrawn from it. Done for every laid-out control after
    // each layout; a control is bound once.
    void bindToDocument(QWidget *control);
    // A form that binds a control to the document its own way says so; the base then leaves
    // it alone (two bindings would each react to the other's writes).
    void bindsItself(QWidget *control) { m_selfBound.insert(control); }

    // Keyboard: the boxes a clerk fills, in the paper's reading order. Tab and Enter walk
    // them (Enter only where the box gives it no meaning of its own); the first has the focus
    // when the form opens. Everything else is reached by mouse or its own key.
    void setEntryChain(const QList<QWidget *> &boxes, const QList<QWidget *> &ownEnter = {});
    QStringList entryChainNames() const;
    // Moves the focus to the box after `from` in the chain (the first one when `from` is not in it).
    void focusNextEntry(QWidget *from);
    void focusFirstEntry();
    // Sorts boxes by the paper's reading order: rows from the top, left to right in a row.
    static QList<QWidget *> readingOrder(QList<QWidget *> boxes);
    // A key that clicks a command button while the form has the focus; Alt with the button's
    // mnemonic letter does so by itself, before the main window's menus.
    void setCommandKey(const QKeySequence &key, QToolButton *button);
    QToolButton *commandForKey(const QKeySequence &key) const;

    // The frame's parts, named as the forms name them.
    QToolBar *toolBarCheck;
    QToolButton *btUpOrDown;
    QWidget *panelTab;
    QTabBar *tbcCheckTypeName;
    QComboBox *cbFirstTypeName;
    QWidget *panelCheckArea;
    QWidget *panelImgBg;
    QLabel *bgImage;
    QWidget *shortbar;

signals:
    void templateLaidOut(int id);
    // The tab "配置常用模板" was chosen: template management for the current template.
    void configureCommonTemplates(int id);

protected:
    // Step 4 of the layout: the form's remembered options from the cache's CheckConfig.
    virtual void applyTemplateOptions(const IniFile *) {}
    // Step 6: empty the dictionary-filled lists so that they fill again for the new template.
    virtual void clearDictionaryLists() {}
    // The form's own skip rules when printing.
    virtual bool skipPrintItem(const QString &) const { return false; }
    // The currency code of the bill (bank forms).
    virtual QString moneyCodeForPrint() const { return {}; }
    // Commits an entry still being edited into the document (before a template switch, a
    // print, a save). False when the entry holds a value that is refused (said already).
    virtual bool commitPendingEntry() { return true; }
    // After the controls were placed from the cache file: for a new template (its defaults
    // applied) or again after design mode. Forms bring the document and the controls in line.
    virtual void layoutApplied(bool /*newTemplate*/) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bindLaidOutControls();
    void showDocumentValue(const QString &code);
    void layoutFrame();
    void makeEngine(PrintSurface &surface);
    void onTemplateBoxChanged(const QString &name);
    void onTabChosen(int index);
    QWidget *placedWidget();

    AppContext &m_ctx;
    QString m_kind;
    BillDocument *m_doc;
    std::unique_ptr<IniFile> m_cache;
    QList<QCheckBox *> m_freeBoxes;
    QStringList m_loggedMissing;
    int m_currentId = 0;
    int m_loadedId = 0;
    int m_pictureW = 0, m_pictureH = 0;
    bool m_barAtBottom = false;
    bool m_placeLoaded = false;
    bool m_filling = false;
    std::function<QString()> m_pdfChooser;
    QHash<QString, QPointer<QWidget>> m_bound; // upper-case code -> control
    QSet<QWidget *> m_selfBound;
    bool m_syncing = false;
    QList<QPointer<QWidget>> m_chain;
    QList<QPointer<QWidget>> m_ownEnter;
    QList<QPair<QString, QPointer<QToolButton>>> m_commandKeys; // key text, button
    friend class FormKeyFilter;
    std::unique_ptr<PrintSurface> m_ownSurface;
    std::unique_ptr<PrintEngine> m_engine;
};

} // namespace quillet
