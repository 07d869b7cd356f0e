/*
 * Runs the acceptance-draft batch window: a QSqlTableModel over the draft batch table, edited in
 * place, whose rows are limited by an ID list that listDraftIds builds from the search boxes.
 * listRows is the one refresh path: it recomputes the IDs, reselects, updates the count box and
 * the print button, and most actions that add, number or delete rows call it afterwards. Printing
 * turns the listed or selected IDs into a run spec and hands it, with the draft form's document,
 * to runBatchPrint. m_running blocks a second job while one is in progress. Each form keeps a
 * single window as a direct child.
 */
#include "BatchGridExport.h"
#include "BatchRewritePanel.h"
#include "TfrmMutiPrintCDHP.h"

#include "DraftPicking.h"
#include "TfrmImportMatchCDHP.h"

#include "bills/BillDocument.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/forms/ui/BankBillForm.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "core/AppContext.h"
#include "core/Database.h"
#include "express/batch/DraftBatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

std::function<void(TfrmMutiPrintCDHP &)> &TfrmMutiPrintCDHP::importHandler()
{
    // A function-local static, so one handler is shared by every draft batch window. It stays
    // empty until something assigns it, and the import button then falls back to
    // TfrmImportMatchCDHP.
    static std::function<void(TfrmMutiPrintCDHP &)> handler;
    return handler;
}

TfrmMutiPrintCDHP::TfrmMutiPrintCDHP(AppContext &ctx, BankBillForm *form, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_form(form)
{
    setObjectName(QStringLiteral("frmMutiPrintCDHP"));
    setWindowTitle(QStringLiteral("Tarnvik软件-批量打印承兑汇票"));
    auto *layout = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("列关键字过滤："), this));
    m_filterColumn = new QComboBox(this);
    m_filterColumn->setObjectName(QStringLiteral("cbFilterFields"));
    m_filterColumn->addItems(draftFilterColumns());
    m_equalType = new QComboBox(this);
    m_equalType->setObjectName(QStringLiteral("cbEqualType"));
    m_equalType->addItems({QStringLiteral("包含"), QStringLiteral("等于")});
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("keyEdit"));
    m_keyEdit->setPlaceholderText(QStringLiteral("输入查询关键字"));
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("edtOrderBy"));
    m_desc = new QCheckBox(QStringLiteral("倒序"), this);
    m_desc->setObjectName(QStringLiteral("ckDESC"));
    m_count = new QLineEdit(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("edtSelectCount"));
    m_count->setReadOnly(true);
    // The same three filter widgets are listed again in listRows, which turns them yellow while a
    // key is set.
    for (QWidget *w : std::initializer_list<QWidget *>{m_filterColumn, m_equalType, m_keyEdit})
        search->addWidget(w);
    search->addWidget(new QLabel(QStringLiteral("排序列:"), this));
    search->addWidget(m_order);
    search->addWidget(m_desc);
    search->addWidget(new QLabel(QStringLiteral("列总表记录数:"), this));
    search->addWidget(m_count);
    search->addWidget(new QLabel(QStringLiteral("个!"), this));
    layout->addLayout(search);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("【技巧】：1、按住Ctrl+鼠标左击同时选中多条记录;"), this));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(198,216,244); selection-color: black; }"));
    // OnFieldChange writes each edited cell to the table as soon as the edit leaves that field. No
    // separate save step exists.
    m_model = new QSqlTableModel(this, ctx.db().connection());
    m_model->setTable(kDraftBatchTable);
    m_model->setEditStrategy(QSqlTableModel::OnFieldChange);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    // The panel gets two callbacks: one returns the currently listed IDs as the rows to rewrite,
    // and the other re-lists the grid after the panel writes.
    m_rewrite = new BatchRewritePanel(ctx, m_model->tableName(), [this] { return QList<int>(listedIds()); }, [this] { listRows(); }, this);
    layout->addWidget(m_rewrite);

    // Captures the local buttons layout by reference, so it is only usable while the constructor
    // runs.
    const auto add = [&](const QString &name, const QString &caption, const std::function<void()> &action) {
        buttons->addWidget(addButton(name, caption, action));
    };
    add(QStringLiteral("btStartPrint"), QStringLiteral("批量打印所有记录"), [this] { printAll(); });
    add(QStringLiteral("btSelPrint"), QStringLiteral("打印打选中记录"), [this] { printSelected(); });
    add(QStringLiteral("btQur"), QStringLiteral("查询(&Q)"), [this] { listRows(); });
    add(QStringLiteral("btAll"), QStringLiteral("全部(&A)"), [this] {
        m_keyEdit->clear();
        listRows();
    });
    add(QStringLiteral("btFromHistory"), QStringLiteral("来自保存票据.."), [this] { addFromHistory(); });
    add(QStringLiteral("btFromExcel"), QStringLiteral("导入Excel.."), [this] {
        if (importHandler()) {
            importHandler()(*this);
        } else {
            TfrmImportMatchCDHP import(m_ctx, this);
            import.exec();
        }
    });
    add(QStringLiteral("btToExcel"), QStringLiteral("导出到Excel.."),
        [this] { exportBatchGrid(m_ctx, m_grid, QStringLiteral("批量打印导出"), m_openExports); });
    add(QStringLiteral("btFillColumn"), QStringLiteral("批填列"), [this] { openRewritePanel(); });
    add(QStringLiteral("btFromWrite"), QStringLiteral("输入一条.."), [this] { addTypedRow(); });
    add(QStringLiteral("nInputDH"), QStringLiteral("登记票据编号"), [this] { writeNumbers(); });
    add(QStringLiteral("btDelSelect"), QStringLiteral("删除选中"), [this] { deleteSelected(); });
    add(QStringLiteral("btClearCurrent"), QStringLiteral("删除列出所有"), [this] { deleteListed(); });
    add(QStringLiteral("btClear"), QStringLiteral("清空系统所有"), [this] { clearAll(); });
    add(QStringLiteral("btFirst"), QStringLiteral("|<"), [this] { m_grid->selectRow(0); });
    // Selects the model's last row, so after a full fetch this is the last listed entry.
    add(QStringLiteral("btLast"), QStringLiteral(">|"), [this] { m_grid->selectRow(m_model->rowCount() - 1); });

    connect(m_desc, &QCheckBox::toggled, this, [this] { listRows(); });
    connect(m_order, &QComboBox::activated, this, [this] { listRows(); });
    connect(m_keyEdit, &QLineEdit::returnPressed, this, [this] { listRows(); });
    // Keeps the count box current when cells change through editing, between full re-lists.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_count->setText(QString::number(m_model->rowCount())); });
    resize(960, 560);
    // The first listRows runs while m_order is still empty, so the first listing sorts by ID. That
    // same call then fills the order box.
    listRows();
    keepBatchWindowLayout(m_ctx, this, m_grid, [this] { printSelected(); }, [this] { deleteSelected(); });
}

