#pragma once
// The list look-ups every window uses (provinces, cities, parties, groups, template names).
// Each returns a new list; values are bound, table names come from a fixed list.

#include <QString>
#include <QStringList>

namespace quillet {

class Database;

QStringList loadProvinces(Database &db, QString *error = nullptr);
// The province is trimmed; an empty one gives an empty list.
QStringList loadCitysByProvince(Database &db, const QString &province, QString *error = nullptr);
// Full names of the parties of one kind ("我方单位", "往来单位"), or of all when the kind is empty.
QStringList loadCompanyList(Database &db, const QString &partyType);
// Address-book groups except the default issuer's, blanks skipped.
QStringList loadPersonTableGroupList(Database &db);
QStringList loadPersonTableProvinceList(Database &db);
// Template names used in one bill table; only the known bill tables are accepted.
QStringList loadHistoryTypeNameList(Database &db, const QString &table);

// Currencies.
QString getMoneyCodeByName(Database &db, const QString &name);
QString getMoneyNameByCode(Database &db, const QString &code, QString *error = nullptr);
QStringList loadMoneyTypeList(Database &db);

} // namespace quillet
