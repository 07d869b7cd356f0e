// Start-up: from nothing to the main window shown and idle (offscreen, without the splash),
// over a fresh program folder and over one that already exists.

#include "core/Answerer.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillet;

namespace {

void startOnce(const QString &folder)
{
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::at(folder), &answers);
    ctx.setRegistryFile(folder + QStringLiteral("/registry.ini"));
    if (!ctx.open())
        std::abort();
    Tfm_Main main(ctx);
    if (!main.startUp())
        std::abort();
    main.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_StartFreshFolder(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        startOnce(dir.path());
    }
}
BENCHMARK(BM_StartFreshFolder)->Unit(benchmark::kMillisecond);

void BM_StartExistingFolder(benchmark::State &state)
{
    QTemporaryDir dir;
    startOnce(dir.path());
    for (auto _ : state)
        startOnce(dir.path());
}
BENCHMARK(BM_StartExistingFolder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
