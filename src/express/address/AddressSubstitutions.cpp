#include "AddressRecognizer.h"

#include "core/Database.h"

#include <QSqlRecord>

namespace quillet {

QList<AddressSubstitution> loadAddressSubstitutions(Database &db, QString *error)
{
    QList<AddressSubstitution> rows;
    const auto records = db.records(QStringLiteral("select 一级代码, 二级代码 from DMTable2 where 类型 = ? order by rowid"),
                                    {QStringLiteral("其他字符")}, error);
    rows.reserve(records.size());
    for (const QSqlRecord &rec : records)
        rows.append({rec.value(0).toString(), rec.value(1).toString()});
    return rows;
}

} // namespace quillet
