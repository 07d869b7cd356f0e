#include "JetDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

// glib must come first: mdbtools.h includes it inside its extern "C" block.
#include <glib.h>
#include <mdbtools.h>

#include <cstring>
#include <vector>

namespace quillet {

namespace {

// Bound value buffers: long enough for the longest memo the Windows program writes (64K
// characters, up to three bytes each in UTF-8).
constexpr size_t kBindSize = 256 * 1024;

struct Header {
    bool jet = false;
    int pageSize = 0;
};

Header readHeader(QFile &file)
{
    Header h;
    const QByteArray head = file.read(0x20);
    if (head.size() < 0x20 || head.left(4) != QByteArray("\x00\x01\x00\x00", 4))
        return h;
    const QByteArray magic = head.mid(4, 15);
    if (magic != "Standard Jet DB" && magic != "Standard ACE DB")
        return h;
    h.jet = true;
    h.pageSize = head.at(0x14) == 0 ? 2048 : 4096;
    return h;
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString jetMoneyText(const QString &text)
{
    // A currency value has four decimals; the two after the cents are dropped only when zero,
    // so the value stays exact ("1234.5000" -> "1234.50", "0.1250" stays).
    static const QRegularExpression fourDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{2}00$"));
    return fourDecimals.match(text).hasMatch() ? text.chopped(2) : text;
}

struct JetDatabase::Handle {
    MdbHandle *mdb = nullptr;
    QString path;
    QHash<QString, MdbCatalogEntry *> tables; // by name in lower case
    QStringList names;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

JetDatabase::JetDatabase(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

JetDatabase::~JetDatabase() = default;

bool JetDatabase::looksLikeJet(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && readHeader(f).jet;
}

std::unique_ptr<JetDatabase> JetDatabase::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        setError(error, QStringLiteral("找不到数据库文件：") + path);
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取数据库文件：") + path + QStringLiteral("（") + file.errorString()
                            + QStringLiteral("）"));
        return nullptr;
    }
    const Header header = readHeader(file);
    if (!header.jet) {
        setError(error, QStringLiteral("不是Windows版的数据库文件（Access/Jet格式）：") + path);
        return nullptr;
    }
    const qint64 size = file.size();
    if (size < 2 * header.pageSize || size % header.pageSize != 0) {
        setError(error, QStringLiteral("数据库文件不完整（可能被截断）：") + path);
        return nullptr;
    }
    file.close();

    // Jet 3 files keep text in the system's code page: the Windows program's is GBK.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP936");

    auto handle = std::make_unique<Handle>();
    handle->path = path;
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb) {
        setError(error, QStringLiteral("无法打开数据库文件（文件已损坏或不是Access/Jet格式）：") + path);
        return nullptr;
    }
    mdb_set_bind_size(handle->mdb, kBindSize);
    mdb_set_date_fmt(handle->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(handle->mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(handle->mdb, MDB_TABLE)) {
        setError(error, QStringLiteral("无法读取数据库的表目录（文件已损坏）：") + path);
        return nullptr;
    }
    // The catalogue is read from the system table of objects, and libmdb leaves out silently
    // what it cannot read: every row of that table must be there.
    {
        MdbCatalogEntry objects;
        std::memset(&objects, 0, sizeof objects);
        objects.mdb = handle->mdb;
        objects.object_type = MDB_TABLE;
        objects.table_pg = 2; // fixed place of MSysObjects
        std::strcpy(objects.object_name, "MSysObjects");
        MdbTableDef *t = mdb_read_table(&objects);
        bool whole = false;
        if (t && mdb_read_columns(t)) {
            mdb_rewind_table(t); // its result carries no meaning in libmdb 1.0
            unsigned rows = 0;
            while (mdb_fetch_row(t))
                ++rows;
            whole = rows == t->num_rows && rows > 0;
        }
        if (t)
            mdb_free_tabledef(t);
        if (!whole) {
            setError(error, QStringLiteral("数据库文件已损坏或不完整（表目录读不全）：") + path);
            return nullptr;
        }
    }
    const qint64 pages = size / header.pageSize;
    for (unsigned i = 0; i < handle->mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(handle->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        if (qint64(entry->table_pg) <= 0 || qint64(entry->table_pg) >= pages) {
            setError(error, QStringLiteral("数据库文件不完整（可能被截断）：") + path);
            return nullptr;
        }
        const QString name = QString::fromUtf8(entry->object_name);
        if (name.startsWith(u'~') || handle->tables.contains(name.toLower()))
            continue;
        handle->tables.insert(name.toLower(), entry);
        handle->names << name;
    }
    return std::unique_ptr<JetDatabase>(new JetDatabase(std::move(handle)));
}

QStringList JetDatabase::tableNames() const
{
    return m_handle->names;
}

qint64 JetDatabase::rowCount(const QString &table) const
{
    MdbCatalogEntry *entry = m_handle->tables.value(table.toLower());
    if (!entry)
        return -1;
    MdbTableDef *t = mdb_read_table(entry);
    if (!t)
        return -1;
    const qint64 n = t->num_rows;
    mdb_free_tabledef(t);
    return n;
}

bool JetDatabase::readTable(const QString &table, QStringList *columns,
                            const std::function<bool(const QVariantList &values)> &row, QString *error)
{
    MdbHandle *mdb = m_handle->mdb;
    MdbCatalogEntry *entry = m_handle->tables.value(table.toLower());
    if (!entry)
        return setError(error, QStringLiteral("数据库中没有表 ") + table);
    MdbTableDef *t = mdb_read_table(entry);
    if (!t)
        return setError(error, QStringLiteral("无法读取表 ") + table + QStringLiteral(" 的定义"));
    const auto freeTable = qScopeGuard([t] { mdb_free_tabledef(t); });
    if (!mdb_read_columns(t))
        return setError(error, QStringLiteral("无法读取表 ") + table + QStringLiteral(" 的列"));

    const unsigned n = t->num_cols;
    if (n == 0 || n > MDB_MAX_COLS)
        return setError(error, QStringLiteral("表 ") + table + QStringLiteral(" 的列数无效"));
    std::vector<std::vector<char>> buffers(n, std::vector<char>(kBindSize + 1, 0));
    std::vector<int> lengths(n, 0);
    std::vector<MdbColumn *> cols(n);
    columns->clear();
    for (unsigned c = 0; c < n; ++c) {
        cols[c] = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, c));
        columns->append(QString::fromUtf8(cols[c]->name));
        mdb_bind_column(t, int(c) + 1, buffers[c].data(), &lengths[c]);
    }
    mdb_rewind_table(t); // its result carries no meaning in libmdb 1.0

