// Template packages: importing a package of 100 templates with their pictures, and listing a
// package as the import page does (the file read in its child process without the pictures'
// bytes, the template names taken out).

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"

#include "core/Answerer.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillet;

namespace {

// A picture of a bill's size, so the package is as large as real ones.
QByteArray billPicture(int n)
{
    QImage img(1100, 480, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < 480; y += 24)
        p.drawLine(0, y, 1100, y + n % 7);
    p.drawText(40, 40, QStringLiteral("模板 %1").arg(n));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 80);
    return bytes;
}

struct Fixture {
    QTemporaryDir dir;
    QString package;
    Fixture()
    {
        ScriptedAnswerer answers;
        AppContext ctx(AppPaths::at(dir.filePath(QStringLiteral("source"))), &answers);
        ctx.setRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
        if (!ctx.open())
            std::abort();
        Database &db = ctx.db();
        QStringList names;
        db.transaction([&](QString *) {
            db.exec(QStringLiteral("delete from CKTypeTable"));
            db.exec(QStringLiteral("delete from ckControl"));
            for (int id = 1; id <= 100; ++id) {
                const QString name = QStringLiteral("支票（银行%1）").arg(id);
                names << name;
                db.exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,ImgFile,"
                                       "THeight,TWidth,IsDefault) values(?,?,'支票',?,?,480,1100,'0')"),
                        {id, name, QStringLiteral("银行%1").arg(id), QStringLiteral("zp%1.jpg").arg(id)});
                for (int i = 0; i < 25; ++i)
                    db.exec(QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlCName,CtlX,CtlY,CtlH,CtlW) "
                                           "values(?,?,?,?,?,20,100)"),
                            {id, QStringLiteral("ZD%1").arg(i), QStringLiteral("项目%1").arg(i), i * 10, i * 12});
                QDir().mkpath(ctx.paths().imageDir());
                QFile f(ctx.paths().imageDir() + QStringLiteral("zp%1.jpg").arg(id));
                f.open(QIODevice::WriteOnly);
                f.write(billPicture(id));
            }
            return true;
        });
        package = dir.filePath(QStringLiteral("hundred.bpk"));
        if (TemplateExchange(ctx).exportTemplates(names, package).succeeded != 100)
            std::abort();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ImportHundredTemplates(benchmark::State &state)
{
    const auto pkg = readPackage(fixture().package);
    if (!pkg)
        std::abort();
    const QStringList names = pkg->templateNames();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        ScriptedAnswerer answers;
        AppContext ctx(AppPaths::at(home.path()), &answers);
        ctx.setRegistryFile(home.filePath(QStringLiteral("registry.ini")));
        if (!ctx.open())
            std::abort();
        state.ResumeTiming();
        // The whole import as the window runs it: the package read again, then every template.
        const auto again = readPackage(fixture().package);
        const ImportSummary s = TemplateExchange(ctx).importTemplates(*again, names);
        if (s.succeeded != 100)
            std::abort();
    }
}
BENCHMARK(BM_ImportHundredTemplates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListPackage(benchmark::State &state)
{
    for (auto _ : state) {
        const auto pkg = readPackage(fixture().package, nullptr, {}, PackageRead::ListOnly);
        benchmark::DoNotOptimize(pkg->templateNames());
    }
}
BENCHMARK(BM_ListPackage)->Unit(benchmark::kMillisecond);

void BM_ListJetPackage(benchmark::State &state)
{
    // The Jet fixture of the tests, found from this source file (run from the build folder).
    const QString jet = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                        + QStringLiteral("/../tests/templates/fixtures/two-templates.bpk");
    if (!QFileInfo::exists(jet)) {
        state.SkipWithError("the Jet fixture was not found");
        return;
    }
    for (auto _ : state) {
        const auto pkg = readPackage(jet, nullptr, {}, PackageRead::ListOnly);
        benchmark::DoNotOptimize(pkg->templateNames());
    }
}
BENCHMARK(BM_ListJetPackage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture(); // the package is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
