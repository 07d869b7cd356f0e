// Reading an import-sized sheet: 6,000 rows of 20 columns (title row included).

#include "core/sheets/SheetReader.h"
#include "core/sheets/SheetWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quillet;

namespace {

constexpr int kRows = 6000, kColumns = 20;

QList<QStringList> sampleRows()
{
    QList<QStringList> rows;
    for (int r = 1; r < kRows; ++r) {
        QStringList row;
        for (int c = 0; c < kColumns; ++c) {
            switch (c % 4) {
            case 0: row << QStringLiteral("深圳市某某贸易有限公司%1").arg(r); break;
            case 1: row << QString::number(13800000000LL + r); break;
            case 2: row << QStringLiteral("广东省深圳市南山区科技园%1号").arg(c); break;
            default: row << QString::number(r * 7 % 1000) + QStringLiteral(".5"); break;
            }
        }
        rows << row;
    }
    return rows;
}

QStringList titles()
{
    QStringList t;
    for (int c = 0; c < kColumns; ++c)
        t << QStringLiteral("列%1").arg(c + 1);
    return t;
}

struct Files {
    QTemporaryDir dir;
    QString xlsx = dir.filePath("bench.xlsx");
    QString csv = dir.filePath("bench.csv");
    Files()
    {
        const QList<QStringList> rows = sampleRows();
        writeXlsx(xlsx, titles(), rows);
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write(titles().join(u',').toUtf8() + '\n');
        for (const QStringList &r : rows)
            f.write(r.join(u',').toUtf8() + '\n');
    }
};

const Files &files()
{
    static const Files f;
    return f;
}

void readAll(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QString error;
        auto sheet = readSheetFile(path, 0, {}, &error);
        if (!sheet || sheet->rowCount() != kRows) {
            state.SkipWithError(error.isEmpty() ? "wrong row count" : error.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(sheet->rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

} // namespace

static void BM_ReadXlsx6000x20(benchmark::State &state)
{
    readAll(state, files().xlsx);
}
BENCHMARK(BM_ReadXlsx6000x20)->Unit(benchmark::kMillisecond);

static void BM_ReadCsv6000x20(benchmark::State &state)
{
    readAll(state, files().csv);
}
BENCHMARK(BM_ReadCsv6000x20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
