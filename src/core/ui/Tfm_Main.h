#pragma once
// The main frame: menus, toolbar, status bar, background, service panel; bill forms open as
// child windows of its multi-document area, one at a time.

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;

namespace quillet {

class AppContext;
class BackgroundArea;
class ServicePanel;

class Tfm_Main : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QSize screen;                 // empty: the real screen
        std::optional<QStringList> printers; // installed printers; unset: ask the system
    };
    using FormFactory = std::function<QWidget *(Tfm_Main &)>;

    Tfm_Main(AppContext &ctx, const Options &options, QWidget *parent = nullptr);
    explicit Tfm_Main(AppContext &ctx, QWidget *parent = nullptr) : Tfm_Main(ctx, Options{}, parent) {}
    ~Tfm_Main() override;

    AppContext &ctx() const { return m_ctx; }
    // The main window a widget lives in, if any.
    static Tfm_Main *of(QWidget *widget);
    QMdiArea *mdiArea() const;
    QAction *action(const QString &name) const;
    QLabel *statusPanel(int index) const;
    QToolBar *toolBar() const { return m_toolBar; }
    ServicePanel *servicePanel() const { return m_panel; }
    QPlainTextEdit *firstUseText() const { return m_memo; }

    // Later windows plug in here: a new-bill command opens the form the factory makes (kept
    // while open); any other command runs its handler. Without one, a command says that the
    // feature is not available yet.
    void setBillForm(const QString &command, FormFactory factory);
    void setCommandHandler(const QString &command, std::function<void()> handler);
    // Opens a widget as a child window of the frame.
    QMdiSubWindow *openChild(QWidget *form);
    int openChildCount() const;

    // Demands the login when it is required and operators exist, then opens the first bill
    // form. False when the program must end.
    bool startUp();
    // Runs the same command as the menu item (guards included).
    void runCommand(const QString &name);

    // Shared operations.
    bool setDefaultPrinter(const QString &name);
    QStringList installedPrinters() const { return m_printers; }
    void PrinterConfig();
    void BrowseURL(const QString &target);
    static bool urlAllowed(const QUrl &url, const QString &runPath);
    void ExitSystem();
    void restart();
    bool closeAllForms(); // false when a form refused to close
    void toggleToolBar();
    void toggleFirstUse();
    void loadBackground();
    void tick();

    // The message shown when the program runs from inside an opened archive ("$" in its path).
    QString archiveMessage() const;
    // Replaces how a restart starts the program again (tests).
    std::function<void()> restartHook;

    static QString notAvailableMessage();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void buildToolBar();
    void buildStatusBar();
    void createSteps();
    void openBillForm(const QString &command, bool guarded);
    void notAvailable();
    void toggleOption(QAction *item, const QString &option);
    void setSystemBackImage(bool on);
    void toggleServicePanel();
    void openServicePage(int page);
    void startCalculator();
    void lockScreen();
    void showCurrencies();
    void showAbout();
    void showBackgroundMenu(const QPoint &globalPos);
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, bool shown,
                        const QKeySequence &shortcut = {});

    AppContext &m_ctx;
    Options m_options;
    BackgroundArea *m_mdi;
    ServicePanel *m_panel;
    QPlainTextEdit *m_memo;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_newBillMenu = nullptr;
    QMenu *m_popup = nullptr;
    QTimer *m_clock;
    QList<QLabel *> m_status;
    QHash<QString, QAction *> m_actions;
    QHash<QString, FormFactory> m_factories;
    QHash<QString, QPointer<QWidget>> m_forms;
    QHash<QString, std::function<void()>> m_handlers;
    QStringList m_printers;
    QPointer<QWidget> m_currencies;
    bool m_mustEnd = false;
};

} // namespace quillet
