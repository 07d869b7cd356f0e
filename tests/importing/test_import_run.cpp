// Storing spreadsheet rows: duplicates, limits, blank rows, the default issuer, cancelling, the log.

#include "express/importing/Importer.h"

#include "core/IniFile.h"
#include "core/sheets/SheetReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// The header row of every sheet built here; the titles themselves never take part in matching,
// because options() maps each item straight to a 1-based column number, so 订单编号 feeds 订单号 and QQ
// feeds 会员ID.
const QStringList kTitles{"单位全称", "联系人", "电话", "手机", "地址", "分组", "备注", "订单编号", "QQ"};

// Puts the header first, so data row i lands on sheet row i+1, which is the N-number the log uses.
// columnCount is taken from the widest row because data rows may be shorter than the header, e.g.
// {"甲","a"}.
SheetData sheetOf(const QList<QStringList> &data)
{
    SheetData s;
    s.name = "Sheet1";
    s.rows << kTitles << data;
    for (const auto &r : s.rows)
        s.columnCount = std::max(s.columnCount, int(r.size()));
    return s;
}

// Column numbers follow kTitles position by position; every other ImportOptions field keeps its
// default, and the tests below rely on those defaults checking duplicates by name, contact and
// phone.
ImportOptions options(ImportScene scene = ImportScene::AddressBook)
{
    ImportOptions o;
    o.scene = scene;
    o.columns = {{"单位全称", 1}, {"联系人", 2}, {"电话", 3}, {"手机", 4}, {"地址", 5},
                 {"批打分组", 6}, {"备注", 7}, {"订单号", 8}, {"会员ID", 9}};
    return o;
}

// A count(*) query always returns one row, so the scalar is read without a presence check.
int count(Database &db, const QString &sql)
{
    return db.scalar(sql)->toInt();
}

// Each test gets its own temporary home; go() opens a new ImportLog on the same path for each run,
// and log() reads that file back as INI sections INFO and LOG.
struct ImportRig {
    TempHome home;
    QString logPath = home.path() + "/ImportLog.txt";
    // "book.xlsx" is only the source name that the log echoes in its INFO/File entry.
    ImportOutcome go(const SheetData &s, const ImportOptions &o, const ImportCallbacks &cb = {})
    {
        ImportLog log(logPath);
        return runImport(home.db(), s, o, log, "book.xlsx", cb);
    }
    IniFile log() { return IniFile(logPath); }
};

} // namespace

TEST(ImportRun, StoresRowsWithTrimmedValuesAndRemark)
{
    ImportRig run;
    // Cells are trimmed and one leading apostrophe is dropped, so "'010-1234567" becomes
    // "010-1234567" and "''12" becomes "'12". The remark " 留言 " is trimmed and then gets "订单号:A1;
    // 会员ID:qq9;" appended because orderIdOn and memberIdOn are set. The second row has empty order
    // and member cells, so its remark stays empty.
    auto s = sheetOf({{" 甲公司 ", "张三", "'010-1234567", "'13800138000", "北京市", "", " 留言 ", "A1", "qq9"},
                      {"乙公司", "李四", "''12", "", "上海市", "", "", "", ""}});
    // The batch scene writes to ReceiverList, while the address-book scene used elsewhere writes
    // to CKPersonalInfoTable.
    ImportOptions o = options(ImportScene::BatchList);
    o.orderIdOn = true;
    o.memberIdOn = true;
    const auto out = run.go(s, o);
    EXPECT_EQ(out.stored, 2);
    EXPECT_EQ(out.skipped, 0);
    auto rows = run.home.db().records("select 全称,电话,手机,备注 from ReceiverList order by ID");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toString(), "甲公司");
    EXPECT_EQ(rows[0].value(1).toString(), "010-1234567");
    EXPECT_EQ(rows[0].value(2).toString(), "13800138000");
    EXPECT_EQ(rows[0].value(3).toString(), "留言 订单号:A1; 会员ID:qq9;");
    EXPECT_EQ(rows[1].value(1).toString(), "'12"); // only the first apostrophe goes
    EXPECT_EQ(rows[1].value(3).toString(), "");

    const IniFile log = run.log();
    EXPECT_EQ(log.value("INFO", "File"), "数据文件来源:book.xlsx");
    EXPECT_EQ(log.value("INFO", "Total"), "本次任务数据共有：2行");
    EXPECT_EQ(log.value("INFO", "Finish"), "导入结束，共有 2 条导入成功！\r\n");
}

