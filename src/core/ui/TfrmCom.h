#pragma once
// The currency window: add, delete and change the currencies offered on bills.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace quillet {

class AppContext;

class TfrmCom : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCom(AppContext &ctx, QWidget *parent = nullptr);
    void reload();

private:
    void pickName(int index);
    void add();
    void remove();
    void change();

    AppContext &m_ctx;
    QComboBox *m_names; // cb_biz
    QComboBox *m_codes; // cb_bzCode, hidden, parallel to the names
    QLineEdit *m_name;  // ed_bz
    QLineEdit *m_code;  // ed_jm
};

} // namespace quillet
