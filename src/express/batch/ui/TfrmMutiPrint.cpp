/*
 * The batch waybill print window over the receiver table: a search row, a QSqlTableModel grid, a
 * column rewrite panel, and buttons to print, delete, import and export. ALoadGridData is the
 * central refresh: it gets matching IDs from listReceiverIds, limits the model to them, and
 * updates the counts and the note about grouped receivers; most commands call it after changing
 * data. Printing gathers the listed or selected IDs and passes them, with the check form's
 * document, to runBatchPrint. Import and string recognition come from static handlers, and
 * installBatchPrintCommands ties the window to the main window and the check form.
 */
#include "BatchGridExport.h"
#include "BatchRewritePanel.h"
#include "TfrmMutiPrint.h"
#include "TfrmMutiPrintCDHP.h"

#include "core/ui/Tfm_Main.h"

#include "bills/BillDocument.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/AppContext.h"
#include "core/Database.h"
#include "express/batch/WaybillBatch.h"
#include "express/persons/ReceiverList.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/ui/TfmCheckKDD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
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

namespace {

const QString kReceiverIdColumn = QStringLiteral("ID");

} // namespace

std::function<void(TfrmMutiPrint &)> &TfrmMutiPrint::importHandler()
{
    // One handler shared by every window. It stays empty until assigned, and while empty the
    // button shows "此功能尚未安装。".
    static std::function<void(TfrmMutiPrint &)> handler;
    return handler;
}

std::function<void(TfrmMutiPrint &)> &TfrmMutiPrint::recognitionHandler()
{
    static std::function<void(TfrmMutiPrint &)> handler;
    return handler;
}

