#include "Lookups.h"

#include "Database.h"
#include "Schema.h"

namespace quillet {

namespace {
QStringList nonBlank(const QStringList &in)
{
    QStringList out;
    for (const QString &s : in)
        if (!s.trimmed().isEmpty())
            out << s;
    return out;
}
} // namespace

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

QStringList loadCompanyList(Database &db, const QString &partyType)
{
    if (partyType.isEmpty())
        return db.column(QStringLiteral("select distinct 全称 from CKPersonalInfoTable"));
    return db.column(QStringLiteral("select distinct 全称 from CKPersonalInfoTable where 单位类型=?"), {partyType});
}

QStringList loadPersonTableGroupList(Database &db)
{
    return nonBlank(db.column(QStringLiteral("select distinct 分组 from CKPersonalInfoTable where 分组 is not null "
                                             "and 分组<>'默认出票人' order by 分组")));
}

QStringList loadPersonTableProvinceList(Database &db)
{
    return nonBlank(
        db.column(QStringLiteral("select distinct 省 from CKPersonalInfoTable where 省 is not null order by 省")));
}

QStringList loadHistoryTypeNameList(Database &db, const QString &table)
{
    QStringList known = bankBillTables();
    known << waybillTable() << QStringLiteral("MultiPrintCDHP");
    for (const QString &t : known)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return db.column(QStringLiteral("select distinct 模板种类 from ") + t);
    return {};
}

QString getMoneyCodeByName(Database &db, const QString &name)
{
    const auto v = db.scalar(QStringLiteral("select 缩写 from coins where 币种=? order by rowid"), {name});
    return v ? v->toString() : QString();
}

QString getMoneyNameByCode(Database &db, const QString &code, QString *error)
{
    const auto v = db.scalar(QStringLiteral("select 币种 from coins where 缩写=? order by rowid"), {code}, error);
    return v ? v->toString() : QString();
}

QStringList loadMoneyTypeList(Database &db)
{
    // First appearance order, as "select distinct" returns it.
    return db.column(QStringLiteral("select 币种 from coins group by 币种 order by min(rowid)"));
}

} // namespace quillet
