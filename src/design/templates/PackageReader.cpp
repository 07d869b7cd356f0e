/*
 * Reads a template package file, stored as either a Jet or a SQLite database, into three tables:
 * templates, items and dictionary config. readPackage checks the file and finds its format from
 * the header. On Unix it forks a child that runs readJet or readSqlite under memory and CPU
 * limits. The child sends the result back through a pipe as an 8-byte length followed by a
 * QDataStream. On other systems the reader runs in this process. Budget caps the size of each
 * value and the total, and rowLimit caps the rows of each table. In ListOnly mode, pictures are
 * replaced by their lengths, and the item and config tables keep only CheckTypeID. A missing
 * template table fails the read; the other two tables may be absent, with present left false.
 */
#include "PackageReader.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillet {

namespace {

// The index here is the table index used by the target arrays and rowLimit: 0 templates, 1 items,
// 2 config.
const char *const kTableNames[] = {"_CKTypeTable", "_ckControl", "_Config"};

QString fileMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("模板包文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Counts what the child has read against the limits.
struct Budget {
    // One Budget is shared by all three tables, so the total counts the whole package.
    const PackageLimits &limits;
    qint64 total = 0;
    QString failure;
    // A single value larger than maxValueBytes is refused before it is added to the total. For
    // example, with maxValueBytes 1000, a 1200-byte value fails and total does not change. failure
    // holds the message of the first refusal.
    bool add(qint64 bytes)
    {
        if (bytes > limits.maxValueBytes) {
            failure = QStringLiteral("一个值超过 %1 字节").arg(limits.maxValueBytes);
            return false;
        }
        total += bytes;
        if (total > limits.maxTotalBytes) {
            failure = QStringLiteral("内容超过 %1 字节").arg(limits.maxTotalBytes);
            return false;
        }
        return true;
    }
};

int rowLimit(const PackageLimits &l, int table)
{
    // Any index other than 0 or 1 takes the config limit.
    return table == 0 ? l.maxTemplates : table == 1 ? l.maxItems : l.maxConfigRows;
}

// ---- Jet files through libmdb --------------------------------------------------------------

bool readJet(const QString &path, Package &pkg, Budget &budget, PackageRead what, QString *error)
{
    // encodeName gives the local 8-bit file name that libmdb expects.
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *error = QStringLiteral("不是可读的 Jet 数据库");
        return false;
    }
    // The Closer closes the handle on every return path below, including the early failures.
    struct Closer {
        MdbHandle *m;
        ~Closer() { mdb_close(m); }
    } closer{mdb};
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        *error = QStringLiteral("读不出表目录");
        return false;
    }
    PackageTable *targets[] = {&pkg.types, &pkg.controls, &pkg.config};
    for (int t = 0; t < 3; ++t) {
        // Tables are found by case-insensitive name. A table that is missing or unreadable is
        // skipped and keeps present false.
        MdbCatalogEntry *entry = nullptr;
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (e && e->object_type == MDB_TABLE && g_ascii_strcasecmp(e->object_name, kTableNames[t]) == 0) {
                entry = e;
                break;
            }
        }
        if (!entry)
            continue;
        MdbTableDef *table = mdb_read_table(entry);
        if (!table)
            continue;
        struct TableFree {
            MdbTableDef *t;
            ~TableFree() { mdb_free_tabledef(t); }
        } tableFree{table};
        // A table with no columns, or with more than 256, is treated as unreadable and skipped.
        if (!mdb_read_columns(table) || table->num_cols == 0 || table->num_cols > 256)
            continue;
        PackageTable &out = *targets[t];
        const unsigned n = table->num_cols;
        const size_t bindSize = mdb->bind_size ? mdb->bind_size : MDB_BIND_SIZE;
        // Each buffer is one byte longer than the bind size and zero-filled, so the text read into
        // it always ends in a NUL for qstrnlen. Columns are bound by 1-based number.
        std::vector<std::vector<char>> buffers(n, std::vector<char>(bindSize + 1, 0));
        std::vector<int> lengths(n, 0);
        for (unsigned c = 0; c < n; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            out.columns << QString::fromUtf8(col->name);
            mdb_bind_column(table, int(c + 1), buffers[c].data(), &lengths[c]);
        }
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            // The limit is checked before a row is added. A table may hold exactly the limit, and
            // the next row fails the whole read.
            if (out.rows.size() >= rowLimit(budget.limits, t)) {
                *error = QStringLiteral("表 %1 的行数超过 %2").arg(QString::fromLatin1(kTableNames[t])).arg(rowLimit(budget.limits, t));
                return false;
            }
            QVariantList row;
            row.reserve(int(n));
            for (unsigned c = 0; c < n; ++c) {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
                // In ListOnly mode the item and config tables keep only CheckTypeID. Their other
                // columns become null and are not counted against the budget.
                if (t > 0 && what == PackageRead::ListOnly && g_ascii_strcasecmp(col->name, "CheckTypeID") != 0) {
                    row << QVariant();
                    continue;
                }
                if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY) {
                    QByteArray bytes;
                    if (lengths[c] > 0) {
                        if (col->col_type == MDB_OLE && what == PackageRead::ListOnly) {
                            // The long value's length is in its header (the flags in the top bits).
                            if (lengths[c] >= 4) {
                                // For example, a header of 0x40001000 gives a length of 4096 once
                                // the two top bits are masked off. A header shorter than 4 bytes
                                // falls through and gives null.
                                row << QVariant(qint64(quint32(mdb_get_int32(buffers[c].data(), 0)) & 0x3FFFFFFFu));
                                continue;
                            }
                        } else if (col->col_type == MDB_OLE) {
                            size_t size = 0;
                            // The whole long value is read and counted against the budget. The
                            // libmdb buffer is freed on both paths.
                            void *data = mdb_ole_read_full(mdb, col, &size);
                            if (data) {
                                if (!budget.add(qint64(size))) {
                                    g_free(data);
                                    *error = budget.failure;
                                    return false;
                                }
                                bytes = QByteArray(static_cast<const char *>(data), qsizetype(size));
                                g_free(data);
                            }
                        } else {
                            bytes = QByteArray(buffers[c].data(), qMin<qsizetype>(lengths[c], qsizetype(bindSize)));
                        }
                    }
                    // An empty value is stored as null, not as an empty byte array.
                    row << (bytes.isEmpty() ? QVariant() : QVariant(bytes));
                } else {
                    // The bound length is clamped to the buffer. qstrnlen then stops at the first
                    // NUL inside it.
                    const int len = qBound(0, lengths[c], int(bindSize));
                    if (len == 0) {
                        row << QVariant();
                    } else {
                        if (!budget.add(len)) {
                            *error = budget.failure;
                            return false;
                        }
                        row << QVariant(QString::fromUtf8(buffers[c].data(), qstrnlen(buffers[c].data(), size_t(len))));
                    }
                }
            }
            out.rows << row;
        }
        // present is set only once every row has been read.
        out.present = true;
    }
    return true;
}

