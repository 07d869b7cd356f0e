// Column matching of the spreadsheet import: accepted titles, priority, first match wins.

#include "express/importing/ImportMatching.h"

#include "core/sheets/SheetReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QList<SheetTitle> titles(const QStringList &names)
{
    QList<SheetTitle> t;
    for (int i = 0; i < names.size(); ++i)
        t.push_back({i + 1, names[i]});
    return t;
}

QHash<QString, int> defaultsMatch(const QStringList &names, ImportScene scene)
{
    return autoNewMatchProperty(titles(names), scene, [](const QString &item) {
        for (const MatchColumnDefault &d : matchColumnDefaults())
            if (d.item.compare(item, Qt::CaseInsensitive) == 0)
                return d.sources;
        return item;
    });
}

} // namespace

TEST(ImportMatching, AcceptedTitleEntries)
{
    struct Case {
        const char *accepted, *title;
        bool match;
    } cases[] = {
        {"联系人,收件人姓名", "收件人姓名", true},
        {"联系人,*姓名*", "买家姓名(必填)", true},
        {"name,fullname", "NAME", true},          // case ignored
        {"Mobile", "mobile", true},
        {"*手机*", "手机号码", true},
        {"*公司*", "公司地址", true},
        {"联系人", "联系人A", false},             // no "*": equal only
        {",,", "", false},                        // empty entries skipped
        {"*", "随便", false},                     // nothing left of the entry
        {"*行号", "开户行行号", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchColumnOK(QString::fromUtf8(c.accepted), QString::fromUtf8(c.title)), c.match)
            << c.accepted << " / " << c.title;
}

TEST(ImportMatching, PriorityAndFirstMatchWins)
{
    // Batch scene: 收件人姓名 → contact (exact), 会员ID → the unit name (it comes first), of
    // 电话 and 联系电话 the first wins and the second matches nothing; *省* beats the address.
    auto m = defaultsMatch({"收件人姓名", "会员ID", "电话", "联系电话", "详细地址(省市区)", "城市"},
                           ImportScene::BatchList);
    EXPECT_EQ(m.value("联系人"), 1);
    EXPECT_EQ(m.value("单位全称"), 2);
    EXPECT_EQ(m.value("电话"), 3);
    EXPECT_EQ(m.key(4, "none"), "none");
    EXPECT_EQ(m.value("省"), 5);
    EXPECT_EQ(m.value("市"), 6);
    EXPECT_FALSE(m.contains("目的站"));

    // Another title with 姓名 inside goes to the contact too; QQ to the member ID (batch only).
    m = defaultsMatch({"客户姓名", "公司地址", "收货地址", "手机号码", "QQ", "订单编号", "买家留言"},
                      ImportScene::BatchList);
    EXPECT_EQ(m.value("联系人"), 1);
    EXPECT_EQ(m.value("单位全称"), 2);
    EXPECT_EQ(m.value("地址"), 3);
    EXPECT_EQ(m.value("手机"), 4);
    EXPECT_EQ(m.value("会员ID"), 5);
    EXPECT_EQ(m.value("订单号"), 6);
    EXPECT_EQ(m.value("备注"), 7);

    // Address-book scene: no member ID item; NAME by letter case ignored.
    m = defaultsMatch({"旺旺", "单位类型", "开户行地址", "银行", "NAME"}, ImportScene::AddressBook);
    EXPECT_EQ(m.key(1, "none"), "none");
    EXPECT_EQ(m.value("单位类型"), 2);
    EXPECT_EQ(m.value("银行地址"), 3);
    EXPECT_EQ(m.value("开户银行"), 4);
    EXPECT_EQ(m.value("联系人"), 5);
}

TEST(ImportMatching, TableCreatedResetAndReadWithoutCase)
{
    TempHome home;
    Database &db = home.db();
    ASSERT_TRUE(ensureMatchColumns(db));
    EXPECT_EQ(db.scalar("select count(*) from MatchColumn where MatchType='收件信息导入' and ShowOrd=0")->toInt(),
              int(matchColumnDefaults().size()));
    EXPECT_EQ(acceptedTitles(db, "会员Id"), "QQ,旺旺,会员ID,客户编号");
    EXPECT_EQ(acceptedTitles(db, "单位类型"), "单位类型"); // no row: its own name
    ASSERT_TRUE(db.exec("update MatchColumn set SourceName='  ' where ItemName='联系人'"));
    EXPECT_EQ(acceptedTitles(db, "联系人"), "联系人");

    // A table that is gone is made again with the defaults.
    ASSERT_TRUE(db.exec("drop table MatchColumn"));
    ASSERT_TRUE(ensureMatchColumns(db));
    ASSERT_TRUE(db.exec("delete from MatchColumn where ItemName='手机'"));
    ASSERT_TRUE(ensureMatchColumns(db)); // rows there: left alone
    EXPECT_EQ(acceptedTitles(db, "手机"), "手机");
    ASSERT_TRUE(resetMatchColumns(db));
    EXPECT_EQ(acceptedTitles(db, "手机"), "收件手机,Mobile,移动电话,*手机*");

    auto m = autoNewMatchProperty(db, titles({"电话", "联系电话", "收件人姓名"}), ImportScene::AddressBook);
    EXPECT_EQ(m.value("电话"), 1);
    EXPECT_EQ(m.value("联系人"), 3);
    EXPECT_EQ(m.size(), 2);
}

TEST(ImportMatching, TitlesEntriesAndCleaning)
{
    SheetData sheet;
    sheet.name = "Sheet1";
    QStringList first{" 联系人 ", "", "电话"};
    for (int i = 4; i <= 70; ++i)
        first << QString("T%1").arg(i);
    sheet.rows << first;
    const auto t = readSheetTitles(sheet);
    ASSERT_EQ(t.size(), 60); // columns 1..61, the empty one skipped
    EXPECT_EQ(t[0].entry(), "列1:联系人");
    EXPECT_EQ(t[1].entry(), "列3:电话");
    EXPECT_EQ(t.last().column, 61);
    EXPECT_EQ(entryColumn("列12:电话"), 12);
    EXPECT_EQ(entryColumn(""), -1);
    EXPECT_EQ(entryColumn("往来单位"), -1);
    EXPECT_EQ(entryColumn("列x:电话"), -1);
    EXPECT_TRUE(readSheetTitles(SheetData{}).isEmpty());
    EXPECT_EQ(noTitlesMessage("S"),
              "Excel的[S]没有可识别的列(表格第一行必须为非空的列标题，比如：联系人,电话..)!");

    EXPECT_EQ(cleanSourceNames(" 电话，'手机',,,,?座机 "), "电话,手机,座机");
    EXPECT_EQ(cleanSourceNames("'?'"), "");
}