TfrmMutiPrint::TfrmMutiPrint(AppContext &ctx, TfmCheckKDD *form, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_form(form)
{
    setObjectName(QStringLiteral("frmMutiPrint"));
    setWindowTitle(QStringLiteral("Tarnvik软件-批量打印快递单-收件人"));
    auto *layout = new QVBoxLayout(this);

    auto *search = new QHBoxLayout;
    m_filterFields = new QComboBox(this);
    m_filterFields->setObjectName(QStringLiteral("cbFilterFields"));
    m_equalType = new QComboBox(this);
    m_equalType->setObjectName(QStringLiteral("cbEqualType"));
    m_equalType->addItems({QStringLiteral("包含"), QStringLiteral("等于")});
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("keyEdit"));
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("edtOrder"));
    m_desc = new QCheckBox(QStringLiteral("倒序"), this);
    m_desc->setObjectName(QStringLiteral("ckDesc"));
    search->addWidget(m_filterFields);
    search->addWidget(m_equalType);
    search->addWidget(m_keyEdit);
    search->addWidget(m_order);
    search->addWidget(m_desc);
    layout->addLayout(search);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_model = new QSqlTableModel(this, ctx.db().connection());
    m_model->setTable(kReceiverTable);
    // OnFieldChange writes each edited cell to the database as soon as that cell's edit ends.
    m_model->setEditStrategy(QSqlTableModel::OnFieldChange);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    // The panel's rows callback always returns an empty list, so a rewrite here covers the whole
    // receiver table; done reloads the grid.
    m_rewrite = new BatchRewritePanel(ctx, m_model->tableName(), [this] { return QList<int>({}); }, [this] { ALoadGridData(); }, this);
    layout->addWidget(m_rewrite);

    auto *counts = new QHBoxLayout;
    m_listCount = new QLineEdit(QStringLiteral("0"), this);
    m_listCount->setObjectName(QStringLiteral("edtListCount"));
    m_listCount->setReadOnly(true);
    m_selectedCount = new QLineEdit(QStringLiteral("0"), this);
    m_selectedCount->setObjectName(QStringLiteral("edtSelectedCount"));
    m_selectedCount->setReadOnly(true);
    m_groupsNote = new QLabel(this);
    m_groupsNote->setObjectName(QStringLiteral("lbGroups"));
    counts->addWidget(m_listCount);
    counts->addWidget(m_selectedCount);
    counts->addWidget(m_groupsNote, 1);
    layout->addLayout(counts);

    const auto buttonRow = [&](QPushButton *b) { buttons->addWidget(b); };
    buttonRow(addButton(QStringLiteral("_btRefreash"), QStringLiteral("查 询"), [this] { ALoadGridData(); }));
    buttonRow(addButton(QStringLiteral("btAll"), QStringLiteral("全 部"), [this] {
        m_keyEdit->clear();
        ALoadGridData();
    }));
    buttonRow(addButton(QStringLiteral("btStartPrintAll"), QStringLiteral("3.【开始】批量打印列出条目"),
                        [this] { btStartPrintAllClick(); }));
    buttonRow(addButton(QStringLiteral("nPrintSel"), QStringLiteral("【批量打印选中】条目"), [this] { printSelected(); }));
    buttonRow(addButton(QStringLiteral("nPreview"), QStringLiteral("【预览】第1个"), [this] { previewFirst(); }));
    buttonRow(addButton(QStringLiteral("nSelectN"), QStringLiteral("选中前 N 条"), [this] { selectFirstN(); }));
    buttonRow(addButton(QStringLiteral("btDelSelect"), QStringLiteral("删除选中条目"), [this] { deleteSelected(); }));
    buttonRow(addButton(QStringLiteral("btDelListOut"), QStringLiteral("删除当前列出条目"), [this] { deleteListed(); }));
    buttonRow(addButton(QStringLiteral("btClear"), QStringLiteral("清空系统所有条目"), [this] { clearAll(); }));
    buttonRow(addButton(QStringLiteral("btFromStr"), QStringLiteral("识别复制串或输入"), [this] {
        if (recognitionHandler())
            recognitionHandler()(*this);
        else
            m_ctx.alert(QStringLiteral("此功能尚未安装。"));
    }));
    buttonRow(addButton(QStringLiteral("btFromExcel"), QStringLiteral("导入Excel "), [this] {
        if (importHandler())
            importHandler()(*this);
        else
            m_ctx.alert(QStringLiteral("此功能尚未安装。"));
        // The grid reloads after the import button whether or not a handler is installed.
        ALoadGridData();
    }));
    buttonRow(addButton(QStringLiteral("btToExcel"), QStringLiteral("导出到Excel(列出)"),
                        [this] { exportBatchGrid(m_ctx, m_grid, QStringLiteral("批量打印导出Excel"), m_openExports); }));
    buttonRow(addButton(QStringLiteral("btFillColumn"), QStringLiteral("批量填充列"), [this] { openRewritePanel(); }));
    buttonRow(addButton(QStringLiteral("btFirst"), QStringLiteral("|<"), [this] { m_grid->selectRow(0); }));
    buttonRow(addButton(QStringLiteral("btLast"), QStringLiteral(">|"),
                        [this] { m_grid->selectRow(m_model->rowCount() - 1); }));

    auto *help = new QHBoxLayout;
    const std::pair<QString, QString> tips[] = {
        {QStringLiteral("【怎样点击多选?】"), QStringLiteral("按住Ctrl或Shift键不放开，然后鼠标左键点击表格中的条目可选中多个条目！")},
        {QStringLiteral("【怎样仅打印选中条目?】"),
         QStringLiteral("选中要打印的条目后，鼠标右击它们，在弹出的菜单中点击“【批量打印选中】条目”")},
        {QStringLiteral("【怎样隐藏不用的数据列?】"),
         QStringLiteral("鼠标右击表格，在弹出的菜单中点击“【隐藏/显示】表格列”,把不需要的列加入到不需要的列表。")},
    };
    for (const auto &[caption, text] : tips) {
        auto *b = new QPushButton(caption, this);
        b->setFlat(true);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, text] { m_ctx.alert(text, QStringLiteral("Tarnvik提示")); });
        help->addWidget(b);
    }
    auto *other = new QPushButton(QStringLiteral("【批量打印其他注意】"), this);
    other->setFlat(true);
    other->setAutoDefault(false);
    connect(other, &QPushButton::clicked, this, [this] {
        m_ctx.alert(QStringLiteral("1.如果是从打印机后面链条自动走纸，打印前要添加和快递单一样大小的纸张规格，否则走纸会跳页。\r  "
                                   "添加纸张规格说明请参见手册或软件右侧在线服务中心【纸张设置】的网页链接；\r\r2.如果是从打印机前方平推进纸，"
                                   "请撕下快递单一张张放，打印一张退一张。"),
                    QStringLiteral("提示"));
    });
    help->addWidget(other);
    help->addStretch(1);
    layout->addLayout(help);

    connect(m_desc, &QCheckBox::toggled, this, [this] { ALoadGridData(); });
    connect(m_order, &QComboBox::activated, this, [this] { ALoadGridData(); });
    connect(m_keyEdit, &QLineEdit::returnPressed, this, [this] { ALoadGridData(); });
    // Cell edits keep the list count current without a full reload.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this] { m_listCount->setText(QString::number(m_model->rowCount())); });
    resize(900, 560);
    // The first load runs before the saved layout is applied, so the grid already has its columns
    // at that point.
    ALoadGridData();
    keepBatchWindowLayout(m_ctx, this, m_grid, [this] { printSelected(); }, [this] { deleteSelected(); });
}

