/*
 * Exercises the program folder and the Database wrapper through TempHome. Each TempHome gives a
 * test its own folder holding a main database, a sample database and a config file, and provides
 * the context, the database and a record of the messages put to the user. The tests cover first
 * start and reopen, values bound as parameters, text compared without case, and insert keys that
 * keep growing. They also cover numeric ordering of text columns, the val, ucase and cdate SQL
 * functions, the date conversion helpers and nested transactions. The rest covers schema probes,
 * error reporting from reads, and deletes by key that run in slices inside one transaction.
 */
#include "core/Schema.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

TEST(ProgramFolder, FirstStartCreatesEveryTableAndFile)
{
    TempHome home;
    const AppPaths &p = home.ctx().paths();
    // createdDatabase is true for the start that made the database file; after the reopen below it
    // must be false.
    EXPECT_TRUE(home.ctx().createdDatabase());
    for (const QString &f : {p.databaseFile(), p.sampleDatabaseFile(), p.configIni()})
        EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    EXPECT_TRUE(QFileInfo(p.imageDir()).isDir());
    EXPECT_TRUE(QFileInfo(p.cacheDir()).isDir());
    EXPECT_EQ(IniFile(p.configIni()).value("Info", "nm"), "Tarnvik");

    // Each table of mainSchema must have exactly its listed columns: the count check catches extra
    // columns and the inner loop catches missing ones.
    for (const auto &t : mainSchema()) {
        const QStringList cols = home.db().columnNames(t.name);
        ASSERT_EQ(cols.size(), qsizetype(t.columns.size())) << t.name.toStdString();
        for (const auto &c : t.columns)
            EXPECT_TRUE(home.db().columnExists(t.name, c.name)) << t.name.toStdString() << "." << c.name.toStdString();
    }
    // A separate Database object opens the sample file and checks its column counts against
    // sampleSchema.
    Database sample("sample-check");
    ASSERT_TRUE(sample.open(p.sampleDatabaseFile()));
    for (const auto &t : sampleSchema())
        EXPECT_EQ(sample.columnNames(t.name).size(), qsizetype(t.columns.size())) << t.name.toStdString();

    // A second start keeps what is there.
    home.db().exec("insert into configtable(cname,cvalue) values('x','1')");
    home.reopen();
    EXPECT_FALSE(home.ctx().createdDatabase());
    EXPECT_EQ(home.ctx().getConfigByname("x"), "1");
}

TEST(ProgramFolder, MissingTableOfAnOlderDatabaseIsCreated)
{
    TempHome home;
    // Dropping a table stands for an older database; reopening must create the table again with
    // its columns.
    ASSERT_TRUE(home.db().exec("drop table MatchColumn"));
    home.reopen();
    EXPECT_TRUE(home.db().columnExists("MatchColumn", "SourceName"));
}

TEST(Database, ValuesAreBoundAndTextComparesWithoutCase)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from ckControl");
    // The name holds a quote, a double quote, a statement separator and a comment marker; bound as
    // a value, it is stored exactly as given and the coins table survives.
    const QString name = QStringLiteral("O'Brien 公司\"; drop table coins; --");
    ASSERT_TRUE(db.exec("insert into DataZPTable(收款人全称, 票据状态) values(?, '已用')", {name}));
    EXPECT_EQ(db.scalar("select 收款人全称 from DataZPTable where 收款人全称=?", {name})->toString(), name);
    EXPECT_TRUE(db.tableExists("coins"));

    // CtlName matches without regard to case, both with plain = and with the ucase function on
    // each side.
    ASSERT_TRUE(db.exec("insert into ckControl(CheckTypeID, CtlName) values(1, 'ZDINCOMP')"));
    EXPECT_EQ(db.scalar("select count(*) from ckControl where CtlName=?", {"zdInComp"})->toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from ckControl where ucase(CtlName)=ucase(?)", {"zdinCOMP"})->toInt(), 1);
}

