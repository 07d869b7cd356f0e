#include "Users.h"

#include "AppContext.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <nettle/pbkdf2.h>

namespace quillet {

namespace {

const QString kHashScheme = QStringLiteral("pbkdf2-sha256");
constexpr unsigned kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, unsigned iterations)
{
    QByteArray out(kHashBytes, '\0');
    pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t *>(password.constData()),
                       iterations, size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()),
                       size_t(out.size()), reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString passwordDigest(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral(""); // an empty text, not a null one: it is bound as ''

    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString normalizePassword(const QString &password)
{
    return password.trimmed();
}

QString normalizeUserName(const QString &userName)
{
    QString user = userName.trimmed();
    user.remove(u'\'');
    return user;
}

QString hashPassword(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("");
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);
    return kHashScheme + u'$' + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toHex()) + u'$'
           + QString::fromLatin1(hash.toHex());
}

bool isLegacyDigest(const QString &stored)
{
    static const QRegularExpression md5(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return md5.match(stored).hasMatch();
}

bool verifyPassword(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return password.isEmpty();
    if (isLegacyDigest(stored)) {
        QString old = password;
        old.remove(u'\'');
        return !old.isEmpty() && passwordDigest(old).compare(stored, Qt::CaseInsensitive) == 0;
    }
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kHashScheme || password.isEmpty())
        return false;
    bool ok = false;
    const unsigned iterations = parts[1].toUInt(&ok);
    if (!ok || iterations == 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    QByteArray got(expected.size(), '\0');
    const QByteArray pwd = password.toUtf8();
    pbkdf2_hmac_sha256(size_t(pwd.size()), reinterpret_cast<const uint8_t *>(pwd.constData()), iterations,
                       size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()), size_t(got.size()),
                       reinterpret_cast<uint8_t *>(got.data()));
    return sameBytes(got, expected);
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
    const QString user = normalizeUserName(userName);
    const QString pwd = normalizePassword(password);
    if (user.isEmpty())
        return LoginResult::NoUserName;
    QString err;
    const auto rows = ctx.db().records(
        QStringLiteral("select ID, RoleName, coalesce(Passwd,'') from UserTable where UserName=?"), {user}, &err);
    QList<QSqlRecord> matched;
    if (err.isEmpty()) {
        for (const QSqlRecord &r : rows)
            if (verifyPassword(r.value(2).toString(), pwd))
                matched.push_back(r);
    }
    if (!err.isEmpty() || matched.size() != 1) {
        ctx.CurrentUserName.clear();
        ctx.CurrentRole.clear();
        if (err.isEmpty())
            return LoginResult::Wrong;
        if (error)
            *error = err;
        return LoginResult::DatabaseError;
    }
    const QSqlRecord &row = matched.first();
    // An old digest is replaced by a salted hash now that the password is known. Should
    // that fail, the old digest stays valid and the login still stands.
    if (isLegacyDigest(row.value(2).toString()))
        ctx.db().exec(QStringLiteral("update UserTable set Passwd=? where ID=?"), {hashPassword(pwd), row.value(0)});
    ctx.CurrentUserName = user;
    ctx.CurrentRole = row.value(1).toString();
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

PasswordChange changePassword(Database &db, const QString &userName, const QString &oldPassword,
                              const QString &newPassword1, const QString &newPassword2, QString *error)
{
    const QString fresh = normalizePassword(newPassword1);
    if (fresh != normalizePassword(newPassword2))
        return PasswordChange::Mismatch;
    const QString user = normalizeUserName(userName);
    const QString old = normalizePassword(oldPassword);
    QString err;
    const auto rows = db.records(QStringLiteral("select ID, coalesce(Passwd,'') from UserTable where UserName=?"),
                                 {user}, &err);
    QVariantList ids;
    for (const QSqlRecord &r : rows)
        if (!user.isEmpty() && verifyPassword(r.value(1).toString(), old))
            ids.push_back(r.value(0));
    if (err.isEmpty() && ids.isEmpty())
        return PasswordChange::WrongOld;
    const QString hash = hashPassword(fresh);
    if (err.isEmpty()) {
        const bool ok = db.transaction(
            [&](QString *e) {
                for (const QVariant &id : ids) {
                    int n = 0;
                    if (!db.exec(QStringLiteral("update UserTable set Passwd=? where ID=?"), {hash, id}, e, &n))
                        return false;
                    if (n != 1) {
                        *e = QStringLiteral("用户记录已变动");
                        return false;
                    }
                }
                return true;
            },
            &err);
        if (!ok && err.isEmpty())
            err = QStringLiteral("事务提交失败");
    }
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return PasswordChange::DatabaseError;
    }
    return PasswordChange::Ok;
}

namespace {

bool changeUsers(Database &db, const QString &statement, const QVariantList &ids, int *changed, QString *error)
{
    int total = 0;
    QString err;
    const bool ok = db.transaction(
        [&](QString *e) {
            // In slices, to stay below the limit on bound values.
            for (qsizetype at = 0; at < ids.size(); at += 500) {
                const QVariantList slice = ids.mid(at, 500);
                QStringList marks;
                for (qsizetype i = 0; i < slice.size(); ++i)
                    marks << QStringLiteral("?");
                int n = 0;
                if (!db.exec(statement + marks.join(u',') + u')', slice, e, &n))
                    return false;
                total += n;
            }
            return true;
        },
        &err);
    if (changed)
        *changed = ok ? total : 0;
    if (!ok && error)
        *error = err.isEmpty() ? QStringLiteral("事务提交失败") : err;
    return ok;
}

} // namespace

bool deleteUsers(Database &db, const QVariantList &ids, int *changed, QString *error)
{
    return changeUsers(db, QStringLiteral("delete from UserTable where ID in("), ids, changed, error);
}

bool resetPasswords(Database &db, const QVariantList &ids, int *changed, QString *error)
{
    return changeUsers(db, QStringLiteral("update UserTable set Passwd='' where ID in("), ids, changed, error);
}

} // namespace quillet
