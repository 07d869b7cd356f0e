#include "DAOPerson.h"

#include "PersonSearch.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

namespace {

const QString kSelect = QStringLiteral("select * from CKPersonalInfoTable where ");
const QString kFirst = QStringLiteral(" order by ID limit 1");

std::optional<TPerson> firstPerson(Database &db, const QString &condition, const QVariantList &values)
{
    for (const QVariant &v : values)
        if (v.toString().isEmpty())
            return std::nullopt;
    const QList<QSqlRecord> rows = db.records(kSelect + condition + kFirst, values);
    if (rows.isEmpty())
        return std::nullopt;
    return personFromRecord(rows.first());
}

QString columnList(const QString &separator, const QString &each)
{
    QStringList parts;
    for (const PersonColumn &c : personColumns())
        parts << QString::fromUtf16(c.column) + each;
    return parts.join(separator);
}

QVariantList fieldValues(const TPerson &p)
{
    QVariantList values;
    for (const PersonColumn &c : personColumns())
        values << ((p.*c.field).isNull() ? QStringLiteral("") : p.*c.field); // empty text, not NULL
    return values;
}

} // namespace

TPerson personFromRecord(const QSqlRecord &record)
{
    TPerson p;
    p.ID = record.value(QStringLiteral("ID")).toInt();
    for (const PersonColumn &c : personColumns())
        p.*c.field = record.value(QString::fromUtf16(c.column)).toString();
    return p;
}

int loadPersonByID(Database &db, TPerson &person)
{
    if (person.ID <= 0)
        return -1;
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!db.run(q, kSelect + QStringLiteral("ID=?"), {person.ID}))
        return -1;
    if (!q.next())
        return 0;
    person = personFromRecord(q.record());
    return 1;
}

std::optional<TPerson> findPersonByInputCode(Database &db, const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    if (code.contains(u'%') || code.contains(u'*')) {
        QString rest = code;
        rest.remove(u'%').remove(u'*');
        if (rest.isEmpty())
            return std::nullopt;
        return firstPerson(db, QStringLiteral("助记码 like ?") + kLikeEscape, {likeContains(rest)});
    }
    return firstPerson(db, QStringLiteral("助记码=?"), {code});
}

std::optional<TPerson> findPersonByName(Database &db, const QString &name)
{
    return firstPerson(db, QStringLiteral("全称=?"), {name});
}

std::optional<TPerson> findPersonByNameAndAcct(Database &db, const QString &name, const QString &acct)
{
    return firstPerson(db, QStringLiteral("全称=? and 开户行账号=?"), {name, acct});
}

std::optional<TPerson> findPersonByNameAndContactor(Database &db, const QString &name, const QString &contactor)
{
    return firstPerson(db, QStringLiteral("全称=? and 联系人=?"), {name, contactor});
}

std::optional<TPerson> findPersonByContactor(Database &db, const QString &contactor)
{
    return firstPerson(db, QStringLiteral("联系人=?"), {contactor});
}

std::optional<TPerson> findPersonByAcct(Database &db, const QString &acct)
{
    return firstPerson(db, QStringLiteral("开户行账号=?"), {acct});
}

std::optional<TPerson> loadDefaultIssuer(Database &db)
{
    return firstPerson(db, QStringLiteral("分组=?"), {kDefaultIssuerGroup});
}

