// The upgrade of an older database: columns, catalogue rows, repairs, marks and the version,
// a harmless rerun, and the version left alone after a failed step.

#include "MigrateTestSupport.h"
#include "support/TestSupport.h"

#include "core/migrate/Migrator.h"
#include "core/migrate/WindowsImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// The upgrade as the window runs it: the main database and the template sample database.
struct Upgrade {
    // Opens the template sample database beside the main one. EXPECT rather than ASSERT lets the
    // test go on and report the run's own failure.
    explicit Upgrade(TempHome &home) : home(home)
    {
        EXPECT_TRUE(sample.open(home.ctx().paths().sampleDatabaseFile()));
    }
    // A new Migrator is made on each run. The progress hook checks the maximum never changes and
    // the position never goes back, and last keeps the final position so the test can see it
    // reached the maximum.
    Migrator::Result run(bool force = false)
    {
        Migrator m(home.db(), &sample, home.ctx().AppVersion);
        m.setProgress([this](int position, int maximum, const QString &) {
            EXPECT_EQ(maximum, Migrator::kProgressMaximum);
            EXPECT_GE(position, last);
            last = position;
        });
        last = 0;
        return m.run(force);
    }
    TempHome &home;
    Database sample{"test-sample"};
    int last = 0;
};

QString value(Database &db, const QString &sql, const QVariantList &args = {})
{
    const auto v = db.scalar(sql, args);
    return !v ? QStringLiteral("<none>") : v->isNull() ? QStringLiteral("<null>") : v->toString();
}

} // namespace

