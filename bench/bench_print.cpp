// Printing one full bill: prepare, begin, send and end through the print engine, onto the
// recorder (the engine's own cost: look-ups, wrapping, geometry) and into a PDF file.

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

using namespace quillet;

namespace {

const QString kKind = QStringLiteral("支票");

// A program folder with one cheque template of 32 items: plain, wrapped and spaced ones.
struct Bill {
    Bill() : ctx(AppPaths::at(dir.path()))
    {
        ctx.open();
        Database &db = ctx.db();
        for (const char *t : {"CKTypeTable", "ckControl", "NameDict", "DMTable"})
            db.exec(QStringLiteral("delete from ") + QLatin1String(t));
        db.exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeFirstName,TypeDescribe,TypeName,IsDefault,"
                               "Visiable,XMove,YMove,HVPrint,PWidth,PHeight) values(1,?,'工行','支票（工行）','默认',"
                               "'启用',12,-8,'0',2400,800)"),
                {kKind});
        for (int i = 0; i < 32; ++i) {
            const QString code = QStringLiteral("ZD%1").arg(i);
            const int kind = i % 4; // 0, 1: plain; 2: wrapped; 3: spaced digits
            db.exec(QStringLiteral("insert into NameDict (CheckTypeName,CtlName,CtlType,PrintItem,ShowOrd) "
                                   "values(?,?,'TEXT',1,?)"),
                    {kKind, code, i});
            db.exec(QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlX,CtlY,CtlFontName,CtlFontSize,"
                                   "BreakNum,BreakFontSize,CtlLH,FitParam,NeedShow) values(1,?,?,?,'宋体',12,?,9,40,?,1)"),
                    {code, 100 + (i % 8) * 280, 80 + (i / 8) * 170, kind == 2 ? QVariant(8) : QVariant(),
                     kind == 3 ? QVariant(35) : QVariant()});
            values.insert(code, kind == 2   ? QStringLiteral("上海市浦东新区世纪大道一百号甲座十八层")
                                : kind == 3 ? QStringLiteral("6222021234567890")
                                            : QStringLiteral("某某贸易有限公司 No.%1").arg(i));
        }
        bill.valueOf = [this](const QString &code) { return values.value(code.toUpper()); };
        bill.moneyCode = QStringLiteral("￥");
    }

    void print(PrintEngine &engine)
    {
        engine.PrintPrepare(kKind, 1, QStringLiteral("工行"));
        engine.PrinterTransBegin(1);
        engine.SendCheckToPrinter(bill);
        engine.PrinterTransEnd();
    }

    QTemporaryDir dir;
    AppContext ctx;
    QHash<QString, QString> values;
    BillValues bill;
};

Bill &bill()
{
    static Bill b;
    return b;
}

} // namespace

static void BM_PrintBillToRecorder(benchmark::State &state)
{
    RecordingSurface surface(600, 600, 0);
    PrintEngine engine(bill().ctx, surface);
    for (auto _ : state) {
        bill().print(engine);
        benchmark::DoNotOptimize(surface.texts().size());
        surface.clear();
    }
}
BENCHMARK(BM_PrintBillToRecorder)->Unit(benchmark::kMillisecond);

static void BM_PrintBillToPdf(benchmark::State &state)
{
    auto surface = PrinterSurface::pdf(bill().dir.path() + QStringLiteral("/bill.pdf"));
    PrintEngine engine(bill().ctx, *surface);
    for (auto _ : state)
        bill().print(engine);
}
BENCHMARK(BM_PrintBillToPdf)->Unit(benchmark::kMillisecond);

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