    std::vector<MdbField> fields(MDB_MAX_COLS);
    std::vector<char> isNull(n, 0);
    qint64 count = 0;
    QVariantList values;
    values.reserve(int(n));
    while (mdb_fetch_row(t)) {
        // The null flags of the row just read (a bound empty text and a NULL look alike).
        std::fill(isNull.begin(), isNull.end(), 1);
        int start = 0;
        size_t size = 0;
        if (t->cur_row > 0 && mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) == 0) {
            const int cracked = mdb_crack_row(t, start, size, fields.data());
            for (int i = 0; i < cracked; ++i)
                if (fields[i].colnum >= 0 && unsigned(fields[i].colnum) < n)
                    isNull[fields[i].colnum] = fields[i].is_null ? 1 : 0;
        } else {
            for (unsigned c = 0; c < n; ++c)
                isNull[c] = lengths[c] == 0;
        }

        values.clear();
        for (unsigned c = 0; c < n; ++c) {
            MdbColumn *col = cols[c];
            const char *text = buffers[c].data();
            const int len = lengths[c];
            if (col->col_type == MDB_BOOL) {
                values << QVariant(isNull[c] ? 0 : 1); // a Jet yes/no is never null
                continue;
            }
            if (isNull[c]) {
                values << QVariant();
                continue;
            }
            if (len >= int(kBindSize) - 1)
                return setError(error, QStringLiteral("表 ") + table + QStringLiteral(" 的列 ") + columns->at(int(c))
                                           + QStringLiteral(" 中有过长的值"));
            switch (col->col_type) {
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT: {
                bool ok = false;
                const qlonglong v = QByteArray(text, len).trimmed().toLongLong(&ok);
                values << (ok ? QVariant(v) : QVariant(QString::fromUtf8(text, len)));
                break;
            }
            case MDB_FLOAT:
            case MDB_DOUBLE: {
                bool ok = false;
                const double v = QByteArray(text, len).trimmed().toDouble(&ok);
                values << (ok ? QVariant(v) : QVariant(QString::fromUtf8(text, len)));
                break;
            }
            case MDB_OLE: {
                size_t oleSize = 0;
                void *data = mdb_ole_read_full(mdb, col, &oleSize);
                values << QVariant(QByteArray(static_cast<const char *>(data), data ? qsizetype(oleSize) : 0));
                free(data);
                break;
            }
            case MDB_MONEY:
                values << QVariant(jetMoneyText(QString::fromUtf8(text, len)));
                break;
            case MDB_BINARY:
                values << QVariant(QByteArray(text, len));
                break;
            default: // text, memo, date/time, currency, decimal, replication id
                values << QVariant(QString::fromUtf8(text, len));
                break;
            }
        }
        ++count;
        if (!row(values))
            return false;
    }
    if (count != qint64(t->num_rows))
        return setError(error, QStringLiteral("表 ") + table + QStringLiteral(" 只读到 %1 行，应有 %2 行（文件已损坏或不完整）")
                                   .arg(count)
                                   .arg(t->num_rows));
    return true;
}

} // namespace quillet
