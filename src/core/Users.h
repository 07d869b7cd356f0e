#pragma once
// Operators, the login check and the password changes. Passwords are kept as salted
// PBKDF2-SHA256 hashes ("pbkdf2-sha256$iterations$salt-hex$hash-hex"), empty for no password.
// An MD5 digest left by older data is still accepted at login and replaced there.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quillet {

class AppContext;
class Database;

// The old digest: lower-case hexadecimal MD5, "" for an empty password.
QString passwordDigest(const QString &password);
// One rule for every password typed: blanks around it are trimmed, nothing else changes.
QString normalizePassword(const QString &password);
// A new salted hash of an already normalised password; "" for an empty one.
QString hashPassword(const QString &password);
// Whether the stored Passwd value matches the normalised password typed. An MD5 digest is
// checked the old way ("'" removed before hashing).
bool verifyPassword(const QString &stored, const QString &password);
// Whether the stored value is an old MD5 digest that should be replaced.
bool isLegacyDigest(const QString &stored);
// The user name as login and password change read it: trimmed, "'" removed.
QString normalizeUserName(const QString &userName);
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
// Normalises both texts, then looks for exactly one row of that name whose password
// matches. An old MD5 digest that matched is replaced by a new hash.
// On success sets CurrentUserName and CurrentRole; otherwise clears them. A database error
// gives DatabaseError with the provider's text in *error.
LoginResult login(AppContext &ctx, const QString &userName, const QString &password, QString *error = nullptr);
// The message of a failed login.
QString loginMessage(LoginResult r);

enum class PasswordChange { Ok, Mismatch, WrongOld, DatabaseError };
// Checks the old password of the user and sets the new one (the two entries must agree).
// Only rows of that name whose old password matched are changed.
PasswordChange changePassword(Database &db, const QString &userName, const QString &oldPassword,
                              const QString &newPassword1, const QString &newPassword2,
                              QString *error = nullptr);

// Deletes the users, or empties their passwords, with the given IDs in one transaction.
// *changed receives the number of rows changed; on failure nothing is changed.
bool deleteUsers(Database &db, const QVariantList &ids, int *changed, QString *error = nullptr);
bool resetPasswords(Database &db, const QVariantList &ids, int *changed, QString *error = nullptr);

} // namespace quillet
