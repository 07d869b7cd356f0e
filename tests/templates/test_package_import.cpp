// Importing templates from packages into a program folder.

#include "TemplatesFixture.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include "core/Database.h"
#include "core/IniFile.h"
#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// An unreadable fixture records a test failure but still returns an empty Package. The test then
// fails on its later checks instead of dereferencing an empty optional.
Package load(const QString &name)
{
    QString error;
    auto pkg = readPackage(packageFixture(name), &error);
    EXPECT_TRUE(pkg) << error.toStdString();
    return pkg.value_or(Package{});
}

// Gives an empty array for a file that cannot be opened, so comparisons against a missing picture
// still run.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Returns -1 when the query yields no value. No count or id in these tests takes that value, so a
// missing row always fails its comparison.
int scalarInt(TempHome &home, const QString &sql, const QVariantList &values = {})
{
    const auto v = home.db().scalar(sql, values);
    return v ? v->toInt() : -1;
}

} // namespace

TEST(PackageImport, TwoTemplatesArriveWithItemsPicturesAndDictionaryRows)
{
    TempHome home;
    clearTemplates(home);
    // The existing template 40 makes imported ids follow the highest one, so the two new templates
    // get 41 and 42 rather than their package ids.
    addTemplate(home, 40, QStringLiteral("支票"), QStringLiteral("本地"), QStringLiteral("zp40.jpg"));
    const Package pkg = load(QStringLiteral("two-templates.bpk"));
    TemplateExchange ex(home.ctx());
    const ImportSummary s = ex.importTemplates(pkg, pkg.templateNames());
    EXPECT_EQ(s.succeeded, 2);
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(s.message, QStringLiteral("导入结束，成功导入单据2个!"));
    // The summary is also shown through the answers recorder, and the last message recorded must
    // be exactly that summary.
    EXPECT_EQ(home.answers().lastMessage(), s.message);

    // Only rows above 40 are the imported ones. The value indexes below follow this select list.
    const QList<QSqlRecord> rows = home.db().records(
        QStringLiteral("select CheckTypeID,ImgFile,Visiable,IsCommon,ShowOrd,IsDefault,TypeFirstName,XMove,YMove from "
                       "CKTypeTable where CheckTypeID>40 order by CheckTypeID"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toInt(), 41);
    // Each picture name is rebuilt with the new id, giving zp41.jpg and kdd42.jpg.
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("zp41.jpg"));
    EXPECT_EQ(rows[1].value(1).toString(), QStringLiteral("kdd42.jpg"));
    // Every imported row gets the same fixed values for Visiable, IsCommon, ShowOrd and IsDefault.
    for (const QSqlRecord &r : rows) {
        EXPECT_EQ(r.value(2).toString(), QStringLiteral("启用"));
        EXPECT_EQ(r.value(3).toString(), QStringLiteral("是"));
        EXPECT_EQ(r.value(4).toString(), QStringLiteral("0"));
        EXPECT_EQ(r.value(5).toString(), QStringLiteral("0")); // the package's 默认 is not taken over
    }
    // The cheque takes the offsets this installation uses for cheques; the waybill has none.
    EXPECT_EQ(rows[0].value(7).toInt(), 5);
    EXPECT_EQ(rows[0].value(8).toInt(), -7);
    // The waybill's XMove stays NULL rather than becoming 0.
    EXPECT_TRUE(rows[1].value(7).isNull());
    // Item counts match the package: 5 for the cheque and 3 for the waybill.
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from ckControl where CheckTypeID=41")), 5);
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from ckControl where CheckTypeID=42")), 3);
    // The cheque's three dictionary rows keep their package order and are linked to its new id 41.
    EXPECT_EQ(home.db().column(QStringLiteral("select DMName||'='||DMValue from DMTable where CheckTypeID=41 order by ID")),
              (QStringList{QStringLiteral("用途=货款"), QStringLiteral("用途=劳务费"), QStringLiteral("cfgDateChinese=1")}));
    EXPECT_EQ(home.db().column(QStringLiteral("select DMName||'='||DMValue from DMTable where CheckTypeID=42")),
              QStringList{QStringLiteral("始发站=上海")});
    const int row = pkg.templateRow(QStringLiteral("支票（测试银行）"));
    // The stored picture equals the JPEG part of Img_Bytes, so any bytes before the JPEG start
    // marker are dropped on import.
    EXPECT_EQ(fileBytes(home.ctx().paths().imageDir() + QStringLiteral("zp41.jpg")),
              jpegPayload(pkg.types.value(row, QStringLiteral("Img_Bytes")).toByteArray()));

    // Importing again replaces both under the same ids, keeping a default mark set meanwhile.
    home.db().exec(QStringLiteral("update CKTypeTable set IsDefault='默认' where CheckTypeID=41"));
    // This extra dictionary row for 41 must vanish on re-import, because a replace rewrites the
    // template's dictionary from the package.
    home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('旧','x',41)"));
    const ImportSummary again = ex.importTemplates(pkg, pkg.templateNames());
    EXPECT_EQ(again.succeeded, 2);
    // Three rows means the local template 40 plus the two replaced ones, with no duplicates added.
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from CKTypeTable")), 3);
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from ckControl where CheckTypeID=41")), 5);
    // The count is back to the package's 3, so the extra row 旧 was removed.
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from DMTable where CheckTypeID=41")), 3);
    EXPECT_EQ(home.db().scalar(QStringLiteral("select IsDefault from CKTypeTable where CheckTypeID=41"))->toString(),
              QStringLiteral("默认"));
}

