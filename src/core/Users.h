#pragma once
// Operators and the login check. Passwords are kept as lower-case hexadecimal MD5 digests,
// empty for no password.

#include <QString>

namespace quillet {

class AppContext;
class Database;

QString passwordDigest(const QString &password); // "" for an empty password
bool hasUsers(Database &db);

enum class LoginResult { Ok, NoUserName, Wrong, DatabaseError };
// Trims both texts and removes "'" from them, then looks for exactly one matching row.
// On success sets CurrentUserName and CurrentRole; otherwise clears them.
LoginResult login(AppContext &ctx, const QString &userName, const QString &password);
// The message of a failed login.
QString loginMessage(LoginResult r);

} // namespace quillet
