/*
 * Checks cleanCache on a temporary home. The fixture adds a template using BA.JPG with an IniFile,
 * a template whose kind NameDict lacks, a control under an id no template has, and eight picture
 * files. One run must keep the named pictures, drop the unknown-kind template before its picture,
 * empty IniFile and remove the stray control, and a second run must change nothing. An empty
 * NameDict makes the cleanup refuse. Through the mResetTemps command, a failing delete must undo
 * everything and show no success, and open forms are closed.
 */
#include "core/Maintenance.h"
#include "core/ui/Tfm_Main.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// Creates or truncates a file holding one byte. ASSERT_TRUE here returns only from this helper.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

struct Fixture {
    TempHome home;
    QString image;
    qint64 orphanControls = 0;
    // The first insert reports its error text, so a failure shows which statement broke.
    Fixture()
    {
        image = home.ctx().paths().imageDir();
        QDir().mkpath(image);
        Database &db = home.db();
        QString err;
        EXPECT_TRUE(db.exec("insert into CKTypeTable(TypeName,TypeFirstName,ImgFile,IniFile) "
                            "values('用图','支票','Image\\BA.JPG','x.ini')", {}, &err)) << err.toStdString();
        EXPECT_TRUE(db.exec("insert into CKTypeTable(TypeName,TypeFirstName,ImgFile) "
                            "values('无名','不存在的种类','Image\\gone.jpg')"));
        EXPECT_TRUE(db.exec("insert into ckControl(CheckTypeID,CtlName) values(987654,'ZZ')"));
        // The cleanup refuses when NameDict is empty, and the 用图 template's kind 支票 must be a
        // known one.
        EXPECT_GT(db.scalar("select count(*) from NameDict where CheckTypeName='支票'")->toInt(), 0);
        for (const char *name : {"Sys_boot.jpg", "sys_bg.JPG", "dhd_default.jpg", "A.JPG", "BA.JPG", "old.jpg",
                                 "gone.jpg", "keep.png"})
            touch(image + QString::fromLatin1(name));
    }
    bool has(const char *name) const { return QFile::exists(image + QString::fromLatin1(name)); }
};

} // namespace

TEST(CacheCleanup, KeepsWhatIsUsedAndRemovesTheRest)
{
    Fixture f;
    Database &db = f.home.db();
    const CacheCleanup r = cleanCache(db, f.image);
    ASSERT_TRUE(r.databaseOk) << r.error.toStdString();
    EXPECT_FALSE(r.refused);
    for (const char *kept : {"Sys_boot.jpg", "sys_bg.JPG", "dhd_default.jpg", "A.JPG", "BA.JPG", "keep.png"})
        EXPECT_TRUE(f.has(kept)) << kept;
    EXPECT_FALSE(f.has("old.jpg"));
    EXPECT_FALSE(f.has("gone.jpg")); // its template's kind is unknown, so the template went first
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where TypeName='无名'")->toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where TypeName='用图'")->toInt(), 1);
    // IniFile is emptied on every remaining template.
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where IniFile<>''")->toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from ckControl where CheckTypeID=987654")->toInt(), 0);

    // A second run deletes nothing.
    const qint64 controls = *db.countRows("ckControl");
    const qint64 templates = *db.countRows("CKTypeTable");
    const CacheCleanup again = cleanCache(db, f.image);
    EXPECT_TRUE(again.databaseOk);
    // The second run deletes no picture and leaves both row counts unchanged.
    EXPECT_EQ(again.picturesDeleted, 0);
    EXPECT_EQ(*db.countRows("ckControl"), controls);
    EXPECT_EQ(*db.countRows("CKTypeTable"), templates);
}

TEST(CacheCleanup, AnEmptyCatalogueIsRefused)
{
    Fixture f;
    Database &db = f.home.db();
    // With NameDict emptied the cleanup refuses. Template and control counts, old.jpg and the
    // IniFile value all stay.
    db.exec("delete from NameDict");
    const qint64 templates = *db.countRows("CKTypeTable");
    const qint64 controls = *db.countRows("ckControl");
    const CacheCleanup r = cleanCache(db, f.image);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(*db.countRows("CKTypeTable"), templates);
    EXPECT_EQ(*db.countRows("ckControl"), controls);
    EXPECT_TRUE(f.has("old.jpg"));
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where IniFile='x.ini'")->toInt(), 1);
}

TEST(CacheCleanup, AFailureRollsBackAndShowsNoSuccess)
{
    Fixture f;
    Database &db = f.home.db();
    // The trigger aborts any delete on DMTable. The DMTable row under 987654 gives the cleanup
    // something there to delete.
    ASSERT_TRUE(db.exec("create trigger no_dm before delete on DMTable begin select raise(abort, 'dm locked'); end"));
    db.exec("insert into DMTable(DMName,DMValue,CheckTypeID) values('x','y',987654)");
    const qint64 templates = *db.countRows("CKTypeTable");
    const qint64 controls = *db.countRows("ckControl");

    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(f.home.ctx(), o);
    // mResetTemps runs the cleanup from the main window. The trigger's text reaches the message
    // and no success is shown. The counts and IniFile show that every change was undone.
    main.runCommand("mResetTemps");
    EXPECT_TRUE(f.home.answers().lastMessage().startsWith("清除软件缓存失败！"));
    EXPECT_TRUE(f.home.answers().lastMessage().contains("dm locked"));
    EXPECT_FALSE(f.home.answers().sawMessage("缓存清除成功！"));
    EXPECT_EQ(*db.countRows("CKTypeTable"), templates);
    EXPECT_EQ(*db.countRows("ckControl"), controls);
    EXPECT_EQ(db.scalar("select count(*) from CKTypeTable where IniFile='x.ini'")->toInt(), 1);

    db.exec("drop trigger no_dm");
    // With the trigger dropped, the same command succeeds.
    main.runCommand("mResetTemps");
    EXPECT_EQ(f.home.answers().lastMessage(), "缓存清除成功！");

    // With a form open the clean-up says so and closes it.
    main.openChild(new QWidget);
    ASSERT_EQ(main.openChildCount(), 1);
    main.runCommand("mResetTemps");
    EXPECT_EQ(f.home.answers().lastMessage(), "缓存清除需要关闭开单界面重新打开！");
    EXPECT_EQ(main.openChildCount(), 0);
}
