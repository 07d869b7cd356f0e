/*
 * Holds the state of one program session: resolved paths, the main SQLite database, the user and
 * debug ini files, a lazily made registry, and the answerer that every message goes through.
 * Construction makes the context current on top of the previous one, and destruction closes it and
 * restores that previous one. open() must succeed before any database-backed call. It refuses
 * foreign files, decides whether the session is read-only, fills the program folder, builds a new
 * database under a temporary name when none exists, opens it and adds missing tables. Settings
 * live in configtable, window and grid sizes in the user ini, and diagnostic lines in the debug
 * ini.
 */
#include "AppContext.h"

#include "Answerer.h"
#include "InitialContent.h"
#include "Registry.h"
#include "Schema.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace quillet {

namespace {
// Forms a stack through each context's m_previous; a context destroyed while another is current
// leaves g_current alone.
AppContext *g_current = nullptr;
const QString kConfigSection = QStringLiteral("Config");
const QString kDebugSection = QStringLiteral("debug");
} // namespace

QString versionString(int parts)
{
    const QStringList v = QStringLiteral(QUILLET_VERSION).split(u'.');
    if (parts == 2 || parts == 3)
        return QStringList(v.mid(0, parts)).join(u'.');
    return v.join(u'.');
}

AppContext::AppContext(const AppPaths &paths, Answerer *answerer)
    : m_paths(paths), m_answerer(answerer), m_previous(g_current)
{
    g_current = this;
    // The date is taken once, so it stays the same for a session that runs past midnight.
    const QDate today = QDate::currentDate();
    TodayYear = today.year();
    TodayMonth = today.month();
    TodayDay = today.day();
}

AppContext::~AppContext()
{
    close();
    if (g_current == this)
        g_current = m_previous;
}

AppContext *AppContext::current()
{
    return g_current;
}

Answerer &AppContext::answerer() const
{
    if (m_answerer)
        return *m_answerer;
    // The const_cast lets this const accessor create the fallback on first need; it is made at
    // most once and lives as long as the context.
    auto *self = const_cast<AppContext *>(this);
    if (!self->m_fallbackAnswerer)
        self->m_fallbackAnswerer = std::make_unique<StderrAnswerer>();
    return *self->m_fallbackAnswerer;
}

void AppContext::setAnswerer(Answerer *answerer)
{
    // The answerer is not owned; passing nullptr makes later calls use the standard-error
    // fallback.
    m_answerer = answerer;
}

bool AppContext::alert(const QString &message, const QString &caption, bool ask)
{
    return answerer().alert(message, caption, ask);
}

QString AppContext::giveMeAnValue(const QString &prompt, const QString &defaultValue, const QString &kind)
{
    return answerer().giveMeAnValue(prompt, defaultValue, kind);
}

std::optional<TPerson> AppContext::fetchOnePerson(const QString &partyType, const QString &title)
{
    return answerer().fetchOnePerson(partyType, title);
}

bool AppContext::fillProgramFolder(QString *error)
{
    // New folders are the owner's only: the bill history holds payment passwords.
    for (const QString &dir : {m_paths.runPath, m_paths.dataDir(), m_paths.imageDir(), m_paths.cacheDir()}) {
        if (!makePrivatePath(dir)) {
            if (error)
                *error = QStringLiteral("cannot create folder ") + dir;
            return false;
        }
    }
    // The sample database is built only when it is missing; an existing one is neither checked nor
    // replaced.
    if (!QFileInfo::exists(m_paths.sampleDatabaseFile())) {
        // Built under a temporary name so that a failure leaves no half-made file behind.
        const QString tmp = m_paths.sampleDatabaseFile() + QStringLiteral(".new");
        QFile::remove(tmp);
        bool ok;
        {
            // The scope closes the connection before the rename below, so the file is no longer
            // open when it is moved into place.
            Database sample(QStringLiteral("sample-create"));
            ok = sample.open(tmp, error) && createSchema(sample, sampleSchema(), error)
                 && sample.transaction([&](QString *e) { return fillSampleContent(sample, e); }, error);
        }
        if (!ok || !QFile::rename(tmp, m_paths.sampleDatabaseFile())) {
            QFile::remove(tmp);
            // When an earlier step failed, its own error text is kept; this message covers only a
            // failed rename.
            if (ok && error)
                *error = QStringLiteral("cannot create ") + m_paths.sampleDatabaseFile();
            return false;
        }
    }
    // The config file is written only when it is absent, so existing settings are never
    // overwritten.
    if (!QFileInfo::exists(m_paths.configIni())) {
        IniFile ini(m_paths.configIni());
        ini.setValue(QStringLiteral("Info"), QStringLiteral("nm"), QStringLiteral("Tarnvik"));
        if (!fillPrinterPresets(ini, error) || !ini.flush(error))
            return false;
    }
    return true;
}

