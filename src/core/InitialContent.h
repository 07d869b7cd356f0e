#pragma once
// The rows a new database starts with.

#include <QString>

namespace quillet {

class Database;
class IniFile;

// Called once, inside the transaction that creates a new main database.
bool fillInitialContent(Database &db, QString *error);
// Called once when a new template sample database is created.
bool fillSampleContent(Database &db, QString *error);
// Called once when a new Config.ini is written: the shipped printer presets
// ([PrinterWeKnow] printers and the [printerweknow] default.<model>.* keys).
bool fillPrinterPresets(IniFile &ini, QString *error);

} // namespace quillet
