#pragma once
// The drop-down dictionaries (DMTable) as the dictionary window edits them: names and values
// per template, 0 standing for the values common to every template. Rows whose name begins
// with "cfg" are a template's options, not dictionaries: they are never listed and no
// dictionary of such a name can be made.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

class Database;

inline const QString kAllTemplates = QStringLiteral("<适用所有单据>");
inline const QString kEmptyValue = QStringLiteral("<空>");

struct DictionaryValue {
    qint64 rowId = 0;
    QString name;
    QString value;
    int templateId = 0;
};

class DictionaryStore {
public:
    explicit DictionaryStore(Database &db) : m_db(db) {}

    // "<适用所有单据>" followed by the names of the templates in use.
    QStringList templateChoices(QString *error = nullptr);
    // The id of the template of that name; 0 when none ("<适用所有单据>" included).
    int templateIdByName(const QString &name);
    QString templateNameById(int id);

    // The dictionary names of the template; a template (id > 0) without names of its own
    // gives the common names, and *common says so.
    QStringList names(int id, bool *common = nullptr, QString *error = nullptr);
    // The values of a name for the template, with the common ones when asked, by value.
    QList<DictionaryValue> values(const QString &name, int id, bool withCommon, QString *error = nullptr);

    enum class Created { Created, EmptyName, OptionName, Exists, Failed };
    // Makes a name for the template with the placeholder value "<空>". *message gets the text
    // to show for anything but Created.
    Created createName(int id, const QString &typed, QString *message = nullptr);

    bool addValue(const QString &name, const QString &value, int id, qint64 *rowId = nullptr, QString *error = nullptr);
    bool updateValue(qint64 rowId, const QString &value, QString *error = nullptr);
    bool deleteValue(qint64 rowId, QString *error = nullptr);

    // A name that begins with "cfg" in any case.
    static bool isOptionName(const QString &name);

private:
    Database &m_db;
};

} // namespace quillet