namespace {

// Stores the message only when the caller asked for one, and always returns false.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString notOursMessage(const QString &file, const QString &why)
{
    return QStringLiteral("数据文件 ") + QDir::toNativeSeparators(file) + QStringLiteral(" 不是本软件的数据库（") + why
           + QStringLiteral("）。\n软件没有改动这个文件。请换回正确的数据文件，或把它移走后重新启动软件，以建立新的数据库。");
}

// The tables every database of ours has had from the start.
const char *const kOurTables[] = {"CKTypeTable", "ckControl", "NameDict", "configtable"};

// Tells whether an existing, non-empty file is one of our databases without changing it: its
// first bytes, then its tables through a read-only connection. `undecided` is set when the
// read-only look failed (for example a journal left by a crash that only a writer may roll
// back); the tables are then checked again once the file is open.
bool looksLikeOurDatabase(const QString &file, QString *why, bool *undecided)
{
    *undecided = false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    // Thirty-two bytes cover both signature checks; a shorter file gives a shorter head, which
    // fails the SQLite check.
    const QByteArray head = f.read(32);
    f.close();
    // Bytes 4 to 18 hold the signature of an older database format, which must be imported rather
    // than opened.
    if (head.mid(4, 15) == "Standard Jet DB") {
        *why = QStringLiteral("是旧版的 Access 格式数据库，需要先导入");
        return false;
    }
    // The length of 16 makes the comparison include the header's trailing NUL byte.
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *why = QStringLiteral("不是 SQLite 数据库文件");
        return false;
    }
    // A unique connection name keeps the probe apart from the main connection and from any other
    // probe.
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The scope destroys this handle before removeDatabase below; Qt warns about, and keeps, a
        // connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(file);
        QSet<QString> tables;
        bool read = false;
        if (db.open()) {
            QSqlQuery q(db);
            read = q.exec(QStringLiteral("select name from sqlite_master where type='table'"));
            while (read && q.next())
                tables.insert(q.value(0).toString().toLower());
        }
        if (!read) {
            *undecided = true;
        } else {
            QStringList missing;
            for (const char *t : kOurTables)
                if (!tables.contains(QString::fromLatin1(t).toLower()))
                    missing << QString::fromLatin1(t);
            ok = missing.isEmpty();
            if (!ok)
                *why = QStringLiteral("缺少 ") + missing.join(QStringLiteral("、")) + QStringLiteral(" 表");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // An undecided file returns true, so that open() goes on and checks the tables again with a
    // normal connection.
    return ok || *undecided;
}

} // namespace

QString AppContext::readOnlyMessage() const
{
    return QStringLiteral("软件文件夹 ") + QDir::toNativeSeparators(m_paths.runPath)
           + QStringLiteral(" 不可写（只读），填开的票据、模板和设置都无法保存。\n"
                            "请把软件文件夹放到可以写入的位置，或检查文件夹的权限。");
}

