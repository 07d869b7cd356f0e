#pragma once
// The address book's search as a statement with bound values. Column names come only from
// the table's own columns; the user's text is matched literally ("%", "_" and "*" are plain
// characters in a "contains" search).

#include "core/Lookups.h" // likeContains, kLikeEscape

#include <QString>
#include <QVariantList>

#include <optional>

namespace quillet {

struct PersonSearch {
    QString keyword;          // the keyword box: name, contact, phones, account, province, mnemonic, address
    bool advanced = false;    // run by "精确查询"
    QString advancedColumn;   // its column
    QString advancedKeyword;  // its keyword
    bool advancedEquals = false; // "等于" rather than "包含"
    QString unitType;         // "", "我方单位" or "往来单位"
    QString group;            // "", "全部分组", "默认出票人" or a group name
    QString sortColumn;       // a column, or columns joined by ","; blank for the default
    QString sortDirection;    // "ASC" or "DESC"; blank for the default
};

struct PersonQuery {
    QString sql;
    QVariantList values;
    bool showAll = false; // every filter was empty: the statement lists everything
    QString unitType;     // the unit-type filter after the search (a keyword search empties it)
};

// The search statement; with every filter empty the show-all statement instead. nullopt
// with a message for the user when the advanced search lacks its column or keyword, or a
// column is not one of the address book's.
std::optional<PersonQuery> buildPersonSearch(const PersonSearch &search, QString *error = nullptr);
// Everything, ordered by `sortColumn` (blank: "排序,全称") and `direction` (blank: DESC).
std::optional<PersonQuery> buildPersonShowAll(const QString &sortColumn = {}, const QString &direction = {},
                                              QString *error = nullptr);

} // namespace quillet
