// Amount conversions: parsing a typed amount and writing it in capitals.

#include "core/Conversions.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace quillet;

static void BM_AmountToChinese(benchmark::State &state)
{
    Cents c = 123456789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(amountToChinese(c));
        c = (c * 7 + 13) % 99999999999;
    }
}
BENCHMARK(BM_AmountToChinese);

static void BM_ParseAndSpell(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral("1234.56"), QStringLiteral("１２３４．５"), QStringLiteral("1,000,001"),
                             QStringLiteral("0.01"), QStringLiteral("999999999.99")};
    size_t i = 0;
    for (auto _ : state) {
        const auto cents = parseTypedAmount(texts[i++ % 5]);
        benchmark::DoNotOptimize(amountToChinese(*cents));
    }
}
BENCHMARK(BM_ParseAndSpell);

static void BM_BoxDigits(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(amountToBoxDigits(Cents(1234567), 9, u"0.00"));
}
BENCHMARK(BM_BoxDigits);

BENCHMARK_MAIN();
