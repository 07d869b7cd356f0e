#pragma once
// The waybill batch list (ReceiverList) and how one of its rows goes into a waybill document.

#include "BatchPrint.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillet {

class Database;

// Whether the batch grid shows a column (visible and not the first one). Only shown columns
// besides the receiver's are pushed; a hidden one keeps the form's own value.
using ColumnShown = std::function<bool(const QString &column)>;

// The columns pushed only when shown, with the box each fills (目的站 is also pushed when the
// grid shows 目的地; the value always comes from 目的站).
struct ReceiverPushColumn {
    QString column;
    QString code;
};
const QList<ReceiverPushColumn> &receiverShownColumns();

// SendToCheckByID on a document: the receiver's boxes always (the destination rule runs after
// the city), the telephone merged with the mobile when the template hides the mobile box, and
// the shown columns.
void pushReceiverRow(BillDocument &doc, const BatchRow &row, const ColumnShown &shown);
// Why the row cannot be printed: an amount (金额大写1, when shown) that is not a number.
QString checkReceiverRow(const BatchRow &row, const ColumnShown &shown);

// A row of ReceiverList by ID (nullopt when it no longer exists).
std::optional<BatchRow> loadReceiverRow(Database &db, int id, QString *error = nullptr);

// The default batch list: rows whose 批打分组 is empty or null, filtered by a keyword over the
// fields of one filter entry ("联系人|全称|电话"; each checked against the table's columns),
// "包含" or "等于", ordered by a column of the table ("ID" when empty), descending or not.
struct ReceiverListFilter {
    QString fields;
    bool contains = true;
    QString keyword;
    QString order;
    bool descending = false;
};
QList<int> listReceiverIds(Database &db, const ReceiverListFilter &filter, QString *error = nullptr);
// Rows of other batch groups (never listed in the default list), by group name.
QList<std::pair<QString, int>> groupedReceiverCounts(Database &db, QString *error = nullptr);

// Empties a batch table and restarts its ID at 1, in one transaction.
bool clearBatchTable(Database &db, const QString &table, QString *error = nullptr);

// The print run over ReceiverList rows into a waybill document: reading, checking, pushing.
BatchRunSpec waybillRunSpec(Database &db, int templateId, const QString &templateName, const QList<int> &ids,
                            const ColumnShown &shown);

} // namespace quillet
