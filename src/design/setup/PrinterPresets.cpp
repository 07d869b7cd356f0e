/*
 * Reads the known printer models and their presets from an ini file, and reads and writes the
 * model last applied under [printeruse] with keys of the form "<model>.<field>". It also decides
 * whether a choice can be applied and writes the offsets and feed flag into every template row.
 * refusedField and applyRefusal run the same checks in the same order, so the focused field and
 * the message always match. Only a model that passes those checks is a usable key prefix for
 * writePrinterUse.
 */
#include "PrinterPresets.h"

#include "core/Database.h"
#include "core/IniFile.h"

namespace quillet {

namespace {

const QString kKnown = QStringLiteral("PrinterWeKnow"); // one section with "printerweknow"
const QString kUse = QStringLiteral("printeruse");
const QString kPrinters = QStringLiteral("printers");

} // namespace

QStringList presetModels(const IniFile &ini)
{
    QStringList models;
    // Each entry is trimmed and blank entries are dropped, so "A, ,B " gives ["A", "B"].
    for (const QString &m : ini.value(kKnown, kPrinters).split(u','))
        if (!m.trimmed().isEmpty())
            models << m.trimmed();
    if (models.isEmpty())
        models << kNoPresetModel;
    return models;
}

PrinterPreset loadPreset(const IniFile &ini, const QString &model)
{
    // For model "T" the keys read are "default.T.x", "default.T.y", "default.T.d",
    // "default.T.board" and "default.T.img", all in the known section.
    const QString prefix = QStringLiteral("default.") + model + u'.';
    const auto key = [&](const char *k) { return ini.value(kKnown, prefix + QString::fromLatin1(k)); };
    // The order follows PrinterPreset's fields: model, x, y, direction, board, image.
    return {model, key("x"), key("y"), key("d"), key("board"), key("img")};
}

// An empty model gives nullopt. Otherwise a number that fails to parse leaves its field at 0, and
// hasX and hasY let the caller tell that case from a stored 0. For example, " 12 " gives 12 with
// okX true, and "abc" gives 0 with okX false.
std::optional<PrinterUse> lastPrinterUse(const IniFile &ini, bool *hasX, bool *hasY)
{
    const QString model = ini.value(kUse, kPrinters).trimmed();
    if (model.isEmpty())
        return std::nullopt;
    PrinterUse u;
    u.model = model;
    u.printer = ini.value(kUse, model + QStringLiteral(".PrinterName"));
    u.board = ini.value(kUse, model + QStringLiteral(".board"));
    u.direction = ini.value(kUse, model + QStringLiteral(".d"));
    bool okX = false, okY = false;
    const int x = ini.value(kUse, model + QStringLiteral(".x")).trimmed().toInt(&okX);
    const int y = ini.value(kUse, model + QStringLiteral(".y")).trimmed().toInt(&okY);
    if (okX)
        u.x = x;
    if (okY)
        u.y = y;
    if (hasX)
        *hasX = okX;
    if (hasY)
        *hasY = okY;
    return u;
}

// The value is trimmed first. Any other text, the empty string included, gives nullopt.
std::optional<QString> directionFlag(const QString &direction)
{
    const QString d = direction.trimmed();
    if (d == u"横向")
        return QStringLiteral("1");
    if (d == u"纵向")
        return QStringLiteral("0");
    return std::nullopt;
}

// The direction is checked first, so an empty direction is reported even when the model is empty
// too.
QString refusedField(const PrinterUse &use)
{
    if (!directionFlag(use.direction))
        return QStringLiteral("direction");
    const QString model = use.model.trimmed();
    if (model.isEmpty() || model.contains(u'=') || model.contains(u'[') || model.contains(u']')
        || model.contains(u','))
        return QStringLiteral("model");
    if (use.printer.trimmed().isEmpty())
        return QStringLiteral("printer");
    return {};
}

QString applyRefusal(const PrinterUse &use)
{
    // The field is found again here, and its value's emptiness picks between the "please choose"
    // message and the "invalid" message.
    const QString field = refusedField(use);
    if (field == u"direction")
        return use.direction.trimmed().isEmpty() ? QStringLiteral("请选择打印方向！")
                                                 : QStringLiteral("非法的打印方向参数！");
    if (field == u"model")
        return use.model.trimmed().isEmpty()
                   ? QStringLiteral("请输入适配打印机类型名！")
                   : QStringLiteral("适配打印机类型名不能含有“=”“[”“]”或“,”，请修改后再应用！");
    if (field == u"printer")
        return QStringLiteral("请选择你的票据打印机！");
    return {};
}

bool applyToAllTemplates(Database &db, int x, int y, const QString &hvFlag, QString *error)
{
    return db.transaction(
        [&](QString *e) {
            int changed = 0;
            // The statement has no where clause, so it touches every row of CKTypeTable. The count
            // of changed rows comes back in `changed`.
            if (!db.exec(QStringLiteral("update CKTypeTable set XMove=?,YMove=?,HVPrint=?"), {x, y, hvFlag}, e,
                         &changed))
                return false;
            // Zero changed rows means there are no templates, which counts as a failure with its
            // own message.
            if (changed <= 0) {
                if (e)
                    *e = QStringLiteral("没有任何单据模板");
                return false;
            }
            return true;
        },
        error);
}

bool writePrinterUse(IniFile &ini, const PrinterUse &use, QString *error)
{
    // The model is trimmed both as the stored value and as the key prefix, and lastPrinterUse
    // trims it on reading. That way both look up the same "<model>.x" keys. The direction is
    // trimmed so directionFlag matches it when read back.
    const QString m = use.model.trimmed();
    ini.setValue(kUse, kPrinters, m);
    ini.setValue(kUse, m + QStringLiteral(".PrinterName"), use.printer);
    ini.setValue(kUse, m + QStringLiteral(".x"), QString::number(use.x));
    ini.setValue(kUse, m + QStringLiteral(".y"), QString::number(use.y));
    ini.setValue(kUse, m + QStringLiteral(".d"), use.direction.trimmed());
    ini.setValue(kUse, m + QStringLiteral(".board"), use.board);
    // The result is flush's result. The values set above are not checked on their own.
    return ini.flush(error);
}

} // namespace quillet
