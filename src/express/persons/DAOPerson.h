#pragma once
// Storing address-book parties (CKPersonalInfoTable) and what the address book does with
// them: saving, the default issuer, emptying the book, the bill forms' "store this party".
// The look-ups (by ID, name, mnemonic, the name, group and province lists) are the core's
// ones, in core/Lookups.h, included here for the callers of both.

#include "core/Lookups.h"
#include "core/TPerson.h"

#include <functional>

namespace quillet {

class AppContext;
class Database;

// Updates the row of person.ID, or appends a row when there is none (also for a positive ID
// that matches no row) and puts the new key into person.ID. All 22 text columns are
// written. A party saved in the group "默认出票人" becomes the only default issuer, of kind
// "我方单位", in the same transaction. False with the provider's error text on failure
// (person is then unchanged).
bool savePerson(Database &db, TPerson &person, QString *error = nullptr);

// Makes the row `id` the one default issuer (group "默认出票人", kind "我方单位") and clears
// the group of any other, in one transaction. Fails, changing nothing, when there is no such row.
bool setDefaultIssuer(Database &db, int id, QString *error = nullptr);

// Deletes every party, or only those of one kind ("我方单位", "往来单位") when `kind` is not
// empty. The number deleted goes to *deleted.
bool deletePersons(Database &db, const QString &kind, int *deleted = nullptr, QString *error = nullptr);

// What the record dialog shows when a bill form stores a party: the row found by the first
// rule that applies (name and account, name and contact, name, contact), or an empty record
// without ID; then the form's non-empty fields over it (name, country, mobile, contact,
// address, telephone, province, city, town, post code, bank, account, bank address, bank
// code, the three free fields); the kind is "往来单位" only when the form says exactly so.
// A failed look-up sets *error and gives the form's fields alone.
TPerson rememberPersonDraft(Database &db, const TPerson &person, QString *error = nullptr);

// A bill form's "store this party": a stored party (ID above 0) is saved at once (a failure
// is told as "添加更新失败，Error=" + message); any other is shown in the record dialog
// through `showDialog`, pre-filled with rememberPersonDraft. When that look-up fails, the error
// is told instead of the dialog (saving the draft then could duplicate a stored party).
// Always -1.
int rememberPerson(AppContext &ctx, const TPerson *person,
                   const std::function<void(const TPerson &draft)> &showDialog);

} // namespace quillet