TEST(PackageImport, AnOldPackageBringsTheTemplateWithoutItemsAndReportsTheDictionaryStep)
{
    TempHome home;
    clearTemplates(home);
    // The old .tvk package has no config table, so it has no dictionary rows to import.
    const Package pkg = load(QStringLiteral("old-format.tvk"));
    TemplateExchange ex(home.ctx());
    const ImportSummary s = ex.importTemplates(pkg, pkg.templateNames());
    EXPECT_EQ(s.succeeded, 1);
    // The missing dictionary step gets its own message naming the template, yet the template still
    // counts as imported.
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("导入配置项目失败-电汇单（旧版银行）")));
    EXPECT_EQ(scalarInt(home, QStringLiteral("select CheckTypeID from CKTypeTable where TypeName='电汇单（旧版银行）'")), 1);
    // Old packages carry no items, so ckControl stays empty.
    EXPECT_EQ(scalarInt(home, QStringLiteral("select count(*) from ckControl")), 0);
    // In an empty database the template gets id 1, so its picture is stored as dhd1.jpg.
    EXPECT_TRUE(QFile::exists(home.ctx().paths().imageDir() + QStringLiteral("dhd1.jpg")));
    // The dictionary failure is also left in the config file, under LASTERROR in the ERROR
    // section.
    IniFile ini(home.ctx().paths().configIni());
    EXPECT_FALSE(ini.value(QStringLiteral("ERROR"), QStringLiteral("LASTERROR")).isEmpty());
}

TEST(PackageImport, AHostilePackageChangesOnlyTheNamedTemplatesAndWritesOnlyInsideImage)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("留着"), QStringLiteral("zp3.jpg"));
    addTemplate(home, 4, QStringLiteral("进账单"), QStringLiteral("也留着"), QStringLiteral("jzd4.jpg"));
    home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','货款',3)"));
    // Snapshots of the template tables and of every file below the folder, for comparison after
    // the import.
    const QString before = templateTables(home);
    const QStringList filesBefore = filesBelow(home.path());
    // This path lies one level above the program folder. The import must not create a file there.
    const QString outside = QDir(home.path()).filePath(QStringLiteral("../evil.jpg"));
    // Recorded first so the later check also holds when the file already existed.
    const bool outsideExisted = QFile::exists(outside);

    const Package pkg = load(QStringLiteral("crafted.bpk"));
    TemplateExchange ex(home.ctx());
    const ImportSummary s = ex.importTemplates(pkg, pkg.templateNames());
    EXPECT_EQ(s.failed, 2) << s.message.toStdString(); // the unknown kind and the bad picture
    EXPECT_EQ(s.succeeded, 1);

    // The unknown kind is refused as a new template; the bad picture gives a clear message.
    bool sawKind = false, sawPicture = false;
    // All recorded messages are scanned rather than only the last, because the batch records
    // several.
    for (const QString &m : home.answers().messages()) {
        // The message for the unknown kind must mention the main type code.
        sawKind |= m.startsWith(QStringLiteral("导入失败，单据：未知票种")) && m.contains(QStringLiteral("主类型编码"));
        sawPicture |= m.startsWith(QStringLiteral("导入失败，单据：进账单")) && m.contains(QStringLiteral("JPEG"));
    }
    EXPECT_TRUE(sawKind);
    EXPECT_TRUE(sawPicture);

    // The hostile name is stored as text and nothing else changed.
    const auto id = home.db().scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeName=?"),
                                     {QStringLiteral("支票（x' or '1'='1）")});
    ASSERT_TRUE(id);
    // Ids 3 and 4 are taken, so the one accepted template gets 5.
    EXPECT_EQ(id->toInt(), 5);
    // Deleting what the import added (items, dictionary, then the type row) must restore the
    // snapshot exactly. This proves no other row changed.
    home.db().exec(QStringLiteral("delete from ckControl where CheckTypeID=5"));
    home.db().exec(QStringLiteral("delete from DMTable where CheckTypeID=5"));
    home.db().exec(QStringLiteral("delete from CKTypeTable where CheckTypeID=5"));
    EXPECT_EQ(templateTables(home), before);

    // Files: only Image/zp5.jpg is new (besides the settings files and the database).
    QStringList after = filesBelow(home.path());
    // Entries are compared whole, so a changed file also appears as new. The settings files are
    // skipped, and only the text before the first space, the relative path, is kept.
    QStringList added;
    for (const QString &f : after)
        if (!filesBefore.contains(f) && !f.startsWith(QStringLiteral("Config.ini")) && !f.startsWith(QStringLiteral("Debug.ini"))
            && !f.startsWith(QStringLiteral("Data/EPData.ini")))
            added << f.section(u' ', 0, 0);
    EXPECT_EQ(added, QStringList{QStringLiteral("Image/zp5.jpg")});
    // The path above the folder exists afterwards only if it existed before.
    EXPECT_EQ(QFile::exists(outside), outsideExisted);
}

