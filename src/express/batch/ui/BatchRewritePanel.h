#pragma once
// The column rewrite panel of the batch windows ("@地址 = @省 + @市 + @地址"): a target column
// and three pieces, applied through the safe rewrite builder.

#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QPushButton;

namespace quillet {

class AppContext;

class BatchRewritePanel : public QFrame {
    Q_OBJECT
public:
    // `rows` gives the IDs to rewrite (empty: every row of the table); `done` reloads the list.
    BatchRewritePanel(AppContext &ctx, const QString &table, std::function<QList<int>()> rows,
                      std::function<void()> done, QWidget *parent = nullptr);

    // Fills the lists from the grid's columns; false (with the message shown) when there are none.
    bool open(const QStringList &columns);
    // "应用修改": the rows changed, or -1.
    int apply();
    QComboBox *target() const { return m_target; }
    QComboBox *piece(int n) const { return m_pieces[n]; }

private:
    void targetChosen();

    AppContext &m_ctx;
    QString m_table;
    std::function<QList<int>()> m_rows;
    std::function<void()> m_done;
    QStringList m_columns;
    QComboBox *m_target = nullptr;
    QComboBox *m_pieces[3] = {nullptr, nullptr, nullptr};
};

} // namespace quillet