bool savePerson(Database &db, TPerson &person, QString *error)
{
    TPerson p = person;
    const bool isDefault = p.Group == kDefaultIssuerGroup;
    if (isDefault)
        p.AcountType = PersonKind::Own;
    const bool ok = db.transaction(
        [&](QString *err) {
            bool exists = false;
            if (p.ID > 0) {
                QSqlQuery q = db.query();
                if (!db.run(q, QStringLiteral("select ID from CKPersonalInfoTable where ID=?"), {p.ID}, err))
                    return false;
                exists = q.next();
            }
            // Only one party may carry the default issuer's group.
            if (isDefault
                && !db.exec(QStringLiteral("update CKPersonalInfoTable set 分组='' where 分组=? and ID<>?"),
                            {kDefaultIssuerGroup, exists ? p.ID : 0}, err))
                return false;
            QVariantList values = fieldValues(p);
            if (exists) {
                values << p.ID;
                return db.exec(QStringLiteral("update CKPersonalInfoTable set ") + columnList(QStringLiteral(","), QStringLiteral("=?"))
                                   + QStringLiteral(" where ID=?"),
                               values, err);
            }
            QStringList marks;
            for (qsizetype i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q = db.query();
            if (!db.run(q,
                        QStringLiteral("insert into CKPersonalInfoTable(") + columnList(QStringLiteral(","), {})
                            + QStringLiteral(") values(") + marks.join(u',') + u')',
                        values, err))
                return false;
            p.ID = q.lastInsertId().toInt();
            return true;
        },
        error);
    if (ok)
        person = p;
    return ok;
}

bool setDefaultIssuer(Database &db, int id, QString *error)
{
    return db.transaction(
        [&](QString *err) {
            const auto found = db.scalar(QStringLiteral("select count(*) from CKPersonalInfoTable where ID=?"), {id}, err);
            if (!found)
                return false;
            if (found->toInt() == 0) {
                *err = QStringLiteral("找不到该单位资料（ID=%1）").arg(id);
                return false;
            }
            return db.exec(QStringLiteral("update CKPersonalInfoTable set 分组='' where 分组=? and ID<>?"),
                           {kDefaultIssuerGroup, id}, err)
                   && db.exec(QStringLiteral("update CKPersonalInfoTable set 分组=?,单位类型=? where ID=?"),
                              {kDefaultIssuerGroup, PersonKind::Own, id}, err);
        },
        error);
}

TPerson rememberPersonDraft(Database &db, const TPerson &person)
{
    std::optional<TPerson> found;
    const bool name = !person.Name.isEmpty();
    if (name && !person.BankAcct.isEmpty())
        found = findPersonByNameAndAcct(db, person.Name, person.BankAcct);
    else if (name && !person.Contactor.isEmpty())
        found = findPersonByNameAndContactor(db, person.Name, person.Contactor);
    else if (name)
        found = findPersonByName(db, person.Name);
    else if (!person.Contactor.isEmpty())
        found = findPersonByContactor(db, person.Contactor);

    TPerson draft;
    if (found && found->ID > 0)
        draft = *found;
    static QString TPerson::*const overlaid[] = {
        &TPerson::Name,     &TPerson::Country, &TPerson::Handset, &TPerson::Contactor, &TPerson::Address,
        &TPerson::Phone,    &TPerson::Province, &TPerson::City,   &TPerson::Town,      &TPerson::Zipcode,
        &TPerson::Bank,     &TPerson::BankAcct, &TPerson::BankAddr, &TPerson::BankNo,  &TPerson::Def1,
        &TPerson::Def2,     &TPerson::Def3,
    };
    for (const auto field : overlaid)
        if (!(person.*field).isEmpty())
            draft.*field = person.*field;
    draft.AcountType = person.AcountType == PersonKind::Counterparty ? PersonKind::Counterparty : PersonKind::Own;
    return draft;
}

int rememberPerson(AppContext &ctx, const TPerson *person, const std::function<void(const TPerson &)> &showDialog)
{
    if (!person)
        return -1;
    if (person->ID > 0) {
        TPerson stored = *person;
        QString error;
        if (!savePerson(ctx.db(), stored, &error))
            ctx.alert(QStringLiteral("添加更新失败，Error=") + error);
        return -1;
    }
    if (showDialog)
        showDialog(rememberPersonDraft(ctx.db(), *person));
    return -1;
}

namespace {
QStringList nonBlank(QStringList values)
{
    values.removeIf([](const QString &v) { return v.trimmed().isEmpty(); });
    return values;
}
} // namespace

QStringList personProvinces(Database &db)
{
    return nonBlank(db.column(QStringLiteral("select distinct 省 from CKPersonalInfoTable where 省 is not null order by 省")));
}

QStringList personGroups(Database &db)
{
    return nonBlank(db.column(QStringLiteral("select distinct 分组 from CKPersonalInfoTable "
                                             "where 分组 is not null and 分组<>? order by 分组"),
                              {kDefaultIssuerGroup}));
}

QStringList personNamesOfKind(Database &db, const QString &kind)
{
    return nonBlank(db.column(QStringLiteral("select distinct 全称 from CKPersonalInfoTable where 单位类型=? order by 全称"),
                              {kind}));
}

} // namespace quillet