TfrmMutiPrint::~TfrmMutiPrint() = default;

void TfrmMutiPrint::openRewritePanel()
{
    // The button toggles: a second click hides a panel that is already open.
    if (!m_rewrite->isHidden()) {
        m_rewrite->hide();
        return;
    }
    QStringList columns;
    // With no rows the column list stays empty, so open() shows its empty-list message and does
    // not open.
    if (m_model->rowCount() > 0)
        for (int i = 0; i < m_model->record().count(); ++i)
            columns << m_model->record().fieldName(i);
    m_rewrite->open(columns);
}

QPushButton *TfrmMutiPrint::addButton(const QString &name, const QString &caption, const std::function<void()> &action)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // action is copied into the lambda, so the caller's function object need not outlive the call.
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    m_buttons.insert(name.toUpper(), b);
    return b;
}

QPushButton *TfrmMutiPrint::button(const QString &name) const
{
    return m_buttons.value(name.toUpper());
}

void TfrmMutiPrint::rebuildFilterList()
{
    // The box is filled only once. After that it holds more than two entries, so later reloads
    // keep the user's choice.
    if (m_filterFields->count() > 2)
        return;
    QStringList entries{QStringLiteral("联系人|全称|电话"), QStringLiteral("电话|手机"), QStringLiteral("省|市|镇区")};
    // Model column 0 is left out of the single-column choices.
    for (int c = 1; c < m_model->columnCount(); ++c)
        entries << m_model->headerData(c, Qt::Horizontal).toString();
    m_filterFields->clear();
    m_filterFields->addItems(entries);
    m_filterFields->setCurrentIndex(0);
    // The sort box is also filled once, with ID first and then the receiver columns.
    if (m_order->count() == 0) {
        QStringList columns{kReceiverIdColumn};
        columns << receiverColumns();
        m_order->addItems(columns);
    }
}

void TfrmMutiPrint::ALoadGridData()
{
    // The counts are reset first, so an error return leaves them at 0.
    m_listCount->setText(QStringLiteral("0"));
    m_selectedCount->setText(QStringLiteral("0"));
    m_keyEdit->setText(m_keyEdit->text().trimmed());
    ReceiverListFilter filter;
    filter.fields = m_filterFields->currentText();
    // Index 1 is 等于; any other index, including no selection, means a contains search.
    filter.contains = m_equalType->currentIndex() != 1;
    filter.keyword = m_keyEdit->text();
    filter.order = m_order->currentText();
    filter.descending = m_desc->isChecked();
    QString error;
    const QList<int> ids = listReceiverIds(m_ctx.db(), filter, &error);
    if (!error.isEmpty()) {
        m_ctx.alert(QStringLiteral("错误，") + error);
        return;
    }
    // The rows found, by their (integer) IDs, in the order the search gave.
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    // The model is limited to the found IDs, so IDs 4 and 9 give ID in (4,9). With no IDs, 0>1
    // matches no row, so the grid shows nothing rather than the whole table.
    m_model->setFilter(ids.isEmpty() ? QStringLiteral("0>1") : QStringLiteral("ID in (") + idTexts.join(u',') + u')');
    // An unknown sort column has fieldIndex -1, which falls back to column 0.
    const int orderColumn = std::max(0, m_model->fieldIndex(filter.order.isEmpty() ? kReceiverIdColumn : filter.order));
    m_model->setSort(orderColumn, filter.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (!m_model->select()) {
        m_ctx.alert(QStringLiteral("错误，") + m_model->lastError().text());
        return;
    }
    // Every row is fetched, so rowCount, listedIds and printing cover all matches and not only the
    // model's first batch.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    m_listCount->setText(QString::number(m_model->rowCount()));
    rebuildFilterList();
    // UniqueConnection keeps repeated reloads from connecting the same slot more than once.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMutiPrint::updateSelectedCount, Qt::UniqueConnection);
    button(QStringLiteral("btStartPrintAll"))->setEnabled(m_model->rowCount() > 0);

    // Rows of other batch groups never show here: say so.
    int grouped = 0;
    QStringList names;
    // Sums the counts over the groups and collects their names. For example, groups A with 3 and B
    // with 2 give 另有5条收件人在批打分组[A，B]中.
    for (const auto &[name, count] : groupedReceiverCounts(m_ctx.db())) {
        grouped += count;
        names << name;
    }
    m_groupsNote->setText(grouped == 0 ? QString()
                                       : QStringLiteral("另有") + QString::number(grouped)
                                             + QStringLiteral("条收件人在批打分组[") + names.join(QStringLiteral("，"))
                                             + QStringLiteral("]中，不在本列表显示。"));
}

void TfrmMutiPrint::updateSelectedCount()
{
    const int n = int(m_grid->selectionModel()->selectedRows().size());
    m_selectedCount->setText(QString::number(n));
    button(QStringLiteral("nPrintSel"))->setText(n > 0 ? QStringLiteral("【批量打印选中】条目(") + QString::number(n) + QStringLiteral("条)")
                                                       : QStringLiteral("【批量打印选中】条目"));
}

QList<int> TfrmMutiPrint::listedIds() const
{
    QList<int> ids;
    const int idColumn = m_model->fieldIndex(kReceiverIdColumn);
    for (int r = 0; r < m_model->rowCount(); ++r)
        ids << m_model->data(m_model->index(r, idColumn)).toInt();
    return ids;
}

QList<int> TfrmMutiPrint::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    // Selection order follows the user's clicks; sorting the row numbers makes printing and
    // deleting follow grid order.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    const int idColumn = m_model->fieldIndex(kReceiverIdColumn);
    for (int r : rows)
        ids << m_model->data(m_model->index(r, idColumn)).toInt();
    return ids;
}

