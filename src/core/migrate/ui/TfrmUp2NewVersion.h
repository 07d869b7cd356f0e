#pragma once
// The upgrade window: choose the older installation's program file, check it, bring the
// current database up to date, or import the older installation's (Windows) database.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quillet {

class AppContext;
class Tfm_Main;

class TfrmUp2NewVersion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUp2NewVersion(AppContext &ctx, QWidget *parent = nullptr);

    // The program file path of step 1 (the caller presets it).
    void setProgramPath(const QString &path);
    QString programPath() const;

    // The three steps and the import, as the buttons run them.
    void checkEnvironment();
    void startUpgrade();
    void importOldData();
    bool running() const { return m_running; }

    QString messageText() const;
    int progressPosition() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void browse();
    void showProgress(int position, int maximum, const QString &text);
    void setBusy(bool busy);
    void keepFocus();

    AppContext &m_ctx;
    QLineEdit *m_path;       // edtOldPath
    QPushButton *m_browse;   // btnBrowse
    QPushButton *m_check;    // btnCheck
    QLabel *m_checkResult;   // lblCheck
    QPushButton *m_start;    // btnStart
    QPushButton *m_import;   // btnImport
    QPushButton *m_close;    // btnClose
    QProgressBar *m_bar;     // ProgressBar1
    QLabel *m_message;       // lblMessage
    QPlainTextEdit *m_features;
    QTimer *m_focusTimer;
    bool m_running = false;
};

// Wires the upgrade command of the main window (a fresh window each time it is not open).
void installMigrationCommands(Tfm_Main &main);

} // namespace quillet
