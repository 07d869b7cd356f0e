// The history windows' table and the actions on stored bills, without any window.

#include "bills/forms/BankBillKind.h"
#include "bills/history/HistoryWindowKind.h"
#include "core/Database.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

// Each of the six bank history commands maps to its window name, data table, double-click key and
// form command. The form kind points back to the same history command, and an unknown command such
// as mKDDSearch maps to nothing.
TEST(HistoryWindowKinds, EveryBankHistoryCommandHasItsWindow)
{
    const struct {
        const char *command, *window, *table, *dblOpen, *formCommand;
    } cases[] = {
        {"mZPSearch", "TfmSearch_ZP", "DataZPTable", "ZPView_DBLOPEN", "m_new_zp"},
        {"mJZDSearch", "TfmSearch_JZD", "DataJZDTable", "JZDView_DBLOPEN", "m_new_jzd"},
        {"mDHDSearch", "TfmSearch_DHD", "DataDHDTable", "DHDView_DBLOPEN", "m_new_dhd"},
        {"mJKDSearch", "TfmSearch_JKD", "DataJKDTable", "JKDView_DBLOPEN", "m_new_JKD"},
        {"mJWHSearch", "TfmSearch_JWH", "DataJWHTable", "JWHView_DBLOPEN", "m_new_JWH"},
        {"mCDHPSearch", "TfmSearch_CDHP", "DataCDHPTable", "CDHPView_DBLOPEN", "m_new_cdhp"},
    };
    for (const auto &c : cases) {
        const HistoryWindowKind *k = historyWindowKindForCommand(QString::fromLatin1(c.command));
        ASSERT_NE(k, nullptr) << c.command;
        EXPECT_EQ(k->windowName, QString::fromLatin1(c.window));
        EXPECT_EQ(k->query.table, QString::fromLatin1(c.table));
        EXPECT_EQ(k->dblOpenKey, QString::fromLatin1(c.dblOpen));
        EXPECT_EQ(k->formCommand, QString::fromLatin1(c.formCommand));
        EXPECT_EQ(findBankBillKind(k->formKind)->historyCommand, QString::fromLatin1(c.command));
    }
    EXPECT_EQ(historyWindowKindForCommand(QStringLiteral("mKDDSearch")), nullptr);
    EXPECT_EQ(historyWindowKinds().size(), 6);
}

// 作废 rows are red with white text, 已用 rows yellow with black, and any other status, empty
// included, white with black. A selected row is blue with white text whatever its status.
TEST(HistoryWindowKinds, RowColoursFollowTheStatus)
{
    const struct {
        const char *status;
        bool selected;
        Qt::GlobalColor background, text;
    } cases[] = {
        {"作废", false, Qt::red, Qt::white},   {"已用", false, Qt::yellow, Qt::black},
        {"未用", false, Qt::white, Qt::black}, {"", false, Qt::white, Qt::black},
        {"作废", true, Qt::blue, Qt::white},
    };
    for (const auto &c : cases) {
        const HistoryRowColours got = historyRowColours(QString::fromUtf8(c.status), c.selected);
        EXPECT_EQ(got.background, QColor(c.background)) << c.status;
        EXPECT_EQ(got.text, QColor(c.text)) << c.status;
    }
}

TEST(HistoryActions, VoidCountsRowsChangedAndValuesStayBound)
{
    TempHome home;
    Database &db = home.db();
    const HistoryKind &k = findHistoryWindowKind(QStringLiteral("支票"))->query;
    for (const char *status : {"已用", "作废", "未用"})
        ASSERT_TRUE(db.exec("insert into DataZPTable (票据编号,票据状态) values('n',?)", {QString::fromUtf8(status)}));
    QString error;
    // Rows 1 to 3 are voided, but only two count as changed because row 2 was already 作废;
    // afterwards all three are 作废. A key shaped like an injected condition is bound as a value, so
    // it matches no row.
    EXPECT_EQ(voidHistoryBills(db, k, {1, 2, 3}, &error), 2);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable where 票据状态='作废'")->toInt(), 3);
    EXPECT_EQ(voidHistoryBills(db, k, {QStringLiteral("1) or (1=1")}, &error), 0);

    // More keys than one statement binds.
    QVariantList many;
    // Only three rows exist, so 1200 keys still change exactly 3. The apostrophe is stored as
    // typed, which the doubled quote in the check matches.
    for (int i = 0; i < 1200; ++i)
        many << i + 1;
    EXPECT_EQ(setHistoryBillNumber(db, k, many, QStringLiteral("x'y"), &error), 3);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable where 票据编号='x''y'")->toInt(), 3);

    // clearHistoryTable returns how many rows it deleted.
    EXPECT_EQ(clearHistoryTable(db, k, &error), 3);
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable")->toInt(), 0);
}

TEST(HistoryActions, RecordingRefusesANumberThatExists)
{
    TempHome home;
    Database &db = home.db();
    const HistoryWindowKind &k = *findHistoryWindowKind(QStringLiteral("支票"));
    ASSERT_TRUE(db.exec("insert into DataZPTable (票据编号,票据状态) values('A2','已用')"));
    RecordedDrawer drawer{QStringLiteral("本公司"), QStringLiteral("工行"), QStringLiteral("6222"), QStringLiteral("工行")};
    QStringList progress;
    int written = 0;
    // A2 already exists, and the second A1 repeats the first. The progress callback still sees all
    // four numbers, only two are written, and the failures name A2 then A1 in input order.
    const QStringList failures = recordHistoryNumbers(db, k, {"A1", "A2", "A3", "A1"}, drawer, &written,
                                                      [&](const QString &n) { progress << n; });
    EXPECT_EQ(written, 2);
    EXPECT_EQ(progress, (QStringList{"A1", "A2", "A3", "A1"}));
    EXPECT_EQ(failures, (QStringList{QStringLiteral("登记票据“A2”失败！可能该票据号码已经登记过了！"),
                                     QStringLiteral("登记票据“A1”失败！可能该票据号码已经登记过了！")}));
    // The two written rows carry the status 未用 and the drawer's bank fields.
    EXPECT_EQ(db.scalar("select count(*) from DataZPTable where 票据状态='未用' and 模板种类='工行' and 付款行名称='工行'")
                  ->toInt(),
              2);
}
