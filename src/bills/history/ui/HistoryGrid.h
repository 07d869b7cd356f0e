#pragma once
// The history list: the shared grid over one kind's table, reading rows as it scrolls, with
// rows coloured by their status, secret columns shown as dots, and the mouse wheel moving the
// current row while the grid has the focus.

#include "bills/history/HistoryWindowKind.h"
#include "core/ui/DbGrid.h"

#include <QIdentityProxyModel>

namespace quillet {

// What the grid shows of the query's rows: status colours and masked columns.
class HistoryDisplayModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    HistoryDisplayModel(const HistoryWindowKind &kind, QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *source) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool isMasked(int column) const;

private:
    void findColumns() const;

    const HistoryWindowKind &m_kind;
    mutable bool m_known = false;
    mutable int m_statusColumn = -1;
    mutable QList<int> m_masked;
};

class HistoryGrid : public DbGrid {
    Q_OBJECT
public:
    HistoryGrid(AppContext &ctx, const HistoryWindowKind &kind, QWidget *parent = nullptr);
    HistoryDisplayModel *displayModel() const { return m_display; }
    // Reads the rows not read yet (before commands that work on every listed row).
    void fetchAllRows();
    // The listed columns that are never exported.
    QList<int> maskedColumns() const;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    const HistoryWindowKind &m_kind;
    HistoryDisplayModel *m_display;
};

} // namespace quillet