TfrmMutiPrintCDHP::~TfrmMutiPrintCDHP() = default;

void TfrmMutiPrintCDHP::openRewritePanel()
{
    // The button toggles the panel: pressing it while the panel is visible only hides it.
    if (!m_rewrite->isHidden()) {
        m_rewrite->hide();
        return;
    }
    QStringList columns;
    // Column names are collected only when rows are listed; with an empty list the panel opens
    // with no columns.
    if (m_model->rowCount() > 0)
        for (int i = 0; i < m_model->record().count(); ++i)
            columns << m_model->record().fieldName(i);
    m_rewrite->open(columns);
}

QPushButton *TfrmMutiPrintCDHP::addButton(const QString &name, const QString &caption, const std::function<void()> &action)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    // Keys are stored upper-cased so button() finds "btStartPrint" whatever case is passed. A
    // repeated name replaces the earlier entry.
    m_buttons.insert(name.toUpper(), b);
    return b;
}

QPushButton *TfrmMutiPrintCDHP::button(const QString &name) const
{
    return m_buttons.value(name.toUpper());
}

QString TfrmMutiPrintCDHP::listCount() const
{
    return m_count->text();
}

void TfrmMutiPrintCDHP::listRows()
{
    const QString key = m_keyEdit->text().trimmed();
    // Writes the trimmed key back so the box shows exactly what was searched.
    m_keyEdit->setText(key);
    QString error;
    // The third argument is true unless "等于" (index 1) is chosen, so index 0, "包含", asks for a
    // contains match. A non-empty error aborts before the grid changes.
    const QList<int> ids = listDraftIds(m_ctx.db(), m_filterColumn->currentText(), m_equalType->currentIndex() != 1, key,
                                        m_order->currentText(), m_desc->isChecked(), &error);
    if (!error.isEmpty()) {
        m_ctx.alert(QStringLiteral("错误，") + error);
        return;
    }
    // The boxes turn yellow while a filter is on.
    const QString colour = key.isEmpty() ? QString() : QStringLiteral("background-color: yellow;");
    for (QWidget *w : std::initializer_list<QWidget *>{m_filterColumn, m_equalType, m_keyEdit})
        w->setStyleSheet(colour);
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    // Each ID is joined into a filter, so ids 3, 7 and 12 give "ID in (3,7,12)". An empty list
    // uses "0>1", which matches nothing, because "ID in ()" is not valid SQL.
    m_model->setFilter(ids.isEmpty() ? QStringLiteral("0>1") : QStringLiteral("ID in (") + idTexts.join(u',') + u')');
    // An empty order box sorts by ID. fieldIndex returns -1 for a name the model lacks, and max
    // clamps that to column 0.
    const int orderColumn = std::max(0, m_model->fieldIndex(m_order->currentText().isEmpty() ? QStringLiteral("ID")
                                                                                              : m_order->currentText()));
    m_model->setSort(orderColumn, m_desc->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (!m_model->select()) {
        m_ctx.alert(QStringLiteral("错误，") + m_model->lastError().text());
        return;
    }
    // Fetches every row, so rowCount, listedIds and printAll cover the whole filtered list and not
    // just the first fetched chunk.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    m_count->setText(QString::number(m_model->rowCount()));
    button(QStringLiteral("btStartPrint"))->setEnabled(m_model->rowCount() > 0);
    // The order box is filled once, from the table's column names. Signals are blocked so that
    // adding items does not trigger another listing.
    if (m_order->count() == 0) {
        const QSignalBlocker block(m_order);
        m_order->addItems(m_ctx.db().columnNames(kDraftBatchTable));
        m_order->setMaxVisibleItems(25);
    }
}

QList<int> TfrmMutiPrintCDHP::listedIds() const
{
    QList<int> ids;
    const int c = m_model->fieldIndex(QStringLiteral("ID"));
    // IDs are returned in grid order, which already reflects the chosen sort.
    for (int r = 0; r < m_model->rowCount(); ++r)
        ids << m_model->data(m_model->index(r, c)).toInt();
    return ids;
}

QList<int> TfrmMutiPrintCDHP::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    // Sorts the selected rows by grid position, so the print order follows the list and not the
    // click order; selecting rows 5 then 2 gives rows 2, 5.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    const int c = m_model->fieldIndex(QStringLiteral("ID"));
    for (int r : rows)
        ids << m_model->data(m_model->index(r, c)).toInt();
    return ids;
}

