// Reading package files: Jet packages of the Windows program and our SQLite packages.

#include "TemplatesFixture.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include "core/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

TEST(PackageReader, ReadsTheTemplatesOfACurrentJetPackage)
{
    QString error;
    const auto pkg = readPackage(packageFixture(QStringLiteral("two-templates.bpk")), &error);
    ASSERT_TRUE(pkg) << error.toStdString();
    // The fixture comes from the Windows program, so its format is Jet.
    EXPECT_EQ(pkg->format, PackageFormat::Jet);
    EXPECT_EQ(pkg->version(), QStringLiteral("V928"));
    EXPECT_EQ(pkg->templateNames(), (QStringList{QStringLiteral("支票（测试银行）"), QStringLiteral("快递单（测试快递）")}));
    const int row = pkg->templateRow(QStringLiteral("支票（测试银行）"));
    // The package keeps the cheque's own id 7, not an id of the local database.
    EXPECT_EQ(pkg->types.text(row, QStringLiteral("checktypeid")), QStringLiteral("7"));
    // Img_Bytes may hold bytes before the picture. jpegPayload returns the part starting at the
    // JPEG start marker FF D8 FF.
    EXPECT_TRUE(jpegPayload(pkg->types.value(row, QStringLiteral("Img_Bytes")).toByteArray()).startsWith("\xFF\xD8\xFF"));
    // The items of both templates sit in one table: 8 rows, matching the 5 and 3 counted after
    // import.
    EXPECT_EQ(pkg->controls.rows.size(), 8);
    EXPECT_EQ(pkg->config.rows.size(), 5); // the version row and four dictionary rows
}

TEST(PackageReader, AnOldPackageHasNoConfigTable)
{
    QString error;
    const auto pkg = readPackage(packageFixture(QStringLiteral("old-format.tvk")), &error);
    ASSERT_TRUE(pkg) << error.toStdString();
    // The version is reported as V927 even though the package has no config table to read it from.
    EXPECT_EQ(pkg->version(), QStringLiteral("V927"));
    EXPECT_EQ(pkg->templateNames(), QStringList{QStringLiteral("电汇单（旧版银行）")});
}

TEST(PackageReader, RefusesWhatIsNotAPackageWithAMessageNamingTheFile)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.bpk"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text, not a database at all");
    f.close();
    const struct {
        QString path;
    } cases[] = {{text}, {dir.filePath(QStringLiteral("missing.bpk"))}, {dir.path()}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(readPackage(c.path, &error));
        EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName())) << error.toStdString();
    }
}

TEST(PackageReader, LimitsOnRowsAndValuesFailTheRead)
{
    PackageLimits fewRows;
    // Two templates exceed the limit of one, so the whole read fails instead of returning the
    // first template.
    fewRows.maxTemplates = 1;
    QString error;
    EXPECT_FALSE(readPackage(packageFixture(QStringLiteral("two-templates.bpk")), &error, fewRows));
    EXPECT_TRUE(error.contains(QStringLiteral("two-templates.bpk"))) << error.toStdString();
    PackageLimits smallValues;
    smallValues.maxValueBytes = 100; // a picture is larger
    EXPECT_FALSE(readPackage(packageFixture(QStringLiteral("two-templates.bpk")), &error, smallValues));
}

TEST(PackageReader, TellsTheFormatsApartByTheirFirstBytes)
{
    // The format is decided from the first bytes: SQLite's header text, or the Jet signature after
    // four leading bytes. A ZIP header is neither.
    EXPECT_EQ(detectPackageFormat(QByteArray("SQLite format 3\0xxxx", 20)), PackageFormat::Sqlite);
    EXPECT_EQ(detectPackageFormat(QByteArray("\0\1\0\0Standard Jet DB\0", 20)), PackageFormat::Jet);
    EXPECT_EQ(detectPackageFormat(QByteArray("PK\3\4 some zip")), PackageFormat::Unknown);
    // Everything before the first FF D8 FF is dropped, and input without that marker gives an
    // empty array.
    EXPECT_EQ(jpegPayload(QByteArray("OLEwrap\xFF\xD8\xFF\xE0rest")), QByteArray("\xFF\xD8\xFF\xE0rest"));
    EXPECT_TRUE(jpegPayload(QByteArray("no picture")).isEmpty());
}

TEST(PackageReader, ListingGivesEachPicturesLengthInPlaceOfItsBytes)
{
    TempHome home;
    const QString own = home.path() + QStringLiteral("/own.bpk");
    // The first two templates of the home's database are exported, so the home must start with at
    // least two templates.
    ASSERT_EQ(TemplateExchange(home.ctx()).exportTemplates(
                  home.db().column(QStringLiteral("select TypeName from CKTypeTable order by CheckTypeID limit 2")), own)
                  .succeeded,
              2);
    for (const QString &file : {packageFixture(QStringLiteral("two-templates.bpk")), own}) {
        QString error;
        const auto full = readPackage(file, &error);
        // ListOnly returns the same rows but puts each picture's length in place of Img_Bytes. The
        // loop checks this against a full read, for both the Jet fixture and our own package.
        const auto list = readPackage(file, &error, {}, PackageRead::ListOnly);
        ASSERT_TRUE(full && list) << error.toStdString();
        EXPECT_EQ(list->templateNames(), full->templateNames());
        for (int r = 0; r < full->types.rows.size(); ++r)
            EXPECT_EQ(list->types.value(r, QStringLiteral("Img_Bytes")).toLongLong(),
                      full->types.value(r, QStringLiteral("Img_Bytes")).toByteArray().size())
                << file.toStdString();
    }
}
