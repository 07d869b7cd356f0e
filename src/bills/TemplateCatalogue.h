#pragma once
// The template catalogue: which templates a bill kind has, what one template holds, its
// options and dictionaries, and its cache file Temp/CheckIni/<id>.ini that the entry screens
// read their layout from. Every look-up runs on the shared connection with bound values.

#include "core/BillKinds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillet {

class AppContext;
class IniFile;

// The eight bill kinds, by their Chinese names.

// Flag values of CKTypeTable.
namespace TemplateFlag {
inline const QString Default = QStringLiteral("默认");
inline const QString Enabled = QStringLiteral("启用");
inline const QString Hidden = QStringLiteral("停用隐藏");
inline const QString Common = QStringLiteral("是");
} // namespace TemplateFlag

// Short code of a kind name, used in exchange files and by the migration; empty when unknown.
QString getTypeCodeByTypeName(const QString &kind);
// The kind name of one of the eight kinds' short codes ("zp" → "支票"); empty when unknown.
QString kindNameByTypeCode(const QString &code);

// The full name of a template: kind + "（" + name + "）".
QString templateFullName(const QString &kind, const QString &name);

// What a bill form needs to lay a template out: the picture's size in pixels, its file and
// the captions of the free tick boxes ("a,b").
struct TemplateLayout {
    int width = 0, height = 0;
    QString imageFile;
    QString freeTickCaptions;
};

class TemplateCatalogue {
public:
    explicit TemplateCatalogue(AppContext &ctx) : m_ctx(ctx) {}

    // Choosing a template.
    // The default template of the kind; else, after saying so, the lowest enabled one; else -1.
    int loadDefaultCheckTypeId(const QString &kind);
    // By kind and name (TypeDescribe), falling back to the full name; 0 when none.
    int loadCheckTypeIDByFirstAndLastName(const QString &kind, const QString &name);
    QStringList loadCheckTypeLastNameList(const QString &kind);
    // Common templates of the kind, the default first.
    QStringList loadCommonTypeLastNameList(const QString &kind);
    // Full names of the enabled templates of the kind, or of every kind when it is empty.
    QStringList loadCheckTypeFullNameList(const QString &kind);
    QStringList loadCheckTypeFirstNameList();
    QString loadDefaultTypeFirstName();

    // Reading one template.
    QString loadCheckTypeFirstNameByID(int id);
    QString loadCheckTypeLastNameByID(int id);
    QString loadCheckTypeFullNameByID(int id);
    QString loadCheckTypeIDByTypeFullName(const QString &fullName); // "0" when none
    QString getHXPaperIn(int id);
    // Offset of the first template of the kind; false when none. A database error is given
    // in *error as "用户常用单据偏移参数获取失败!:" + message.
    bool loadUserXYMoveByFirstName(const QString &kind, int &x, int &y, QString *error = nullptr);
    // A database error gives false and *error = "CheckTypeExists:" + message.
    bool CheckTypeExists(const QString &kind, const QString &name, QString *error = nullptr);
    // Highest id plus 1, "1" on an empty table; empty with *error = "NewMaxCheckTypeId:" +
    // message on a database error.
    QString loadMaxNewCheckTypeId(QString *error = nullptr);

    // Options and dictionaries.
    bool setCheckConfigByName(int id, const QString &name, const QString &value);
    static QString getInifCheckConfigByName(const IniFile *file, const QString &name);
    // Values of a dictionary for the given template ids (0 is the shared dictionary),
    // highest id first.
    QStringList loadDMListByName(const QString &name, const QList<int> &ids);
    // Distance between the print positions of two items; `def` with fewer than two, 0 on a
    // database error.
    int getCellsWidth(int id, const QString &nameA, int def, const QString &nameB);
    // Distinct values of a column of a bill table (table and column must be the schema's),
    // with the given status or all when it is empty.
    QStringList loadCheckNOList(const QString &table, const QString &status, const QString &column);

    // The cache file.
    // Opens the cache file, building it again when none is recorded or the file is missing,
    // damaged or out of step with the template's fields; when it cannot be written, tells the
    // clerk and returns the sections built in memory.
    std::unique_ptr<IniFile> OpenCheckInif(int id);
    // Rewrites the eight sections of the cache file from the database and records the file
    // on the template. False (file unchanged) on a database or file error.
    bool buildCheckIniFile(int id, QString *error = nullptr);
    QString cacheFilePath(int id) const;

    // Laying a bill form out: the template's picture and free tick boxes (nullopt when there
    // is no such template or on error, *error set), and the item codes of a kind.
    std::optional<TemplateLayout> loadTemplateLayout(int id, QString *error = nullptr);
    QStringList loadItemCodes(const QString &kind, QString *error = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace quillet
