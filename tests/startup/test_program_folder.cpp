// The program folder at start: an empty or foreign database, owner-only modes, and template
// cache files that are damaged, out of step or cannot be written.

#include "bills/TemplateCatalogue.h"
#include "bills/ui/BillFormBase.h"
#include "core/IniFile.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// An SQLite file of someone else's: a customer table and one row.
void makeForeignSqlite(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table customers(name text, balance integer)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into customers values('Zhang', 100)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

struct Start {
    bool opened;
    QString error;
    ScriptedAnswerer answers;
};

std::unique_ptr<Start> startOver(const QString &folder)
{
    auto s = std::make_unique<Start>();
    AppContext ctx(AppPaths::at(folder), &s->answers);
    ctx.setRegistryFile(QDir(folder).filePath(QStringLiteral("../registry.ini")));
    s->opened = ctx.open(&s->error);
    return s;
}

} // namespace

TEST(ProgramFolder, ZeroLengthDatabaseIsFilledAsNew)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::at(dir.filePath(QStringLiteral("home")));
    writeFile(paths.databaseFile(), {});
    ScriptedAnswerer answers;
    AppContext ctx(paths, &answers);
    ctx.setRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
    QString err;
    ASSERT_TRUE(ctx.open(&err)) << err.toStdString();
    EXPECT_TRUE(ctx.createdDatabase());
    // The shipped templates are there: the cheque has its default template.
    EXPECT_GT(TemplateCatalogue(ctx).loadDefaultCheckTypeId(BillKindName::Cheque), 0);
    EXPECT_GT(*ctx.db().countRows(QStringLiteral("NameDict")), 0);
    EXPECT_EQ(modeOf(paths.databaseFile()), 0600u);
    EXPECT_TRUE(readFile(paths.debugIni()).contains("0 字节"));
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST(ProgramFolder, FileThatIsNotOurDatabaseIsRefusedAndLeftAlone)
{
    const struct {
        const char *name;
        std::function<void(const QString &)> make;
        const char *why;
    } cases[] = {
        {"foreign SQLite", makeForeignSqlite, "缺少 CKTypeTable、ckControl、NameDict、configtable 表"},
        {"text", [](const QString &p) { writeFile(p, "[Settings]\nname=1\n"); }, "不是 SQLite 数据库文件"},
        {"Jet", [](const QString &p) { writeFile(p, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, 'x')); },
         "Access"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const AppPaths paths = AppPaths::at(home);
        c.make(paths.databaseFile());
        const QByteArray before = readFile(paths.databaseFile());
        ASSERT_FALSE(before.isEmpty()) << c.name;

        const auto s = startOver(home);
        EXPECT_FALSE(s->opened) << c.name;
        EXPECT_TRUE(s->error.contains(QDir::toNativeSeparators(paths.databaseFile()))) << c.name;
        EXPECT_TRUE(s->error.contains(QStringLiteral("不是本软件的数据库"))) << c.name;
        EXPECT_TRUE(s->error.contains(QString::fromUtf8(c.why))) << c.name << s->error.toStdString();
        // Byte for byte as it was, and nothing left beside it.
        EXPECT_EQ(readFile(paths.databaseFile()), before) << c.name;
        EXPECT_EQ(QDir(paths.dataDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("EPData.ini")})
            << c.name;
    }
}

TEST(ProgramFolder, DatabaseAndNewFoldersAreTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("new"));
    const AppPaths paths = AppPaths::at(parent + QStringLiteral("/Quillet"));
    const auto s = startOver(paths.runPath);
    ASSERT_TRUE(s->opened) << s->error.toStdString();
    EXPECT_EQ(modeOf(paths.databaseFile()), 0600u);
    for (const QString &folder : {parent, paths.runPath, paths.dataDir(), paths.imageDir(),
                                  paths.runPath + QStringLiteral("Temp"), paths.cacheDir()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    // A second start keeps the database as it is.
    const auto again = startOver(paths.runPath);
    EXPECT_TRUE(again->opened);
    EXPECT_EQ(modeOf(paths.databaseFile()), 0600u);
}

TEST(ProgramFolder, ExistingFolderKeepsItsMode)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const auto s = startOver(dir.path());
    ASSERT_TRUE(s->opened);
    EXPECT_EQ(modeOf(dir.path()), 0750u);
}

