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

    // The login at start: asks for it when it is required and tells whether the program may
    // go on. A database error while deciding is shown (and written to Debug.ini) and ends the
    // start; cancelling the window ends it too.
    static bool passAtStart(AppContext &ctx, QWidget *parent = nullptr);

private:
    void tryLogin();

    AppContext &m_ctx;
    QComboBox *m_user;     // cbUserName
    QLineEdit *m_password; // edtPasswd
};

} // namespace quillet