TEST(Database, RunningNumbersGrowAndAreReadBack)
{
    TempHome home;
    // run executes on a query the caller owns, so lastInsertId can be read from that query
    // afterwards.
    QSqlQuery q = home.db().query();
    ASSERT_TRUE(home.db().run(q, "insert into DataZPTable(票据编号) values(?)", {"001"}));
    const qint64 first = q.lastInsertId().toLongLong();
    ASSERT_TRUE(home.db().run(q, "insert into DataZPTable(票据编号) values(?)", {"002"}));
    const qint64 second = q.lastInsertId().toLongLong();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // A deleted key is never given out again.
    home.db().exec("delete from DataZPTable where 流水号=?", {second});
    ASSERT_TRUE(home.db().run(q, "insert into DataZPTable(票据编号) values(?)", {"003"}));
    EXPECT_GT(q.lastInsertId().toLongLong(), second);
}

TEST(Database, OrderColumnsSortAsNumbers)
{
    TempHome home;
    home.db().exec("delete from NameDict");
    home.db().exec("delete from ckControl");
    // ShowOrd holds text, yet rows sort as 9, 10, 100 rather than in the text order 10, 100, 9;
    // FitParam 2.5 sorts before 10 in the same way.
    for (const char *ord : {"10", "9", "100"})
        home.db().exec("insert into NameDict(CheckTypeName, CtlName, ShowOrd) values('支票', ?, ?)", {ord, ord});
    home.db().exec("insert into ckControl(CheckTypeID, CtlName, ShowOrd, FitParam) values(1,'A','10','2.5')");
    home.db().exec("insert into ckControl(CheckTypeID, CtlName, ShowOrd, FitParam) values(1,'B','9','10')");
    EXPECT_EQ(home.db().column("select CtlName from NameDict order by ShowOrd"), QStringList({"9", "10", "100"}));
    EXPECT_EQ(home.db().column("select CtlName from ckControl order by ShowOrd"), QStringList({"B", "A"}));
    EXPECT_EQ(home.db().column("select CtlName from ckControl order by FitParam"), QStringList({"A", "B"}));
}

TEST(Database, JetFunctions)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from DataZPTable");
    const struct {
        const char *text;
        double value;
    } vals[] = {{"1234.50", 1234.5}, {" 12 34", 1234}, {"1,234.00", 1}, {"12abc", 12}, {"abc", 0},
                {"", 0},            {"-3.5", -3.5},  {"1e3", 1000},     {".5", 0.5}};
    // val reads a leading number as far as it can: inner blanks are skipped (" 12 34" gives 1234)
    // and a comma stops it ("1,234.00" gives 1). Trailing letters are ignored, text with no number
    // gives 0, and a sign, a leading point and an exponent are accepted.
    for (const auto &v : vals)
        EXPECT_DOUBLE_EQ(db.scalar("select val(?)", {QString::fromUtf8(v.text)})->toDouble(), v.value) << v.text;
    // A null argument stays null instead of becoming 0.
    EXPECT_TRUE(db.scalar("select val(null)")->isNull());
    EXPECT_EQ(db.scalar("select ucase('abc支')")->toString(), "ABC支");
    // cdate turns slash dates and one-digit parts into yyyy-MM-dd HH:mm:ss text, and an impossible
    // date gives null.
    EXPECT_EQ(db.scalar("select cdate('2024/1/5')")->toString(), "2024-01-05 00:00:00");
    EXPECT_EQ(db.scalar("select cdate('2024-01-05 9:05:00')")->toString(), "2024-01-05 09:05:00");
    EXPECT_TRUE(db.scalar("select cdate('2024-02-30')")->isNull());

    // Sums over non-blank amounts, and date bounds over stored dates.
    for (const char *amount : {"1234.50", "", "65.5", " "})
        db.exec("insert into DataZPTable(金额, 出票日期) values(?, ?)",
                {amount, toDbDateTime(QDateTime(QDate(2024, 1, 5), QTime(10, 0)))});
    // Only 1234.50 and 65.5 pass the trim filter, and 1234.5 + 65.5 = 1300. All four rows share
    // one datetime inside the day's bounds, so the count below is 4.
    EXPECT_DOUBLE_EQ(db.scalar("select sum(val(金额)) from DataZPTable where trim(金额)<>''")->toDouble(), 1300.0);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable where 出票日期>=cdate(?) and 出票日期<=cdate(?)",
                        {"2024-01-05 00:00:00", "2024-01-05 23:59:59"})
                  ->toInt(),
              4);
}

