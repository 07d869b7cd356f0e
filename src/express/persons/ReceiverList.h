#pragma once
// Rows of the batch list ReceiverList: the receivers waiting for a batch print run.

#include "core/TPerson.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class QSqlRecord;

namespace quillet {

class Database;

inline const QString kReceiverTable = QStringLiteral("ReceiverList");

// The batch list's columns other than ID, in table order.
QStringList receiverColumns();

// Appends a row with the given column values (other columns stay empty). Every column must
// be one of receiverColumns(); otherwise nothing is written. The new ID, or -1 with the
// reason.
int appendReceiverRow(Database &db, const QList<std::pair<QString, QString>> &values, QString *error = nullptr);

// Puts a party on the default batch list (empty batch group): name, province, city, address,
// town, telephone, contact, post code, mobile, country, goods (内件说明), remark (备注) and
// destination station (目的站). Nothing is added (0) without a party or when its contact,
// name and address are all empty. The new ID, 0, or -1 with the reason.
int addReceiverAndGoods(Database &db, const TPersonKDD *person, QString *error = nullptr);

// The row of that ID; nothing when there is none or the database failed (then *error is set).
std::optional<QSqlRecord> loadReceiverByID(Database &db, int id, QString *error = nullptr);
// A batch row as a party: the receiver's columns, 内件说明, 目的站 and 备注.
TPersonKDD receiverPerson(const QSqlRecord &record);

} // namespace quillet