bool AppContext::open(QString *error)
{
    // A second call on an open context does nothing and succeeds.
    if (m_db.isOpen())
        return true;
    const QString file = m_paths.databaseFile();
    if (!makePrivatePath(m_paths.runPath))
        return fail(error, QStringLiteral("无法建立软件文件夹 ") + QDir::toNativeSeparators(m_paths.runPath));
    const QFileInfo info(file);
    // A zero-length file (an interrupted copy, a full disk) holds nothing: it becomes a new
    // database with the shipped templates, as on a first start.
    const bool emptyFile = info.isFile() && info.size() == 0;
    // Example: a 0-byte file gives emptyFile true and exists false, so it is rebuilt like a first
    // start.
    const bool exists = info.exists() && !emptyFile;
    // Someone else's file is refused before anything is made beside it.
    bool undecided = false;
    // This check runs before the read-only test and the folder filling, so nothing is created
    // beside a foreign file.
    if (exists) {
        QString why;
        if (!looksLikeOurDatabase(file, &why, &undecided))
            return fail(error, notOursMessage(file, why));
    }
    // The session is read-only when the run folder is not writable, when the data folder exists
    // but is not writable, or when an existing database file is not writable. A data folder that
    // does not exist does not count.
    m_readOnly = !canWriteIn(m_paths.runPath) || (QFileInfo(m_paths.dataDir()).isDir() && !canWriteIn(m_paths.dataDir()))
                 || (exists && !info.isWritable());
    if (m_readOnly) {
        // Nothing is made in a folder that cannot be written; an existing database is used as it is.
        if (!exists)
            return fail(error, readOnlyMessage());
    } else if (!fillProgramFolder(error)) {
        return false;
    }
    // True both for a missing file and for a zero-length one.
    m_createdDatabase = !exists;
    if (m_createdDatabase) {
        const QString tmp = file + QStringLiteral(".new");
        QFile::remove(tmp);
        bool ok;
        {
            // Made readable by its owner only before SQLite writes anything into it (its
            // journal takes the same mode).
            QFile made(tmp);
            // NewOnly makes this fail if the temporary file could not be removed above; the reason
            // is kept in the error.
            ok = made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (!ok && error)
                *error = QStringLiteral("cannot create ") + tmp + QStringLiteral(": ") + made.errorString();
        }
        {
            Database fresh(QStringLiteral("main-create"));
            // The schema and the initial content are written in one transaction, so partial
            // content is never committed.
            ok = ok && fresh.open(tmp, error)
                 && fresh.transaction(
                     [&](QString *e) {
                         return createSchema(fresh, mainSchema(), e) && fillInitialContent(fresh, e);
                     },
                     error);
        }
        // The empty file is removed only after the new database is complete, because QFile::rename
        // does not overwrite an existing file.
        if (ok && emptyFile && !QFile::remove(file)) {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot replace ") + file;
        }
        if (!ok || !QFile::rename(tmp, file)) {
            QFile::remove(tmp);
            if (ok && error)
                *error = QStringLiteral("cannot create ") + file;
            return false;
        }
        // The note goes to the debug ini under a numbered key.
        if (emptyFile)
            DebugOutN(QStringLiteral("EPData"),
                      QStringLiteral("数据文件为空（0 字节），已建立新的数据库：") + QDir::toNativeSeparators(file));
    }
    if (!m_db.open(file, error))
        return false;
    // The tables are checked now that the file is open normally, since the read-only probe could
    // not read them.
    if (undecided) {
        for (const char *t : kOurTables) {
            if (!m_db.tableExists(QString::fromLatin1(t))) {
                m_db.close();
                return fail(error, notOursMessage(file, QStringLiteral("缺少 ") + QString::fromLatin1(t)
                                                            + QStringLiteral(" 表")));
            }
        }
    }
    // Tables that later versions added are created when an older database lacks them.
    if (!createSchema(m_db, mainSchema(), error)) {
        // Closing on failure leaves the context unopened, so open() can be called again.
        m_db.close();
        // In read-only mode, adding missing tables cannot be written, so the read-only explanation
        // is put before the database error.
        if (m_readOnly && error)
            *error = readOnlyMessage() + u'\n' + *error;
        return false;
    }
    return true;
}

