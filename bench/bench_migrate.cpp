// Importing the Windows program's database. Goal: a database with 100,000 issued bills imports
// in under 10 s.
//
// libmdb cannot write or grow Jet files, so no Jet file of that size can be made here. The
// large case therefore feeds the importer from a source made in memory that stands for the
// Windows database: the tables of the Windows fixture (read through libmdb), with the cheque
// table holding 100,000 generated rows of the fixture's columns. What is measured is
// everything after reading: replacing the tables, binding and inserting every row, the
// upgrade steps and the commit, into a fresh program folder. The libmdb side is measured on
// the real fixture file (BM_ReadJetFixture, rows per second).

#include "core/Answerer.h"
#include "core/AppContext.h"
#include "core/migrate/JetDatabase.h"
#include "core/migrate/WindowsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillet;

namespace {

// The Windows fixture of the tests, found from this source file (a path relative to the build
// folder when the compiler was given one), or given in QUILLET_JET_FIXTURE.
QString fixturePath()
{
    if (qEnvironmentVariableIsSet("QUILLET_JET_FIXTURE"))
        return qEnvironmentVariable("QUILLET_JET_FIXTURE");
    const QString source = QString::fromUtf8(__FILE__);
    const QString base = QDir::isAbsolutePath(source) ? QFileInfo(source).absolutePath()
                                                      : QFileInfo(QCoreApplication::applicationDirPath() + "/../" + source).absolutePath();
    return QDir::cleanPath(base + "/../tests/migrate/fixtures/EPData-windows.mdb");
}

// The fixture's tables held in memory, with the cheque table grown to `bills` rows.
class GeneratedSource : public ImportSource {
public:
    explicit GeneratedSource(qint64 bills) : m_bills(bills)
    {
        QString err;
        auto jet = JetDatabase::open(fixturePath(), &err);
        if (!jet) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            std::abort();
        }
        for (const QString &t : jet->tableNames()) {
            Table &table = m_tables[t];
            jet->readTable(t, &table.columns, [&](const QVariantList &v) { table.rows << v; return true; }, &err);
            m_names << t;
        }
    }
    QStringList tableNames() const override { return m_names; }
    qint64 rowCount(const QString &table) const override
    {
        return table == u"DataZPTable" ? m_bills : m_tables.value(table).rows.size();
    }
    bool readTable(const QString &name, QStringList *columns, const std::function<bool(const QVariantList &)> &row,
                   QString *) override
    {
        const Table &table = m_tables[name];
        *columns = table.columns;
        if (name != u"DataZPTable") {
            for (const QVariantList &v : table.rows)
                if (!row(v))
                    return false;
            return true;
        }
        const int key = columns->indexOf("流水号"), number = columns->indexOf("票据编号"),
                  amount = columns->indexOf("金额"), date = columns->indexOf("出票日期"),
                  payee = columns->indexOf("收款人全称"), drawer = columns->indexOf("出票人全称");
        QVariantList v = table.rows.first();
        for (qint64 i = 1; i <= m_bills; ++i) {
            v[key] = i;
            v[number] = QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'));
            v[amount] = QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QLatin1Char('0'));
            v[date] = QStringLiteral("2024-%1-%2 00:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            v[payee] = QStringLiteral("收款公司%1").arg(i % 977);
            v[drawer] = i % 3 == 0 ? QStringLiteral("O'Brien 贸易") : QStringLiteral("出票公司");
            if (!row(v))
                return false;
        }
        return true;
    }

private:
    struct Table {
        QStringList columns;
        QList<QVariantList> rows;
    };
    qint64 m_bills;
    QStringList m_names;
    mutable QHash<QString, Table> m_tables;
};

void BM_ImportWindowsDatabase(benchmark::State &state)
{
    GeneratedSource source(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ScriptedAnswerer answers;
        AppContext ctx(AppPaths::at(dir.path()), &answers);
        if (!ctx.open())
            std::abort();
        state.ResumeTiming();

        ImportReport report;
        QString err;
        if (!importWindowsDatabase(ctx.db(), source, ctx.AppVersion, &report, &err)) {
            state.SkipWithError(qPrintable(err));
            break;
        }
        benchmark::DoNotOptimize(report.totalRows());
    }
    state.counters["bills"] = double(state.range(0));
    state.counters["bills_per_s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportWindowsDatabase)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadJetFixture(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QString err;
        auto jet = JetDatabase::open(fixturePath(), &err);
        if (!jet) {
            state.SkipWithError(qPrintable(err));
            break;
        }
        for (const QString &t : jet->tableNames()) {
            QStringList columns;
            jet->readTable(t, &columns, [&](const QVariantList &) { ++rows; return true; }, &err);
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadJetFixture)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