BatchRunReport TfrmMutiPrintCDHP::printIds(const QList<int> &ids)
{
    BatchRunReport report;
    // Returns an empty report if the form has been destroyed (the QPointer is then null) or a job
    // is already running.
    if (!m_form || m_running)
        return report;
    m_running = true;
    m_grid->setEnabled(false);
    // The guard clears m_running and re-enables the grid on every exit from this method.
    const auto restore = qScopeGuard([&] {
        m_running = false;
        m_grid->setEnabled(true);
    });
    // A surface set with setPrintSurface takes precedence. Otherwise a new PrinterSurface for the
    // main window's current printer is created, and it replaces the previous one in m_printer.
    PrintSurface *surface = m_givenSurface;
    if (!surface) {
        m_printer = std::make_unique<PrinterSurface>(m_ctx.CurrentPrinterName);
        surface = m_printer.get();
    }
    PrintEngine engine(m_ctx, *surface);
    BillDocument &doc = m_form->document();
    BatchRunSpec spec = draftRunSpec(m_ctx.db(), m_form->currentTemplateId(), doc.templateName(), ids);
    std::unique_ptr<QProgressDialog> progress;
    // The progress dialog appears only for more than 20 IDs, and only once the run lasts 500 ms.
    // The callback returns false after Cancel to stop the run, and processEvents keeps the Cancel
    // button responsive. It captures progress by reference, which is valid because spec is used
    // only within this call.
    if (ids.size() > 20) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在批量打印…"), QStringLiteral("取消"), 0,
                                                     int(ids.size()), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        spec.progress = [&progress](int done, int) {
            progress->setValue(done);
            QCoreApplication::processEvents();
            return !progress->wasCanceled();
        };
    }
    report = runBatchPrint(m_ctx, engine, doc, spec);
    if (!report.message.isEmpty())
        m_ctx.alert(report.message);
    return report;
}

BatchRunReport TfrmMutiPrintCDHP::printAll()
{
    return printIds(listedIds());
}

BatchRunReport TfrmMutiPrintCDHP::printSelected()
{
    const QList<int> ids = selectedIds();
    // With nothing selected, the user gets an alert and no job starts.
    if (ids.isEmpty()) {
        m_ctx.alert(kNothingSelectedToPrint);
        return {};
    }
    return printIds(ids);
}

