/*
 * Writes address-book parties to CKPersonalInfoTable and builds the record a bill form's "store
 * this party" shows. Column order comes from personColumns(): columnList makes the statement's
 * column text and fieldValues the bound values in that same order, so the update's and the
 * insert's placeholders line up with the values. savePerson and setDefaultIssuer run inside
 * db.transaction, so clearing the old default issuer's group and writing the new one succeed or
 * fail together. rememberPerson either saves a stored party at once or passes
 * rememberPersonDraft's result to the caller's dialog callback.
 */
#include "DAOPerson.h"

#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

namespace {

// Each column name gets the suffix `each`, and the parts are joined by `separator`. For example,
// "," and "=?" give "a=?,b=?" for the update. An empty suffix gives the bare list the insert
// needs.
QString columnList(const QString &separator, const QString &each)
{
    QStringList parts;
    for (const PersonColumn &c : personColumns())
        parts << QString::fromUtf16(c.column) + each;
    return parts.join(separator);
}

// One value per personColumns() entry, in columnList's order, so the Nth placeholder binds the Nth
// field.
QVariantList fieldValues(const TPerson &p)
{
    QVariantList values;
    for (const PersonColumn &c : personColumns())
        values << ((p.*c.field).isNull() ? QStringLiteral("") : p.*c.field); // empty text, not NULL
    return values;
}

} // namespace