TEST(Database, DateHelpersRoundTrip)
{
    const QDateTime dt(QDate(2024, 1, 5), QTime(10, 0, 7));
    EXPECT_EQ(toDbDateTime(dt), "2024-01-05 10:00:07");
    EXPECT_EQ(toDbDate(QDate(2024, 1, 5)), "2024-01-05 00:00:00");
    // fromDbDateTime also reads ISO text with a T and milliseconds; a slash date with no time
    // gives the start of that day, and text it cannot read gives an invalid value.
    EXPECT_EQ(fromDbDateTime(QVariant("2024-01-05 10:00:07")), dt);
    EXPECT_EQ(fromDbDateTime(QVariant("2024-01-05T10:00:07.000")), dt);
    EXPECT_EQ(fromDbDateTime(QVariant("2024/1/5")), QDate(2024, 1, 5).startOfDay());
    EXPECT_FALSE(fromDbDateTime(QVariant("yesterday")).isValid());
}

TEST(Database, TransactionRollsBackAsAWhole)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from coins");
    QString err;
    // The outer body inserts a row, runs a nested transaction that succeeds, and then fails on a
    // missing table; the failure must undo both inserts and report its reason through err.
    const bool ok = db.transaction(
        [&](QString *e) {
            db.exec("insert into coins(币种, 缩写) values('人民币','￥')");
            // nested: rolled back with the outer one
            db.transaction([&](QString *) { return db.exec("insert into coins(币种) values('美元')"); });
            return db.exec("insert into no_such_table values(1)", {}, e);
        },
        &err);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from coins")->toInt(), 0);

    // A failing inner transaction undoes only its own insert and returns false; the outer one
    // carries on, so only 日元 remains.
    EXPECT_TRUE(db.transaction([&](QString *e) {
        const bool inner = db.transaction([&](QString *e2) {
            db.exec("insert into coins(币种) values('欧元')");
            return db.exec("bogus", {}, e2);
        });
        EXPECT_FALSE(inner);
        return db.exec("insert into coins(币种) values('日元')", {}, e);
    }));
    EXPECT_EQ(db.column("select 币种 from coins"), QStringList({"日元"}));
}

TEST(Database, ProbesCountAndAddColumn)
{
    TempHome home;
    Database &db = home.db();
    EXPECT_FALSE(db.tableExists("NoSuchTable"));
    // A table name containing quotes and SQL text is reported as absent; table and column names
    // match without regard to case.
    EXPECT_FALSE(db.tableExists("coins\"; drop table coins; --"));
    EXPECT_FALSE(db.columnExists("ckControl", "Nope"));
    EXPECT_TRUE(db.columnExists("CKCONTROL", "align"));

    // Counting an existing table shows the user nothing; counting a missing table returns 0 and
    // shows exactly one message that starts with the table name.
    EXPECT_EQ(home.ctx().CountTableAllRows("DataZPTable"), 0);
    EXPECT_TRUE(home.answers().asked().empty());
    EXPECT_EQ(home.ctx().CountTableAllRows("NoSuchTable"), 0);
    ASSERT_EQ(home.answers().asked().size(), 1u);
    EXPECT_TRUE(home.answers().lastMessage().startsWith("计算表格总数失败:NoSuchTable-"));

    db.exec("alter table ckControl drop column Align");
    EXPECT_FALSE(db.columnExists("ckControl", "Align"));
    // addColumnIfMissing returns true both when it adds the column and when the column is already
    // there.
    EXPECT_TRUE(db.addColumnIfMissing("ckControl", "Align", "VARCHAR(24) COLLATE NOCASE"));
    EXPECT_TRUE(db.columnExists("ckControl", "Align"));
    EXPECT_TRUE(db.addColumnIfMissing("ckControl", "Align", "VARCHAR(24)")); // already there: nothing to do
}

TEST(Database, PathIsSetOnce)
{
    QTemporaryDir dir;
    Database db("path-once");
    ASSERT_TRUE(db.open(dir.filePath("a.db")));
    db.close();
    // The second open, on another file, still reports the first path: the path is fixed by the
    // first open.
    ASSERT_TRUE(db.open(dir.filePath("b.db")));
    EXPECT_EQ(db.path(), dir.filePath("a.db"));
}

