#pragma once
// Storing and reading waybills in DataKDDTable: every column of the waybill from its box, the
// date as a date, the template's name and the ticked option boxes; every value bound.

#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

class BillDocument;
class Database;

using WaybillValues = QList<QPair<QString, QVariant>>;

// The row the document makes: the columns of waybillColumns() from their boxes (the receiver
// prompt as empty), 寄件日期, 模板种类 and 其他选项.
WaybillValues waybillRowValues(const BillDocument &doc);

struct WaybillSaveResult {
    enum Outcome { Added, Edited, Failed } outcome = Failed;
    int runningNo = -1;
    QString error;
};
// Edits the row of `runningNo`, or appends a row when there is none.
WaybillSaveResult saveWaybill(Database &db, int runningNo, const WaybillValues &values);

// The stored row; nullopt when there is none or on error (*error set).
std::optional<QSqlRecord> loadWaybill(Database &db, int runningNo, QString *error = nullptr);

// Puts a stored row into the document: every column (a missing value as empty), the date,
// the option boxes. The amount box shows what was stored. The caller holds a Loading scope.
void loadWaybillIntoDocument(BillDocument &doc, const QSqlRecord &row);

} // namespace quillet
