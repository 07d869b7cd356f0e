// quillet-cli package list / import / export.

#include "TemplatesFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet::test;

TEST(PackageCli, ListImportAndExport)
{
    // Each test passes its own temporary folder as --home. The CLI's database and Image folder
    // therefore start fresh and are removed with the folder.
    QTemporaryDir home;
    const QString h = QStringLiteral("--home=") + home.path();
    // Listing only reads the fixture. The output must state format, version and template count,
    // then one tab-separated line per template: package id, quoted full name, item count and
    // dictionary row count (here id 7, 5 items, 3 rows).
    ProcessResult r = runCli({h, QStringLiteral("package"), QStringLiteral("list"), packageFixture(QStringLiteral("two-templates.bpk"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(QStringLiteral("Jet V928, 2 templates"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("7\t\"支票（测试银行）\"\titems=5\tdictionary=3"))) << out.toStdString();

    // Importing the fixture puts both templates into the --home folder, which the export below
    // depends on.
    r = runCli({h, QStringLiteral("package"), QStringLiteral("import"), packageFixture(QStringLiteral("two-templates.bpk"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("2 imported, 0 failed")));

    const QString pkg = home.filePath(QStringLiteral("out.bpk"));
    // The waybill is exported by its full name. Listing that output must report SQLite, our own
    // package format, with a single template.
    r = runCli({h, QStringLiteral("package"), QStringLiteral("export"), QStringLiteral("--template"),
                QStringLiteral("快递单（测试快递）"), pkg});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runCli({h, QStringLiteral("package"), QStringLiteral("list"), pkg});
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("SQLite V928, 1 templates"))) << r.out.toStdString();
}

TEST(PackageCli, FailuresGiveANonZeroStatusAndAClearMessage)
{
    QTemporaryDir home;
    const QString h = QStringLiteral("--home=") + home.path();
    const QString missing = home.filePath(QStringLiteral("nothing.bpk"));
    // Listing a file that does not exist must fail, and the error text must name the file so the
    // user sees which path was wrong.
    ProcessResult r = runCli({h, QStringLiteral("package"), QStringLiteral("list"), missing});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("nothing.bpk"))) << r.err.toStdString();

    // One template of crafted.bpk imports and two are refused. Any refusal makes the status
    // non-zero, yet the summary still goes to standard output.
    r = runCli({h, QStringLiteral("package"), QStringLiteral("import"), packageFixture(QStringLiteral("crafted.bpk"))});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("1 imported, 2 failed"))) << r.out.toStdString();

    // Exporting a name that is not in the database must fail without leaving a package file
    // behind.
    r = runCli({h, QStringLiteral("package"), QStringLiteral("export"), QStringLiteral("--template"), QStringLiteral("没有（这个）"),
                home.filePath(QStringLiteral("x.bpk"))});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("x.bpk"))));
    // An unknown subcommand is expected to give exactly status 2, not just any non-zero status.
    r = runCli({h, QStringLiteral("package"), QStringLiteral("frobnicate")});
    EXPECT_EQ(r.exitCode, 2);
}
