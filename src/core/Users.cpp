#include "Users.h"

#include "AppContext.h"

#include <QCryptographicHash>

namespace quillet {

QString passwordDigest(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral(""); // an empty text, not a null one: it is bound as ''

    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool hasUsers(Database &db)
{
    const auto n = db.scalar(QStringLiteral("select count(*) from UserTable"));
    return n && n->toInt() > 0;
}

LoginResult login(AppContext &ctx, const QString &userName, const QString &password)
{
    QString user = userName.trimmed();
    user.remove(u'\'');
    QString pwd = password.trimmed();
    pwd.remove(u'\'');
    if (user.isEmpty())
        return LoginResult::NoUserName;
    QString err;
    const auto rows = ctx.db().records(QStringLiteral("select RoleName from UserTable where UserName=? and "
                                                      "coalesce(Passwd,'')=?"),
                                       {user, passwordDigest(pwd)}, &err);
    if (!err.isEmpty() || rows.size() != 1) {
        ctx.CurrentUserName.clear();
        ctx.CurrentRole.clear();
        return err.isEmpty() ? LoginResult::Wrong : LoginResult::DatabaseError;
    }
    ctx.CurrentUserName = user;
    ctx.CurrentRole = rows.first().value(0).toString();
    ctx.LoggedIn = true;
    return LoginResult::Ok;
}

QString loginMessage(LoginResult r)
{
    switch (r) {
    case LoginResult::NoUserName:
        return QStringLiteral("请选择正确的用户名~");
    case LoginResult::Wrong:
        return QStringLiteral("用户名或密码输入错误~");
    case LoginResult::DatabaseError:
        return QStringLiteral("密码或用户名输入错误~");
    case LoginResult::Ok:
        break;
    }
    return {};
}

} // namespace quillet