// ---- SQLite packages --------------------------------------------------------------------------

int progressAbort(void *p)
{
    auto *timer = static_cast<QElapsedTimer *>(p);
    // A nonzero return makes SQLite interrupt the statement that is running. The 20 s count from
    // the timer started in readSqlite, so the limit covers the whole read and not each statement.
    return timer->elapsed() > 20000 ? 1 : 0;
}

bool readSqlite(const QString &path, Package &pkg, Budget &budget, PackageRead what, QString *error)
{
    sqlite3 *db = nullptr;
    // The file is opened read-only. NOMUTEX is used because the handle is only used on this
    // thread.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is closed on every path. This includes a failed open, which can still return a
    // handle whose error message is read below.
    struct Closer {
        sqlite3 *d;
        ~Closer() { sqlite3_close_v2(d); }
    } closer{db};
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // The handler is called every 10000 virtual machine steps.
    sqlite3_progress_handler(db, 10000, progressAbort, &timer);
    // With trusted_schema off, the file's schema cannot use functions or virtual tables that are
    // not marked innocuous.
    sqlite3_exec(db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    PackageTable *targets[] = {&pkg.types, &pkg.controls, &pkg.config};
    for (int t = 0; t < 3; ++t) {
        // Only real tables are read (a view or trigger of a hostile file runs nothing).
        sqlite3_stmt *probe = nullptr;
        if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type='table' and name=?1 collate nocase", -1,
                               &probe, nullptr)
            != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(probe);
            return false;
        }
        sqlite3_bind_text(probe, 1, kTableNames[t], -1, SQLITE_STATIC);
        // SQLITE_DONE means no table of that name exists, so the table is skipped. Any other
        // result except a row is an error.
        const int step = sqlite3_step(probe);
        sqlite3_finalize(probe);
        if (step == SQLITE_DONE)
            continue;
        if (step != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        // The table names are fixed constants, so plain quoting is enough here.
        QByteArray sql = QByteArray("select * from \"") + kTableNames[t] + '"';
        if (what == PackageRead::ListOnly) {
            // The pictures' lengths only (SQLite then leaves their pages unread), and of the
            // items and dictionary rows only the template they belong to. The column names
            // come from the file and are quoted as names.
            sqlite3_stmt *names = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &names, nullptr) == SQLITE_OK) {
                QByteArrayList cols;
                for (int c = 0; c < sqlite3_column_count(names); ++c) {
                    const QByteArray name = sqlite3_column_name(names, c);
                    QByteArray quoted = name;
                    quoted.replace('"', "\"\"");
                    quoted = '"' + quoted + '"';
                    // For example, a template column Img_Bytes becomes length("Img_Bytes") as
                    // "Img_Bytes", keeping its name. A column named a"b is quoted as "a""b".
                    if (t == 0)
                        cols << (qstricmp(name.constData(), "Img_Bytes") == 0 ? "length(" + quoted + ") as " + quoted
                                                                              : quoted);
                    else
                        cols << (qstricmp(name.constData(), "CheckTypeID") == 0 ? quoted : "NULL as " + quoted);
                }
                // If the probe fails to prepare, or has no columns, the plain select * is kept.
                if (!cols.isEmpty())
                    sql = "select " + cols.join(',') + " from \"" + kTableNames[t] + '"';
            }
            sqlite3_finalize(names);
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue; // unreadable table: as if it were missing
        }
        PackageTable &out = *targets[t];
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            out.columns << QString::fromUtf8(sqlite3_column_name(st, c));
        int s;
        while ((s = sqlite3_step(st)) == SQLITE_ROW) {
            // As in readJet, the table may hold exactly the limit, and one more row fails the
            // read.
            if (out.rows.size() >= rowLimit(budget.limits, t)) {
                *error = QStringLiteral("表 %1 的行数超过 %2").arg(QString::fromLatin1(kTableNames[t])).arg(rowLimit(budget.limits, t));
                sqlite3_finalize(st);
                return false;
            }
            QVariantList row;
            for (int c = 0; c < n; ++c) {
                const int type = sqlite3_column_type(st, c);
                if (type == SQLITE_NULL) {
                    row << QVariant();
                } else if (type == SQLITE_INTEGER && t == 0 && what == PackageRead::ListOnly
                           && qstricmp(sqlite3_column_name(st, c), "Img_Bytes") == 0) {
                    row << QVariant(qint64(sqlite3_column_int64(st, c)));
                } else if (type == SQLITE_BLOB) {
                    const int len = sqlite3_column_bytes(st, c);
                    if (!budget.add(len)) {
                        *error = budget.failure;
                        sqlite3_finalize(st);
                        return false;
                    }
                    // Each blob is counted against the budget before it is copied.
                    row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), len));
                } else {
                    const auto *txt = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    const int len = sqlite3_column_bytes(st, c);
                    if (!budget.add(len)) {
                        *error = budget.failure;
                        sqlite3_finalize(st);
                        return false;
                    }
                    row << QVariant(QString::fromUtf8(txt, len));
                }
            }
            out.rows << row;
        }
        sqlite3_finalize(st);
        // An error while stepping, such as an interrupt from progressAbort, fails the read for the
        // template and item tables.
        if (s != SQLITE_DONE) {
            if (t == 2) { // a damaged _Config reads as an old package
                out = PackageTable{};
                continue;
            }
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        out.present = true;
    }
    return true;
}