bool TfrmMutiPrint::columnShown(const QString &column) const
{
    const int c = m_model->fieldIndex(column);
    // A column counts as shown only if it exists, is not hidden, and is not at visual position 0.
    return c >= 0 && !m_grid->isColumnHidden(c) && m_grid->horizontalHeader()->visualIndex(c) > 0;
}

void TfrmMutiPrint::setColumnHidden(const QString &column, bool hidden)
{
    const int c = m_model->fieldIndex(column);
    if (c >= 0)
        m_grid->setColumnHidden(c, hidden);
}

QString TfrmMutiPrint::listCount() const
{
    return m_listCount->text();
}

QString TfrmMutiPrint::selectedCount() const
{
    return m_selectedCount->text();
}

QString TfrmMutiPrint::groupsNote() const
{
    return m_groupsNote->text();
}

bool TfrmMutiPrint::SendToCheckByID(int id)
{
    if (!m_form)
        return false;
    QString error;
    // A query error and a missing row are handled apart: error text means the lookup failed, and
    // no row means the ID is gone.
    const std::optional<BatchRow> row = loadReceiverRow(m_ctx.db(), id, &error);
    if (!error.isEmpty()) {
        m_ctx.alert(QStringLiteral("错误，") + error);
        return false;
    }
    if (!row) {
        m_ctx.alert(vanishedRowMessage(id));
        return false;
    }
    // Only columns that columnShown accepts for this grid are pushed into the form.
    pushReceiverRow(m_form->document(), *row, [this](const QString &c) { return columnShown(c); });
    return true;
}

BatchRunReport TfrmMutiPrint::printIds(const QList<int> &ids)
{
    BatchRunReport report;
    // m_running stops a second run from starting while processEvents in the progress callback
    // handles another click.
    if (!m_form || m_running)
        return report;
    m_running = true;
    QPushButton *start = button(QStringLiteral("btStartPrintAll"));
    start->setEnabled(false);
    m_grid->setEnabled(false);
    // On every return path the guard clears m_running, re-enables the grid, and re-enables start
    // only if rows remain.
    const auto restore = qScopeGuard([&] {
        m_running = false;
        start->setEnabled(m_model->rowCount() > 0);
        m_grid->setEnabled(true);
    });

    // A surface set from outside is used as it is. Otherwise a printer surface for the current
    // printer is made and kept in m_printer after this call returns.
    PrintSurface *surface = m_givenSurface;
    if (!surface) {
        m_printer = std::make_unique<PrinterSurface>(m_ctx.CurrentPrinterName);
        surface = m_printer.get();
    }
    PrintEngine engine(m_ctx, *surface);
    BillDocument &doc = m_form->document();
    BatchRunSpec spec = waybillRunSpec(m_ctx.db(), m_form->currentTemplateId(), doc.templateName(), ids,
                                       [this](const QString &c) { return columnShown(c); });
    std::unique_ptr<QProgressDialog> progress;
    // Only runs of more than 20 IDs get a progress dialog, and it appears after 500 ms. The
    // callback returns false once Cancel has been pressed.
    if (ids.size() > 20) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在批量打印…"), QStringLiteral("取消"), 0,
                                                     int(ids.size()), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        spec.progress = [&progress](int done, int) {
            progress->setValue(done);
            // processEvents keeps the dialog repainting and its Cancel button clickable during the
            // run.
            QCoreApplication::processEvents();
            return !progress->wasCanceled();
        };
    }
    report = runBatchPrint(m_ctx, engine, doc, spec);
    if (!report.message.isEmpty())
        m_ctx.alert(report.message);
    return report;
}

