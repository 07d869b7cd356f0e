// Damaged packages: truncated files and flipped bytes of the fixtures. Reading never crashes,
// and an import that fails leaves the database and the Image folder as they were.

#include "TemplatesFixture.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(PackageFuzz, DamagedPackagesNeverCrashAndFailedImportsChangeNothing)
{
    // The JPEG reader's complaints about damaged pictures are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg=false"));
    TempHome home;
    // Thousands of small transactions: the test needs no protection against power loss.
    home.db().exec(QStringLiteral("PRAGMA synchronous=OFF"));
    clearTemplates(home);
    addTemplate(home, 7, QStringLiteral("支票"), QStringLiteral("测试银行"), QStringLiteral("zp7.jpg"), 2);

    // The three Jet fixtures and one package of our own format.
    QList<QByteArray> seeds;
    for (const char *n : {"two-templates.bpk", "crafted.bpk", "old-format.tvk"})
        seeds << readAll(packageFixture(QString::fromLatin1(n)));
    {
        const QString own = home.path() + QStringLiteral("/own.bpk");
        ASSERT_EQ(TemplateExchange(home.ctx()).exportTemplates({QStringLiteral("支票（测试银行）")}, own).succeeded, 1);
        seeds << readAll(own);
    }
    const QString file = home.path() + QStringLiteral("/fuzz.bpk");
    QRandomGenerator rng(20261213);
    int variants = 0, read = 0, imported = 0, failedImports = 0;
    for (int i = 0; i < 2400; ++i) {
        QByteArray data = seeds[i % seeds.size()];
        if (i % 3 == 0) {
            data.truncate(qsizetype(rng.bounded(quint32(data.size()))));
        } else {
            const int flips = 1 + int(rng.bounded(i % 2 ? 4u : 40u));
            for (int f = 0; f < flips; ++f)
                data[qsizetype(rng.bounded(quint32(data.size())))] = char(rng.bounded(256u));
        }
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(data);
        out.close();
        ++variants;
        QString error;
        const auto pkg = readPackage(file, &error);
        if (!pkg) {
            EXPECT_TRUE(error.contains(QStringLiteral("fuzz.bpk"))) << error.toStdString();
            continue;
        }
        ++read;
        TemplateExchange ex(home.ctx());
        for (const QString &name : pkg->templateNames()) {
            const QString before = templateTables(home);
            const QStringList images = filesBelow(home.ctx().paths().imageDir());
            const ImportResult r = ex.importTemplate(*pkg, name);
            if (r.ok) {
                ++imported;
                continue;
            }
            ++failedImports;
            EXPECT_EQ(templateTables(home), before) << "variant " << i << " " << name.toStdString();
            EXPECT_EQ(filesBelow(home.ctx().paths().imageDir()), images) << "variant " << i;
        }
        home.answers().clear();
    }
    EXPECT_EQ(variants, 2400);
    std::printf("fuzz: %d variants, %d read, %d templates imported, %d refused\n", variants, read, imported, failedImports);
}