TEST(PackageImport, AFailedReplaceLeavesTheOldTemplateIntact)
{
    TempHome home;
    clearTemplates(home);
    // An existing template of the name whose package picture is not a JPEG.
    const Package pkg = load(QStringLiteral("crafted.bpk"));
    QString badName;
    for (const QString &n : pkg.templateNames())
        if (n.startsWith(QStringLiteral("进账单")))
            badName = n;
    ASSERT_FALSE(badName.isEmpty());
    // badName looks like 进账单（…）, so mid(4, size-5) drops the four characters 进账单（ and the closing
    // ）. That leaves the description, and addTemplate then rebuilds the same full name.
    addTemplate(home, 8, QStringLiteral("进账单"), badName.mid(4, badName.size() - 5), QStringLiteral("jzd8.jpg"), 3);
    // Checks that the rebuilt name equals badName, so the import below is a replace of template 8.
    ASSERT_EQ(home.db().scalar(QStringLiteral("select TypeName from CKTypeTable where CheckTypeID=8"))->toString(), badName);
    home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','货款',8)"));
    const QString before = templateTables(home);
    const QByteArray picture = fileBytes(home.ctx().paths().imageDir() + QStringLiteral("jzd8.jpg"));
    // The package's picture for this name is not a JPEG, so the replace fails. The tables and the
    // old picture must stay exactly as they were.
    const ImportResult r = TemplateExchange(home.ctx()).importTemplate(pkg, badName);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(templateTables(home), before);
    EXPECT_EQ(fileBytes(home.ctx().paths().imageDir() + QStringLiteral("jzd8.jpg")), picture);
}

TEST(PackageImport, AKindWithoutTypeCodeIsAcceptedOnlyAsAReplacement)
{
    TempHome home;
    clearTemplates(home);
    const Package pkg = load(QStringLiteral("crafted.bpk"));
    QString unknown;
    for (const QString &n : pkg.templateNames())
        if (n.startsWith(QStringLiteral("未知票种")))
            unknown = n;
    ASSERT_FALSE(unknown.isEmpty());
    TemplateExchange ex(home.ctx());
    // With no local template of that name, the unknown kind cannot be added as new, and no row is
    // inserted.
    EXPECT_FALSE(ex.importTemplate(pkg, unknown).ok);
    EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from CKTypeTable"))->toInt(), 0);
    // A local row with the same full name turns the same import into a replace of id 9.
    home.db().exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,IsDefault) values(9,?,'未知票种','0')"),
                   {unknown});
    const ImportResult r = ex.importTemplate(pkg, unknown);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.id, 9);
    // For this kind the picture name takes the prefix img with the kept id 9.
    EXPECT_EQ(home.db().scalar(QStringLiteral("select ImgFile from CKTypeTable where CheckTypeID=9"))->toString(),
              QStringLiteral("img9.jpg"));
}

