#pragma once
// The editor of the accepted column titles ("导入列匹配-设置"): the rules of MatchColumn in a
// grid, the current rule's titles to edit, and the reset to the default rules. Typing the
// unlock number into the order box shows the hidden add and delete buttons.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quillet {

class AppContext;

class TfrmImportColumnCfg : public QDialog {
    Q_OBJECT
public:
    // The order value that unlocks adding, deleting and renaming items.
    static const QString &unlockValue();

    explicit TfrmImportColumnCfg(AppContext &ctx, QWidget *parent = nullptr);

    void reload(int keepId = -1);
    void selectRow(int row);
    void btSubmitClick();  // "提交修改"
    void btResetClick();   // "恢复原始设置"
    void btAddClick();     // "添加"
    void btDeleteClick();  // "删除"

    QTableWidget *grid() const { return m_grid; }

private:
    int currentId() const;
    void ordChanged(const QString &text);

    AppContext &m_ctx;
    QTableWidget *m_grid;
    QLineEdit *edItem, *edOrd, *edSources;
    QPushButton *btSubmit, *btReset, *btAdd, *btDelete;
};

} // namespace quillet