void TfrmMutiPrintCDHP::addFromHistory()
{
    // The picker may be null. The list is refreshed either way, so drafts the picker added become
    // visible.
    if (TfmSearchHistory *picker = openDraftPicking(m_ctx, QString(), this))
        picker->exec();
    listRows();
}

void TfrmMutiPrintCDHP::addTypedRow()
{
    // The new row takes the form's template name, or an empty one if the form is gone, plus
    // today's date and an amount of '0'.
    const QString templateName = m_form ? m_form->document().templateName() : QString();
    QString error;
    if (!m_ctx.db().exec(QStringLiteral("insert into MultiPrintCDHP(模板种类,出票日期,金额) values(?,?,'0')"),
                         {templateName, toDbDate(QDate::currentDate())}, &error)) {
        m_ctx.alert(QStringLiteral("错误，") + error);
        return;
    }
    listRows();
    m_grid->selectRow(m_model->rowCount() - 1);
    m_grid->setFocus();
}

void TfrmMutiPrintCDHP::writeNumbers()
{
    QList<int> ids = selectedIds();
    // With no selection, falls back to the row of the current cell.
    if (ids.isEmpty() && m_grid->currentIndex().isValid())
        ids << m_model->data(m_model->index(m_grid->currentIndex().row(), m_model->fieldIndex(QStringLiteral("ID")))).toInt();
    if (ids.isEmpty())
        return;
    QString answer;
    // For a single entry, the prompt is prefilled with that entry's current 票据编号, found by its
    // position among the listed IDs. For several entries it asks for the starting number of the
    // first.
    if (ids.size() == 1) {
        const int row = int(listedIds().indexOf(ids.first()));
        const QString current =
            row < 0 ? QString() : m_model->data(m_model->index(row, m_model->fieldIndex(QStringLiteral("票据编号")))).toString();
        answer = m_ctx.giveMeAnValue(QStringLiteral("补录,输入实际打印票据的票据编号:"), current, QStringLiteral("string"));
    } else {
        answer = m_ctx.giveMeAnValue(QStringLiteral("输入第1个条目的的票据编号[起始号](可含首尾字母哦):"), {},
                                     QStringLiteral("string"));
    }
    // A blank answer cancels without writing anything.
    if (answer.trimmed().isEmpty())
        return;
    QString error;
    if (!writeDraftNumbers(m_ctx.db(), ids, answer.trimmed(), &error))
        m_ctx.alert(error.isEmpty() ? QStringLiteral("登记票据编号失败！") : error, QStringLiteral("错误"));
    listRows();
}

void TfrmMutiPrintCDHP::deleteSelected()
{
    const QList<int> ids = selectedIds();
    // The confirmation text carries the selected count, and the grid re-lists only when
    // deleteBatchRows returns true.
    if (deleteBatchRows(m_ctx, kDraftBatchTable, QStringLiteral("ID"), ids,
                        QStringLiteral("确认要删除选中的") + QString::number(ids.size()) + QStringLiteral("个批打条目吗？")))
        listRows();
}

void TfrmMutiPrintCDHP::deleteListed()
{
    const QList<int> ids = listedIds();
    if (deleteBatchRows(m_ctx, kDraftBatchTable, QStringLiteral("ID"), ids,
                        QStringLiteral("确认要删除列出的") + QString::number(ids.size()) + QStringLiteral("个批打条目吗？")))
        listRows();
}

void TfrmMutiPrintCDHP::clearAll()
{
    // Two confirmations are required before the whole table is emptied, including rows hidden by
    // the filter. The grid is re-listed even if the delete fails.
    if (!m_ctx.alert(QStringLiteral("提示：确认要删除系统所有条目吗（包括未列出的）？"), QStringLiteral("确认"), true))
        return;
    if (!m_ctx.alert(QStringLiteral("再次警告：确认要清空系统所有批打条目吗（无法找回）？"), QStringLiteral("确认"), true))
        return;
    QString error;
    if (!m_ctx.db().exec(QStringLiteral("delete from MultiPrintCDHP"), {}, &error))
        m_ctx.alert(QStringLiteral("清空失败！") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                    QStringLiteral("确认"));
    listRows();
}

TfrmMutiPrintCDHP *openDraftBatchWindow(BankBillForm &form)
{
    // Only a direct child is looked up, so each form has at most one window. WA_DeleteOnClose
    // frees it on close, and the next call creates a fresh one.
    auto *window = form.findChild<TfrmMutiPrintCDHP *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new TfrmMutiPrintCDHP(form.context(), &form, &form);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    return window;
}

} // namespace quillet
