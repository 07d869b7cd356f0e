/*
 * Reads and edits DMTable for the dictionary window; each row is one value of a named list for one
 * template id, and id 0 holds the values common to all templates. Names beginning with cfg are
 * kept out on every path: names and values skip them, createName and addValue refuse them, and
 * updateValue and deleteValue add a not-like guard to their SQL. With that guard, a row id that
 * points at an option row changes nothing. Template names and ids come from CKTypeTable.
 */
#include "Dictionaries.h"

#include "core/Database.h"

#include <QSqlRecord>

namespace quillet {

bool DictionaryStore::isOptionName(const QString &name)
{
    return name.trimmed().startsWith(QStringLiteral("cfg"), Qt::CaseInsensitive);
}

QStringList DictionaryStore::templateChoices(QString *error)
{
    // The all-templates entry always comes first, so even a failed query returns a one-item list.
    // Only rows whose Visiable column holds the enabled marker are listed.
    QStringList list{kAllTemplates};
    list << m_db.column(QStringLiteral("select TypeName from CKTypeTable where Visiable=? order by TypeName"),
                        {QStringLiteral("启用")}, error);
    return list;
}

int DictionaryStore::templateIdByName(const QString &name)
{
    const auto v = m_db.scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeName=?"), {name});
    return v ? v->toInt() : 0;
}

QString DictionaryStore::templateNameById(int id)
{
    const auto v = m_db.scalar(QStringLiteral("select TypeName from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QString();
}

// Names are read for the template first. For example, template 5 with no names of its own is
// queried again with id 0 and *common is set to true. Id 0 is never queried twice.
QStringList DictionaryStore::names(int id, bool *common, QString *error)
{
    // The pattern is bound like any value; "like" folds ASCII case, as "cfg" rows need.
    const QString sql = QStringLiteral("select distinct DMName from DMTable where (DMName not like ?) "
                                       "and CheckTypeID=? order by DMName");
    QStringList list = m_db.column(sql, {QStringLiteral("cfg%"), id}, error);
    if (common)
        *common = false;
    if (list.isEmpty() && id != 0) {
        list = m_db.column(sql, {QStringLiteral("cfg%"), 0}, error);
        if (common)
            *common = true;
    }
    return list;
}

// An option name returns an empty list without querying. With withCommon, the template's rows and
// the common rows come back together, sorted by value and then by ID.
QList<DictionaryValue> DictionaryStore::values(const QString &name, int id, bool withCommon, QString *error)
{
    QList<DictionaryValue> list;
    if (isOptionName(name))
        return list;
    const QString sql = withCommon ? QStringLiteral("select ID,DMName,DMValue,CheckTypeID from DMTable where DMName=? "
                                                    "and CheckTypeID in(?,0) order by DMValue ASC, ID")
                                   : QStringLiteral("select ID,DMName,DMValue,CheckTypeID from DMTable where DMName=? "
                                                    "and CheckTypeID=? order by DMValue ASC, ID");
    for (const QSqlRecord &r : m_db.records(sql, {name, id}, error))
        list << DictionaryValue{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt()};
    return list;
}

// The checks run in order: empty, option name, already present, insert. The count covers only this
// template's id, so a common name of the same spelling does not block it. Because a name exists
// only as rows, the name is made by inserting kEmptyValue. On success *message is left untouched.
DictionaryStore::Created DictionaryStore::createName(int id, const QString &typed, QString *message)
{
    const auto say = [&](Created c, const QString &text) {
        if (message)
            *message = text;
        return c;
    };
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return say(Created::EmptyName, QStringLiteral("请输入字典名称"));
    if (isOptionName(name))
        return say(Created::OptionName,
                   QStringLiteral("字典名称不能以“cfg”开头：这样的名称是单据自己的设置项，不是下拉字典。"));
    QString err;
    const auto found = m_db.scalar(QStringLiteral("select count(*) from DMTable where CheckTypeID=? and DMName=?"),
                                   {id, name}, &err);
    // An empty result means the count query itself failed, which is not the same as a count of
    // zero.
    if (!found)
        return say(Created::Failed, QStringLiteral("增加字典失败！") + err);
    if (found->toInt() > 0)
        return say(Created::Exists, QStringLiteral("字典项目【") + name + QStringLiteral("】已经存在"));
    if (!addValue(name, kEmptyValue, id, nullptr, &err))
        return say(Created::Failed, QStringLiteral("增加字典失败！") + err);
    return Created::Created;
}

bool DictionaryStore::addValue(const QString &name, const QString &value, int id, qint64 *rowId, QString *error)
{
    if (isOptionName(name)) {
        if (error)
            *error = QStringLiteral("字典名称不能以“cfg”开头");
        return false;
    }
    // The query object is kept so lastInsertId can report the new row's ID through rowId.
    QSqlQuery q = m_db.query();
    if (!m_db.run(q, QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values(?,?,?)"), {name, value, id},
                  error))
        return false;
    if (rowId)
        *rowId = q.lastInsertId().toLongLong();
    return true;
}

namespace {

// A row that is gone (or an option row, which this window never touches) changes nothing and
// is reported, not taken for a success.
bool changedOne(bool ok, int rows, QString *error)
{
    if (ok && rows == 0 && error)
        *error = QStringLiteral("字典内容已不存在，请刷新后再试。");
    return ok && rows > 0;
}

} // namespace

// Changes one row by ID; changedOne turns "no row matched" into false with a refresh message.
bool DictionaryStore::updateValue(qint64 rowId, const QString &value, QString *error)
{
    int rows = 0;
    const bool ok = m_db.exec(QStringLiteral("update DMTable set DMValue=? where ID=? and (DMName not like ?)"),
                              {value, rowId, QStringLiteral("cfg%")}, error, &rows);
    return changedOne(ok, rows, error);
}

bool DictionaryStore::deleteValue(qint64 rowId, QString *error)
{
    int rows = 0;
    const bool ok = m_db.exec(QStringLiteral("delete from DMTable where ID=? and (DMName not like ?)"),
                              {rowId, QStringLiteral("cfg%")}, error, &rows);
    return changedOne(ok, rows, error);
}

} // namespace quillet
