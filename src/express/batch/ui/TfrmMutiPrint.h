#pragma once
// The waybill batch window ("Tarnvik软件-批量打印快递单-收件人"): the default batch list in
// an editable, multi-select grid, and one print job over the listed or selected rows through
// the waybill form's document. Which columns the grid shows decides what is pushed: a hidden
// column keeps the form's own value on every waybill.

#include "express/batch/BatchPrint.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace quillet {
class BatchRewritePanel;
}

namespace quillet {

class AppContext;
class PrintSurface;
class PrinterSurface;
class TfmCheckKDD;

class TfrmMutiPrint : public QDialog {
    Q_OBJECT
public:
    TfrmMutiPrint(AppContext &ctx, TfmCheckKDD *form, QWidget *parent = nullptr);
    ~TfrmMutiPrint() override;

    // What "导入Excel " and "识别复制串或输入" open (installed by those windows); unset: not available.
    static std::function<void(TfrmMutiPrint &)> &importHandler();
    static std::function<void(TfrmMutiPrint &)> &recognitionHandler();

    // The default list, filtered and ordered as the search boxes say.
    void ALoadGridData();
    // Pushes one row into the waybill form (the form's boxes of hidden columns stay).
    bool SendToCheckByID(int id);
    // Prints every listed row, or the selected ones in the listed order.
    BatchRunReport btStartPrintAllClick();
    BatchRunReport printSelected();
    void previewFirst();
    void selectFirstN();
    void deleteSelected();
    void deleteListed();
    void clearAll();

    QTableView *grid() const { return m_grid; }
    QList<int> listedIds() const;
    QList<int> selectedIds() const;
    // Whether the grid shows the column (visible and not the first one).
    bool columnShown(const QString &column) const;
    void setColumnHidden(const QString &column, bool hidden);
    QPushButton *button(const QString &name) const;
    BatchRewritePanel *rewritePanel() const { return m_rewrite; }
    // Opens the column rewrite panel over the grid's columns.
    void openRewritePanel();
    QLineEdit *keyEdit() const { return m_keyEdit; }
    QComboBox *filterFields() const { return m_filterFields; }
    QComboBox *equalType() const { return m_equalType; }
    QString listCount() const;
    QString selectedCount() const;
    QString groupsNote() const;

    // Printing goes to the printer chosen in the main window unless a surface is given here.
    void setPrintSurface(PrintSurface *surface) { m_givenSurface = surface; }
    // Exports open in the spreadsheet program unless turned off (tests).
    void setOpenExports(bool open) { m_openExports = open; }

private:
    BatchRunReport printIds(const QList<int> &ids);
    void updateSelectedCount();
    void rebuildFilterList();
    QPushButton *addButton(const QString &name, const QString &caption, const std::function<void()> &action);

    AppContext &m_ctx;
    QPointer<TfmCheckKDD> m_form;
    QSqlTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_keyEdit = nullptr;
    QComboBox *m_filterFields = nullptr;
    QComboBox *m_equalType = nullptr;
    QComboBox *m_order = nullptr;
    QCheckBox *m_desc = nullptr;
    QLineEdit *m_listCount = nullptr;
    QLineEdit *m_selectedCount = nullptr;
    QLabel *m_groupsNote = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    BatchRewritePanel *m_rewrite = nullptr;
    PrintSurface *m_givenSurface = nullptr;
    std::unique_ptr<PrinterSurface> m_printer;
    bool m_running = false;
    bool m_openExports = true;
};

class Tfm_Main;
// Sets the waybill form's "批量打印" to open the batch window, and the frame's closeBatchPrint
// (run before the program exits) to close every batch window.
void installBatchPrintCommands(Tfm_Main *main = nullptr);
// Closes every open batch window (waybills and drafts).
void closeBatchPrintWindows();
// Lists the rows again in every open waybill batch window (after the recognition window added
// a receiver with addReceiverAndGoods).
void reloadBatchPrintWindows();

} // namespace quillet
