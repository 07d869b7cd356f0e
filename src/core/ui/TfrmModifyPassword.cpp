#include "TfrmModifyPassword.h"

#include "core/AppContext.h"
#include "core/Users.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

QLineEdit *passwordField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(30);
    return e;
}

} // namespace

TfrmModifyPassword::TfrmModifyPassword(AppContext &ctx, const QString &userName, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_user(new QComboBox(this)), m_old(passwordField(this, "edtOldPwd")),
      m_password1(passwordField(this, "lePassword1")), m_password2(passwordField(this, "lePassword2"))
{
    setObjectName(QStringLiteral("TfrmModifyPassword"));
    setWindowTitle(QStringLiteral("更改系统登录密码"));
    m_user->setObjectName(QStringLiteral("cbUserName"));
    m_user->setEditable(true);
    m_user->lineEdit()->setMaxLength(30);
    QString err;
    m_user->addItems(loadUserNames(ctx.db(), &err));
    if (!err.isEmpty())
        ctx.alert(QStringLiteral("数据库访问出错，请确认系统的完整性未被破坏~"));
    if (!userName.isEmpty())
        m_user->setCurrentText(userName);

    auto *ok = new QPushButton(QStringLiteral("修改"), this);
    ok->setObjectName(QStringLiteral("btModify"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btClose"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("输入旧密码："), m_old);
    form->addRow(QStringLiteral("输入新密码："), m_password1);
    form->addRow(QStringLiteral("确认新密码："), m_password2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmModifyPassword::modify);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

void TfrmModifyPassword::modify()
{
    QString err;
    switch (changePassword(m_ctx.db(), m_user->currentText(), m_old->text(), m_password1->text(),
                           m_password2->text(), &err)) {
    case PasswordChange::Mismatch:
        m_ctx.alert(QStringLiteral("密码两次输入不一致！"));
        return;
    case PasswordChange::WrongOld:
        m_ctx.alert(QStringLiteral("用户名或密码输入有错误，请重新输入."), QStringLiteral("密码错误"));
        m_old->clear();
        m_old->setFocus();
        return;
    case PasswordChange::DatabaseError:
        m_ctx.alert(QStringLiteral("密码修改失败，错误=") + err);
        return;
    case PasswordChange::Ok:
        break;
    }
    m_ctx.alert(QStringLiteral("密码修改成功,请牢记新密码。"), QStringLiteral("消息"));
    // Cleared, so that pressing "修改" again cannot set an unseen text as the password.
    m_old->clear();
    m_password1->clear();
    m_password2->clear();
}

} // namespace quillet
