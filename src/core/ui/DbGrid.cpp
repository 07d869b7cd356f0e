#include "DbGrid.h"

#include "WindowState.h"
#include "core/AppContext.h"
#include "core/Schema.h"
#include "core/sheets/SheetWriter.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

DbGrid::DbGrid(AppContext &ctx, QWidget *parent) : QTableView(parent), m_ctx(ctx), m_model(new QSqlQueryModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
}

bool DbGrid::setSource(const QString &table, const QString &keyColumn)
{
    const TableDef *t = findTable(table);
    if (!t || !t->column(keyColumn))
        return false;
    m_table = t->name;
    m_key = t->column(keyColumn)->name;
    return true;
}

bool DbGrid::openQuery(const QString &sql, const QVariantList &values, QString *error)
{
    m_sql = sql;
    m_values = values;
    QSqlQuery q = m_ctx.db().query();
    QString err;
    if (!m_ctx.db().run(q, sql, values, &err)) {
        m_model->clear();
        if (error)
            *error = err;
        return false;
    }
    m_model->setQuery(std::move(q));
    while (m_model->canFetchMore())
        m_model->fetchMore();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->record().fieldName(c);
        m_model->setHeaderData(c, Qt::Horizontal, m_captions.value(field, field));
    }
    if (!m_section.isEmpty())
        GridColsWidthLoad(m_ctx, this, m_section);
    return true;
}

void DbGrid::refresh()
{
    if (!m_sql.isEmpty())
        openQuery(m_sql, m_values);
}

int DbGrid::rowCount() const
{
    return m_model->rowCount();
}

QSqlRecord DbGrid::record(int row) const
{
    return m_model->record(row);
}

QVariant DbGrid::value(int row, const QString &column) const
{
    return m_model->record(row).value(column);
}

int DbGrid::columnOf(const QString &field) const
{
    return m_model->record().indexOf(field);
}

void DbGrid::setCaptions(const QHash<QString, QString> &captions)
{
    m_captions = captions;
}

QList<int> DbGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

int GridSelectedFetch(DbGrid *grid, const QString &column, QVariantList &keys)
{
    keys.clear();
    if (column.trimmed().isEmpty()) {
        grid->ctx().alert(QStringLiteral("DBGrid记录选取失败~") + QStringLiteral("没有指定列名~"));
        return 0;
    }
    const int c = grid->columnOf(column);
    if (c < 0) {
        grid->ctx().alert(QStringLiteral("DBGrid记录选取失败~") + column);
        return 0;
    }
    for (int row : grid->selectedRowNumbers()) {
        const QVariant v = grid->sqlModel()->record(row).value(c);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        keys << v;
    }
    if (!keys.isEmpty()) // the current row goes to the last selected one; the selection stays
        grid->selectionModel()->setCurrentIndex(grid->model()->index(grid->selectedRowNumbers().last(), 0),
                                                QItemSelectionModel::NoUpdate);
    return int(keys.size());
}

QString keyListText(const QVariantList &keys, const QString &kind)
{
    const bool text = kind.toUpper() == u"STR";
    QStringList parts;
    for (const QVariant &k : keys)
        parts << (text ? u'\'' + k.toString() + u'\'' : k.toString());
    return parts.join(u',');
}

namespace {

bool deleteKeys(AppContext &ctx, const QString &table, const QString &key, const QVariantList &keys, int *deleted,
                QString *error)
{
    *deleted = 0;
    const QString t = Database::quoteIdentifier(table);
    const QString k = Database::quoteIdentifier(key);
    return ctx.db().transaction(
        [&](QString *err) {
            // In slices, to stay below the limit on bound values.
            for (qsizetype from = 0; from < keys.size(); from += 500) {
                const QVariantList part = keys.mid(from, 500);
                QStringList marks(part.size(), QStringLiteral("?"));
                int rows = 0;
                if (!ctx.db().exec(QStringLiteral("delete from ") + t + QStringLiteral(" where ") + k
                                       + QStringLiteral(" in(") + marks.join(u',') + u')',
                                   part, err, &rows))
                    return false;
                *deleted += rows;
            }
            return true;
        },
        error);
}

} // namespace

