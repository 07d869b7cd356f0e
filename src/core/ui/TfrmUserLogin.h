#pragma once
// The login window: pick an operator, type the password.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace quillet {

class AppContext;

class TfrmUserLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserLogin(AppContext &ctx, QWidget *parent = nullptr);

private:
    void tryLogin();

    AppContext &m_ctx;
    QComboBox *m_user;     // cbUserName
    QLineEdit *m_password; // edtPasswd
};

} // namespace quillet
