#include "Lookups.h"

#include "AppContext.h"
#include "Database.h"
#include "Schema.h"

#include <QSqlRecord>

namespace quillet {

namespace {

QStringList nonBlank(QStringList values)
{
    values.removeIf([](const QString &v) { return v.trimmed().isEmpty(); });
    return values;
}

const QString kSelectPerson = QStringLiteral("select * from CKPersonalInfoTable where ");
const QString kFirst = QStringLiteral(" order by ID limit 1");

// The first party matching the condition; nothing when a value is empty (no query is run).
std::optional<TPerson> firstPerson(Database &db, const QString &condition, const QVariantList &values,
                                   QString *error)
{
    for (const QVariant &v : values)
        if (v.toString().isEmpty())
            return std::nullopt;
    const QList<QSqlRecord> rows = db.records(kSelectPerson + condition + kFirst, values, error);
    if (rows.isEmpty())
        return std::nullopt;
    return personFromRecord(rows.first());
}

} // namespace

QString likeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}

QStringList loadProvinces(Database &db, QString *error)
{
    return db.column(QStringLiteral("select distinct 一级代码 from DMTable2 where 类型='省市' order by 一级代码"), {},
                     error);
}

QStringList loadCitysByProvince(Database &db, const QString &province, QString *error)
{
    const QString p = province.trimmed();
    if (p.isEmpty())
        return {};
    return db.column(
        QStringLiteral("select distinct 二级代码 from DMTable2 where 一级代码=? and 类型='省市' order by 二级代码"), {p},
        error);
}

QStringList loadDictionaryValues(Database &db, const QString &name, int checkTypeId, QString *error)
{
    return db.column(QStringLiteral("select distinct DMValue from DMTable where DMName=? and CheckTypeID in (0,?) "
                                    "and trim(DMValue)<>'' and DMValue<>'<空>' order by DMValue"),
                     {name, checkTypeId}, error);
}

QStringList loadHistoryTypeNameList(Database &db, const QString &table, QString *error)
{
    QStringList known = bankBillTables();
    known << waybillTable() << QStringLiteral("MultiPrintCDHP");
    for (const QString &t : known)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return db.column(QStringLiteral("select distinct 模板种类 from ") + t, {}, error);
    return {};
}

QString getMoneyCodeByName(Database &db, const QString &name, QString *error)
{
    const auto v = db.scalar(QStringLiteral("select 缩写 from coins where 币种=? order by rowid"), {name}, error);
    return v ? v->toString() : QString();
}

QString getMoneyNameByCode(Database &db, const QString &code, QString *error)
{
    const auto v = db.scalar(QStringLiteral("select 币种 from coins where 缩写=? order by rowid"), {code}, error);
    return v ? v->toString() : QString();
}

QStringList loadMoneyTypeList(Database &db, QString *error)
{
    // First appearance order, as "select distinct" returns it.
    return db.column(QStringLiteral("select 币种 from coins group by 币种 order by min(rowid)"), {}, error);
}

TPerson personFromRecord(const QSqlRecord &record)
{
    TPerson p;
    p.ID = record.value(QStringLiteral("ID")).toInt();
    for (const PersonColumn &c : personColumns())
        p.*c.field = record.value(QString::fromUtf16(c.column)).toString();
    return p;
}

int loadPersonByID(Database &db, TPerson &person, QString *error)
{
    if (person.ID <= 0)
        return -1;
    QString err;
    const QList<QSqlRecord> rows = db.records(kSelectPerson + QStringLiteral("ID=?"), {person.ID}, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return -1;
    }
    if (rows.isEmpty())
        return 0;
    person = personFromRecord(rows.first());
    return 1;
}

std::optional<TPerson> findPersonByInputCode(Database &db, const QString &code, QString *error)
{
    if (code.isEmpty())
        return std::nullopt;
    if (code.contains(u'%') || code.contains(u'*')) {
        QString rest = code;
        rest.remove(u'%').remove(u'*');
        if (rest.isEmpty())
            return std::nullopt;
        return firstPerson(db, QStringLiteral("助记码 like ?") + kLikeEscape, {likeContains(rest)}, error);
    }
    return firstPerson(db, QStringLiteral("助记码=?"), {code}, error);
}

std::optional<TPerson> findPersonByName(Database &db, const QString &name, QString *error)
{
    return firstPerson(db, QStringLiteral("全称=?"), {name}, error);
}

std::optional<TPerson> findPersonByTrimmedName(Database &db, const QString &name, QString *error)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QList<QSqlRecord> rows = db.records(
        QStringLiteral("select * from CKPersonalInfoTable where trim(全称)=? order by 全称,ID limit 1"), {trimmed}, error);
    if (rows.isEmpty())
        return std::nullopt;
    return personFromRecord(rows.first());
}

std::optional<TPerson> findPersonByNameAndAcct(Database &db, const QString &name, const QString &acct, QString *error)
{
    return firstPerson(db, QStringLiteral("全称=? and 开户行账号=?"), {name, acct}, error);
}

std::optional<TPerson> findPersonByNameAndContactor(Database &db, const QString &name, const QString &contactor,
                                                    QString *error)
{
    return firstPerson(db, QStringLiteral("全称=? and 联系人=?"), {name, contactor}, error);
}

std::optional<TPerson> findPersonByContactor(Database &db, const QString &contactor, QString *error)
{
    return firstPerson(db, QStringLiteral("联系人=?"), {contactor}, error);
}

std::optional<TPerson> findPersonByAcct(Database &db, const QString &acct, QString *error)
{
    return firstPerson(db, QStringLiteral("开户行账号=?"), {acct}, error);
}

std::optional<TPerson> loadDefaultIssuer(Database &db, QString *error)
{
    return firstPerson(db, QStringLiteral("分组=?"), {kDefaultIssuerGroup}, error);
}

QStringList loadCompanyList(Database &db, const QString &partyType, QString *error)
{
    if (partyType.isEmpty())
        return nonBlank(db.column(QStringLiteral("select distinct 全称 from CKPersonalInfoTable order by 全称"), {}, error));
    return nonBlank(db.column(
        QStringLiteral("select distinct 全称 from CKPersonalInfoTable where 单位类型=? order by 全称"), {partyType}, error));
}

QStringList loadPersonTableGroupList(Database &db, QString *error)
{
    return nonBlank(db.column(QStringLiteral("select distinct 分组 from CKPersonalInfoTable "
                                             "where 分组 is not null and 分组<>? order by 分组"),
                              {kDefaultIssuerGroup}, error));
}

QStringList loadPersonTableProvinceList(Database &db, QString *error)
{
    return nonBlank(db.column(
        QStringLiteral("select distinct 省 from CKPersonalInfoTable where 省 is not null order by 省"), {}, error));
}

void reportLookupError(AppContext &ctx, const QString &key, const QString &message, const QString &error)
{
    ctx.DebugOutN(key, message + error);
    ctx.alert(message + u'\n' + error, QStringLiteral("错误"));
}

} // namespace quillet
