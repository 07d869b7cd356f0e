/*
 * Wraps the grid's SQL query model in an identity proxy that replaces the text in secret columns
 * with a fixed mask and colours every cell of a row from that row's status cell. The proxy finds
 * column positions by field name in the source record the first time it is asked, and keeps them
 * until the source resets or its header changes. HistoryGrid puts this proxy between the view and
 * DbGrid's SQL model, reads rows in batches as the list scrolls, sets the selection palette when
 * status colours are on, and lets the wheel move the current row while the grid has focus.
 */
#include "bills/history/ui/HistoryGrid.h"

#include <QBrush>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QWheelEvent>

namespace quillet {

namespace {
const QString kStatusColumn = QStringLiteral("票据状态");
const QString kMask = QStringLiteral("******");
} // namespace

HistoryDisplayModel::HistoryDisplayModel(const HistoryWindowKind &kind, QObject *parent)
    : QIdentityProxyModel(parent), m_kind(kind)
{
}

void HistoryDisplayModel::setSourceModel(QAbstractItemModel *source)
{
    QIdentityProxyModel::setSourceModel(source);
    // The cached positions belong to the previous source, so they are looked up again on the next
    // data() call.
    m_known = false;
    if (source) {
        // A new query can reorder or rename columns. Dropping the cache here keeps the mask from
        // landing on the wrong column.
        connect(source, &QAbstractItemModel::modelReset, this, [this] { m_known = false; });
        connect(source, &QAbstractItemModel::headerDataChanged, this, [this] { m_known = false; });
    }
}

void HistoryDisplayModel::findColumns() const
{
    if (m_known)
        return;
    // The flag is set before the lookup. A source that is not a QSqlQueryModel is therefore not
    // retried on every call; it simply gets no colours and no masks until the next reset.
    m_known = true;
    m_statusColumn = -1;
    m_masked.clear();
    const auto *sql = qobject_cast<const QSqlQueryModel *>(sourceModel());
    if (!sql)
        return;
    const QSqlRecord rec = sql->record();
    // indexOf gives -1 when the query lacks the status field, which turns colouring off.
    m_statusColumn = m_kind.statusColours ? rec.indexOf(kStatusColumn) : -1;
    // Masked names that the query does not list are skipped. For example, two masked names with
    // only one in the query give one entry.
    for (const QString &c : m_kind.maskedColumns)
        if (const int i = rec.indexOf(c); i >= 0)
            m_masked << i;
}

bool HistoryDisplayModel::isMasked(int column) const
{
    findColumns();
    return m_masked.contains(column);
}

QVariant HistoryDisplayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    findColumns();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (m_masked.contains(index.column())) {
            // The display text is read even for the edit and tooltip roles. An empty cell
            // therefore stays empty, and for these three roles the real value never leaves the
            // proxy.
            const QVariant v = QIdentityProxyModel::data(index, Qt::DisplayRole);
            return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(kMask);
        }
        break;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (m_statusColumn >= 0) {
            // The status is read through the base class, so the status text is never masked when
            // it is used to pick colours.
            const QString status = QIdentityProxyModel::data(this->index(index.row(), m_statusColumn)).toString();
            // false asks for the colours of an unselected row.
            const HistoryRowColours c = historyRowColours(status, false);
            return QBrush(role == Qt::BackgroundRole ? c.background : c.text);
        }
        break;
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

HistoryGrid::HistoryGrid(AppContext &ctx, const HistoryWindowKind &kind, QWidget *parent)
    : DbGrid(ctx, parent), m_kind(kind), m_display(new HistoryDisplayModel(kind, this))
{
    setObjectName(QStringLiteral("DBGrid1"));
    setSource(kind.query.table, QStringLiteral("流水号"));
    setWidthSection(kind.windowName);
    setFetchAll(false); // a long history is read as it scrolls
    // The proxy must wrap the SQL model before it is set on the view, so the view shows masks and
    // colours from its first paint.
    m_display->setSourceModel(sqlModel());
    setModel(m_display);
    horizontalHeader()->setSectionsClickable(true);
    if (kind.statusColours) {
        // Rows draw their own status colours; a selected row is white on blue.
        setAlternatingRowColors(false);
        QPalette p = palette();
        // An empty status with the selected flag gives the selection colours. They are copied to
        // both the Active and Inactive groups, so the highlight looks the same when the window
        // loses focus.
        const HistoryRowColours selected = historyRowColours(QString(), true);
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Highlight, selected.background);
            p.setColor(group, QPalette::HighlightedText, selected.text);
        }
        setPalette(p);
    }
}

void HistoryGrid::fetchAllRows()
{
    // fetchMore reads one batch per call, so it is repeated until the model reports nothing left.
    while (sqlModel()->canFetchMore())
        sqlModel()->fetchMore();
}

QList<int> HistoryGrid::maskedColumns() const
{
    QList<int> out;
    // Columns are counted on the SQL model; the identity proxy has the same columns.
    for (int c = 0; c < sqlModel()->columnCount(); ++c)
        if (m_display->isMasked(c))
            out << c;
    return out;
}

void HistoryGrid::wheelEvent(QWheelEvent *event)
{
    // When the grid is unfocused or empty, the wheel scrolls as usual.
    if (!hasFocus() || model()->rowCount() == 0) {
        DbGrid::wheelEvent(event);
        return;
    }
    // Over the focused list the wheel moves the current row: towards the clerk goes down.
    const int step = event->angleDelta().y() < 0 ? 1 : event->angleDelta().y() > 0 ? -1 : 0;
    if (step == 0)
        return;
    const QModelIndex cur = currentIndex();
    // With no current row, the first row is chosen whichever way the wheel turned.
    int row = cur.isValid() ? cur.row() + step : 0;
    // Stepping past the last row read so far reads the next batch, so the wheel can walk the whole
    // history.
    if (row >= model()->rowCount() && model()->canFetchMore({}))
        model()->fetchMore({});
    // rowCount is at least 1 here, so the range is valid. With nothing left to fetch, the current
    // row stays on the last row.
    row = std::clamp(row, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(row, cur.isValid() ? cur.column() : 0));
    // The base handler is not called, so the view does not also scroll.
    event->accept();
}

} // namespace quillet