// ---- the child process ------------------------------------------------------------------------

#ifdef Q_OS_UNIX
QDataStream &operator<<(QDataStream &s, const PackageTable &t)
{
    // The field order must match the reader below, since the parent reads what the child writes.
    return s << t.present << t.columns << t.rows;
}

QDataStream &operator>>(QDataStream &s, PackageTable &t)
{
    return s >> t.present >> t.columns >> t.rows;
}

// This loops over partial writes and retries after a signal interruption. Any other write error
// returns false.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        size -= size_t(w);
    }
    return true;
}

[[noreturn]] void childMain(int fd, const QString &path, PackageFormat format, const PackageLimits &limits,
                           PackageRead what)
{
    // libmdb reports damage on standard error; the parent gives its own message.
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDERR_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
    }
    // 1536 MiB is set as both the soft and hard data limit, so a damaged file that makes the
    // reader allocate without bound ends the child, not the program.
    struct rlimit mem{rlim_t(1536) * 1024 * 1024, rlim_t(1536) * 1024 * 1024};
    setrlimit(RLIMIT_DATA, &mem);
    // For example, timeoutMs 10000 gives a soft limit of 11 s of CPU time and a hard limit of 12
    // s. This backs the parent's wall-clock timeout.
    struct rlimit cpu{rlim_t(limits.timeoutMs / 1000 + 1), rlim_t(limits.timeoutMs / 1000 + 2)};
    setrlimit(RLIMIT_CPU, &cpu);

    Package pkg;
    Budget budget{limits};
    QString error;
    const bool ok = format == PackageFormat::Jet ? readJet(path, pkg, budget, what, &error)
                                                 : readSqlite(path, pkg, budget, what, &error);
    QByteArray out;
    {
        QDataStream s(&out, QIODevice::WriteOnly);
        // The stream version is fixed, and the parent sets the same version before reading.
        s.setVersion(QDataStream::Qt_6_0);
        // ok and the error always come first. The three tables follow only on success.
        s << ok << error;
        if (ok)
            s << pkg.types << pkg.controls << pkg.config;
    }
    // The length is written in native byte order. This works because the parent reading it with
    // memcpy runs on the same machine.
    const quint64 size = quint64(out.size());
    const bool written = writeAll(fd, reinterpret_cast<const char *>(&size), sizeof size)
                         && writeAll(fd, out.constData(), size_t(out.size()));
    // _exit skips the atexit handlers and static destructors inherited from the parent by the
    // fork. Exit code 3 marks a failed write, which the parent reports as a damaged file.
    _exit(written ? 0 : 3);
}
#endif

} // namespace