// The first name is the text before the bracket. Full-width is tried first, so "进账单(甲)（乙）" gives
// first name "进账单(甲)" but kind "进账单". Without a bracket the first name is empty and the kind is
// the whole name.
TEST(MigrateLogic, KindFromTemplateName)
{
    const struct {
        const char *name, *first, *kind;
    } cases[] = {
        {"支票（工商银行）", "支票", "支票"},
        {"电汇单(农行)", "电汇单", "电汇单"},
        {"进账单(甲)（乙）", "进账单(甲)", "进账单"}, // the full-width bracket is tried first
        {"无括号名", "", "无括号名"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(typeFirstNameOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(templateKindOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.kind)) << c.name;
    }
}

// A given length is used, text kinds default to 50, and number kinds ignore letter case. An
// unknown kind or a non-numeric length gives an empty declaration.
TEST(MigrateLogic, ColumnDeclarations)
{
    EXPECT_EQ(columnDeclaration("24", "text"), "VARCHAR(24) COLLATE NOCASE");
    EXPECT_EQ(columnDeclaration("", "String"), "VARCHAR(50) COLLATE NOCASE");
    EXPECT_EQ(columnDeclaration("", "number"), "INTEGER");
    EXPECT_EQ(columnDeclaration("", "NUMERIC"), "INTEGER");
    EXPECT_EQ(columnDeclaration("", "bool"), "");
    EXPECT_EQ(columnDeclaration("x); drop table t; --", "text"), "");
}

// SQLite matches table names without regard to case, so CKControl finds ckControl. A second call
// is a no-op that succeeds, and a missing table fails with an error text.
TEST(MigrateLogic, AddColumnOnlyWhenMissing)
{
    TempHome home;
    Migrator m(home.db(), nullptr, "9.28");
    ASSERT_TRUE(home.db().exec("alter table ckControl drop column Align"));
    QString err;
    ASSERT_TRUE(m.addColumn(home.db(), "CKControl", "Align", "24", "text", &err)) << err.toStdString();
    EXPECT_TRUE(home.db().columnExists("ckControl", "Align"));
    EXPECT_TRUE(m.addColumn(home.db(), "CKControl", "Align", "24", "text", &err)); // present: nothing to do
    EXPECT_FALSE(m.addColumn(home.db(), "NoSuchTable", "Align", "24", "text", &err));
    EXPECT_FALSE(err.isEmpty());
}

// The value is bound, not inserted into the SQL, so the whole string is stored as text and
// NameDict survives.
TEST(MigrateLogic, BulkUpdateBindsItsValueAndRefusesUnknownKinds)
{
    TempHome home;
    Migrator m(home.db(), nullptr, "9.28");
    QString err;
    int changed = 0;
    ASSERT_TRUE(m.bulkUpdate("CKTypeTable", "TypeDescribe", " CheckTypeID=1", "text", "O'K'; drop table NameDict; --",
                             &err, &changed))
        << err.toStdString();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(value(home.db(), "select TypeDescribe from CKTypeTable where CheckTypeID=1"),
              "O'K'; drop table NameDict; --");
    EXPECT_TRUE(home.db().tableExists("NameDict"));

    const QString before = dumpDatabase(home.db());
    // The unknown kind and the non-integer number are both refused before anything changes, which
    // the identical dump confirms.
    EXPECT_FALSE(m.bulkUpdate("CKTypeTable", "XMove", "", "bool", "1", &err));
    EXPECT_EQ(err, "类型错误，不支持的类型-bool");
    EXPECT_FALSE(m.bulkUpdate("CKTypeTable", "XMove", "", "number", "1.5", &err));
    EXPECT_EQ(dumpDatabase(home.db()), before);
    ASSERT_TRUE(m.bulkUpdate("CKTypeTable", "XMove", "", "number", "7", &err, &changed));
    // An empty condition updates every row, so changed equals the table's row count.
    EXPECT_EQ(changed, home.db().countRows("CKTypeTable").value()); // an empty condition is every row
}

TEST(Migrate, BringsAnOlderDatabaseUpToDate)
{
    TempHome home;
    Database &db = home.db();
    makeOlder(db);
    Upgrade up(home);
    const Migrator::Result r = up.run();
    ASSERT_EQ(r.outcome, Migrator::Outcome::Upgraded) << r.message.toStdString();
    EXPECT_EQ(r.message, "恭喜，升级成功啦！");
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(up.last, Migrator::kProgressMaximum);

    EXPECT_EQ(Migrator::storedVersion(db), "9.28");
    // The four columns makeOlder dropped are back.
    for (const auto &[table, column] : {std::pair{"ReceiverList", "体积"}, {"DataKDDTable", "自定义1"},
                                        {"ckControl", "SrcX"}, {"CKTypeTable", "IsCommon"}})
        EXPECT_TRUE(db.columnExists(table, column)) << table << "." << column;

    // The waybill catalogue rows, each once, in upper case.
    EXPECT_EQ(value(db, "select count(*) from NameDict where CheckTypeName='快递单' and CtlName in "
                        "('ZDTIJI','DEFCHECK5','ZDDEF4')"),
              "3");
    // The code columns compare without case, so collate binary is needed to prove the stored code
    // is upper case.
    EXPECT_EQ(value(db, "select CtlType||'/'||ShowOrd||'/'||CtlLabel||'/'||PrintItem from NameDict where "
                        "CtlName='ZDTIJI' collate binary"),
              "TEXT/357/体积/1");
    EXPECT_EQ(value(db, "select CtlType from NameDict where CtlName='DEFCHECK5' collate binary "
                        "and CheckTypeName='快递单'"),
              "CHECKBOX");
    EXPECT_EQ(value(db, "select count(*) from NameDict group by CheckTypeName, CtlName having count(*)>1"), "<none>");

    // Codes in upper case; TEXT only where no type was given; IMAGE stays IMAGE.
    EXPECT_EQ(value(db, "select count(*) from NameDict where CtlName='zdNian' collate binary"), "0");
    EXPECT_EQ(value(db, "select CtlType from NameDict where CtlName='ZDLOGO'"), "IMAGE");
    EXPECT_EQ(value(db, "select CtlType from NameDict where CtlName='ZDEMPTY'"), "TEXT");
    EXPECT_EQ(value(db, "select CtlType from NameDict where CtlName='ZDMIXED'"), "TEXT");
    // The case-sensitive and case-free counts agree, so every SHAPE is upper case; the next check
    // keeps this from passing on zero rows.
    EXPECT_EQ(value(db, "select count(*) from NameDict where CtlType='SHAPE' collate binary"),
              value(db, "select count(*) from NameDict where upper(CtlType)='SHAPE'"));
    EXPECT_NE(value(db, "select count(*) from NameDict where CtlType='SHAPE'"), "0");

    // Kinds filled from the name when it has a bracket; common marks set.
    EXPECT_EQ(value(db, "select TypeFirstName from CKTypeTable where CheckTypeID=1"), "支票");
    EXPECT_EQ(value(db, "select TypeFirstName from CKTypeTable where CheckTypeID=900"), "");
    EXPECT_EQ(value(db, "select IsCommon from CKTypeTable where CheckTypeID=1"), "是");
    EXPECT_TRUE(r.notes.join('\n').contains("不匹配的单据类型，TypeCode=无括号名"));

    // The template sample database has its version row.
    EXPECT_EQ(value(up.sample, "select DMValue from _Config where DMName='version'"), "9.28");
}

TEST(Migrate, ARerunChangesNothingAndACurrentDatabaseIsRefused)
{
    TempHome home;
    Database &db = home.db();
    makeOlder(db);
    Upgrade up(home);
    ASSERT_TRUE(up.run().ok());
    const QString main = dumpDatabase(db), sample = dumpDatabase(up.sample);

    // Right after a successful run the stored version equals the app version, so the run is
    // refused.
    const Migrator::Result current = up.run();
    EXPECT_EQ(current.outcome, Migrator::Outcome::AlreadyCurrent);
    EXPECT_EQ(current.message, "当前软件已经是V9.28，无需再升级！");

    // A second full run (the version row set back) changes nothing but the version and the marks.
    ASSERT_TRUE(db.exec("update configtable set cvalue='9.27' where cname='version'"));
    ASSERT_TRUE(db.exec("update CKTypeTable set IsCommon='否' where CheckTypeID=1"));
    const Migrator::Result again = up.run();
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    EXPECT_EQ(dumpDatabase(db), main);
    EXPECT_EQ(dumpDatabase(up.sample), sample);
}

TEST(Migrate, AFailedStepLeavesTheVersionUnset)
{
    TempHome home;
    Database &db = home.db();
    makeOlder(db);
    // Two injected failures: a table that cannot take a column, and a refused update.
    ASSERT_TRUE(db.exec("alter table DataKDDTable rename to DataKDDTable_kept"));
    ASSERT_TRUE(db.exec("create view DataKDDTable as select * from DataKDDTable_kept"));
    ASSERT_TRUE(db.exec("create trigger refuse before update of IsCommon on CKTypeTable "
                        "begin select raise(abort,'injected failure'); end"));
    Upgrade up(home);
    const Migrator::Result r = up.run();
    EXPECT_EQ(r.outcome, Migrator::Outcome::PartlyFailed);
    EXPECT_NE(r.message, "恭喜，升级成功啦！");
    EXPECT_TRUE(r.message.startsWith("升级未全部完成"));
    EXPECT_TRUE(r.failures.join('\n').contains("修改表结构(自定义1)错误,Error=")) << r.message.toStdString();
    EXPECT_TRUE(r.failures.join('\n').contains("CKTypeTable表升级数据失败.")) << r.message.toStdString();
    EXPECT_TRUE(r.failures.join('\n').contains("injected failure"));
    // With any step failed the version stays 9.27, so the next start tries again, while the
    // independent steps (e.g. ReceiverList.体积) still ran.
    EXPECT_EQ(Migrator::storedVersion(db), "9.27");
    // The other steps ran.
    EXPECT_TRUE(db.columnExists("ReceiverList", "体积"));

    // Once the faults are gone the upgrade can be run again and completes.
    ASSERT_TRUE(db.exec("drop trigger refuse"));
    ASSERT_TRUE(db.exec("drop view DataKDDTable"));
    ASSERT_TRUE(db.exec("alter table DataKDDTable_kept rename to DataKDDTable"));
    const Migrator::Result again = up.run();
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    EXPECT_EQ(Migrator::storedVersion(db), "9.28");
}

// repairTemplateKinds adds TypeFirstName and fills it from bracketed names, but does not touch
// ckControl. The bracketless row stays NULL here, not empty as in the full upgrade.
TEST(Migrate, OnDemandRepairsAddTheirColumnsAndFillTheKinds)
{
    TempHome home;
    Database &db = home.db();
    ASSERT_TRUE(db.exec("alter table ckControl drop column Align"));
    ASSERT_TRUE(db.exec("alter table CKTypeTable drop column TypeFirstName"));
    ASSERT_TRUE(db.exec("insert into CKTypeTable (CheckTypeID,TypeName,Visiable) values(901,'无括号名','启用')"));
    QString err;
    ASSERT_TRUE(repairTemplateKinds(db, &err)) << err.toStdString();
    EXPECT_EQ(value(db, "select TypeFirstName from CKTypeTable where CheckTypeID=1"), "支票");
    EXPECT_EQ(value(db, "select TypeFirstName from CKTypeTable where CheckTypeID=901"), "<null>");
    EXPECT_FALSE(db.columnExists("ckControl", "Align"));

    ASSERT_TRUE(db.exec("update CKTypeTable set TypeFirstName='' where CheckTypeID=2"));
    // repairForDesign also adds Align and refills the empty kind. Repeating both repairs leaves
    // the dump unchanged.
    ASSERT_TRUE(repairForDesign(db, &err)) << err.toStdString();
    EXPECT_TRUE(db.columnExists("ckControl", "Align"));
    EXPECT_NE(value(db, "select TypeFirstName from CKTypeTable where CheckTypeID=2"), "");
    const QString once = dumpDatabase(db);
    ASSERT_TRUE(repairForDesign(db, &err));
    ASSERT_TRUE(repairTemplateKinds(db, &err));
    EXPECT_EQ(dumpDatabase(db), once);
}

TEST(Migrate, EnvironmentCheckMessages)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("TarnvikV927.exe");
    // The checks go in order: no path, missing program file, no DATA/epdata.INI beside it, and
    // then OK.
    EXPECT_EQ(upgradeEnvironmentMessage(""),
              "请选择Tarnvik快递打印软件的主运行程序(例如:D:/Tarnvik打印/TarnvikV927.exe)~");
    EXPECT_EQ(upgradeEnvironmentMessage(program), "主程序文件无效~");
    QFile(program).open(QIODevice::WriteOnly);
    EXPECT_EQ(upgradeEnvironmentMessage(program), "主程序数据文件无效，请重新选择符合完整的主程序文件~");
    ASSERT_TRUE(QDir(dir.path()).mkdir("DATA"));
    QFile data(dir.filePath("DATA/epdata.INI"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    EXPECT_EQ(upgradeEnvironmentMessage(program), "环境OK，可以升级~");
    // The database path is DATA/epdata.INI in the program's folder.
    EXPECT_EQ(findInstallationDatabase(program), dir.filePath("DATA/epdata.INI"));
}
