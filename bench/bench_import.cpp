// Importing a spreadsheet into the address book: 6,000 rows (title row included) of 20
// columns, read from an .xlsx, matched by title and stored with the duplicate checks on,
// over a book that already holds 2,000 parties.

#include "core/Answerer.h"
#include "core/AppContext.h"
#include "core/AppPaths.h"
#include "core/sheets/SheetReader.h"
#include "core/sheets/SheetWriter.h"
#include "express/importing/Importer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace quillet;

namespace {

constexpr int kRows = 6000, kColumns = 20;

const QStringList kTitles{"收件单位", "收件人", "联系电话", "收件手机", "收件地址", "省份", "城市", "区县",
                          "邮编", "国家", "备注", "分组", "助记码", "开户银行", "银行账号", "银行地址",
                          "银行行号", "单位类型", "内部编号", "其他"};

QList<QStringList> sampleRows()
{
    QList<QStringList> rows;
    for (int r = 1; r < kRows; ++r) {
        QStringList row;
        row << QStringLiteral("深圳市某某贸易有限公司%1").arg(r) << QStringLiteral("联系人%1").arg(r % 3000)
            << QStringLiteral("0755-%1").arg(26000000 + r) << QString::number(13800000000LL + r)
            << QStringLiteral("科技园科苑路%1号").arg(r) << QStringLiteral("广东省") << QStringLiteral("深圳市")
            << QStringLiteral("南山区") << QStringLiteral("518057") << QStringLiteral("中国")
            << QStringLiteral("备注%1").arg(r) << QStringLiteral("客户") << QStringLiteral("SZ%1").arg(r)
            << QStringLiteral("招商银行") << QString::number(6225880000000000LL + r)
            << QStringLiteral("深圳分行") << QStringLiteral("308584000013") << QStringLiteral("往来单位")
            << QString::number(r) << QStringLiteral("-");
        rows << row;
    }
    return rows;
}

void BM_ImportAddressBook(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("book.xlsx");
    QString error;
    if (!writeXlsx(xlsx, kTitles, sampleRows(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::at(dir.filePath("home")), &answers);
    if (!ctx.open(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    Database &db = ctx.db();
    ensureMatchColumns(db);
    auto seed = [&db] {
        db.exec(QStringLiteral("delete from CKPersonalInfoTable"));
        db.transaction([&db](QString *) {
            for (int r = 0; r < 2000; ++r)
                db.exec(QStringLiteral("insert into CKPersonalInfoTable (全称,联系人,电话) values(?,?,?)"),
                        {QStringLiteral("老客户%1").arg(r), QStringLiteral("某人%1").arg(r), QString::number(r)});
            return true;
        });
    };
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        seed();
        state.ResumeTiming();
        auto sheet = readSheetFile(xlsx);
        ImportOptions o;
        o.scene = ImportScene::AddressBook;
        o.columns = autoNewMatchProperty(db, readSheetTitles(*sheet), o.scene);
        ImportLog log(dir.filePath("ImportLog.txt"));
        stored = runImport(db, *sheet, o, log, xlsx).stored;
    }
    state.counters["stored"] = stored;
    state.counters["columns"] = kColumns;
}
BENCHMARK(BM_ImportAddressBook)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
