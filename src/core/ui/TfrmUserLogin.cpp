#include "TfrmUserLogin.h"

#include "core/AppContext.h"
#include "core/Lookups.h"
#include "core/Users.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

TfrmUserLogin::TfrmUserLogin(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_user(new QComboBox(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TfrmUserLogin"));
    setWindowTitle(QStringLiteral("操作员切换及登录"));
    m_user->setObjectName(QStringLiteral("cbUserName"));
    m_user->setEditable(true);
    m_user->lineEdit()->setMaxLength(30);
    m_password->setObjectName(QStringLiteral("edtPasswd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(30);
    auto *ok = new QPushButton(QStringLiteral("登录"), this);
    ok->setObjectName(QStringLiteral("btLogin"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密  码："), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmUserLogin::tryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_password, &QLineEdit::returnPressed, this, &TfrmUserLogin::tryLogin);

    QString err;
    const QStringList names = loadUserNames(m_ctx.db(), &err);
    if (!err.isEmpty())
        reportLookupError(m_ctx, QStringLiteral("TfrmUserLogin"), kDatabaseAccessError, err);
    m_user->addItems(names);
    if (!names.isEmpty())
        m_user->setCurrentIndex(0);
    m_password->setFocus();
}

bool TfrmUserLogin::passAtStart(AppContext &ctx, QWidget *parent)
{
    QString err;
    switch (loginGate(ctx, &err)) {
    case LoginGate::NotRequired:
        return true;
    case LoginGate::Error:
        reportLookupError(ctx, QStringLiteral("login"), kDatabaseAccessError, err);
        return false;
    case LoginGate::Required:
        break;
    }
    TfrmUserLogin window(ctx, parent);
    return window.exec() == QDialog::Accepted && ctx.LoggedIn;
}

void TfrmUserLogin::tryLogin()
{
    QString err;
    const LoginResult r = login(m_ctx, m_user->currentText(), m_password->text(), &err);
    if (r == LoginResult::Ok) {
        m_password->clear();
        accept();
        return;
    }
    if (r == LoginResult::DatabaseError) {
        reportLookupError(m_ctx, QStringLiteral("login"), loginMessage(r), err);
        return;
    }
    m_ctx.alert(loginMessage(r));
    if (r == LoginResult::NoUserName)
        m_user->setFocus();
}

} // namespace quillet
