#pragma once
// Every table and column the program uses, as data: the DDL is generated from it and the
// column lists serve as the whitelist wherever a column name comes from the user interface.

#include <QString>
#include <QStringList>

#include <vector>

namespace quillet {

class Database;

enum class ColumnType {
    Key,     // counter key: INTEGER PRIMARY KEY AUTOINCREMENT
    IntKey,  // integer key chosen by the program (largest plus one)
    Integer, // whole number
    Number,  // order and measure columns: numeric affinity
    Text,    // text, compared without regard to case
    Date,    // "yyyy-MM-dd HH:mm:ss"
    Blob,
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int maxLength = 0; // declared length of Text(n) / varchar(n), 0 for none
    QString defaultValue; // SQL literal, empty for none
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QString createSql() const;
    const ColumnDef *column(const QString &name) const; // found without regard to case
};

// The main database Data/EPData.ini.
const std::vector<TableDef> &mainSchema();
// The template sample database Data/Template.a01 and template package files.
const std::vector<TableDef> &sampleSchema();
const TableDef *findTable(const QString &name); // main or sample table, case ignored

// The seven bank-bill tables and the waybill table.
QStringList bankBillTables();
inline QString waybillTable() { return QStringLiteral("DataKDDTable"); }

// Creates every missing table of the schema, in one transaction.
bool createSchema(Database &db, const std::vector<TableDef> &schema, QString *error = nullptr);

} // namespace quillet
