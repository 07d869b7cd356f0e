#pragma once
// One SQLite connection and the few helpers every statement goes through.
// Values are always bound; table and column names come from fixed lists in the code.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace quillet {

class Database {
public:
    // Each object has a connection of its own: the name given is only a prefix, made unique
    // with a running number, so two databases never share (or replace) one connection.
    explicit Database(const QString &connectionName = QStringLiteral("main"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating) the file. The path is set once: opening again with another path while
    // open keeps the first one. Registers ucase, val and cdate on the connection.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QString connectionName() const { return m_name; }
    QSqlDatabase connection() const;

    // A fresh query object on the shared connection, for statements with their own loop.
    QSqlQuery query() const;
    // Prepares, binds by position and runs one statement. On failure returns false and the
    // provider's error text.
    bool exec(const QString &sql, const QVariantList &values = {}, QString *error = nullptr,
              int *rowsAffected = nullptr);
    // Runs a prepared query with positional values; the query keeps its result for reading.
    bool run(QSqlQuery &q, const QString &sql, const QVariantList &values = {},
             QString *error = nullptr);
    // First column of the first row; nullopt when there is no row or on error.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &values = {},
                                   QString *error = nullptr);
    // First column of every row, as texts.
    QStringList column(const QString &sql, const QVariantList &values = {},
                       QString *error = nullptr);
    // Every row as a record.
    QList<QSqlRecord> records(const QString &sql, const QVariantList &values = {},
                              QString *error = nullptr);

    // Runs body inside one transaction (a savepoint when nested): committed when it returns
    // true, rolled back when it returns false or the commit fails.
    bool transaction(const std::function<bool(QString *error)> &body, QString *error = nullptr);

    // Existence probes: a statement on the table or column prepares without error.
    bool tableExists(const QString &table) const;
    bool columnExists(const QString &table, const QString &column) const;
    QStringList columnNames(const QString &table) const;
    std::optional<qint64> countRows(const QString &table, QString *error = nullptr) const;
    // Adds the column when the table lacks it. typeDecl is a fixed declaration from the code.
    bool addColumnIfMissing(const QString &table, const QString &column, const QString &typeDecl,
                            QString *error = nullptr);
    // Deletes the rows of `table` whose `keyColumn` is one of `keys`, in one transaction (in
    // slices, to stay below the limit on bound values). Both names come from fixed lists in
    // the code. The number deleted goes to *deleted.
    bool deleteByKeys(const QString &table, const QString &keyColumn, const QVariantList &keys,
                      int *deleted = nullptr, QString *error = nullptr);

    // "name" quoted for SQL; empty for a name that cannot be an identifier.
    static QString quoteIdentifier(const QString &name);

private:
    QString m_name;
    QString m_path;
    int m_depth = 0;
};

// Dates are stored as text "yyyy-MM-dd HH:mm:ss" through these helpers only.
QString toDbDateTime(const QDateTime &dt);
QString toDbDate(const QDate &d); // the day at 00:00:00
// Reads a stored date or date/time (ISO with a blank or "T", or slashes); invalid on failure.
QDateTime fromDbDateTime(const QVariant &value);

// Jet's val(): the leading number of a text, blanks ignored, 0 when there is none.
double jetVal(QStringView text);

} // namespace quillet