int GridSelectedDelete(DbGrid *grid, const QString &label)
{
    AppContext &ctx = grid->ctx();
    QVariantList keys;
    const int n = GridSelectedFetch(grid, grid->keyColumn(), keys);
    if (n == 0 || grid->table().isEmpty())
        return 0;
    const QString word = label.isEmpty() ? QStringLiteral("数据记录") : label;
    if (!ctx.alert(QStringLiteral("确认要删除所选中的") + QString::number(n) + QStringLiteral("个") + word
                       + QStringLiteral("吗?"),
                   QStringLiteral("删除确认"), true))
        return 0;
    int deleted = 0;
    QString err;
    if (!deleteKeys(ctx, grid->table(), grid->keyColumn(), keys, &deleted, &err)) {
        ctx.alert(QStringLiteral("删除失败，错误=") + err);
        return 0;
    }
    ctx.alert(QString::number(deleted) + QStringLiteral("个") + word + QStringLiteral("删除成功！"),
              QStringLiteral("提示"));
    return deleted;
}

int GridDeleteCurrentList(DbGrid *grid)
{
    AppContext &ctx = grid->ctx();
    if (!ctx.alert(QStringLiteral("此操作将删除当前查询到的所有记录，确定删除吗？"), QStringLiteral("警告"), true))
        return 0;
    const int c = grid->columnOf(grid->keyColumn());
    if (c < 0 || grid->table().isEmpty()) {
        ctx.alert(QStringLiteral("删除出现异常！"));
        return 0;
    }
    QVariantList keys;
    for (int r = 0; r < grid->rowCount(); ++r)
        keys << grid->sqlModel()->record(r).value(c);
    int deleted = 0;
    QString err;
    if (!deleteKeys(ctx, grid->table(), grid->keyColumn(), keys, &deleted, &err)) {
        ctx.alert(QStringLiteral("删除出现异常！") + err);
        return 0;
    }
    ctx.alert(QString::number(deleted) + QStringLiteral("条记录删除成功！"));
    return deleted;
}

QString ExportGrid2Excel(DbGrid *grid, const QString &caption, bool open)
{
    AppContext &ctx = grid->ctx();
    if (grid->rowCount() == 0) {
        ctx.alert(QStringLiteral("没有可导出的数据~"));
        return {};
    }
    // Header and values follow the columns as the grid shows them: visual order, hidden ones left out.
    QList<int> columns;
    const QHeaderView *h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!grid->isColumnHidden(logical))
            columns << logical;
    }
    QStringList header;
    for (int c : columns)
        header << grid->sqlModel()->headerData(c, Qt::Horizontal).toString();
    QList<QStringList> rows;
    rows.reserve(grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << grid->sqlModel()->index(r, c).data(Qt::DisplayRole).toString();
        rows << row;
    }
    const QString dir = ctx.getRunPath() + QStringLiteral("Temp/Export/");
    QDir().mkpath(dir);
    QString name = caption.isEmpty() ? QStringLiteral("导出") : caption;
    for (QChar bad : QStringLiteral("/\\:*?\"<>|"))
        name.replace(bad, u'_');
    const QString path =
        dir + name + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
    QString err;
    if (!writeXlsx(path, header, rows, &err, name.left(31))) {
        ctx.alert(QStringLiteral("数据导出Excel出错,错误提示:") + err);
        return {};
    }
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

void GridColsConfigration(DbGrid *grid, const QString &name)
{
    AppContext &ctx = grid->ctx();
    QDialog dlg(grid);
    dlg.setObjectName(QStringLiteral("TfrmGridColumns"));
    dlg.setWindowTitle(QStringLiteral("【显示/隐藏】数据列"));
    auto *list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lbColumns"));
    for (int c = 0; c < grid->sqlModel()->columnCount(); ++c) {
        auto *item = new QListWidgetItem(grid->sqlModel()->headerData(c, Qt::Horizontal).toString(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (int c = 0; c < list->count(); ++c) {
        const bool shown = list->item(c)->checkState() == Qt::Checked;
        grid->setColumnHidden(c, !shown);
        if (shown && grid->columnWidth(c) < 1)
            grid->setColumnWidth(c, 80);
    }
    GridColsWidthSave(ctx, grid, name);
}

void ComboBoxDeleteByText(QComboBox *box, const QString &text)
{
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemText(i) == text)
            box->removeItem(i);
}

} // namespace quillet