BatchRunReport TfrmMutiPrint::btStartPrintAllClick()
{
    return printIds(listedIds());
}

BatchRunReport TfrmMutiPrint::printSelected()
{
    return printIds(selectedIds());
}

void TfrmMutiPrint::previewFirst()
{
    const QList<int> ids = listedIds();
    if (ids.isEmpty() || !m_form)
        return;
    // The window hides only when the first row reached the check form.
    if (SendToCheckByID(ids.first()))
        hide();
}

void TfrmMutiPrint::selectFirstN()
{
    const QString answer =
        m_ctx.giveMeAnValue(QStringLiteral("输入重复打印的张数"), QStringLiteral("1"), QStringLiteral("INTEGER")).trimmed();
    if (answer.isEmpty())
        return;
    bool ok = false;
    const int n = answer.toInt(&ok);
    // Zero is accepted and just clears the selection. N above the row count selects every row, so
    // 50 on 30 rows selects 30.
    if (!ok || n < 0) {
        m_ctx.alert(QStringLiteral("输入错误的数字！"));
        return;
    }
    m_grid->clearSelection();
    const int rows = std::min(n, m_model->rowCount());
    if (rows > 0)
        m_grid->selectionModel()->select(QItemSelection(m_model->index(0, 0), m_model->index(rows - 1, 0)),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    updateSelectedCount();
}

void TfrmMutiPrint::deleteSelected()
{
    const QList<int> ids = selectedIds();
    // The grid reloads only when a delete was attempted, not when the list was empty or the user
    // said no.
    if (deleteBatchRows(m_ctx, kReceiverTable, kReceiverIdColumn, ids,
                        QStringLiteral("确认要删除选中的") + QString::number(ids.size()) + QStringLiteral("个收件条目吗？")))
        ALoadGridData();
}

void TfrmMutiPrint::deleteListed()
{
    const QList<int> ids = listedIds();
    if (deleteBatchRows(m_ctx, kReceiverTable, kReceiverIdColumn, ids,
                        QStringLiteral("确认要删除当前列出的") + QString::number(ids.size()) + QStringLiteral("个收件条目吗？")))
        ALoadGridData();
}

void TfrmMutiPrint::clearAll()
{
    if (!m_ctx.alert(QStringLiteral("提示：确认要【清空系统所有列表】的收件人吗？清除后流水ID后会重置，清除操作将无法恢复！"),
                     QStringLiteral("确认"), true))
        return;
    QString error;
    if (!clearBatchTable(m_ctx.db(), kReceiverTable, &error))
        m_ctx.alert(QStringLiteral("清空失败！") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                    QStringLiteral("确认"));
    // Reloads even after a failed clear, so the grid shows what is left.
    ALoadGridData();
}

void closeBatchPrintWindows()
{
    // Closes every top-level window of either batch kind; the main window's closeBatchPrint
    // command calls this.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmMutiPrint *>(w) || qobject_cast<TfrmMutiPrintCDHP *>(w))
            w->close();
}

void reloadBatchPrintWindows()
{
    // Only TfrmMutiPrint windows reload; TfrmMutiPrintCDHP windows are left as they are.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TfrmMutiPrint *>(w))
            window->ALoadGridData();
}

void installBatchPrintCommands(Tfm_Main *main)
{
    if (main)
        main->setCommandHandler(QStringLiteral("closeBatchPrint"), [] { closeBatchPrintWindows(); });
    // At most one window per check form, found as its direct child, so reopening reuses the window
    // with its search and layout. It is reloaded every time it is shown.
    TfmCheckKDD::batchHandler() = [](TfmCheckKDD &form) {
        // Created on first use from the form and kept with it.
        auto *window = form.findChild<TfrmMutiPrint *>(QString(), Qt::FindDirectChildrenOnly);
        if (!window)
            window = new TfrmMutiPrint(form.context(), &form, &form);
        window->ALoadGridData();
        // Application modal, so the rest of the program waits until the batch window closes.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->raise();
    };
}

} // namespace quillet