// This returns the first column whose name matches case-insensitively, or -1.
int PackageTable::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PackageTable::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    // A missing column, a row out of range, or a row shorter than the column list all give a null
    // variant.
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return {};
    return rows[row][c];
}

QString PackageTable::text(int row, const QString &column) const
{
    const QVariant v = value(row, column);
    // Byte arrays read as an empty string, so a picture is never returned as text.
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

QStringList Package::templateNames() const
{
    // Blank names are skipped and repeats are dropped, keeping the first order. The names are
    // returned untrimmed.
    QStringList out;
    for (int r = 0; r < types.rows.size(); ++r) {
        const QString n = types.text(r, QStringLiteral("TypeName"));
        if (!n.trimmed().isEmpty() && !out.contains(n))
            out << n;
    }
    return out;
}

int Package::templateRow(const QString &typeName) const
{
    // The match is exact and case-sensitive, and returns the first row.
    for (int r = 0; r < types.rows.size(); ++r)
        if (types.text(r, QStringLiteral("TypeName")) == typeName)
            return r;
    return -1;
}

PackageFormat detectPackageFormat(const QByteArray &head)
{
    // A SQLite file begins with its 16-byte header string, including the final NUL. A Jet file has
    // its name at offset 4.
    if (head.size() >= 16 && head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return PackageFormat::Sqlite;
    if (head.size() >= 19 && head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB"))
        return PackageFormat::Jet;
    return PackageFormat::Unknown;
}

QByteArray jpegPayload(const QByteArray &bytes)
{
    // This returns everything from the first occurrence of the three-byte marker that opens a JPEG
    // stream. It returns an empty array when the marker is absent.
    const qsizetype at = bytes.indexOf(QByteArrayLiteral("\xFF\xD8\xFF"));
    return at < 0 ? QByteArray() : bytes.mid(at);
}

std::optional<Package> readPackage(const QString &path, QString *error, const PackageLimits &limits, PackageRead what)
{
    // error may be null. Each message is wrapped with the native path by fileMessage.
    auto failWith = [&](const QString &reason) -> std::optional<Package> {
        if (error)
            *error = fileMessage(path, reason);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return failWith(QStringLiteral("文件不存在"));
    if (!info.isFile())
        return failWith(QStringLiteral("不是普通文件"));
    // The size is checked before the file is opened, so a huge file is never handed to a reader.
    if (info.size() > limits.maxFileBytes)
        return failWith(QStringLiteral("文件超过 %1 字节").arg(limits.maxFileBytes));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failWith(f.errorString());
    // 32 bytes are enough for both header checks.
    const PackageFormat format = detectPackageFormat(f.read(32));
    f.close();
    if (format == PackageFormat::Unknown)
        return failWith(QStringLiteral("不是模板包（文件头既不是 Jet 也不是 SQLite 数据库）"));

#ifndef Q_OS_UNIX
    // Without a child process to contain a damaged file the reader runs here, within the
    // same limits on rows and sizes.
    Package pkg;
    Budget budget{limits};
    QString readError;
    if (!(format == PackageFormat::Jet ? readJet(path, pkg, budget, what, &readError)
                                       : readSqlite(path, pkg, budget, what, &readError)))
        return failWith(readError.isEmpty() ? QStringLiteral("文件已损坏") : readError);
    pkg.path = path;
    pkg.format = format;
    if (!pkg.types.present)
        return failWith(QStringLiteral("包里没有 _CKTypeTable 表"));
    return pkg;
#else
    int fds[2];
    // O_CLOEXEC keeps both pipe ends from leaking into any program the process later starts.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failWith(QString::fromLocal8Bit(strerror(errno)));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return failWith(QString::fromLocal8Bit(strerror(errno)));
    }
    if (pid == 0) {
        ::close(fds[0]);
        // childMain never returns, so the child does not run the parent code below.
        childMain(fds[1], path, format, limits, what);
    }
    ::close(fds[1]);

    // Read the child's answer: an 8-byte length, then the data; bounded in size and time.
    QByteArray data;
    // expected is the payload length; the data buffer also holds its 8-byte prefix.
    quint64 expected = 0;
    bool haveLength = false, timedOut = false, tooBig = false;
    QElapsedTimer timer;
    timer.start();
    char buf[65536];
    for (;;) {
        // The deadline covers the whole read, not each poll, so a child that trickles bytes still
        // times out.
        const int left = limits.timeoutMs - int(timer.elapsed());
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int pr = ::poll(&p, 1, left);
        if (pr < 0 && errno == EINTR)
            continue;
        // A poll error other than an interruption leaves timedOut false, and the exit status check
        // below then decides the result.
        if (pr <= 0) {
            timedOut = pr == 0;
            break;
        }
        const ssize_t r = ::read(fds[0], buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        // End of file comes once the child exits. The parent's copy of the write end is already
        // closed, so no other writer keeps the pipe open.
        if (r <= 0)
            break;
        data.append(buf, r);
        if (!haveLength && data.size() >= 8) {
            std::memcpy(&expected, data.constData(), 8);
            haveLength = true;
            // The cap allows the counted text in UTF-16, which is at most twice its UTF-8 bytes,
            // plus a 1 MiB margin for the rest of the stream.
            if (expected > quint64(limits.maxTotalBytes) * 2 + 1024 * 1024) {
                tooBig = true;
                break;
            }
        }
        // More bytes than the prefix declared also count as too big.
        if (haveLength && quint64(data.size()) > expected + 8) {
            tooBig = true;
            break;
        }
    }
    ::close(fds[0]);
    // The child is killed only when the read was abandoned. Otherwise it has exited or is about
    // to.
    if (timedOut || tooBig)
        ::kill(pid, SIGKILL);
    int status = 0;
    // The child is always reaped, retrying after interruption, so no zombie is left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return failWith(QStringLiteral("读取超时"));
    if (tooBig)
        return failWith(QStringLiteral("内容过大"));
    // For example, an expected length of 500 needs exactly 508 bytes read, along with a zero exit
    // status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !haveLength || quint64(data.size()) != expected + 8)
        return failWith(QStringLiteral("文件已损坏"));

    // mid(8) drops the length prefix before the stream is parsed.
    QDataStream s(data.mid(8));
    s.setVersion(QDataStream::Qt_6_0);
    bool ok = false;
    QString childError;
    s >> ok >> childError;
    if (s.status() != QDataStream::Ok)
        return failWith(QStringLiteral("文件已损坏"));
    if (!ok)
        return failWith(childError.isEmpty() ? QStringLiteral("文件已损坏") : childError);
    Package pkg;
    pkg.path = path;
    pkg.format = format;
    s >> pkg.types >> pkg.controls >> pkg.config;
    if (s.status() != QDataStream::Ok)
        return failWith(QStringLiteral("文件已损坏"));
    // Only the template table is required. The item and config tables may come back absent.
    if (!pkg.types.present)
        return failWith(QStringLiteral("包里没有 _CKTypeTable 表"));
    return pkg;
#endif
}

} // namespace quillet