TEST(Database, TwoDatabasesAtOnceEachKeepTheirOwnFile)
{
    // Two program folders open at the same time, each with its default connection name.
    TempHome first, second;
    first.db().exec("delete from coins");
    second.db().exec("delete from coins");
    ASSERT_TRUE(first.db().exec("insert into coins(币种, 缩写) values('人民币','￥')"));
    ASSERT_TRUE(second.db().exec("insert into coins(币种, 缩写) values('美元','$')"));
    // Each TempHome's database gets its own connection name, and each sees only its own rows.
    EXPECT_NE(first.db().connectionName(), second.db().connectionName());
    EXPECT_EQ(first.db().column("select 币种 from coins"), QStringList({"人民币"}));
    EXPECT_EQ(second.db().column("select 币种 from coins"), QStringList({"美元"}));

    // Closing one leaves the other on its own file; a database opened later gets its own too.
    const QString gone = second.db().connectionName();
    // Closing a context removes its Qt connection, while the other database goes on reading its
    // own file.
    second.ctx().close();
    EXPECT_FALSE(QSqlDatabase::contains(gone));
    EXPECT_EQ(first.db().column("select 币种 from coins"), QStringList({"人民币"}));
    // A Database named "main" on the sample file sees no coins table, while the first home's
    // database still sees it.
    Database sample("main");
    ASSERT_TRUE(sample.open(first.ctx().paths().sampleDatabaseFile()));
    EXPECT_FALSE(sample.tableExists("coins"));
    EXPECT_TRUE(first.db().tableExists("coins"));
}

TEST(Database, ReadsReportTheirErrors)
{
    TempHome home;
    Database &db = home.db();
    // Once coins is renamed, every read of it fails: column, scalar and records each return
    // nothing and fill err.
    ASSERT_TRUE(db.exec("alter table coins rename to coins_gone"));
    QString err;
    EXPECT_TRUE(db.column("select 币种 from coins", {}, &err).isEmpty());
    EXPECT_TRUE(err.contains("coins")) << err.toStdString();
    err.clear();
    EXPECT_FALSE(db.scalar("select count(*) from coins", {}, &err));
    EXPECT_FALSE(err.isEmpty());
    err.clear();
    EXPECT_TRUE(db.records("select * from coins", {}, &err).isEmpty());
    EXPECT_FALSE(err.isEmpty());
    // An empty result is not an error.
    err.clear();
    // For an empty result, scalar gives no value but leaves err empty, which is how a caller tells
    // "no row" from a failure.
    EXPECT_FALSE(db.scalar("select 币种 from coins_gone where 1=0", {}, &err));
    EXPECT_TRUE(db.column("select 币种 from coins_gone where 1=0", {}, &err).isEmpty());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST(Database, DeleteByKeysIsOneTransactionAcrossSlices)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from DataZPTable");
    QVariantList keys;
    // The 1200 rows go in inside one transaction; a body that returns false on a failed insert
    // rolls them all back.
    ASSERT_TRUE(db.transaction([&](QString *e) {
        for (int i = 0; i < 1200; ++i)
            if (!db.exec("insert into DataZPTable(票据编号) values(?)", {QString::number(i)}, e))
                return false;
        return true;
    }));
    for (const QString &k : db.column("select 票据编号 from DataZPTable order by 流水号"))
        keys << k;
    // The SQL-shaped key is bound as a value and matches no row, so it adds nothing to the deleted
    // count.
    keys << "x') or ('1'='1"; // a key is a value, never part of the statement
    // A row of the last slice refuses to go: nothing of the earlier slices is deleted either.
    ASSERT_TRUE(db.exec("create trigger keep_one before delete on DataZPTable when old.票据编号='1100' "
                        "begin select raise(abort, 'kept'); end"));
    int deleted = -1;
    QString err;
    EXPECT_FALSE(db.deleteByKeys("DataZPTable", "票据编号", keys, &deleted, &err));
    EXPECT_TRUE(err.contains("kept")) << err.toStdString();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable")->toInt(), 1200);

    ASSERT_TRUE(db.exec("drop trigger keep_one"));
    EXPECT_TRUE(db.deleteByKeys("DataZPTable", "票据编号", keys, &deleted, &err));
    EXPECT_EQ(deleted, 1200);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable")->toInt(), 0);
    // A table name containing a double quote makes the delete fail.
    EXPECT_FALSE(db.deleteByKeys("DataZPTable\"", "票据编号", keys, &deleted, &err));
}
