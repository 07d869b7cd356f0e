#include "Database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

#include <atomic>

namespace quillet {

namespace {

QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char16_t *>(sqlite3_value_text16(v));
    if (!p)
        return {};
    return QString::fromUtf16(p, sqlite3_value_bytes16(v) / 2);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textArg(argv[0]).toUpper());
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default:
        sqlite3_result_double(ctx, jetVal(textArg(argv[0])));
    }
}

void fnCdate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QDateTime dt = fromDbDateTime(QVariant(textArg(argv[0])));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, toDbDateTime(dt));
}

QString errorText(const QSqlError &e)
{
    QString t = e.driverText();
    const QString db = e.databaseText();
    if (!db.isEmpty() && db != t)
        t = t.isEmpty() ? db : t + u' ' + db;
    if (t.isEmpty())
        t = e.text();
    // A failure always carries a text, so callers can tell it from success by the text alone.
    return t.trimmed().isEmpty() ? QStringLiteral("database error") : t;
}

// A step that failed while rows were read (the statement itself ran) ends the rows early.
bool readFailed(const QSqlQuery &q, QString *error)
{
    if (!q.lastError().isValid())
        return false;
    if (error)
        *error = errorText(q.lastError());
    return true;
}

} // namespace

Database::Database(const QString &connectionName)
{
    static std::atomic<quint64> serial{0};
    m_name = connectionName + u'#' + QString::number(++serial);
}

Database::~Database()
{
    close();
}

bool Database::open(const QString &path, QString *error)
{
    if (isOpen())
        return true;
    if (m_path.isEmpty())
        m_path = path;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase("QSQLITE", m_name);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError());
        return false;
    }
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
        const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(h, "ucase", 1, flags, nullptr, fnUcase, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "val", 1, flags, nullptr, fnVal, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "cdate", 1, flags, nullptr, fnCdate, nullptr, nullptr, nullptr);
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_depth = 0;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::query() const
{
    return QSqlQuery(connection());
}

bool Database::run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    if (!q.prepare(sql)) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    return true;
}

bool Database::exec(const QString &sql, const QVariantList &values, QString *error, int *rowsAffected)
{
    QSqlQuery q = query();
    if (!run(q, sql, values, error))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q = query();
    q.setForwardOnly(true);
    if (!run(q, sql, values, error))
        return std::nullopt;
    if (!q.next()) {
        readFailed(q, error);
        return std::nullopt;
    }
    return q.value(0);
}

QStringList Database::column(const QString &sql, const QVariantList &values, QString *error)
{
    QStringList out;
    QSqlQuery q = query();
    q.setForwardOnly(true);
    if (!run(q, sql, values, error))
        return out;
    while (q.next())
        out << q.value(0).toString();
    readFailed(q, error);
    return out;
}

QList<QSqlRecord> Database::records(const QString &sql, const QVariantList &values, QString *error)
{
    QList<QSqlRecord> out;
    QSqlQuery q = query();
    q.setForwardOnly(true);
    if (!run(q, sql, values, error))
        return out;
    while (q.next())
        out << q.record();
    readFailed(q, error);
    return out;
}

bool Database::transaction(const std::function<bool(QString *)> &body, QString *error)
{
    QString err;
    const QString savepoint = QStringLiteral("sp%1").arg(m_depth);
    const bool outer = m_depth == 0;
    QSqlDatabase db = connection();
    bool begun = outer ? db.transaction() : exec(QStringLiteral("SAVEPOINT ") + savepoint, {}, &err);
    if (!begun) {
        if (error)
            *error = outer ? errorText(db.lastError()) : err;
        return false;
    }
    ++m_depth;
    bool ok = false;
    try {
        ok = body(&err);
    } catch (...) {
        --m_depth;
        outer ? db.rollback() : exec(QStringLiteral("ROLLBACK TO ") + savepoint);
        if (!outer)
            exec(QStringLiteral("RELEASE ") + savepoint);
        throw;
    }
    --m_depth;
    if (ok) {
        ok = outer ? db.commit() : exec(QStringLiteral("RELEASE ") + savepoint, {}, &err);
        if (!ok && outer)
            err = errorText(db.lastError());
    }
    if (!ok) {
        if (outer) {
            db.rollback();
        } else {
            exec(QStringLiteral("ROLLBACK TO ") + savepoint);
            exec(QStringLiteral("RELEASE ") + savepoint);
        }
        if (error)
            *error = err;
    }
    return ok;
}

QString Database::quoteIdentifier(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(u'"') || name.contains(QChar(0)))
        return {};
    return u'"' + name + u'"';
}

