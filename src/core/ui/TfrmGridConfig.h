#pragma once
// The column chooser of every list ("表格栏目配置"): the grid's shown columns on the left, the
// hidden ones on the right; "应用修改" applies the choice and saves the grid's layout under
// the name given.

#include <QDialog>

class QListWidget;
class QTableView;

namespace quillet {

class AppContext;

class TfrmGridConfig : public QDialog {
    Q_OBJECT
public:
    TfrmGridConfig(AppContext &ctx, QTableView *grid, const QString &name, QWidget *parent = nullptr);

    void btHideClick();  // "隐藏": the selected shown columns go right
    void btShowClick();  // "显示": the selected hidden columns go left
    bool btApplyClick(); // "应用修改"

    QListWidget *shownList() const { return lbShown; }
    QListWidget *hiddenList() const { return lbHidden; }

protected:
    void done(int result) override;

private:
    static void move(QListWidget *from, QListWidget *to);

    AppContext &m_ctx;
    QTableView *m_grid;
    QString m_name;
    QListWidget *lbShown, *lbHidden;
};

} // namespace quillet
