#pragma once
// The password change window: the operator, the old password and the new one twice.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace quillet {

class AppContext;

class TfrmModifyPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyPassword(AppContext &ctx, const QString &userName = QString(), QWidget *parent = nullptr);

private:
    void modify();

    AppContext &m_ctx;
    QComboBox *m_user;      // cbUserName
    QLineEdit *m_old;       // edtOldPwd
    QLineEdit *m_password1; // lePassword1
    QLineEdit *m_password2; // lePassword2
};

} // namespace quillet
