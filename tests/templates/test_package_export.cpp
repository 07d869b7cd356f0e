// Exporting templates into a package and importing that package elsewhere.

#include "TemplatesFixture.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include "core/Database.h"

#include <QFile>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Gives an empty array when the file cannot be opened, so two missing pictures would compare
// equal. The tests read only pictures they expect to exist.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Rows of a template by full name, without the columns a package does not carry.
QStringList carried(TempHome &home, const QString &name)
{
    QStringList out;
    // The template is found by TypeName because its id differs between databases (12 in the
    // source, 1 after import). The id is also left out of every compared column list.
    const auto id = home.db().scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeName=?"), {name});
    // A marker value makes a missing template fail the comparison visibly, instead of two empty
    // lists comparing equal.
    if (!id)
        return {QStringLiteral("missing")};
    for (const QSqlRecord &r : home.db().records(QStringLiteral("select TypeName,TypeFirstName,TypeDescribe,THeight,TWidth,"
                                                                "HVPrint,CheckBoxs from CKTypeTable where CheckTypeID=?"),
                                                 {*id}))
        for (int c = 0; c < r.count(); ++c)
            out << r.value(c).toString();
    // Items are ordered by ID so both lists follow insertion order. Each value is converted to
    // text, so a number and its text form compare equal.
    for (const QSqlRecord &r : home.db().records(
             QStringLiteral("select CtlName,CtlCName,CtlType,CtlX,CtlY,CtlLH,SrcX,SrcY,SrcH,SrcW,NeedPrint,NeedShow,CtlFontName,"
                            "CtlFontSize,BreakFontSize,Bold,Italic,UnderLine,FitParam,BreakNum,ShowOrd from ckControl "
                            "where CheckTypeID=? order by ID"),
             {*id}))
        for (int c = 0; c < r.count(); ++c)
            out << r.value(c).toString();
    // Dictionary rows are flattened to name=value in insertion order, matching the form used in
    // the import tests.
    out << home.db().column(QStringLiteral("select DMName||'='||DMValue from DMTable where CheckTypeID=? order by ID"), {*id});
    return out;
}

} // namespace

TEST(PackageExport, ExportThenImportIntoAFreshFolderGivesEqualRowsAndPictures)
{
    TempHome from;
    clearTemplates(from);
    // The trailing 默认 reappears below as the package's IsDefault for this template. Template 13's
    // description holds a quote that must survive both export and import.
    addTemplate(from, 12, QStringLiteral("快递单"), QStringLiteral("顺丰"), QStringLiteral("kdd12.jpg"), 2,
                QStringLiteral("默认"));
    addTemplate(from, 13, QStringLiteral("支票"), QStringLiteral("工行'引号"), QStringLiteral("zp13.jpg"), 3);
    // The doubled quote stores a single quote, so one dictionary value is 劳务'费.
    from.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','货款',12),"
                                  "('用途','劳务''费',12),('cfgDateChinese','1',12)"));
    const QString file = from.path() + QStringLiteral("/out.bpk");
    // Full names are the first name followed by the description in full-width parentheses, as
    // built from addTemplate's arguments.
    const QStringList names{QStringLiteral("快递单（顺丰）"), QStringLiteral("支票（工行'引号）")};
    const ExportSummary s = TemplateExchange(from.ctx()).exportTemplates(names, file);
    EXPECT_EQ(s.succeeded, 2);
    EXPECT_EQ(s.message, QStringLiteral("导出完成,成功导出2个单据！"));

    QString error;
    const auto pkg = readPackage(file, &error);
    ASSERT_TRUE(pkg) << error.toStdString();
    // A package written here is SQLite, whereas the fixtures from the Windows program are Jet.
    EXPECT_EQ(pkg->format, PackageFormat::Sqlite);
    EXPECT_EQ(pkg->version(), QStringLiteral("V928"));
    const int row = pkg->templateRow(QStringLiteral("快递单（顺丰）"));
    EXPECT_EQ(pkg->types.text(row, QStringLiteral("IsDefault")), QStringLiteral("默认"));
    // Ini_Text is written as a single space, not as an empty value.
    EXPECT_EQ(pkg->types.text(row, QStringLiteral("Ini_Text")), QStringLiteral(" "));
    // The first config row is the version marker with CheckTypeId 0, kept apart from every
    // template's dictionary rows.
    EXPECT_EQ(pkg->config.text(0, QStringLiteral("DMName")), QStringLiteral("version"));
    EXPECT_EQ(pkg->config.text(0, QStringLiteral("CheckTypeId")), QStringLiteral("0"));

    TempHome to;
    clearTemplates(to);
    // The target has no templates, so the imported ones receive ids 1 and 2 in package order.
    // Their pictures are renamed to match: kdd12.jpg becomes kdd1.jpg and zp13.jpg becomes
    // zp2.jpg.
    const ImportSummary in = TemplateExchange(to.ctx()).importTemplates(*pkg, pkg->templateNames());
    EXPECT_EQ(in.succeeded, 2);
    for (const QString &n : names)
        EXPECT_EQ(carried(to, n), carried(from, n)) << n.toStdString();
    EXPECT_EQ(fileBytes(to.ctx().paths().imageDir() + QStringLiteral("kdd1.jpg")),
              fileBytes(from.ctx().paths().imageDir() + QStringLiteral("kdd12.jpg")));
    EXPECT_EQ(fileBytes(to.ctx().paths().imageDir() + QStringLiteral("zp2.jpg")),
              fileBytes(from.ctx().paths().imageDir() + QStringLiteral("zp13.jpg")));
    // The default mark is carried in the package but is reset to 0 on import.
    EXPECT_EQ(to.db().scalar(QStringLiteral("select IsDefault from CKTypeTable where CheckTypeID=1"))->toString(),
              QStringLiteral("0"));
}

TEST(PackageExport, ATemplateWhosePictureCannotBeReadCountsAsFailed)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("好"), QStringLiteral("zp1.jpg"));
    addTemplate(home, 2, QStringLiteral("支票"), QStringLiteral("坏"), QStringLiteral("zp2.jpg"));
    // Deleting only the second template's picture makes that template, and no other, fail during
    // export.
    QFile::remove(home.ctx().paths().imageDir() + QStringLiteral("zp2.jpg"));
    const ExportSummary s = TemplateExchange(home.ctx()).exportTemplates(
        {QStringLiteral("支票（好）"), QStringLiteral("支票（坏）")}, home.path() + QStringLiteral("/x.bpk"));
    // The export continues past the failure and still writes a package holding the readable
    // template.
    EXPECT_EQ(s.succeeded, 1);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(s.message, QStringLiteral("导出结束,失败1个模板！成功导出1个模板"));
    const auto pkg = readPackage(home.path() + QStringLiteral("/x.bpk"));
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->templateNames(), QStringList{QStringLiteral("支票（好）")});
    EXPECT_EQ(pkg->controls.rows.size(), 2);
}

TEST(PackageExport, RefusesATargetThatIsNotAPackageName)
{
    TempHome home;
    // A target whose name does not end in .bpk is refused before anything starts, and no file is
    // created.
    const ExportSummary s = TemplateExchange(home.ctx()).exportTemplates({QStringLiteral("x")}, home.path() + QStringLiteral("/x.bpk.sh"));
    EXPECT_FALSE(s.started);
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/x.bpk.sh")));
    // An empty selection produces a message rather than an empty package.
    EXPECT_EQ(TemplateExchange(home.ctx()).exportTemplates({}, home.path() + QStringLiteral("/y.bpk")).message,
              QStringLiteral("还没有选择要导出的票据格式！"));
}
