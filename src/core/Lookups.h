#pragma once
// The look-ups every window uses: provinces, cities, dictionaries, template names, currencies
// and the parties of the address book (CKPersonalInfoTable). Values are bound, table names
// come from a fixed list.
//
// Each takes an optional `error`: when the database fails it receives the provider's error
// text (never empty), so "nothing there" and "could not look" can be told apart; on success it
// is left as it was. Callers pass an empty text and test it afterwards.

#include "TPerson.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSqlRecord;

namespace quillet {

class AppContext;
class Database;

inline const QString kPersonTable = QStringLiteral("CKPersonalInfoTable");

// A LIKE pattern that finds `text` anywhere ("%", "_" and a backslash are plain characters in it);
// use it as "col like ?" + kLikeEscape.
QString likeContains(const QString &text);
inline const QString kLikeEscape = QStringLiteral(" escape '\\'");

QStringList loadProvinces(Database &db, QString *error = nullptr);
// The province is trimmed; an empty one gives an empty list.
QStringList loadCitysByProvince(Database &db, const QString &province, QString *error = nullptr);
// Values of the dictionary `name` shared by every template (id 0) and of template
// `checkTypeId`: distinct, sorted, blanks and "<空>" left out.
QStringList loadDictionaryValues(Database &db, const QString &name, int checkTypeId, QString *error = nullptr);
// Template names used in one bill table; only the known bill tables are accepted.
QStringList loadHistoryTypeNameList(Database &db, const QString &table, QString *error = nullptr);

// Currencies.
QString getMoneyCodeByName(Database &db, const QString &name, QString *error = nullptr);
QString getMoneyNameByCode(Database &db, const QString &code, QString *error = nullptr);
QStringList loadMoneyTypeList(Database &db, QString *error = nullptr);

// ---- Parties ------------------------------------------------------------------------------
// "The first row" is the one with the lowest ID. Every value is bound, so quotes and wildcards
// in a name are just characters. An empty argument finds nothing and runs no query.

TPerson personFromRecord(const QSqlRecord &record);

// 1 when the row of person.ID was read into person, 0 when there is no such row, -1 when
// the ID is 0 or negative (no query is run) or the database failed (then *error is set).
int loadPersonByID(Database &db, TPerson &person, QString *error = nullptr);

// By mnemonic: exact (case ignored); with "%" or "*" in the code, those signs are dropped
// and the rest is looked for anywhere in the mnemonic. Only signs: nothing, no query.
std::optional<TPerson> findPersonByInputCode(Database &db, const QString &code, QString *error = nullptr);
std::optional<TPerson> findPersonByName(Database &db, const QString &name, QString *error = nullptr);
// By the name with blanks around it ignored on both sides (a drawer typed into a bill form):
// the first row in name order, then lowest ID.
std::optional<TPerson> findPersonByTrimmedName(Database &db, const QString &name, QString *error = nullptr);
std::optional<TPerson> findPersonByNameAndAcct(Database &db, const QString &name, const QString &acct,
                                                QString *error = nullptr);
std::optional<TPerson> findPersonByNameAndContactor(Database &db, const QString &name, const QString &contactor,
                                                    QString *error = nullptr);
std::optional<TPerson> findPersonByContactor(Database &db, const QString &contactor, QString *error = nullptr);
std::optional<TPerson> findPersonByAcct(Database &db, const QString &acct, QString *error = nullptr);
// The row whose group is "默认出票人".
std::optional<TPerson> loadDefaultIssuer(Database &db, QString *error = nullptr);

// Distinct full names of the parties of one kind ("我方单位", "往来单位"), or of all when the
// kind is empty; sorted, blank names left out.
QStringList loadCompanyList(Database &db, const QString &partyType, QString *error = nullptr);
// Address-book groups except the default issuer's, and provinces; sorted, blanks left out.
QStringList loadPersonTableGroupList(Database &db, QString *error = nullptr);
QStringList loadPersonTableProvinceList(Database &db, QString *error = nullptr);

// What a window does with a failed look-up: writes the error to Debug.ini under `key` and
// tells `message` followed by the provider's error text.
void reportLookupError(AppContext &ctx, const QString &key, const QString &message, const QString &error);
// The message of a failed read of the program's own tables.
inline const QString kDatabaseAccessError = QStringLiteral("数据库访问出错，请确认系统的完整性未被破坏~");

} // namespace quillet