TEST(ImportRun, DuplicatesAndCriteria)
{
    ImportRig run;
    Database &db = run.home.db();
    // The doubled quote stores the name O'Brien 公司. Sheet rows 2 and 3 match this row, the second
    // one differing only in letter case. Row 4 has another contact and row 5 is new, so both are
    // stored. Row 6 repeats row 5, which was stored in this same run. That gives 2 stored and 3
    // skipped.
    ASSERT_TRUE(db.exec("insert into CKPersonalInfoTable (全称,联系人,电话) values('O''Brien 公司','王五','88')"));
    auto s = sheetOf({{"O'Brien 公司", "王五", "88"}, {"o'brien 公司", "王五", "88"}, {"O'Brien 公司", "赵六", "88"},
                      {"新公司", "", "99"}, {"新公司", "", "99"}});
    auto out = run.go(s, options());
    EXPECT_EQ(out.stored, 2); // 赵六 and the first 新公司
    EXPECT_EQ(out.skipped, 3);
    const IniFile log = run.log();
    // LOG keys are N plus the sheet row number, with the header counted as row 1.
    EXPECT_EQ(log.value("LOG", "N2"), "重复，单位：O'Brien 公司,联系人：王五,电话：88");
    EXPECT_EQ(log.value("LOG", "N6"), "无效行，地址：");
    EXPECT_EQ(log.value("INFO", "Finish"),
              "导入结束，共有 2 条导入成功！\r\n 其中跳过了3 条重复的或无效(单位、联系人、电话都为空)的记录！");

    // Asking: No stores the duplicate anyway; the question names the contact when it is a criterion.
    QStringList asked;
    ImportOptions o = options();
    o.askOnDuplicate = true;
    // The second callback answers the duplicate question; returning false means "No", so the row
    // is stored anyway. The question still shows "(联系人:)" because the contact is a criterion even
    // though it is empty.
    out = run.go(sheetOf({{"新公司", "", "99"}}), o, {{}, [&](const QString &q) {
                                                        asked << q;
                                                        return false;
                                                    }});
    EXPECT_EQ(out.stored, 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "单位\"新公司(联系人:)\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！");

    // "判断重复" ticked with every criterion unticked: nothing is a duplicate.
    const int before = count(db, "select count(*) from CKPersonalInfoTable");
    o = options();
    // With all three criteria off, two identical rows are both stored and the table grows by
    // exactly two.
    o.byName = o.byContact = o.byPhone = false;
    out = run.go(sheetOf({{"新公司", "", "99"}, {"新公司", "", "99"}}), o);
    EXPECT_EQ(out.stored, 2);
    EXPECT_EQ(count(db, "select count(*) from CKPersonalInfoTable"), before + 2);

    // Only the name as criterion.
    o = options();
    // Only the name is compared, so 新公司, already stored, is skipped despite a different contact
    // and phone.
    o.byContact = o.byPhone = false;
    out = run.go(sheetOf({{"新公司", "别人", "1"}}), o);
    EXPECT_EQ(out.stored, 0);
    // Passing false leaves the contact out of the question text.
    EXPECT_EQ(duplicateQuestion({{"单位全称", "X"}}, false),
              "单位\"X\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！");
}

TEST(ImportRun, BlankAndInvalidRowsAreSkippedAndCounted)
{
    ImportRig run;
    // Sheet rows 3 and 4 are blank, the second holding only spaces. Row 5 has a mobile number and
    // an address but no name, contact or phone, so it is invalid. Blank rows are counted in
    // skipped as well as in blank: 2 + 1 = 3.
    auto s = sheetOf({{"甲", "a"}, {}, {"", "", "", "", "   "}, {"", "", "", "13900000000", "只有手机"}, {"乙", "b"}});
    const auto out = run.go(s, options());
    EXPECT_EQ(out.stored, 2);
    EXPECT_EQ(out.skipped, 3);
    EXPECT_EQ(out.blank, 2);
    EXPECT_EQ(run.log().value("LOG", "N5"), "无效行，联系人、电话、全称均为空！");
    EXPECT_EQ(count(run.home.db(), "select count(*) from CKPersonalInfoTable where 全称 in ('甲','乙')"), 2);
}

TEST(ImportRun, RowSixThousandOneIsNotImported)
{
    ImportRig run;
    QList<QStringList> data;
    // Sheet row r holds 单位r, giving 6000 data rows on rows 2..6001. Rows 2..6000 are stored
    // (5999), and row 6001 trips the limit, while dataRows still counts all 6000.
    for (int r = 2; r <= 6001; ++r)
        data << QStringList{QString("单位%1").arg(r), "c", QString::number(r)};
    ImportOptions o = options(ImportScene::BatchList);
    o.batchRows = 500;
    const auto out = run.go(sheetOf(data), o);
    EXPECT_TRUE(out.rowLimitHit);
    EXPECT_EQ(out.stored, 5999);
    EXPECT_EQ(out.dataRows, 6000);
    EXPECT_EQ(count(run.home.db(), "select count(*) from ReceiverList where 全称='单位6000'"), 1);
    EXPECT_EQ(count(run.home.db(), "select count(*) from ReceiverList where 全称='单位6001'"), 0);
    EXPECT_EQ(ImportText::RowLimit, rowLimitMessage());
}

