#pragma once
// The rows a new database starts with.

#include <QString>

namespace quillet {

class Database;

// Called once, inside the transaction that creates a new main database.
bool fillInitialContent(Database &db, QString *error);
// Called once when a new template sample database is created.
bool fillSampleContent(Database &db, QString *error);

} // namespace quillet