bool savePerson(Database &db, TPerson &person, QString *error)
{
    // The function works on a copy, so the caller's record changes only after the transaction
    // commits. A failure leaves it untouched.
    TPerson p = person;
    // A party saved in the default issuer's group is always stored as our own unit, whatever kind
    // the form gave.
    const bool isDefault = p.Group == kDefaultIssuerGroup;
    if (isDefault)
        p.AcountType = PersonKind::Own;
    const bool ok = db.transaction(
        [&](QString *err) {
            bool exists = false;
            // An ID of 0 or less skips the existence check and goes straight to the insert. A
            // positive ID with no matching row is also inserted and gets a fresh key.
            if (p.ID > 0) {
                QSqlQuery q = db.query();
                if (!db.run(q, QStringLiteral("select ID from CKPersonalInfoTable where ID=?"), {p.ID}, err))
                    return false;
                // `exists` also chooses the ID the group clearing spares. A new row has no key
                // yet, so 0 is passed instead.
                exists = q.next();
            }
            // Only one party may carry the default issuer's group.
            if (isDefault
                && !db.exec(QStringLiteral("update CKPersonalInfoTable set 分组='' where 分组=? and ID<>?"),
                            {kDefaultIssuerGroup, exists ? p.ID : 0}, err))
                return false;
            // For an update, the ID is appended after the field values to bind the trailing "where
            // ID=?".
            QVariantList values = fieldValues(p);
            if (exists) {
                values << p.ID;
                return db.exec(QStringLiteral("update CKPersonalInfoTable set ") + columnList(QStringLiteral(","), QStringLiteral("=?"))
                                   + QStringLiteral(" where ID=?"),
                               values, err);
            }
            // One "?" per bound value, so the marks match columnList's column count.
            QStringList marks;
            for (qsizetype i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q = db.query();
            if (!db.run(q,
                        QStringLiteral("insert into CKPersonalInfoTable(") + columnList(QStringLiteral(","), {})
                            + QStringLiteral(") values(") + marks.join(u',') + u')',
                        values, err))
                return false;
            // The key the database gave the new row becomes p.ID. The copy-back below then hands
            // it to the caller.
            p.ID = q.lastInsertId().toInt();
            return true;
        },
        error);
    // Only a committed save copies the result, including a new ID, back into `person`.
    if (ok)
        person = p;
    return ok;
}

bool setDefaultIssuer(Database &db, int id, QString *error)
{
    return db.transaction(
        [&](QString *err) {
            // The row's existence is checked first. A missing ID then fails with a message,
            // instead of clearing the current issuer's group while the tagging update matches
            // nothing.
            const auto found = db.scalar(QStringLiteral("select count(*) from CKPersonalInfoTable where ID=?"), {id}, err);
            // An empty result means the count query itself failed.
            if (!found)
                return false;
            if (found->toInt() == 0) {
                *err = QStringLiteral("找不到该单位资料（ID=%1）").arg(id);
                return false;
            }
            // Clearing comes before tagging, so at most this row keeps the group. `&&` stops at
            // the first failed statement, and the false result rolls the transaction back.
            return db.exec(QStringLiteral("update CKPersonalInfoTable set 分组='' where 分组=? and ID<>?"),
                           {kDefaultIssuerGroup, id}, err)
                   && db.exec(QStringLiteral("update CKPersonalInfoTable set 分组=?,单位类型=? where ID=?"),
                              {kDefaultIssuerGroup, PersonKind::Own, id}, err);
        },
        error);
}

TPerson rememberPersonDraft(Database &db, const TPerson &person, QString *error)
{
    std::optional<TPerson> found;
    const bool name = !person.Name.isEmpty();
    // The narrowest look-up the form allows is used. Name plus account wins over name plus
    // contact, which wins over name alone. A form without a name but with a contact searches by
    // contact. With neither, nothing is looked up.
    if (name && !person.BankAcct.isEmpty())
        found = findPersonByNameAndAcct(db, person.Name, person.BankAcct, error);
    else if (name && !person.Contactor.isEmpty())
        found = findPersonByNameAndContactor(db, person.Name, person.Contactor, error);
    else if (name)
        found = findPersonByName(db, person.Name, error);
    else if (!person.Contactor.isEmpty())
        found = findPersonByContactor(db, person.Contactor, error);

    TPerson draft;
    // A result without a positive ID counts as not found, so the draft starts as an empty record.
    if (found && found->ID > 0)
        draft = *found;
    // Only these fields are laid over the stored row, and only when the form's value is non-empty.
    // A blank box never wipes a stored value, and fields outside this list keep the stored row's
    // values.
    static QString TPerson::*const overlaid[] = {
        &TPerson::Name,     &TPerson::Country, &TPerson::Handset, &TPerson::Contactor, &TPerson::Address,
        &TPerson::Phone,    &TPerson::Province, &TPerson::City,   &TPerson::Town,      &TPerson::Zipcode,
        &TPerson::Bank,     &TPerson::BankAcct, &TPerson::BankAddr, &TPerson::BankNo,  &TPerson::Def1,
        &TPerson::Def2,     &TPerson::Def3,
    };
    for (const auto field : overlaid)
        if (!(person.*field).isEmpty())
            draft.*field = person.*field;
    // Any kind other than the exact counterparty text, empty included, becomes our own unit.
    draft.AcountType = person.AcountType == PersonKind::Counterparty ? PersonKind::Counterparty : PersonKind::Own;
    return draft;
}

int rememberPerson(AppContext &ctx, const TPerson *person, const std::function<void(const TPerson &)> &showDialog)
{
    if (!person)
        return -1;
    if (person->ID > 0) {
        // The save writes a new ID into its argument, so it gets a copy and the caller's const
        // record stays as it was.
        TPerson stored = *person;
        QString error;
        if (!savePerson(ctx.db(), stored, &error))
            ctx.alert(QStringLiteral("添加更新失败，Error=") + error);
        return -1;
    }
    QString error;
    const TPerson draft = rememberPersonDraft(ctx.db(), *person, &error);
    if (!error.isEmpty()) {
        reportLookupError(ctx, QStringLiteral("rememberPerson"), kDatabaseAccessError, error);
        return -1;
    }
    // Without a callback the draft is dropped and nothing is shown.
    if (showDialog)
        showDialog(draft);
    return -1;
}

bool deletePersons(Database &db, const QString &kind, int *deleted, QString *error)
{
    // An empty kind deletes every row. Any other text is compared exactly with 单位类型, so an unknown
    // kind deletes nothing.
    return kind.isEmpty() ? db.exec(QStringLiteral("delete from CKPersonalInfoTable"), {}, error, deleted)
                          : db.exec(QStringLiteral("delete from CKPersonalInfoTable where 单位类型=?"), {kind}, error,
                                    deleted);
}

} // namespace quillet