TEST(ImportRun, NeverASecondDefaultIssuer)
{
    ImportRig run;
    Database &db = run.home.db();
    // An issuer already exists. Rows 甲 and 乙 ask for the same group, 乙 with spaces around it. Both
    // are stored, but without that group, so the existing row stays the only one. 丙 keeps its 客户
    // group.
    ASSERT_TRUE(db.exec("insert into CKPersonalInfoTable (全称,分组,单位类型) values('本公司','默认出票人','我方单位')"));
    auto s = sheetOf({{"甲", "a", "", "", "", "默认出票人"}, {"乙", "b", "", "", "", " 默认出票人 "}, {"丙", "c", "", "", "", "客户"}});
    ImportOptions o = options();
    o.unitTypeFixed = false;
    const auto out = run.go(s, o);
    EXPECT_EQ(out.stored, 3);
    EXPECT_EQ(count(db, "select count(*) from CKPersonalInfoTable where trim(分组)='默认出票人'"), 1);
    EXPECT_EQ(db.scalar("select 全称 from CKPersonalInfoTable where 分组='默认出票人'")->toString(), "本公司");
    EXPECT_EQ(db.scalar("select 分组 from CKPersonalInfoTable where 全称='丙'")->toString(), "客户");
    EXPECT_TRUE(run.log().value("LOG", "N2").contains("默认出票人"));
}

TEST(ImportRun, UnitTypeFixedOrFromTheCell)
{
    ImportRig run;
    Database &db = run.home.db();
    // With unitTypeFixed off, the type comes from column 7: 我方单位 is kept and the unknown 其他 is
    // stored as 往来单位. With it on, unitTypeText is written to both rows, and their 排序 is 0.
    auto s = sheetOf({{"甲", "a", "", "", "", "", "我方单位"}, {"乙", "b", "", "", "", "", "其他"}});
    ImportOptions o = options();
    o.columns = {{"单位全称", 1}, {"联系人", 2}, {"单位类型", 7}};
    o.unitTypeFixed = false;
    run.go(s, o);
    EXPECT_EQ(db.scalar("select 单位类型 from CKPersonalInfoTable where 全称='甲'")->toString(), "我方单位");
    EXPECT_EQ(db.scalar("select 单位类型 from CKPersonalInfoTable where 全称='乙'")->toString(), "往来单位");
    ASSERT_TRUE(db.exec("delete from CKPersonalInfoTable"));
    o.unitTypeFixed = true;
    o.unitTypeText = "我方单位";
    run.go(s, o);
    EXPECT_EQ(count(db, "select count(*) from CKPersonalInfoTable where 单位类型='我方单位' and 排序=0"), 2);
}

TEST(ImportRun, CancelKeepsWholeRowsStoredSoFar)
{
    ImportRig run;
    QList<QStringList> data;
    // 200 rows in batches of 30. The progress callback runs once per batch with total 200, and
    // returning false on its third call stops the run after 3 × 30 = 90 rows.
    for (int r = 0; r < 200; ++r)
        data << QStringList{QString("单位%1").arg(r), "c", "1", "2", "地址"};
    ImportOptions o = options();
    o.batchRows = 30;
    int calls = 0;
    const auto out = run.go(sheetOf(data), o, {[&](int, int total) {
                                                   EXPECT_EQ(total, 200);
                                                   return ++calls < 3; // stop after the third batch
                                               },
                                               {}});
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.stored, 90);
    Database &db = run.home.db();
    EXPECT_EQ(count(db, "select count(*) from CKPersonalInfoTable"), 90);
    // Every stored row is whole.
    EXPECT_EQ(count(db, "select count(*) from CKPersonalInfoTable where 联系人='c' and 电话='1' and 手机='2' "
                        "and 地址='地址' and 单位类型='往来单位'"),
              90);
    // Nothing was skipped, so the finish text has no second sentence.
    EXPECT_EQ(run.log().value("INFO", "Finish"), "导入结束，共有 90 条导入成功！\r\n");
}

TEST(ImportRun, HostileCellsAreStoredAsText)
{
    ImportRig run;
    // These cell texts contain SQL syntax; the test expects them stored verbatim and matched
    // verbatim when duplicates are looked up on the second run.
    const QString evil = "x'); drop table CKPersonalInfoTable; --";
    auto s = sheetOf({{evil, "'; delete from ReceiverList; --", "1' or '1'='1"}});
    const auto out = run.go(s, options());
    EXPECT_EQ(out.stored, 1);
    EXPECT_EQ(run.home.db().scalar("select 全称 from CKPersonalInfoTable")->toString(), evil);
    // A second run finds it as duplicate through the same texts.
    EXPECT_EQ(run.go(s, options()).stored, 0);
}

TEST(ImportRun, ADatabaseFailureIsNotASuccess)
{
    ImportRig run;
    // Without ReceiverList the batch insert fails, and the outcome must report failed with nothing
    // stored, not a success with zero rows.
    ASSERT_TRUE(run.home.db().exec("drop table ReceiverList"));
    const auto out = run.go(sheetOf({{"甲", "a"}}), options(ImportScene::BatchList));
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.stored, 0);
    EXPECT_TRUE(run.log().value("INFO", "Finish").startsWith("意外导入错误,E="));
}
