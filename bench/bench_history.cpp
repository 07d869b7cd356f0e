// The cheque history over a long table (10,000 and 100,000 cheques): a filtered query with
// its count and exact sum, shown in the grid, against the same statement stepped straight
// through SQLite; the window's first screen of rows; and the memory the listing takes, which
// must not grow with the table (the grid reads rows as it scrolls).
//
// Goals: BM_FilteredQueryInGrid within 2 × BM_SameStatementThroughSqlite; BM_FirstScreen under
// 200 ms; the rss_growth_kb counter about the same for both table sizes.

#include "bills/history/HistoryQuery.h"
#include "bills/history/HistoryWindowKind.h"
#include "bills/history/ui/HistoryGrid.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace quillet;

namespace {

const QStringList kPayees{QStringLiteral("华东贸易有限公司"), QStringLiteral("西北机械厂"), QStringLiteral("华南电子"),
                          QStringLiteral("东方物流"), QStringLiteral("北方建材")};

struct Store {
    explicit Store(int rows) : ctx(AppPaths::at(dir.path()))
    {
        ctx.open();
        Database &db = ctx.db();
        db.transaction([&](QString *err) {
            const QDate first(2020, 1, 1);
            for (int i = 0; i < rows; ++i) {
                const QString amount = QString::number(1 + (i * 37) % 500000) + QStringLiteral(".") +
                                       QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
                if (!db.exec(QStringLiteral("insert into DataZPTable (票据编号,出票日期,金额,收款人全称,出票人全称,"
                                            "出票人账号,付款行名称,支付密码,用途,票据状态,模板种类) "
                                            "values(?,?,?,?,?,?,?,?,?,?,?)"),
                             {QStringLiteral("%1").arg(10000000 + i), toDbDate(first.addDays(i % 1800)), amount,
                              kPayees[i % kPayees.size()], QStringLiteral("本公司"), QStringLiteral("6222000011112222"),
                              QStringLiteral("工行城东支行"), QStringLiteral("123456"), QStringLiteral("货款"),
                              i % 10 == 0 ? QStringLiteral("作废") : QStringLiteral("已用"), QStringLiteral("工行")},
                             err))
                    return false;
            }
            return true;
        });
    }
    QTemporaryDir dir;
    AppContext ctx;
};

Store &store(int rows)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto &s = stores[rows];
    if (!s)
        s = std::make_unique<Store>(rows);
    return *s;
}

const HistoryWindowKind &cheques()
{
    return *findHistoryWindowKind(QStringLiteral("支票"));
}

// Payee contains "华", issued in 2021 or 2022: about 40 % of the rows.
HistoryFilters filters()
{
    HistoryFilters f;
    f.payee = QStringLiteral("华");
    f.anyDate = false;
    f.from = QDate(2021, 1, 1);
    f.to = QDate(2022, 12, 31);
    return f;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

} // namespace

// The window's own path: count and exact sum, then the grid takes the statement and paints
// its first screen.
static void BM_FilteredQueryInGrid(benchmark::State &state)
{
    Store &s = store(int(state.range(0)));
    HistoryGrid grid(s.ctx, cheques());
    grid.resize(1200, 600);
    HistoryQuery query(cheques().query);
    HistoryRunner runner(s.ctx.db());
    qint64 rows = 0;
    for (auto _ : state) {
        runner.forget();
        QString error;
        runner.run(query.build(filters()), &error, [&](const HistoryStatement &st, QString *err) {
            return grid.openQuery(st.sql, st.values, err);
        });
        benchmark::DoNotOptimize(grid.grab());
        rows = runner.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FilteredQueryInGrid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same list statement and values, stepped to its last row through SQLite itself, reading
// the amount of each row.
static void BM_SameStatementThroughSqlite(benchmark::State &state)
{
    Store &s = store(int(state.range(0)));
    HistoryQuery query(cheques().query);
    const HistoryStatement st = query.build(filters());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(s.ctx.db().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    const QByteArray sql = st.sql.toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        for (int i = 0; i < st.values.size(); ++i) {
            const QByteArray v = st.values[i].toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        const int amount = [&] {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (QString::fromUtf8(sqlite3_column_name(stmt, c)) == QStringLiteral("金额"))
                    return c;
            return 0;
        }();
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, amount));
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SameStatementThroughSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening the window: the whole table counted and summed, the first screen of rows painted.
// rss_growth_kb: what the open window holds beyond what was there before.
static void BM_FirstScreen(benchmark::State &state)
{
    Store &s = store(int(state.range(0)));
    long growth = 0;
    for (auto _ : state) {
        const long before = rssKb();
        TfmSearchHistory window(s.ctx, cheques(), nullptr);
        window.resize(1200, 700);
        benchmark::DoNotOptimize(window.grab());
        growth = rssKb() - before;
    }
    state.counters["rss_growth_kb"] = double(growth);
}
BENCHMARK(BM_FirstScreen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