void AppContext::close()
{
    // The destructor also calls this, so pending ini changes are written before the database
    // closes.
    if (m_userIni)
        m_userIni->flush();
    if (m_debugIni)
        m_debugIni->flush();
    m_db.close();
}

QString AppContext::getConfigByname(const QString &name)
{
    // Names match after trimming and ignoring case, so " Theme " finds "theme"; with duplicate
    // rows the lowest rowid wins, and a missing name gives a null string.
    const auto v = m_db.scalar(
        QStringLiteral("select cvalue from configtable where trim(cname)=trim(?) collate nocase order by rowid"),
        {name});
    return v ? v->toString() : QString();
}

bool AppContext::setConfigByname(const QString &name, const QString &value)
{
    // Read and write find the row by the same trimmed name, so a write never adds a duplicate.
    QString err;
    int changed = 0;
    // Updates every row that matches; if none does, one row is inserted with the trimmed name.
    // Example: setting " Theme " the first time inserts "Theme", and later calls update that row.
    bool ok = m_db.exec(
        QStringLiteral("update configtable set cvalue=? where trim(cname)=trim(?) collate nocase"),
        {value, name}, &err, &changed);
    if (ok && changed == 0)
        ok = m_db.exec(QStringLiteral("insert into configtable (cvalue,cname) values(?,?)"), {value, name.trimmed()},
                       &err);
    if (!ok)
        DebugOutN(QStringLiteral("setConfigByname"), name + u':' + err);
    return ok;
}

bool AppContext::optionOn(const QString &name)
{
    const QString v = getConfigByname(name);
    // Only the exact values "yes" and "1" count as on; "Yes" and "true" are off.
    return v == u"yes" || v == u"1";
}

void AppContext::setOption(const QString &name, bool on)
{
    setConfigByname(name, on ? QStringLiteral("yes") : QStringLiteral("no"));
}

void AppContext::LoadSysParam()
{
    // Reads from the database, so this is called only after open() has succeeded.
    NeedLogin = optionOn(Option::NeedLogin);
    PopPrinterSetup = optionOn(Option::PopPrinterSetup);
    UseDefaultIssuer = optionOn(Option::UseDefaultIssuer);
    SystemBackImage = optionOn(Option::SystemBackImage);
}

IniFile &AppContext::OpenUserIniFile()
{
    // The object is replaced, so a reference returned by an earlier call must not be kept across
    // this one; pending changes are flushed first so they are not lost.
    if (m_userIni)
        m_userIni->flush();
    m_userIni = std::make_unique<IniFile>(m_paths.configIni());
    return *m_userIni;
}

IniFile &AppContext::userIni()
{
    return m_userIni ? *m_userIni : OpenUserIniFile();
}

IniFile &AppContext::OpenDebugInif()
{
    if (m_debugIni)
        m_debugIni->flush();
    m_debugIni = std::make_unique<IniFile>(m_paths.debugIni());
    return *m_debugIni;
}

IniFile &AppContext::debugIni()
{
    return m_debugIni ? *m_debugIni : OpenDebugInif();
}

QString AppContext::getINIConfigByname(const QString &key)
{
    return userIni().value(kConfigSection, key);
}

void AppContext::setINIConfigByname(const QString &key, const QString &value)
{
    IniFile &ini = userIni();
    ini.setValue(kConfigSection, key, value);
    // Each write is flushed at once, so the value is on disk even if the program stops right
    // after.
    ini.flush();
}

void AppContext::DebugOut(const QString &key, const QString &value)
{
    IniFile &ini = debugIni();
    ini.setValue(kDebugSection, key, value);
    ini.flush();
}

void AppContext::DebugOutN(const QString &key, const QString &value)
{
    ++m_debugCounter;
    // The counter is appended, so repeated calls with the same key use distinct keys such as
    // Registry-3 and Registry-4 instead of overwriting each other.
    DebugOut(key + u'-' + QString::number(m_debugCounter), value);
}

