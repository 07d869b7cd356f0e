#pragma once
// The user management window: the operators in a grid, their fields below it, and the
// buttons to add, edit, delete, reset and change passwords.

#include <QDialog>

class QComboBox;
class QDataWidgetMapper;
class QLineEdit;
class QSqlTableModel;
class QTableView;

namespace quillet {

class AppContext;

class TfrmUserManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserManage(AppContext &ctx, QWidget *parent = nullptr);

private:
    void reload();
    void add();
    void edit();
    void post();
    void removeSelected();
    void resetSelected();
    void changePassword();
    QVariantList selectedIds() const;
    void setEditing(bool on);

    AppContext &m_ctx;
    QSqlTableModel *m_model;
    QTableView *m_grid;
    QDataWidgetMapper *m_mapper;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QComboBox *m_role;
    QLineEdit *m_remark;
};

} // namespace quillet