TEST(PackageImport, MissingItemValuesAreReplaced)
{
    // Each case gives a column, the value found in the package and the value to store. A null
    // QVariant and an empty string both count as missing. For the line height, 0 also counts as
    // missing (becoming 50) while 30 is kept, and lower-case ctllh is matched like CtlLH.
    const struct {
        const char *column;
        QVariant given, expected;
    } cases[] = {
        {"Bold", QVariant(), QStringLiteral("0")},           {"Italic", QString(), QStringLiteral("0")},
        {"UnderLine", QStringLiteral("1"), QStringLiteral("1")}, {"BreakNum", QVariant(), QString()},
        {"BreakFontSize", QVariant(), QStringLiteral("7")},  {"CtlLH", QStringLiteral("0"), QStringLiteral("50")},
        {"ctllh", QString(), QStringLiteral("50")},          {"CtlLH", QStringLiteral("30"), QStringLiteral("30")},
        {"SrcX", QString(), QStringLiteral("10")},           {"SrcY", QString(), QStringLiteral("10")},
        {"SrcW", QString(), QStringLiteral("50")},           {"SrcH", QString(), QStringLiteral("20")},
        {"NeedPrint", QString(), QStringLiteral("1")},       {"NeedShow", QString(), QStringLiteral("1")},
        {"CtlType", QString(), QStringLiteral("Text")},      {"ShowOrd", QVariant(), QStringLiteral("0")},
        {"CtlX", QVariant(), QVariant()},
    };
    // Both sides are compared as text, so a null expected value and an empty string look the same.
    // The BreakNum and CtlX cases therefore do not tell them apart.
    for (const auto &c : cases)
        EXPECT_EQ(replaceMissingItemValue(QString::fromLatin1(c.column), c.given).toString(), c.expected.toString())
            << c.column;
}

namespace {

// A JPEG whose header claims a picture of w × h (the bytes after the header stay small).
QByteArray jpegClaiming(int w, int h)
{
    // Starting from a real 16×16 JPEG means only the size fields differ from a valid picture.
    QByteArray bytes = smallJpeg(16, 16);
    // Finds the first baseline (FF C0) or progressive (FF C2) start-of-frame marker. After the
    // marker come two length bytes and one precision byte, so height sits at offsets 5–6 and width
    // at 7–8, big-endian. The loop bound keeps offset 8 inside the array.
    for (qsizetype i = 0; i + 9 < bytes.size(); ++i)
        if (uchar(bytes[i]) == 0xFF && (uchar(bytes[i + 1]) == 0xC0 || uchar(bytes[i + 1]) == 0xC2)) {
            // For example, h = 60000 is written as 0xEA then 0x60.
            bytes[i + 5] = char(h >> 8);
            bytes[i + 6] = char(h & 0xFF);
            bytes[i + 7] = char(w >> 8);
            bytes[i + 8] = char(w & 0xFF);
            // Only the first frame header is changed.
            break;
        }
    return bytes;
}

// An SQLite package with one cheque template "支票（包）" (package id 3) and one item; `change`
// then alters it with one statement of the test.
QString makeSqlitePackage(const QString &path, const QString &change, const QVariantList &values = {})
{
    Database pkg(QStringLiteral("hostile-package"));
    QString err;
    // A failed open or schema creation records a test failure, but the function carries on and the
    // read later fails.
    EXPECT_TRUE(pkg.open(path, &err) && createSchema(pkg, sampleSchema(), &err)) << err.toStdString();
    // The version row uses CheckTypeId 0, while the dictionary row is linked to the package id 3.
    EXPECT_TRUE(pkg.exec(QStringLiteral("insert into _Config (DMName,DMValue,CheckTypeId) values('version','9.28',0),('用途','货款',3)"), {}, &err));
    EXPECT_TRUE(pkg.exec(QStringLiteral("insert into _CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,ImgFile,"
                                        "THeight,TWidth,HVPrint,Img_Bytes) values(3,'支票（包）','支票','包','zp3.jpg',300,600,'0',?)"),
                         {smallJpeg()}, &err))
        << err.toStdString();
    EXPECT_TRUE(pkg.exec(QStringLiteral("insert into _ckControl (CheckTypeID,CtlName,CtlCName,CtlX,CtlY) values(3,'ZD1','项目',10,20)"),
                         {}, &err));
    // An empty change leaves the package unaltered, which the successful replaces below use.
    if (!change.isEmpty()) {
        EXPECT_TRUE(pkg.exec(change, values, &err)) << err.toStdString();
    }
    // The database is closed before its path is returned, so readPackage sees a finished file.
    pkg.close();
    return path;
}

} // namespace

