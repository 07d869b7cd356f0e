// Importing the Windows program's database: rows, text and dates arrive unchanged, the
// operator logs in with the old password, and a damaged or foreign file changes nothing.

#include "MigrateTestSupport.h"
#include "support/TestSupport.h"

#include "core/Users.h"
#include "core/migrate/JetDatabase.h"
#include "core/migrate/Migrator.h"
#include "core/migrate/WindowsImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kFixture = QStringLiteral(MIGRATE_FIXTURES "/EPData-windows.mdb");

QString value(Database &db, const QString &sql, const QVariantList &args = {})
{
    const auto v = db.scalar(sql, args);
    return !v ? QStringLiteral("<none>") : v->isNull() ? QStringLiteral("<null>") : v->toString();
}

// When the Jet file cannot be opened, this returns false with the error already filled in by open,
// and the home database is left untouched.
bool importFile(TempHome &home, const QString &path, ImportReport *report, QString *error)
{
    auto jet = JetDatabase::open(path, error);
    if (!jet)
        return false;
    return importWindowsDatabase(home.db(), *jet, home.ctx().AppVersion, report, error);
}

// Writes the given bytes to a file in the temporary folder and returns its path; used to build the
// refused, cut and damaged inputs.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray fixtureBytes()
{
    QFile f(kFixture);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Reads the fixture directly, without importing, to show how the reader presents names, text,
// dates, money and nulls.
TEST(JetDatabase, ReadsTheWindowsDatabase)
{
    QString err;
    auto jet = JetDatabase::open(kFixture, &err);
    ASSERT_TRUE(jet) << err.toStdString();
    const QStringList tables = jet->tableNames();
    for (const char *t : {"CKTypeTable", "ckControl", "NameDict", "configtable", "UserTable", "DataZPTable"})
        EXPECT_TRUE(tables.contains(QString::fromUtf8(t), Qt::CaseInsensitive)) << t;
    QStringList columns;
    QList<QVariantList> rows;
    // The row callback returns true to keep reading; each row's values follow the order given in
    // columns.
    ASSERT_TRUE(jet->readTable("DataZPTable", &columns, [&](const QVariantList &v) { rows << v; return true; }, &err));
    ASSERT_EQ(rows.size(), 3);
    const auto at = [&](int row, const char *column) { return rows[row].value(columns.indexOf(QString::fromUtf8(column))); };
    EXPECT_EQ(at(0, "出票人全称").toString(), "O'Brien 贸易");
    // Dates come back as "yyyy-MM-dd HH:mm:ss" text, and currency as text trimmed to two decimals,
    // so "1234.50" rather than a floating value.
    EXPECT_EQ(at(0, "出票日期").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(at(0, "金额").toString(), "1234.50");
    EXPECT_EQ(at(0, "流水号").toLongLong(), 1);
    EXPECT_TRUE(at(2, "出票日期").isNull());
    EXPECT_TRUE(at(0, "备注").isNull());
}

TEST(WindowsImport, BringsEverythingOverAndTheAdministratorLogsIn)
{
    TempHome home;
    Database &db = home.db();
    // One "name:count" entry per catalogue type, joined in name order; comparing it after the
    // import shows that each type ends up with exactly as many rows as before.
    const QString catalogueBefore = value(db, "select group_concat(n) from (select CheckTypeName||':'||count(*) as n "
                                              "from NameDict group by CheckTypeName order by CheckTypeName)");
    ImportReport report;
    QString err;
    ASSERT_TRUE(importFile(home, kFixture, &report, &err)) << err.toStdString();

    QMap<QString, qint64> counts;
    // The report lists each imported table with its row count; mapping them by name lets each
    // count be checked on its own.
    for (const auto &t : report.tables)
        counts[t.name] = t.rows;
    EXPECT_EQ(counts.value("DataZPTable"), 3);
    EXPECT_EQ(counts.value("UserTable"), 1);
    EXPECT_EQ(counts.value("CKTypeTable"), 1);
    EXPECT_EQ(counts.value("ckControl"), 2);
    EXPECT_EQ(counts.value("NameDict"), 2);
    EXPECT_EQ(counts.value("configtable"), 3);
    EXPECT_TRUE(report.summary().contains("DataZPTable 3"));

    // Issued cheques: text, quotes, dates, amounts and empty values unchanged; keys kept.
    EXPECT_EQ(value(db, "select 出票人全称 from DataZPTable where 流水号=1"), "O'Brien 贸易");
    // A bound parameter proves the stored name equals the apostrophe-bearing text exactly, not
    // merely when it is spelled inside SQL.
    EXPECT_EQ(value(db, "select count(*) from DataZPTable where 出票人全称=?", {"O'Brien 贸易"}), "1");
    EXPECT_EQ(value(db, "select 出票日期 from DataZPTable where 流水号=2"), "2024-03-06 00:00:00");
    EXPECT_EQ(value(db, "select 金额 from DataZPTable where 流水号=1"), "1234.50");
    EXPECT_EQ(value(db, "select 票据状态||'/'||票据编号 from DataZPTable where 流水号=3"), "未用/A0003");
    // Empty values in the source stay SQL NULL rather than becoming empty text.
    EXPECT_EQ(value(db, "select 出票日期 from DataZPTable where 流水号=3"), "<null>");
    EXPECT_EQ(value(db, "select 备注 from DataZPTable where 流水号=1"), "<null>");

    // The template with its calibrated offsets and its items; the old cache file is not kept.
    EXPECT_EQ(value(db, "select TypeName||'/'||XMove||'/'||YMove||'/'||IsDefault from CKTypeTable where CheckTypeID=7"),
              "支票（测试银行）/15/-20/默认");
    // IniFile comes back NULL while ImgFile keeps its bare picture name.
    EXPECT_EQ(value(db, "select IniFile from CKTypeTable where CheckTypeID=7"), "<null>");
    EXPECT_EQ(value(db, "select ImgFile from CKTypeTable where CheckTypeID=7"), "zp7.jpg");
    EXPECT_EQ(value(db, "select CtlX||','||CtlY||','||CtlFontName from ckControl where CtlName='ZDINCOMP'"),
              "300,230,宋体");

    // The imported catalogue rows are kept as they were; the current catalogue's other rows
    // are added, each once.
    EXPECT_EQ(value(db, "select ID||'/'||CtlLabel||'/'||ShowOrd||'/'||CtlType from NameDict "
                        "where CheckTypeName='支票' and CtlName='ZDINCOMP'"),
              "1/收款人/1/TEXT");
    EXPECT_EQ(value(db, "select ID||'/'||CtlLabel from NameDict where CheckTypeName='支票' and CtlName='ZDJEDX'"),
              "2/金额大写");
    EXPECT_EQ(value(db, "select group_concat(n) from (select CheckTypeName||':'||count(*) as n "
                        "from NameDict group by CheckTypeName order by CheckTypeName)"),
              catalogueBefore);
    // Everything beyond the two imported rows was added from the current catalogue; for example,
    // with 40 rows at the end, catalogueAdded must be 38.
    EXPECT_EQ(report.catalogueAdded, db.countRows("NameDict").value() - 2);

    // The upgrade ran over the imported rows: catalogue rows, marks, version.
    EXPECT_EQ(Migrator::storedVersion(db), "9.28");
    EXPECT_EQ(value(db, "select count(*) from NameDict where CheckTypeName='快递单' and CtlName in "
                        "('ZDTIJI','ZDDAISJE','DEFCHECK12','ZDDEF5')"),
              "4");
    EXPECT_EQ(value(db, "select IsCommon from CKTypeTable where CheckTypeID=7"), "是");
    EXPECT_EQ(value(db, "select cvalue from configtable where cname='启用默认出票人'"), "yes");

    // The administrator logs in with the old password; the old digest is replaced.
    EXPECT_EQ(value(db, "select Passwd from UserTable where UserName='admin'"), passwordDigest("123456"));
    EXPECT_EQ(login(home.ctx(), "admin", "123456"), LoginResult::Ok);
    EXPECT_EQ(home.ctx().CurrentRole, "管理员");
    EXPECT_TRUE(value(db, "select Passwd from UserTable where UserName='admin'").startsWith("pbkdf2-sha256$"));
    EXPECT_EQ(login(home.ctx(), "admin", "654321"), LoginResult::Wrong);

    // Importing again gives the same rows (the tables are replaced, not added to).
    ASSERT_TRUE(importFile(home, kFixture, &report, &err)) << err.toStdString();
    EXPECT_EQ(value(db, "select count(*) from DataZPTable"), "3");
    EXPECT_EQ(value(db, "select group_concat(n) from (select CheckTypeName||':'||count(*) as n "
                        "from NameDict group by CheckTypeName order by CheckTypeName)"),
              catalogueBefore);
}

// Trailing zeros are cut only when the digits beyond the second decimal place are all zero:
// "1234.5000" becomes "1234.50", while in "0.1250" the 5 stops the cut, so all four places stay;
// whole numbers and empty text pass through unchanged.
TEST(JetDatabase, CurrencyTextKeepsEveryNonZeroDigit)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"1234.5000", "1234.50"}, {"-0.0100", "-0.01"}, {"0.1250", "0.1250"},
        {"7.0001", "7.0001"},     {"12", "12"},         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jetMoneyText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(WindowsImport, AFailureLeavesTheDatabaseAsItWas)
{
    TempHome home;
    Database &db = home.db();
    // The trigger aborts only the insert of bill 3, after bills 1 and 2 have gone in; an unchanged
    // dump then shows those earlier rows were rolled back as well.
    ASSERT_TRUE(db.exec("create trigger refuse before insert on DataZPTable when new.流水号=3 "
                        "begin select raise(abort,'injected failure'); end"));
    const QString before = dumpDatabase(db);
    ImportReport report;
    QString err;
    EXPECT_FALSE(importFile(home, kFixture, &report, &err));
    // The error carries both the database's own message and the name of the table being copied.
    EXPECT_TRUE(err.contains("injected failure")) << err.toStdString();
    EXPECT_TRUE(err.contains("DataZPTable")) << err.toStdString();
    EXPECT_EQ(dumpDatabase(db), before);
}

TEST(WindowsImport, AForeignOrDamagedFileIsRefusedAndChangesNothing)
{
    TempHome home;
    Database &db = home.db();
    const QString before = dumpDatabase(db);
    QTemporaryDir dir;
    const QByteArray jet = fixtureBytes();
    // The fixture is a whole number of 4096-byte pages, which the page-boundary cuts and the
    // damaged-page loop below rely on.
    ASSERT_EQ(jet.size() % 4096, 0);

    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } refused[] = {
        {"text.ini", QByteArray("[Section]\nkey=value\n"), "不是Windows版的数据库文件"},
        {"empty.ini", QByteArray(), "不是Windows版的数据库文件"},
        {"header-only.ini", jet.left(4096), "不完整"},
        {"cut-mid-page.ini", jet.left(jet.size() - 1000), "不完整"},
        {"sqlite.ini", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'), "不是Windows版的数据库文件"},
    };
    for (const auto &c : refused) {
        QString err;
        ImportReport report;
        EXPECT_FALSE(importFile(home, writeFile(dir, c.name, c.bytes), &report, &err)) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << c.name << ": " << err.toStdString();
    }
    // A missing file is refused, and a null error pointer is accepted.
    EXPECT_FALSE(JetDatabase::open(dir.filePath("missing.ini"), nullptr));
    EXPECT_EQ(dumpDatabase(db), before);

    // Cut at every page boundary, or with a damaged page: either refused with nothing changed,
    // or (only unused pages lost) imported whole. Never a crash, never a shorter table.
    for (qsizetype pages = 2; pages < jet.size() / 4096; ++pages) {
        QString err;
        ImportReport report;
        const QString path = writeFile(dir, QStringLiteral("cut%1.ini").arg(pages), jet.left(pages * 4096));
        if (importFile(home, path, &report, &err)) {
            EXPECT_EQ(value(db, "select count(*) from DataZPTable"), "3") << pages;
            EXPECT_EQ(value(db, "select 出票人全称 from DataZPTable where 流水号=1"), "O'Brien 贸易") << pages;
        } else {
            EXPECT_FALSE(err.isEmpty()) << pages;
        }
    }
    // Overwrites every seventh byte of one page at a time, leaving the first page whole; the
    // import's result is ignored, since the loop only has to finish without crashing.
    for (qsizetype page = 1; page < jet.size() / 4096; ++page) {
        QByteArray damaged = jet;
        for (int i = 0; i < 4096; i += 7)
            damaged[page * 4096 + i] = char(0xA5 ^ i);
        QString err;
        ImportReport report;
        importFile(home, writeFile(dir, QStringLiteral("damaged%1.ini").arg(page), damaged), &report, &err);
    }
    SUCCEED();
}

TEST(WindowsImport, CommandLineReportsCountsAndRefusesBadInput)
{
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    // The command-line tool imports into a new home folder and prints tab-separated table counts
    // and the resulting version on standard output.
    ProcessResult r = runCli({"--home", home, "migrate", "--from", kFixture});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains("DataZPTable\t3\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("UserTable\t1\n"));
    EXPECT_TRUE(out.contains("version 9.28"));

    // A folder that already has a database is only replaced on request.
    r = runCli({"--home", home, "migrate", "--from", kFixture});
    // The folder already holds a database, so a repeat run exits with 1 and points to --replace;
    // adding that flag lets it succeed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains("--replace"));
    r = runCli({"--home", home, "migrate", "--from", kFixture, "--replace"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    // A file that is not a Jet database, or is cut short: a clear message, no folder made.
    const QString text = writeFile(dir, "EPData.ini", "not a database");
    // 10000 bytes is not a multiple of 4096, so this file ends partway through a page.
    const QString cut = writeFile(dir, "cut.ini", fixtureBytes().left(10000));
    // Cut by a whole page: it opens, but the bills table cannot be read whole.
    const QString lastPageLost = writeFile(dir, "lastpage.ini", fixtureBytes().chopped(4096));
    // Each bad input exits with 1, writes something to standard error and never creates the target
    // home folder.
    for (const QString &bad : {text, cut, lastPageLost, dir.filePath("missing.ini")}) {
        const QString other = dir.filePath("other");
        r = runCli({"--home", other, "migrate", "--from", bad});
        EXPECT_EQ(r.exitCode, 1) << bad.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(other)) << bad.toStdString();
    }
    // Omitting --from exits with 2, a code separate from the refusals above.
    EXPECT_EQ(runCli({"--home", home, "migrate"}).exitCode, 2);

    // A failed replacement leaves the folder and its database as they were.
    r = runCli({"--home", home, "migrate", "--from", lastPageLost, "--replace"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains("nothing was changed")) << r.err.toStdString();
    {
        Database kept("kept");
        ASSERT_TRUE(kept.open(home + "/Data/EPData.ini"));
        EXPECT_EQ(value(kept, "select count(*) from DataZPTable"), "3");
        EXPECT_EQ(Migrator::storedVersion(kept), "9.28");
    }

    // The installation's program file may be given: its data folder is found, and the
    // template's picture comes over from its Image folder.
    QDir(dir.path()).mkpath("win/Data");
    QDir(dir.path()).mkpath("win/Image");
    // The upper-case names EPDATA.INI and ZP7.JPG are still found, and the picture is copied under
    // its lower-case stored name zp7.jpg.
    QFile::copy(kFixture, dir.filePath("win/Data/EPDATA.INI"));
    writeFile(dir, "win/TarnvikV927.exe", "MZ");
    writeFile(dir, "win/Image/ZP7.JPG", "picture");
    r = runCli({"--home", dir.filePath("third"), "migrate", "--from", dir.filePath("win/TarnvikV927.exe")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains("picture copied\tzp7.jpg")) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("third/Image/zp7.jpg")));
    // ... or the installation folder itself.
    r = runCli({"--home", dir.filePath("fourth"), "migrate", "--from", dir.filePath("win")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

namespace {

// A source held in memory: one table of templates with a hostile column and table beside it.
class MemorySource : public ImportSource {
public:
    // The lower-case "cktypetable" still matches CKTypeTable, as the skipped-column report shows,
    // while the quote-laden name matches no known table and is skipped.
    QStringList tableNames() const override { return {"cktypetable", "Evil\"; drop table NameDict; --"}; }
    bool readTable(const QString &table, QStringList *columns, const std::function<bool(const QVariantList &)> &row,
                   QString *) override
    {
        *columns = {"CheckTypeID", "TypeName", "ImgFile", "x) values(1); drop table NameDict; --", "TypeDescribe"};
        // Every table other than the templates yields its columns but no rows.
        if (table != u"cktypetable")
            return true;
        // A number kept as floating point in a text column (an account number) arrives exactly.
        return row({7, "支票（O'Brien 银行）", "Image\\zp7.jpg", "1", 6222020200001234.0})
               && row({8, "进账单（乙）", "..\\..\\b.jpg", "2", 0.1});
    }
};

} // namespace

TEST(WindowsImport, UnknownNamesAreSkippedAndPictureReferencesMadeBare)
{
    TempHome home;
    Database &db = home.db();
    const qint64 catalogue = db.countRows("NameDict").value();
    MemorySource source;
    ImportReport report;
    QString err;
    ASSERT_TRUE(importWindowsDatabase(db, source, home.ctx().AppVersion, &report, &err)) << err.toStdString();
    // The unknown table and column are reported and skipped; the catalogue count stays the same
    // because the source has no catalogue table.
    EXPECT_EQ(report.skippedTables, QStringList{"Evil\"; drop table NameDict; --"});
    EXPECT_EQ(report.skippedColumns, QStringList{"CKTypeTable.x) values(1); drop table NameDict; --"});
    EXPECT_EQ(db.countRows("NameDict").value(), catalogue); // not in the source: left as it was
    EXPECT_EQ(value(db, "select group_concat(TypeName||'='||ImgFile, ';') from (select * from CKTypeTable order by "
                        "CheckTypeID)"),
              "支票（O'Brien 银行）=zp7.jpg;进账单（乙）=b.jpg");
    EXPECT_EQ(value(db, "select group_concat(TypeDescribe, ';') from (select * from CKTypeTable order by CheckTypeID)"),
              "6222020200001234;0.1");
}

TEST(WindowsImport, PictureNamesAreBareAndOnlyTheImageFoldersAreUsed)
{
    // pictureFileName keeps the last part after either slash or backslash, trimming spaces; a
    // trailing separator or ".." yields empty text.
    const struct {
        const char *stored, *name;
    } names[] = {
        {"zp7.jpg", "zp7.jpg"},          {"Image\\zp7.jpg", "zp7.jpg"}, {"../../../evil.jpg", "evil.jpg"},
        {"C:\\x\\..\\", ""},       {"..", ""},                      {" a b.jpg ", "a b.jpg"},
        {"/etc/passwd", "passwd"},       {"", ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(pictureFileName(QString::fromUtf8(n.stored)), QString::fromUtf8(n.name)) << n.stored;

    TempHome home;
    Database &db = home.db();
    QTemporaryDir dir;
    // The folders are lower-case and evil.jpg sits outside the image folder, so only image/ may
    // supply pictures.
    QDir(dir.path()).mkpath("win/data");
    QDir(dir.path()).mkpath("win/image");
    const QString source = dir.filePath("win/data/EPData.ini");
    QFile::copy(kFixture, source);
    writeFile(dir, "win/image/Zp7.jpg", "picture of the template");
    writeFile(dir, "win/evil.jpg", "outside the Image folder");
    writeFile(dir, "win/image/zp.jpg", "the old blank cheque");
    ImportReport report;
    QString err;
    ASSERT_TRUE(importFile(home, source, &report, &err)) << err.toStdString();
    // Added after the import: one row points outside the image folder, one at a picture that
    // already exists in the home, and one at a file that exists nowhere.
    ASSERT_TRUE(db.exec("insert into CKTypeTable (CheckTypeID,TypeName,ImgFile) values(20,'支票（甲）','../evil.jpg'),"
                        "(21,'支票（乙）','Image\\zp.jpg'),(22,'支票（丙）','nothing.jpg')"));
    // The home's own zp.jpg is read first so the test can show afterwards that it was left
    // untouched.
    const QString image = home.ctx().paths().imageDir();
    QFile shipped(image + "zp.jpg");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray ours = shipped.readAll();
    shipped.close();

    // zp7.jpg is copied from Zp7.jpg, zp.jpg is kept because the home already has it, and evil.jpg
    // and nothing.jpg are reported missing, since only the installation's image folder is
    // searched.
    const PictureCopy copy = copyTemplatePictures(db, source, image);
    EXPECT_EQ(copy.copied, QStringList{"zp7.jpg"});
    EXPECT_EQ(copy.kept, QStringList{"zp.jpg"});
    EXPECT_EQ(copy.missing, (QStringList{"evil.jpg", "nothing.jpg"}));
    EXPECT_TRUE(copy.failed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(image + "evil.jpg"));
    QFile kept(image + "zp.jpg");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), ours); // an existing picture is never replaced
}
