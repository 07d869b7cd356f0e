#pragma once
// The history window of one bill kind (TfmSearch_ZP, _JZD, _DHD, _JKD, _JWH, _CDHP): filters,
// the quick date tree, the list with its count and amount sum, and the commands on the listed
// bills. Everything that differs between the kinds comes from their HistoryWindowKind entry;
// a window that picks bills for another one (a batch list) adds its own buttons through
// addCommandButton and hides the open commands.

#include "bills/history/HistoryQuery.h"
#include "bills/history/HistoryWindowKind.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace quillet {

class AppContext;
class BankBillForm;
class HistoryGrid;
class Tfm_Main;

class TfmSearchHistory : public QDialog {
    Q_OBJECT
public:
    // `main` is where a bill opens; without it the open commands do nothing.
    TfmSearchHistory(AppContext &ctx, const HistoryWindowKind &kind, Tfm_Main *main, QWidget *parent = nullptr);
    ~TfmSearchHistory() override;

    const HistoryWindowKind &kind() const { return m_kind; }
    HistoryGrid *grid() const { return m_grid; }
    const HistoryRunner &runner() const { return m_runner; }
    const HistoryQuery &query() const { return m_query; }

    // Commands.
    void btQurClick();
    void btAllClick();
    void refreshList(); // "【刷新】": the same statement runs again
    void dateNodeClicked(HistoryDateNode node);
    void sortByColumn(const QString &column); // a click on a column title
    void openCurrent();                       // "打开(&O)", "【打开查看】", the double-click
    void voidSelected();
    void modifyNumber();
    void deleteSelected();
    void deleteListed();
    void deleteAll();
    QString exportList(); // the file written, or empty
    void rememberWidths();
    void chooseColumns();
    void showRecordPanel();
    void startRecording(); // "开始登记"
    void writeNumbers();   // "登记票据编号"
    void pickPayee();
    void pickSecond();
    void pickRecordDrawer();

    // Exports open in the spreadsheet program unless turned off (tests).
    void setOpenExports(bool open) { m_openExports = open; }
    // Running numbers of the selected rows, in selection order.
    QVariantList selectedRunningNumbers();

    // For windows that reuse this one: a command button in the bottom row, and whether the
    // open commands ("打开", "双击打开") are shown.
    QPushButton *addCommandButton(const QString &name, const QString &caption, std::function<void()> action);
    void setOpenCommandsShown(bool shown);
    QAction *menuAction(const QString &name) const { return m_actions.value(name); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildRecordPanel();
    void buildMenu();
    void clearFilters();
    void runStatement(const HistoryStatement &st);
    void setAnyDate(bool any);
    BankBillForm *openForm() const;
    int currentRow() const;

    AppContext &m_ctx;
    const HistoryWindowKind &m_kind;
    QPointer<Tfm_Main> m_main;
    HistoryQuery m_query;
    HistoryRunner m_runner;
    bool m_openExports = true;
    bool m_numbersListed = false;

    HistoryGrid *m_grid = nullptr;
    QComboBox *cb_PJBH = nullptr;
    QLineEdit *filterOutBankAcct = nullptr;
    QLineEdit *filterSKR = nullptr;
    QDateEdit *Date1 = nullptr;
    QDateEdit *Date2 = nullptr;
    QCheckBox *ckNomatterRQ = nullptr;
    QLineEdit *edtJEFrom = nullptr;
    QLineEdit *edtJETo = nullptr;
    QRadioButton *rbExact = nullptr;
    QRadioButton *rbContains = nullptr;
    QLabel *Pjcount = nullptr;
    QLabel *lbSumMoney = nullptr;
    QTreeWidget *ATreeView1 = nullptr;
    QPushButton *btQur = nullptr;
    QPushButton *btOpenView = nullptr;
    QCheckBox *ckDBLClick = nullptr;
    QPushButton *pri = nullptr;
    QPushButton *del = nullptr;
    QPushButton *DelAll = nullptr;
    QHBoxLayout *m_commands = nullptr;
    QMenu *m_menu = nullptr;
    QHash<QString, QAction *> m_actions;

    QGroupBox *panelImport = nullptr;
    QLineEdit *edtBH1 = nullptr;
    QLineEdit *edtBH2 = nullptr;
    QSpinBox *CtlLen = nullptr;
    QLineEdit *edtQianZhui = nullptr;
    QComboBox *cbCompany = nullptr;
    QComboBox *cbKHH = nullptr;
    QComboBox *cbZH = nullptr;
    QComboBox *cbTemplateName = nullptr;
    QLabel *lbImportStatus = nullptr;
};

// Registers the six history commands (mZPSearch … mJWHSearch) on the main window: each opens
// its kind's window modally. The bill forms' "打开" buttons run the same commands.
void installBillHistoryCommands(Tfm_Main &main);

} // namespace quillet