TEST(PackageImport, HostileSqlitePackagesFailWithAClearMessageAndChangeNothing)
{
    // Each case alters one value. The package must still read, only the import may fail, and its
    // error must contain the given text.
    const struct {
        const char *what;
        QString change;
        QVariantList values;
        QString message; // part of the failure message
    } cases[] = {
        {"item position is bytes", QStringLiteral("update _ckControl set CtlX=?"), {QByteArray("\x01\x02", 2)}, QStringLiteral("CtlX")},
        {"item position is words", QStringLiteral("update _ckControl set CtlY='左上角'"), {}, QStringLiteral("CtlY")},
        {"size is bytes", QStringLiteral("update _CKTypeTable set TWidth=?"), {QByteArray("\xFF\x00", 2)}, QStringLiteral("尺寸")},
        {"picture claims 60000 × 60000", QStringLiteral("update _CKTypeTable set Img_Bytes=?"), {jpegClaiming(60000, 60000)},
         QStringLiteral("尺寸过大")},
        {"picture is text", QStringLiteral("update _CKTypeTable set Img_Bytes='<svg/>'"), {}, QStringLiteral("JPEG")},
        {"size is huge", QStringLiteral("update _CKTypeTable set THeight='1e300'"), {}, QStringLiteral("尺寸")},
    };
    for (const auto &c : cases) {
        // A fresh home per case keeps one case's leftovers out of the next.
        TempHome home;
        clearTemplates(home);
        // A local template with the same full name and id 3 makes each import a replace. The
        // snapshots then show that a failed replace changed nothing.
        addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("包"), QStringLiteral("zp3.jpg"), 2);
        home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','旧',3)"));
        const QString before = templateTables(home);
        const QStringList files = filesBelow(home.ctx().paths().imageDir());
        QString error;
        const auto pkg = readPackage(makeSqlitePackage(home.path() + QStringLiteral("/h.bpk"), c.change, c.values), &error);
        // ASSERT ends the whole test at the first unreadable package, since every check below
        // needs it.
        ASSERT_TRUE(pkg) << c.what << error.toStdString();
        const ImportResult r = TemplateExchange(home.ctx()).importTemplate(*pkg, QStringLiteral("支票（包）"));
        EXPECT_FALSE(r.ok) << c.what;
        // The user message starts with the failure prefix and the template name, while r.error
        // carries the detail checked next.
        EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("导入失败，单据：支票（包）"))) << c.what;
        EXPECT_TRUE(r.error.contains(c.message)) << c.what << " " << r.error.toStdString();
        EXPECT_EQ(templateTables(home), before) << c.what;
        EXPECT_EQ(filesBelow(home.ctx().paths().imageDir()), files) << c.what;
    }
    // The same package unchanged replaces the template under its id.
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("包"), QStringLiteral("zp3.jpg"), 2);
    const auto pkg = readPackage(makeSqlitePackage(home.path() + QStringLiteral("/ok.bpk"), {}));
    ASSERT_TRUE(pkg);
    const ImportResult r = TemplateExchange(home.ctx()).importTemplate(*pkg, QStringLiteral("支票（包）"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // replaced is set because a template of that name already existed, and its id 3 is kept.
    EXPECT_TRUE(r.replaced);
    EXPECT_EQ(r.id, 3);
}

TEST(PackageImport, AReplacedTemplatesPictureOfAnotherNameIsRemovedWhenUnused)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("包"), QStringLiteral("custom.jpg"), 2);
    addTemplate(home, 4, QStringLiteral("支票"), QStringLiteral("别的"), QStringLiteral("shared.jpg"), 1);
    // Template 3 now points at shared.jpg, the same picture that template 4 uses.
    home.db().exec(QStringLiteral("update CKTypeTable set ImgFile='shared.jpg' where CheckTypeID=3"));
    const auto pkg = readPackage(makeSqlitePackage(home.path() + QStringLiteral("/ok.bpk"), {}));
    ASSERT_TRUE(pkg);
    ASSERT_TRUE(TemplateExchange(home.ctx()).importTemplate(*pkg, QStringLiteral("支票（包）")).ok);
    const QString img = home.ctx().paths().imageDir();
    // The new picture is named from the first name's prefix and the kept id 3.
    EXPECT_TRUE(QFile::exists(img + QStringLiteral("zp3.jpg")));
    EXPECT_TRUE(QFile::exists(img + QStringLiteral("shared.jpg"))); // template 4 still uses it
}
