#pragma once
// The waybill history (TfmSearch_KDD, "快递单查询"): the stored waybills filtered by number,
// sender, receiver, date and template, counted and their charges summed; a waybill opens back
// into the waybill form; rows are deleted or exported; the waybill number or a remark is added
// afterwards; a waybill's tracking page opens on the service site when one is set.

#include "express/waybill/WaybillHistory.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace quillet {

class AppContext;
class HistoryGrid;
class Tfm_Main;
class TfmCheckKDD;
struct HistoryWindowKind;

class TfmSearchKDD : public QDialog {
    Q_OBJECT
public:
    // `main` is where a waybill opens; without it the open commands do nothing.
    TfmSearchKDD(AppContext &ctx, Tfm_Main *main, QWidget *parent = nullptr);
    ~TfmSearchKDD() override;

    // What the shared list grid needs to know about this window (name, table, item word).
    static const HistoryWindowKind &windowKind();

    HistoryGrid *grid() const { return m_grid; }
    const WaybillHistoryRunner &runner() const { return m_runner; }
    const WaybillHistoryQuery &query() const { return m_query; }
    QAction *menuAction(const QString &name) const { return m_actions.value(name); }

    // Commands.
    void btQurClick();
    void btAllClick();
    void refreshList();                       // "刷新": the same statement runs again
    void sortByColumn(const QString &column); // a click on a column title
    void openCurrent();                       // "打开(&O)", "打开查看", the double-click
    void deleteSelected();
    void deleteListed();
    void deleteAll();
    QString exportList(); // the file written, or empty
    void inputNumber();   // "补录入单号"
    void inputRemark();   // "补录备注"
    void trackOnline();   // "网上查单"
    void rememberWidths();
    void chooseColumns();
    void pickReceiver(); // "选" beside the receiver filter
    void pickSender();   // "选" beside the sender filter

    // The tracking page of the current row; empty when no service site is set or no row is listed.
    QUrl trackingUrl();
    // Exports open in the spreadsheet program unless turned off (tests).
    void setOpenExports(bool open) { m_openExports = open; }
    // Replaces how a tracking page is opened (tests); by default the main window's browser call.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenu();
    void setAnyDate(bool any);
    void runStatement(const HistoryStatement &st);
    void updateRowCommands();
    void nameEntered(QLineEdit *box);
    void fillTemplateList();
    void editAfterwards(bool number);
    TfmCheckKDD *openForm() const;
    int currentRow() const;

    AppContext &m_ctx;
    QPointer<Tfm_Main> m_main;
    WaybillHistoryQuery m_query;
    WaybillHistoryRunner m_runner;
    bool m_openExports = true;
    bool m_numbersListed = false;
    std::function<void(const QUrl &)> m_openUrl;

    HistoryGrid *m_grid = nullptr;
    QComboBox *cb_PJBH = nullptr;
    QLineEdit *filterSKR = nullptr;
    QLineEdit *filterOutComp = nullptr;
    QComboBox *filterTemplate = nullptr;
    QDateEdit *Date1 = nullptr;
    QDateEdit *Date2 = nullptr;
    QCheckBox *ckNomatterRQ = nullptr;
    QRadioButton *rbExact = nullptr;
    QRadioButton *rbContains = nullptr;
    QLabel *Pjcount = nullptr;
    QLabel *lbSumMoney = nullptr;
    QPushButton *btQur = nullptr;
    QCheckBox *ckDBLClick = nullptr;
    QPushButton *pri = nullptr;
    QPushButton *del = nullptr;
    QPushButton *DelAll = nullptr;
    QMenu *m_menu = nullptr;
    QHash<QString, QAction *> m_actions;
};

} // namespace quillet
