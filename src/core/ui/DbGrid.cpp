#include "DbGrid.h"

#include "TfrmGridConfig.h"

#include "WindowState.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Schema.h"
#include "core/sheets/SheetWriter.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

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
    horizontalHeader()->setResizeContentsPrecision(300); // rows measured when a column is fitted
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_settingWidths)
            return;
        // A width of the clerk's: kept as it is, the name column no longer follows the window.
        m_widthsChanged = true;
        m_stretchBase = -1;
    });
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
    // Widths the clerk dragged survive a new listing of the same columns.
    QHash<QString, int> kept;
    if (m_widthsChanged)
        for (int c = 0; c < m_model->columnCount(); ++c)
            kept.insert(m_model->record().fieldName(c), isColumnHidden(c) ? -1 : columnWidth(c));
    m_settingWidths = true; // the model reset resizes every section
    m_stretchBase = -1;
    const auto failed = [&](const QString &err) {
        m_model->clear();
        m_fitted.clear();
        m_settingWidths = false;
        if (error)
            *error = err;
        emit listed();
        return false;
    };
    QSqlQuery q = m_ctx.db().query();
    QString err;
    if (!m_ctx.db().run(q, sql, values, &err))
        return failed(err);
    m_model->setQuery(std::move(q));
    while (m_fetchAll && m_model->canFetchMore())
        m_model->fetchMore();
    if (const QSqlError e = m_model->lastError(); e.isValid()) // a row that could not be read
        return failed(e.text().trimmed().isEmpty() ? QStringLiteral("database error") : e.text());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->record().fieldName(c);
        m_model->setHeaderData(c, Qt::Horizontal, m_captions.value(field, field));
    }
    applyWidths(kept);
    emit listed();
    return true;
}

void DbGrid::applyWidths(const QHash<QString, int> &kept)
{
    // Config.ini keeps a width per column under the grid's name (GridColsWidthSave); a column
    // without a key is fitted rather than given a fixed default.
    const int n = m_model->columnCount();
    QList<int> saved(n, 0);
    if (!m_section.isEmpty()) {
        const IniFile &ini = m_ctx.OpenUserIniFile();
        const QString section = m_section.toUpper();
        const QString prefix = objectName().toUpper() + QStringLiteral(".W");
        for (int c = 0; c < n; ++c)
            if (const QString key = prefix + QString::number(c); ini.contains(section, key)) {
                const int w = ini.intValue(section, key, -1);
                saved[c] = w > 0 ? w : -1;
            }
    }
    m_fitted.clear();
    m_settingWidths = true;
    for (int c = 0; c < n; ++c) {
        const int w = kept.value(m_model->record().fieldName(c), saved[c]);
        if (w == 0) {
            m_fitted << c;
            continue;
        }
        setColumnHidden(c, w < 0);
        if (w > 0)
            setColumnWidth(c, w);
    }
    m_settingWidths = false;
    m_widthsChanged = !kept.isEmpty();
    fitColumns();
}

void DbGrid::fitColumns()
{
    m_settingWidths = true;
    for (int c : std::as_const(m_fitted))
        if (c < m_model->columnCount() && !isColumnHidden(c)) {
            const int header = horizontalHeader()->sectionSizeHint(c);
            const int content = std::min(sizeHintForColumn(c), m_maxFitted);
            setColumnWidth(c, std::max({header, content, horizontalHeader()->minimumSectionSize()}));
        }
    m_settingWidths = false;
    const int s = columnOf(m_stretchField);
    m_stretchBase = s >= 0 && m_fitted.contains(s) && !isColumnHidden(s) ? columnWidth(s) : -1;
    stretch();
}

void DbGrid::stretch()
{
    const int s = columnOf(m_stretchField);
    if (m_stretchBase < 0 || s < 0 || isColumnHidden(s))
        return;
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (c != s && !isColumnHidden(c))
            others += columnWidth(c);
    m_settingWidths = true;
    setColumnWidth(s, std::max(m_stretchBase, viewport()->width() - others));
    m_settingWidths = false;
}

bool DbGrid::viewportEvent(QEvent *event)
{
    const bool done = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        stretch();
    return done;
}

bool DbGrid::refresh(QString *error)
{
    return m_sql.isEmpty() || openQuery(m_sql, m_values, error);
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
    if (!ctx.db().deleteByKeys(grid->table(), grid->keyColumn(), keys, &deleted, &err)) {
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
    if (!ctx.db().deleteByKeys(grid->table(), grid->keyColumn(), keys, &deleted, &err)) {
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
    if (!grid)
        return;
    TfrmGridConfig dlg(grid->ctx(), grid, name, grid);
    dlg.exec();
}

void ComboBoxDeleteByText(QComboBox *box, const QString &text)
{
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemText(i) == text)
            box->removeItem(i);
}

} // namespace quillet
