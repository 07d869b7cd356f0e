/*
 * Turns the address book's search boxes into SQL text plus bound values. The user's text reaches
 * the statement only as bound values. Column names, both for sorting and for the advanced search,
 * pass through knownColumn, which accepts only names of the table's own columns and returns them
 * quoted. buildPersonSearch falls back to buildPersonShowAll when every filter is empty. Otherwise
 * it builds one text condition from either the advanced search or the keyword, then appends the
 * kind and group filters and the order. Every rejection comes back as nullopt with a message
 * through refuse.
 */
#include "PersonSearch.h"

#include "core/Database.h"
#include "core/Schema.h"

#include <QStringList>

namespace quillet {

namespace {

const QString kAllGroups = QStringLiteral("全部分组");
const QString kHead = QStringLiteral("select * from CKPersonalInfoTable");

// The table's own spelling of a column, quoted; empty when it is not one of its columns.
QString knownColumn(const QString &name)
{
    // Surrounding spaces are trimmed before the schema look-up. The result uses the table's
    // spelling of the column, not the caller's.
    const TableDef *table = findTable(kPersonTable);
    const ColumnDef *column = table ? table->column(name.trimmed()) : nullptr;
    return column ? Database::quoteIdentifier(column->name) : QString();
}

// " order by a,b DESC"; nullopt when a column is unknown.
std::optional<QString> orderBy(const QString &columns, const QString &fallback, const QString &direction)
{
    QStringList quoted;
    // Blank input uses the fallback. Each comma-separated name must be known: "排序,全称" gives two
    // quoted names, while a single unknown name rejects the whole order.
    for (const QString &c : (columns.trimmed().isEmpty() ? fallback : columns).split(u',')) {
        const QString q = knownColumn(c);
        if (q.isEmpty())
            return std::nullopt;
        quoted << q;
    }
    // Only "ASC", in any letter case and with spaces allowed, sorts ascending. Blank or any other
    // text gives DESC.
    const QString dir = direction.trimmed().compare(u"ASC", Qt::CaseInsensitive) == 0 ? QStringLiteral("ASC")
                                                                                      : QStringLiteral("DESC");
    return QStringLiteral(" order by ") + quoted.join(u',') + u' ' + dir;
}

std::optional<PersonQuery> refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

QString badColumnMessage(const QString &column)
{
    return QStringLiteral("数据列无效：") + column;
}

} // namespace

std::optional<PersonQuery> buildPersonShowAll(const QString &sortColumn, const QString &direction, QString *error)
{
    const auto order = orderBy(sortColumn, QStringLiteral("排序,全称"), direction);
    if (!order)
        return refuse(error, badColumnMessage(sortColumn));
    PersonQuery q;
    q.sql = kHead + *order;
    q.showAll = true;
    return q;
}

std::optional<PersonQuery> buildPersonSearch(const PersonSearch &s, QString *error)
{
    // An empty group counts as all groups, which adds no filter.
    const QString group = s.group.isEmpty() ? kAllGroups : s.group;
    const QString keyword = s.keyword.trimmed();
    const QString advancedKeyword = s.advancedKeyword.trimmed();
    // With no keyword, kind, advanced keyword or group, the plain listing is returned, and it
    // carries showAll.
    if (keyword.isEmpty() && s.unitType.isEmpty() && advancedKeyword.isEmpty() && group == kAllGroups)
        return buildPersonShowAll(s.sortColumn, s.sortDirection, error);

    PersonQuery q;
    q.unitType = s.unitType;
    QString condition;
    // The advanced search takes precedence: while it runs, the keyword box is ignored.
    if (s.advanced) {
        if (s.advancedColumn.trimmed().isEmpty())
            return refuse(error, QStringLiteral("请选择查询的数据列！"));
        if (advancedKeyword.isEmpty())
            return refuse(error, QStringLiteral("请选择查询的关键词！"));
        const QString column = knownColumn(s.advancedColumn);
        if (column.isEmpty())
            return refuse(error, badColumnMessage(s.advancedColumn));
        // 等于 binds the keyword as typed. 包含 binds it through likeContains, with kLikeEscape in the
        // statement.
        if (s.advancedEquals) {
            condition = QStringLiteral(" where (") + column + QStringLiteral("=?) ");
            q.values << advancedKeyword;
        } else {
            condition = QStringLiteral(" where (") + column + QStringLiteral(" like ?") + kLikeEscape + QStringLiteral(") ");
            q.values << likeContains(advancedKeyword);
        }
    } else if (!keyword.isEmpty()) {
        q.unitType.clear(); // a keyword searches both kinds
        // Every column gets its own placeholder, so the same pattern is bound eight times, once
        // per column, in this order.
        static const char16_t *const searched[] = {u"全称", u"联系人", u"电话", u"手机",
                                                   u"开户行账号", u"省", u"助记码", u"地址"};
        QStringList parts;
        for (const char16_t *c : searched) {
            parts << QString::fromUtf16(c) + QStringLiteral(" like ?") + kLikeEscape;
            q.values << likeContains(keyword);
        }
        condition = QStringLiteral(" where (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") ");
    }
    // Filters are appended in the order their values were bound: text condition, then kind, then
    // group. This keeps each value at its placeholder.
    if (!q.unitType.isEmpty()) {
        condition += condition.isEmpty() ? QStringLiteral(" where 单位类型=?") : QStringLiteral(" and (单位类型=?) ");
        q.values << q.unitType;
    }
    if (group != kAllGroups) {
        condition += condition.isEmpty() ? QStringLiteral(" where 分组=?") : QStringLiteral(" and 分组=?");
        q.values << group;
    }
    // A filtered search defaults to ordering by name alone, unlike the show-all default of
    // "排序,全称".
    const auto order = orderBy(s.sortColumn, QStringLiteral("全称"), s.sortDirection);
    if (!order)
        return refuse(error, badColumnMessage(s.sortColumn));
    q.sql = kHead + condition + *order;
    return q;
}

} // namespace quillet
