#pragma once
// Operators and the login check. Passwords are kept as lower-case hexadecimal MD5 digests,
// empty for no password.

#include <QString>
#include <QStringList>

namespace quillet {

class AppContext;
class Database;

QString passwordDigest(const QString &password); // "" for an empty password
// Whether UserTable has a row; false with *error set when it could not be read.
bool hasUsers(Database &db, QString *error = nullptr);
// The operators' names for the login window, blank ones left out.
QStringList loadUserNames(Database &db, QString *error = nullptr);

// What the start must do about the login. It is required when the option "进入系统需验证"
// is on (as read now, or as the context holds it) and operators exist. It fails closed: a
// database error while reading the option or the operators is Error, never "not required".
enum class LoginGate { NotRequired, Required, Error };
LoginGate loginGate(AppContext &ctx, QString *error = nullptr);

enum class LoginResult { Ok, NoUserName, Wrong, DatabaseError };
// Trims both texts and removes "'" from them, then looks for exactly one matching row.
// On success sets CurrentUserName and CurrentRole; otherwise clears them. A database error
// gives DatabaseError with the provider's text in *error.
LoginResult login(AppContext &ctx, const QString &userName, const QString &password, QString *error = nullptr);
// The message of a failed login.
QString loginMessage(LoginResult r);

} // namespace quillet
