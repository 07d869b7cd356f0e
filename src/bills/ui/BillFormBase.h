#pragma once
// The frame every bill form shares: the template picture with the entry controls laid over
// its boxes from the template's cache file, the free tick boxes of the template, the tool bar
// and the form's place kept in Config.ini, the template box and tabs, and the print steps.
// A bill form adds its entry controls as children of panelImgBg, named by their item codes.

#include "bills/PrintEngine.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabBar;
class QToolBar;
class QToolButton;

namespace quillet {

class AppContext;
class IniFile;
class PrintSurface;

// The text an entry control holds for printing (a tick box gives "√" or nothing); nothing
// for a kind of control that is not printed, such as a date picker.
std::optional<QString> controlText(const QWidget *control);

class BillFormBase : public QWidget {
    Q_OBJECT
public:
    // kind: the bill kind name ("支票"); formName: the form's name, whose upper case names its
    // section in Config.ini ("fmCheckZP").
    BillFormBase(AppContext &ctx, const QString &kind, const QString &formName, QWidget *parent = nullptr);
    ~BillFormBase() override;

    const QString &kind() const { return m_kind; }
    AppContext &context() const { return m_ctx; }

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
    static void setFormCtlPositionFromIni(const QString &code, const IniFile *file, QWidget *form);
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
    bool NewCheckPage();
    bool PrinterTransEnd();
    void AbortPrint();
    // The surface printed on; the system's default printer unless one is given.
    void setPrintSurface(PrintSurface *surface);
    PrintEngine &printEngine();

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
    // Before sending: empty boxes that still show their placeholder text.
    virtual void clearPlaceholders() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutFrame();
    void makeEngine(PrintSurface &surface);
    void onTemplateBoxChanged(const QString &name);
    void onTabChosen(int index);
    QWidget *placedWidget();

    AppContext &m_ctx;
    QString m_kind;
    std::unique_ptr<IniFile> m_cache;
    QList<QCheckBox *> m_freeBoxes;
    QStringList m_loggedMissing;
    int m_currentId = 0;
    int m_loadedId = 0;
    int m_pictureW = 0, m_pictureH = 0;
    bool m_barAtBottom = false;
    bool m_placeLoaded = false;
    bool m_filling = false;
    std::unique_ptr<PrintSurface> m_ownSurface;
    std::unique_ptr<PrintEngine> m_engine;
};

} // namespace quillet
