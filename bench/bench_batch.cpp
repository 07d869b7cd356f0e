// A batch run of waybills on the shipped template: rows pushed one by one into the waybill
// document and printed in one job, onto the recorder (the run's own cost) and into one PDF
// file. The resident memory after the run is reported, to see that it stays flat as the
// run grows (compare 100 and 1000 rows).

#include "bills/BillDocument.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/AppContext.h"
#include "core/AppPaths.h"
#include "express/batch/BatchDocuments.h"
#include "express/batch/BatchPrint.h"
#include "express/batch/WaybillBatch.h"
#include "express/waybill/WaybillDocument.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

using namespace quillet;

namespace {

struct Run {
    Run() : ctx(AppPaths::at(dir.path()))
    {
        ctx.open();
        tpl = chooseTemplate(ctx, kWaybillKind, {});
        doc = makeWaybillDocument(ctx, tpl.id, tpl.name);
        doc->setValue(QStringLiteral("zdHKR"), QStringLiteral("示例科技有限公司"));
        doc->setValue(QStringLiteral("zdHKRLXR"), QStringLiteral("李四"));
        doc->setValue(QStringLiteral("zdHkrDZ"), QStringLiteral("广东省深圳市南山区科技园科苑路一号"));
        doc->setValue(QStringLiteral("zdhkrDH"), QStringLiteral("0755-12345678"));
        const QStringList columns{QStringLiteral("内件说明"), QStringLiteral("件数"), QStringLiteral("重量"),
                                  QStringLiteral("费用"), QStringLiteral("备注"), QStringLiteral("保价金额"),
                                  QStringLiteral("运费")};
        for (const QString &c : columns)
            shown.insert(c);
        for (int n = 1; n <= 1000; ++n) {
            BatchRow row{{QStringLiteral("全称"), QStringLiteral("华东贸易有限公司%1").arg(n)},
                         {QStringLiteral("联系人"), QStringLiteral("王五%1").arg(n)},
                         {QStringLiteral("电话"), QStringLiteral("0571-8765%1").arg(n, 4, 10, QLatin1Char('0'))},
                         {QStringLiteral("手机"), QStringLiteral("1390000%1").arg(n, 4, 10, QLatin1Char('0'))},
                         {QStringLiteral("省"), QStringLiteral("浙江省")},
                         {QStringLiteral("市"), QStringLiteral("杭州市")},
                         {QStringLiteral("镇区"), QStringLiteral("西湖区")},
                         {QStringLiteral("地址"), QStringLiteral("文三路%1号华星科技大厦十八层").arg(n)},
                         {QStringLiteral("邮编"), QStringLiteral("310012")},
                         {QStringLiteral("内件说明"), QStringLiteral("样品%1").arg(n)},
                         {QStringLiteral("件数"), QStringLiteral("1")},
                         {QStringLiteral("重量"), QStringLiteral("1.5")},
                         {QStringLiteral("费用"), QStringLiteral("23")},
                         {QStringLiteral("备注"), QStringLiteral("易碎轻放")},
                         {QStringLiteral("保价金额"), QStringLiteral("500")},
                         {QStringLiteral("运费"), QStringLiteral("20")}};
            rows.insert(n, row);
        }
    }

    BatchRunReport print(PrintSurface &surface, int count)
    {
        PrintEngine engine(ctx, surface);
        engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
        QList<int> ids;
        for (int n = 1; n <= count; ++n)
            ids << n;
        BatchRunSpec spec =
            waybillRunSpec(ctx.db(), tpl.id, tpl.name, ids, [this](const QString &c) { return shown.contains(c); });
        spec.load = [this](int id, QString *) -> std::optional<BatchRow> { return rows.value(id); };
        return runBatchPrint(ctx, engine, *doc, spec);
    }

    QTemporaryDir dir;
    AppContext ctx;
    TemplateChoice tpl;
    std::unique_ptr<BillDocument> doc;
    QSet<QString> shown;
    QHash<int, BatchRow> rows;
};

Run &run()
{
    static Run r;
    return r;
}

double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

static void BM_BatchWaybillsToRecorder(benchmark::State &state)
{
    for (auto _ : state) {
        RecordingSurface surface(1200, 1200, 0);
        const BatchRunReport r = run().print(surface, int(state.range(0)));
        if (r.pages != state.range(0))
            state.SkipWithError("not every row printed");
    }
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_BatchWaybillsToRecorder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_BatchWaybillsToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        auto surface = PrinterSurface::pdf(run().dir.path() + QStringLiteral("/batch.pdf"));
        const BatchRunReport r = run().print(*surface, int(state.range(0)));
        if (r.pages != state.range(0))
            state.SkipWithError("not every row printed");
    }
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_BatchWaybillsToPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