void AppContext::saveFormSize(const QString &windowName, QSize size)
{
    IniFile &ini = userIni();
    // Upper-casing makes the section name independent of how the window name is capitalised.
    const QString section = windowName.toUpper();
    ini.setValue(section, QStringLiteral("FormWidth"), QString::number(size.width()));
    ini.setValue(section, QStringLiteral("FormHeight"), QString::number(size.height()));
    ini.flush();
}

QSize AppContext::loadFormSize(const QString &windowName, QSize current, QSize screen)
{
    const IniFile &ini = userIni();
    const QString section = windowName.toUpper();
    int w = ini.intValue(section, QStringLiteral("FormWidth"), current.width());
    int h = ini.intValue(section, QStringLiteral("FormHeight"), current.height());
    // The saved size is clamped only against a known, positive screen size: a saved width of 1600
    // on a screen 1280 wide gives 1280. A missing entry falls back to the current size.
    if (screen.width() > 0)
        w = std::min(w, screen.width());
    if (screen.height() > 0)
        h = std::min(h, screen.height());
    return {w, h};
}

bool AppContext::saveGridColumnWidths(const QString &section, const QString &gridName, const QList<int> &widths)
{
    if (section.trimmed().isEmpty()) {
        alert(QStringLiteral("保存表格列宽异常！"));
        return false;
    }
    // Reopening re-reads the file after flushing any pending changes.
    IniFile &ini = OpenUserIniFile();
    const QString sec = section.toUpper();
    const QString prefix = gridName.toUpper() + QStringLiteral(".W");
    for (int i = 0; i < widths.size(); ++i)
        ini.setValue(sec, prefix + QString::number(i), QString::number(widths[i] > 0 ? widths[i] : -1));
    return ini.flush();
}

std::optional<QList<int>> AppContext::loadGridColumnWidths(const QString &section, const QString &gridName,
                                                           int count)
{
    if (section.trimmed().isEmpty()) {
        alert(QStringLiteral("保存表格列宽异常！"));
        return std::nullopt;
    }
    const IniFile &ini = OpenUserIniFile();
    const QString sec = section.toUpper();
    const QString prefix = gridName.toUpper() + QStringLiteral(".W");
    QList<int> out;
    for (int i = 0; i < count; ++i) {
        // count decides how many widths are read: a missing entry gives 40, a non-positive one -1,
        // and stored widths beyond count are ignored.
        const int w = ini.intValue(sec, prefix + QString::number(i), 40);
        out << (w > 0 ? w : -1);
    }
    return out;
}

qint64 AppContext::CountTableAllRows(const QString &table)
{
    QString err;
    const auto n = m_db.countRows(table, &err);
    // After the alert the caller receives 0, the same value an empty table gives.
    if (!n) {
        alert(QStringLiteral("计算表格总数失败:") + table + u'-' + err);
        return 0;
    }
    return *n;
}

Registry &AppContext::registry()
{
    // Built on first use from m_registryFile and kept for the life of the context.
    if (!m_registry)
        m_registry = std::make_unique<Registry>(m_registryFile);
    return *m_registry;
}

bool AppContext::recordInstallation(Registry &registry, const QString &executablePath)
{
    bool ok = true;
    // RunPath and Version are written only when they differ, while FullPath is always written.
    // Putting ok after && still tries every write after an earlier one fails.
    if (registry.read(QStringLiteral("RunPath")) != m_paths.runPath)
        ok = registry.write(QStringLiteral("RunPath"), m_paths.runPath) && ok;
    if (registry.read(QStringLiteral("Version")) != AppVersion)
        ok = registry.write(QStringLiteral("Version"), AppVersion) && ok;
    ok = registry.write(QStringLiteral("FullPath"), executablePath) && ok;
    // Any failed write is logged once, together with the registry location.
    if (!ok)
        DebugOutN(QStringLiteral("Registry"), QStringLiteral("注册表读写错误！") + registry.location());
    return ok;
}

} // namespace quillet
