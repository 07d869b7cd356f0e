#pragma once
// Printer presets from Config.ini and applying one to every template: the known models
// ([PrinterWeKnow] printers, [printerweknow] default.<model>.x/.y/.d/.board/.img), the model
// last applied ([printeruse]), and the offsets and feed direction written to all templates.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

class Database;
class IniFile;

inline const QString kNoPresetModel = QStringLiteral("没有预选打印机配置");

struct PrinterPreset {
    QString model;
    QString x, y;      // tenths of a millimetre, as stored (empty when missing)
    QString direction; // "纵向" or "横向"
    QString board;     // where the paper guide goes
    QString image;     // picture, relative to the program folder
};

// The known models; "没有预选打印机配置" alone when the list is missing or empty.
QStringList presetModels(const IniFile &ini);
PrinterPreset loadPreset(const IniFile &ini, const QString &model);

// What the clerk applies: the model name, the installed printer, the offsets and direction.
struct PrinterUse {
    QString model;
    QString printer;
    int x = 0, y = 0;
    QString direction;
    QString board;
};
// The model last applied, with the values stored for it (missing numbers stay 0).
std::optional<PrinterUse> lastPrinterUse(const IniFile &ini, bool *hasX = nullptr, bool *hasY = nullptr);

// "1" for "横向", "0" for "纵向", nullopt for anything else.
std::optional<QString> directionFlag(const QString &direction);

// Why the choice cannot be applied (the message to show), empty when it can: the direction
// first, then the model name (empty, or holding a character that would break Config.ini's
// keys), then the printer.
QString applyRefusal(const PrinterUse &use);
// What to focus after a refusal: "direction", "model" or "printer".
QString refusedField(const PrinterUse &use);

// Writes XMove, YMove and HVPrint into every template (hidden ones too) in one transaction.
// False when no template changed or on a database error (*error set, nothing changed).
bool applyToAllTemplates(Database &db, int x, int y, const QString &hvFlag, QString *error = nullptr);

// Records the applied model in [printeruse] and writes the file.
bool writePrinterUse(IniFile &ini, const PrinterUse &use, QString *error = nullptr);

} // namespace quillet
