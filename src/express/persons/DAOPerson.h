#pragma once
// Loading, finding and storing address-book parties (CKPersonalInfoTable). Every value is
// bound, so quotes and wildcards in a name are just characters. "The first row" is the one
// with the lowest ID. Look-ups never fail loudly: an empty argument or a database error
// gives nothing.

#include "core/TPerson.h"

#include <QStringList>

#include <functional>
#include <optional>

class QSqlRecord;

namespace quillet {

class AppContext;
class Database;

inline const QString kPersonTable = QStringLiteral("CKPersonalInfoTable");

TPerson personFromRecord(const QSqlRecord &record);

// 1 when the row of person.ID was read into person, 0 when there is no such row, -1 when
// the ID is 0 or negative (no query is run) or the database failed.
int loadPersonByID(Database &db, TPerson &person);

// By mnemonic: exact (case ignored); with "%" or "*" in the code, those signs are dropped
// and the rest is looked for anywhere in the mnemonic. Only signs: nothing, no query.
std::optional<TPerson> findPersonByInputCode(Database &db, const QString &code);
std::optional<TPerson> findPersonByName(Database &db, const QString &name);
std::optional<TPerson> findPersonByNameAndAcct(Database &db, const QString &name, const QString &acct);
std::optional<TPerson> findPersonByNameAndContactor(Database &db, const QString &name, const QString &contactor);
std::optional<TPerson> findPersonByContactor(Database &db, const QString &contactor);
std::optional<TPerson> findPersonByAcct(Database &db, const QString &acct);
// The row whose group is "默认出票人".
std::optional<TPerson> loadDefaultIssuer(Database &db);

// Updates the row of person.ID, or appends a row when there is none (also for a positive ID
// that matches no row) and puts the new key into person.ID. All 22 text columns are
// written. A party saved in the group "默认出票人" becomes the only default issuer, of kind
// "我方单位", in the same transaction. False with the provider's error text on failure
// (person is then unchanged).
bool savePerson(Database &db, TPerson &person, QString *error = nullptr);

// Makes the row `id` the one default issuer (group "默认出票人", kind "我方单位") and clears
// the group of any other, in one transaction. Fails, changing nothing, when there is no such row.
bool setDefaultIssuer(Database &db, int id, QString *error = nullptr);

// What the record dialog shows when a bill form stores a party: the row found by the first
// rule that applies (name and account, name and contact, name, contact), or an empty record
// without ID; then the form's non-empty fields over it (name, country, mobile, contact,
// address, telephone, province, city, town, post code, bank, account, bank address, bank
// code, the three free fields); the kind is "往来单位" only when the form says exactly so.
TPerson rememberPersonDraft(Database &db, const TPerson &person);

// A bill form's "store this party": a stored party (ID above 0) is saved at once (a failure
// is told as "添加更新失败，Error=" + message); any other is shown in the record dialog
// through `showDialog`, pre-filled with rememberPersonDraft. Always -1.
int rememberPerson(AppContext &ctx, const TPerson *person,
                   const std::function<void(const TPerson &draft)> &showDialog);

// Distinct provinces and groups (blank ones and "默认出票人" left out), sorted: the address
// book's region and group lists.
QStringList personProvinces(Database &db);
QStringList personGroups(Database &db);
// Distinct names of the parties of one kind ("我方单位" or "往来单位"), sorted.
QStringList personNamesOfKind(Database &db, const QString &kind);

} // namespace quillet