bool Database::tableExists(const QString &table) const
{
    const QString t = quoteIdentifier(table);
    if (t.isEmpty())
        return false;
    QSqlQuery q = query();
    return q.prepare(QStringLiteral("select * from ") + t + QStringLiteral(" where 1>2"));
}

bool Database::columnExists(const QString &table, const QString &column) const
{
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    if (t.isEmpty() || c.isEmpty())
        return false;
    // A double-quoted name that matches no column would be read as a string literal;
    // check the real column list instead.
    const QStringList cols = columnNames(table);
    for (const QString &name : cols)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::columnNames(const QString &table) const
{
    QStringList out;
    const QString t = quoteIdentifier(table);
    if (t.isEmpty())
        return out;
    const QSqlRecord rec = connection().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

std::optional<qint64> Database::countRows(const QString &table, QString *error) const
{
    const QString t = quoteIdentifier(table);
    if (t.isEmpty()) {
        if (error)
            *error = QStringLiteral("invalid table name");
        return std::nullopt;
    }
    QSqlQuery q = query();
    if (!q.exec(QStringLiteral("select count(*) from ") + t) || !q.next()) {
        if (error)
            *error = errorText(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

bool Database::addColumnIfMissing(const QString &table, const QString &column, const QString &typeDecl,
                                  QString *error)
{
    if (columnExists(table, column))
        return true;
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    if (t.isEmpty() || c.isEmpty()) {
        if (error)
            *error = QStringLiteral("invalid name");
        return false;
    }
    return exec(QStringLiteral("alter table ") + t + QStringLiteral(" add column ") + c + u' ' + typeDecl,
                {}, error);
}

bool Database::deleteByKeys(const QString &table, const QString &keyColumn, const QVariantList &keys, int *deleted,
                            QString *error)
{
    int count = 0;
    if (deleted)
        *deleted = 0;
    const QString t = quoteIdentifier(table);
    const QString k = quoteIdentifier(keyColumn);
    if (t.isEmpty() || k.isEmpty()) {
        if (error)
            *error = QStringLiteral("invalid name");
        return false;
    }
    const bool ok = transaction(
        [&](QString *err) {
            for (qsizetype from = 0; from < keys.size(); from += 500) {
                const QVariantList part = keys.mid(from, 500);
                const QStringList marks(part.size(), QStringLiteral("?"));
                int rows = 0;
                if (!exec(QStringLiteral("delete from ") + t + QStringLiteral(" where ") + k + QStringLiteral(" in(")
                              + marks.join(u',') + u')',
                          part, err, &rows))
                    return false;
                count += rows;
            }
            return true;
        },
        error);
    if (ok && deleted)
        *deleted = count;
    return ok;
}

QString toDbDateTime(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toDbDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime fromDbDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QString s = value.toString().trimmed();
    if (s.isEmpty())
        return {};
    s.replace(u'T', u' ');
    s.replace(u'/', u'-');
    if (const qsizetype dot = s.indexOf(u'.'); dot > 0)
        s.truncate(dot);
    const QString datePart = s.section(u' ', 0, 0);
    const QString timePart = s.section(u' ', 1).trimmed();
    const QDate d = QDate::fromString(datePart, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        return {};
    if (timePart.isEmpty())
        return d.startOfDay();
    for (const auto *fmt : {"H:m:s", "H:m"}) {
        const QTime t = QTime::fromString(timePart, QLatin1String(fmt));
        if (t.isValid())
            return QDateTime(d, t);
    }
    return {};
}

double jetVal(QStringView text)
{
    QByteArray digits;
    digits.reserve(text.size());
    bool seenDigit = false, seenPoint = false, seenExp = false, seenSign = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n' || u == u'\r')
            continue;
        if (u >= u'0' && u <= u'9') {
            digits += char(u);
            seenDigit = true;
        } else if ((u == u'+' || u == u'-') && !seenSign && !seenDigit && !seenPoint) {
            digits += char(u);
            seenSign = true;
        } else if (u == u'.' && !seenPoint && !seenExp) {
            digits += '.';
            seenPoint = true;
        } else if ((u == u'e' || u == u'E' || u == u'd' || u == u'D') && seenDigit && !seenExp) {
            digits += 'e';
            seenExp = true;
            seenSign = true; // an exponent sign may follow
            continue;
        } else if ((u == u'+' || u == u'-') && seenExp && digits.endsWith('e')) {
            digits += char(u);
        } else {
            break;
        }
    }
    while (!digits.isEmpty() && !(digits.back() >= '0' && digits.back() <= '9') && digits.back() != '.')
        digits.chop(1);
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace quillet
