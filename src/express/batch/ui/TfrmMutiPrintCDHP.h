#pragma once
// The acceptance-draft batch window ("Tarnvik软件-批量打印承兑汇票"): the draft batch list in an
// editable, multi-select grid, filled from saved drafts, a spreadsheet or by typing, numbered,
// and printed in one job through the draft form's document.

#include "express/batch/BatchPrint.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace quillet {
class BatchRewritePanel;
}

namespace quillet {

class AppContext;
class BankBillForm;
class PrintSurface;
class PrinterSurface;

class TfrmMutiPrintCDHP : public QDialog {
    Q_OBJECT
public:
    TfrmMutiPrintCDHP(AppContext &ctx, BankBillForm *form, QWidget *parent = nullptr);
    ~TfrmMutiPrintCDHP() override;

    // What "导入Excel.." opens (the draft import window); unset: not available yet.
    static std::function<void(TfrmMutiPrintCDHP &)> &importHandler();

    void listRows();
    BatchRunReport printAll();
    BatchRunReport printSelected();
    void addFromHistory();
    void addTypedRow();
    void writeNumbers();
    void deleteSelected();
    void deleteListed();
    void clearAll();

    QTableView *grid() const { return m_grid; }
    QList<int> listedIds() const;
    QList<int> selectedIds() const;
    QPushButton *button(const QString &name) const;
    BatchRewritePanel *rewritePanel() const { return m_rewrite; }
    // Opens the column rewrite panel over the grid's columns.
    void openRewritePanel();
    QComboBox *filterColumn() const { return m_filterColumn; }
    QComboBox *equalType() const { return m_equalType; }
    QLineEdit *keyEdit() const { return m_keyEdit; }
    QString listCount() const;

    void setPrintSurface(PrintSurface *surface) { m_givenSurface = surface; }
    void setOpenExports(bool open) { m_openExports = open; }

private:
    BatchRunReport printIds(const QList<int> &ids);
    QPushButton *addButton(const QString &name, const QString &caption, const std::function<void()> &action);

    AppContext &m_ctx;
    QPointer<BankBillForm> m_form;
    QSqlTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_filterColumn = nullptr;
    QComboBox *m_equalType = nullptr;
    QLineEdit *m_keyEdit = nullptr;
    QComboBox *m_order = nullptr;
    QCheckBox *m_desc = nullptr;
    QLineEdit *m_count = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    BatchRewritePanel *m_rewrite = nullptr;
    PrintSurface *m_givenSurface = nullptr;
    std::unique_ptr<PrinterSurface> m_printer;
    bool m_running = false;
    bool m_openExports = true;
};

// What the draft form's "批量打印" does: opens (or raises) the form's batch window, not modally;
// it is created on first use and released when closed.
TfrmMutiPrintCDHP *openDraftBatchWindow(BankBillForm &form);

} // namespace quillet
