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

bool hasUsers(Database &db, QString *error)
{
    const auto n = db.scalar(QStringLiteral("select count(*) from UserTable"), {}, error);
    return n && n->toInt() > 0;
}

QStringList loadUserNames(Database &db, QString *error)
{
    QStringList names = db.column(QStringLiteral("select distinct UserName from UserTable"), {}, error);
    names.removeIf([](const QString &n) { return n.trimmed().isEmpty(); });
    return names;
}

LoginGate loginGate(AppContext &ctx, QString *error)
{
    // The option is read afresh, with its error: the context's copy reads a failure as "off".
    QString err;
    const auto stored = ctx.db().scalar(
        QStringLiteral("select cvalue from configtable where trim(cname)=trim(?) collate nocase order by rowid"),
        {Option::NeedLogin}, &err);
    if (err.isEmpty()) {
        const QString v = stored ? stored->toString() : QString();
        if (!ctx.NeedLogin && v != u"yes" && v != u"1")
            return LoginGate::NotRequired;
        const bool any = hasUsers(ctx.db(), &err);
        if (err.isEmpty())
            return any ? LoginGate::Required : LoginGate::NotRequired;
    }
    if (error)
        *error = err;
    return LoginGate::Error;
}

LoginResult login(AppContext &ctx, const QString &userName, const QString &password, QString *error)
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
        if (err.isEmpty())
            return LoginResult::Wrong;
        if (error)
            *error = err;
        return LoginResult::DatabaseError;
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