namespace {

// The shipped cheque template and its good cache file.
struct ChequeCache {
    TempHome home;
    int id = 0;
    QString path;
    QByteArray good;
    ChequeCache()
    {
        TemplateCatalogue cat(home.ctx());
        id = cat.loadDefaultCheckTypeId(BillKindName::Cheque);
        path = cat.cacheFilePath(id);
        cat.OpenCheckInif(id);
        good = readFile(path);
    }
    // Codes of the template's shown entry fields.
    QStringList shownFields()
    {
        return home.db().column(
            QStringLiteral("select ucase(CtlName) from ckControl where CheckTypeID=? and NeedShow=1"), {id});
    }
};

// The entry boxes the layout shows from a cache file.
QStringList boxesShown(AppContext &ctx, const QStringList &codes, const IniFile *cache)
{
    QWidget form;
    for (const QString &code : codes) {
        auto *box = new QLineEdit(&form);
        box->setObjectName(code);
        box->hide();
    }
    form.show();
    BillFormBase::setFormControlsPosition(ctx, BillKindName::Cheque, &form, cache);
    QStringList shown;
    for (const QLineEdit *box : form.findChildren<QLineEdit *>())
        if (box->isVisible())
            shown << box->objectName();
    return shown;
}

} // namespace

TEST(TemplateCacheFile, DamagedOrStaleFileIsRebuilt)
{
    const struct {
        const char *name;
        std::function<void(ChequeCache &)> damage;
    } cases[] = {
        {"garbage", [](ChequeCache &c) { writeFile(c.path, QByteArray("\x89PNG\r\n\x1a\n\x00\xff garbage", 20)); }},
        {"cut off", [](ChequeCache &c) { writeFile(c.path, c.good.left(c.good.size() / 3)); }},
        {"empty", [](ChequeCache &c) { writeFile(c.path, {}); }},
        {"section missing",
         [](ChequeCache &c) {
             IniFile ini(c.path);
             ini.eraseSection(QStringLiteral("viewv"));
             ASSERT_TRUE(ini.flush());
         }},
        {"not a number",
         [](ChequeCache &c) {
             IniFile ini(c.path);
             const QString key = ini.keys(QStringLiteral("viewx")).value(0);
             ini.setValue(QStringLiteral("viewx"), key, QStringLiteral("x1"));
             ASSERT_TRUE(ini.flush());
         }},
        {"field added since",
         [](ChequeCache &c) {
             ASSERT_TRUE(c.home.db().exec(
                 QStringLiteral("insert into NameDict (CheckTypeName,CtlName,CtlType) values(?, 'ZDEXTRA', 'TEXT')"),
                 {BillKindName::Cheque}));
             ASSERT_TRUE(c.home.db().exec(
                 QStringLiteral("insert into ckControl (CheckTypeID,CtlName,SrcX,SrcY,SrcH,SrcW,NeedShow) "
                                "values(?, 'ZDEXTRA', 1, 2, 3, 4, 1)"),
                 {c.id}));
         }},
        {"field removed since",
         [](ChequeCache &c) {
             ASSERT_TRUE(c.home.db().exec(
                 QStringLiteral("delete from ckControl where ID=(select max(ID) from ckControl where CheckTypeID=?)"),
                 {c.id}));
         }},
    };
    for (const auto &c : cases) {
        ChequeCache cache;
        const QStringList fieldsBefore = cache.shownFields();
        ASSERT_FALSE(fieldsBefore.isEmpty());
        c.damage(cache);
        const auto ini = TemplateCatalogue(cache.home.ctx()).OpenCheckInif(cache.id);
        ASSERT_TRUE(ini) << c.name;
        const QStringList fields = cache.shownFields();
        QStringList shown = boxesShown(cache.home.ctx(), fields, ini.get());
        shown.sort();
        QStringList expected = fields;
        expected.sort();
        EXPECT_EQ(shown, expected) << c.name;
        for (const QString &code : fields)
            EXPECT_EQ(ini->value(QStringLiteral("viewv"), code + QStringLiteral(".v")), QStringLiteral("1")) << c.name;
        // The file itself was written again, and no message was needed.
        EXPECT_EQ(IniFile(cache.path).toText(), ini->toText()) << c.name;
        EXPECT_TRUE(cache.home.answers().messages().isEmpty()) << c.name;
    }
}

TEST(TemplateCacheFile, SoundFileIsKept)
{
    ChequeCache cache;
    const QDateTime earlier = QFileInfo(cache.path).lastModified().addSecs(-60);
    {
        QFile f(cache.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    TemplateCatalogue(cache.home.ctx()).OpenCheckInif(cache.id);
    EXPECT_EQ(QFileInfo(cache.path).lastModified(), earlier);
    EXPECT_EQ(readFile(cache.path), cache.good);
}

TEST(TemplateCacheFile, UnwritableCacheFolderIsToldAndTheFormStillGetsItsBoxes)
{
    ChequeCache cache;
    // A file where the cache folder should be: nothing can be written there.
    const QString folder = cache.home.ctx().paths().cacheDir();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeFile(folder.chopped(1), "not a folder");

    const auto ini = TemplateCatalogue(cache.home.ctx()).OpenCheckInif(cache.id);
    ASSERT_TRUE(ini);
    const QString message = cache.home.answers().lastMessage();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(cache.path))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("无法重建"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("不可写"))) << message.toStdString();
    const QStringList fields = cache.shownFields();
    EXPECT_EQ(boxesShown(cache.home.ctx(), fields, ini.get()).size(), fields.size());
}
