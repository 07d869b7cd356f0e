// Batch printing without windows: rows of the batch lists pushed into a waybill or draft
// document and printed in one job on the recorder.

#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/forms/BankBillKind.h"
#include "core/Database.h"
#include "core/sheets/SheetReader.h"
#include "express/batch/BatchDocuments.h"
#include "express/batch/BatchPrint.h"
#include "express/batch/ColumnRewrite.h"
#include "express/batch/DraftBatch.h"
#include "express/batch/WaybillBatch.h"
#include "express/persons/ReceiverList.h"
#include "express/waybill/WaybillDocument.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

int addRow(Database &db, const QList<std::pair<const char *, const char *>> &values)
{
    QList<std::pair<QString, QString>> v;
    for (const auto &[c, x] : values)
        v.append({u8(c), u8(x)});
    QString error;
    const int id = appendReceiverRow(db, v, &error);
    EXPECT_GT(id, 0) << error.toStdString();
    return id;
}

// The texts printed on one page of the only job.
QStringList pageTexts(const RecordingSurface &s, int page)
{
    QStringList out;
    for (const auto &t : s.texts())
        if (t.page == page)
            out << t.text;
    return out;
}

struct WaybillRun {
    TempHome home;
    TemplateChoice tpl;
    std::unique_ptr<BillDocument> doc;
    RecordingSurface surface{600, 600};
    PrintEngine engine{home.ctx(), surface};

    WaybillRun()
    {
        tpl = chooseTemplate(home.ctx(), kWaybillKind, {});
        EXPECT_GT(tpl.id, 0) << tpl.error.toStdString();
        doc = makeWaybillDocument(home.ctx(), tpl.id, tpl.name);
        engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
        doc->setValue(u8("zdHKR"), u8("示例寄件公司"));
    }
    BatchRunReport run(const QList<int> &ids, const QStringList &shownColumns,
                       std::function<bool(int, int)> progress = {})
    {
        BatchRunSpec spec = waybillRunSpec(home.db(), tpl.id, tpl.name, ids,
                                           [shownColumns](const QString &c) { return shownColumns.contains(c); });
        spec.progress = std::move(progress);
        return runBatchPrint(home.ctx(), engine, *doc, spec);
    }
};

} // namespace

TEST(BatchWaybill, HiddenColumnKeepsTheFormValueShownColumnPrintsTheRowEvenEmpty)
{
    WaybillRun r;
    ASSERT_TRUE(r.doc->isShown(u8("edtWeight")));
    r.doc->setValue(u8("edtWeight"), u8("9.9"));
    const int a = addRow(r.home.db(), {{"全称", "甲公司"}, {"重量", "1.1"}, {"备注", "易碎"}});
    const int b = addRow(r.home.db(), {{"全称", "乙公司"}, {"重量", ""}});
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        r.surface.clear();
        QStringList columns{u8("备注")};
        if (shown)
            columns << u8("重量");
        const BatchRunReport rep = r.run({a, b}, columns);
        ASSERT_EQ(rep.outcome, BatchRunReport::Printed) << rep.message.toStdString();
        ASSERT_EQ(r.surface.jobs().size(), 1u);
        EXPECT_EQ(r.surface.jobs()[0].pages, 2);
        const QStringList p0 = pageTexts(r.surface, 0), p1 = pageTexts(r.surface, 1);
        EXPECT_TRUE(p0.contains(u8("甲公司")));
        EXPECT_TRUE(p1.contains(u8("乙公司")));
        EXPECT_TRUE(p0.contains(u8("示例寄件公司")) && p1.contains(u8("示例寄件公司")));
        EXPECT_EQ(p0.contains(u8("9.9")), !shown);
        EXPECT_EQ(p1.contains(u8("9.9")), !shown); // shown and empty: nothing of the form's weight
        EXPECT_EQ(p0.contains(u8("1.1")), shown);
        // Nothing of the first row reaches the second page.
        EXPECT_FALSE(p1.contains(u8("易碎")));
        EXPECT_FALSE(p1.contains(u8("甲公司")));
    }
    // The form keeps its own weight for the next run.
    EXPECT_EQ(r.doc->value(u8("zdHKR")), u8("示例寄件公司"));
}

TEST(BatchWaybill, TelephoneTakesTheMobileWhenTheTemplateHidesTheMobileBox)
{
    struct Case {
        bool mobileShown;
        const char *phone, *mobile, *expected;
    } cases[] = {
        {false, "0755-1234567", "13800138000", "0755-1234567/13800138000"},
        {false, "", "13800138000", "13800138000"},
        {false, "0755-1234567", "", "0755-1234567"},
        {true, "0755-1234567", "13800138000", "0755-1234567"},
    };
    for (const Case &c : cases) {
        BillDocument doc(kWaybillKind);
        WaybillRules::attach(doc);
        doc.setTemplateShown(WaybillBox::ReceiverMobile, c.mobileShown);
        pushReceiverRow(doc, {{u8("电话"), u8(c.phone)}, {u8("手机"), u8(c.mobile)}}, {});
        EXPECT_EQ(doc.value(WaybillBox::ReceiverPhone), u8(c.expected)) << c.phone << " " << c.mobile;
        EXPECT_EQ(doc.value(WaybillBox::ReceiverMobile), u8(c.mobile));
    }
}

TEST(BatchWaybill, ThreeRowsOneJobTwoNewPagesBadAmountStopsBeforePrinting)
{
    WaybillRun r;
    QList<int> ids;
    for (const char *name : {"一号", "二号", "三号"})
        ids << addRow(r.home.db(), {{"全称", name}, {"金额大写1", "12.5"}});
    BatchRunReport rep = r.run(ids, {u8("金额大写1")});
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed) << rep.message.toStdString();
    ASSERT_EQ(r.surface.jobs().size(), 1u);
    EXPECT_EQ(r.surface.jobs()[0].pages, 3); // the first page and 2 new pages
    EXPECT_TRUE(r.surface.jobs()[0].ended);
    EXPECT_EQ(rep.printedIds, ids);
    EXPECT_TRUE(pageTexts(r.surface, 2).contains(u8("三号")));

    r.surface.clear();
    ASSERT_TRUE(r.home.db().exec(u8("update ReceiverList set 金额大写1='1.2.3' where ID=?"), {ids[1]}));
    rep = r.run(ids, {u8("金额大写1")});
    EXPECT_EQ(rep.outcome, BatchRunReport::Refused);
    EXPECT_TRUE(r.surface.jobs().empty());
    EXPECT_TRUE(r.surface.texts().empty());
    ASSERT_EQ(rep.badRows.size(), 1);
    EXPECT_TRUE(rep.badRows[0].contains(u8("编号=") + QString::number(ids[1]))) << rep.badRows[0].toStdString();
    EXPECT_TRUE(rep.message.contains(u8("1.2.3")));
    // Hidden, the amount is not pushed and does not stop the run.
    r.surface.clear();
    EXPECT_EQ(r.run(ids, {}).outcome, BatchRunReport::Printed);
}

TEST(BatchWaybill, VanishedRowIsSkippedAndReportedCancelEndsTheJobAfterThePage)
{
    WaybillRun r;
    QList<int> ids;
    for (const char *name : {"一号", "二号", "三号"})
        ids << addRow(r.home.db(), {{"全称", name}});
    ASSERT_TRUE(r.home.db().exec(u8("delete from ReceiverList where ID=?"), {ids[1]}));
    BatchRunReport rep = r.run(ids, {});
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed);
    EXPECT_EQ(rep.pages, 2);
    EXPECT_EQ(rep.vanished, QList<int>{ids[1]});
    EXPECT_TRUE(rep.message.contains(vanishedRowMessage(ids[1])));
    EXPECT_EQ(r.surface.jobs()[0].pages, 2);

    r.surface.clear();
    rep = r.run({ids[0], ids[2]}, {}, [](int done, int) { return done < 1; });
    EXPECT_EQ(rep.outcome, BatchRunReport::Cancelled);
    EXPECT_EQ(rep.pages, 1);
    ASSERT_EQ(r.surface.jobs().size(), 1u);
    EXPECT_EQ(r.surface.jobs()[0].pages, 1);
    EXPECT_TRUE(r.surface.jobs()[0].ended);
    EXPECT_FALSE(r.surface.jobs()[0].aborted);

    // A printer that fails to start: nothing left open, look-ups resumed.
    r.surface.clear();
    r.surface.setFailBegin(true);
    int suspended = 0;
    BatchRunSpec spec = waybillRunSpec(r.home.db(), r.tpl.id, r.tpl.name, {ids[0]}, {});
    spec.suspendLookups = [&] { ++suspended; };
    spec.resumeLookups = [&] { --suspended; };
    EXPECT_EQ(runBatchPrint(r.home.ctx(), r.engine, *r.doc, spec).outcome, BatchRunReport::NotStarted);
    EXPECT_EQ(suspended, 0);
    EXPECT_FALSE(r.surface.isActive());
}

TEST(BatchList, ClearingRestartsTheIdAndTheDefaultListLeavesGroupsOut)
{
    TempHome home;
    Database &db = home.db();
    addRow(db, {{"全称", "甲"}, {"联系人", "张三"}});
    addRow(db, {{"全称", "乙"}, {"批打分组", "导入A"}});
    const int c = addRow(db, {{"全称", "丙"}, {"电话", "张记"}});
    QString error;
    ReceiverListFilter f;
    f.fields = u8("联系人|全称|电话");
    f.keyword = u8("张");
    f.descending = true;
    EXPECT_EQ(listReceiverIds(db, f, &error), (QList<int>{c, 1})) << error.toStdString();
    f.fields = u8("联系人|ID) or (1=1");
    EXPECT_TRUE(listReceiverIds(db, f, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    const auto groups = groupedReceiverCounts(db);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].first, u8("导入A"));

    ASSERT_TRUE(clearBatchTable(db, kReceiverTable, &error)) << error.toStdString();
    EXPECT_EQ(addRow(db, {{"全称", "新"}}), 1);
    EXPECT_FALSE(clearBatchTable(db, u8("ReceiverList; drop table x"), &error));
}

TEST(BatchList, ColumnRewriteJoinsTextsNullCountsAsEmptyLiteralsAreBound)
{
    TempHome home;
    Database &db = home.db();
    const QStringList columns = receiverColumns();
    const int a = addRow(db, {{"省", "广东省"}, {"地址", "科技园"}});
    ASSERT_TRUE(db.exec(u8("update ReceiverList set 市=NULL where ID=?"), {a}));
    const int b = addRow(db, {{"省", "浙江省"}, {"市", "杭州市"}, {"地址", "文三路"}});

    ColumnRewrite rw = buildColumnRewrite(kReceiverTable, columns, u8("@地址"), u8("@省"), u8("@市"), u8("@地址"));
    ASSERT_TRUE(rw.error.isEmpty()) << rw.error.toStdString();
    QString error;
    EXPECT_EQ(runColumnRewrite(db, rw, {}, &error), 2) << error.toStdString();
    EXPECT_EQ(db.scalar(u8("select 地址 from ReceiverList where ID=?"), {a})->toString(), u8("广东省科技园"));
    EXPECT_EQ(db.scalar(u8("select 地址 from ReceiverList where ID=?"), {b})->toString(), u8("浙江省杭州市文三路"));
    EXPECT_EQ(rewriteResultMessage(kReceiverTable, rw.column, 2), u8("2条收件人的【地址】修改成功！"));

    // A literal with quotes is stored as typed; a listed-rows rewrite touches only those rows.
    rw = buildColumnRewrite(kReceiverTable, columns, u8("@备注"), u8("'); delete from ReceiverList;--"), {}, u8("个"));
    ASSERT_TRUE(rw.error.isEmpty());
    EXPECT_EQ(runColumnRewrite(db, rw, {b}, &error), 1);
    EXPECT_EQ(db.scalar(u8("select 备注 from ReceiverList where ID=?"), {b})->toString(),
              u8("'); delete from ReceiverList;--个"));
    EXPECT_TRUE(db.scalar(u8("select 备注 from ReceiverList where ID=?"), {a})->toString().isEmpty());

    // Column references outside the table, and SQL passed as a column, are refused.
    for (const auto &[target, piece] : {std::pair{"@地址", "@(select group_concat(name) from sqlite_master)"},
                                        std::pair{"@ID", "@省"}, std::pair{"@密码", "@省"}, std::pair{"", "@省"}}) {
        const ColumnRewrite bad = buildColumnRewrite(kReceiverTable, columns, u8(target), u8(piece), {}, {});
        EXPECT_FALSE(bad.error.isEmpty()) << target << " " << piece;
    }
    EXPECT_EQ(buildColumnRewrite(kReceiverTable, columns, {}, {}, {}, {}).error, kRewriteNoTarget);
    EXPECT_TRUE(buildColumnRewrite(kReceiverTable, columns, u8("@备注"), {}, {}, {}).allEmpty);
}

TEST(BatchDraft, ImportMatchingLaterColumnWinsAndNumbersCountOn)
{
    EXPECT_EQ(matchDraftColumns({u8("编号"), u8("收款单位"), u8("票据编号"), u8("承兑金额"), u8("Payee")}),
              (QHash<QString, int>{{u8("票据编号"), 3}, {u8("收款人全称"), 2}, {u8("金额"), 4}}));
    EXPECT_EQ(draftImportTargets().size(), 18);
    EXPECT_EQ(draftColumnEntries({u8("编号"), u8(" "), u8("金额")}), (QStringList{u8("列1:编号"), u8("列3:金额")}));

    TempHome home;
    Database &db = home.db();
    SheetData sheet;
    sheet.rows = {{u8("编号"), u8("收款单位"), u8("票据编号"), u8("金额")},
                  {u8("x1"), u8("甲公司"), u8("P001"), u8("100")},
                  {u8("x2"), u8("O'Brien 公司"), u8("P002"), u8("200.5")}};
    const DraftImportResult imported = importDraftRows(db, sheet, matchDraftColumns(sheet.rows[0]));
    EXPECT_EQ(imported.stored, 2);
    EXPECT_TRUE(imported.message.startsWith(u8("导入完成，共有 2 条导入成功！")));
    const QList<QSqlRecord> rows = db.records(u8("select ID,票据编号,收款人全称,票据状态 from MultiPrintCDHP order by ID"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(1).toString(), u8("P002"));
    EXPECT_EQ(rows[1].value(2).toString(), u8("O'Brien 公司"));
    EXPECT_EQ(rows[0].value(3).toString(), u8("0"));

    QString error;
    const QList<int> ids{rows[0].value(0).toInt(), rows[1].value(0).toInt()};
    ASSERT_TRUE(writeDraftNumbers(db, ids, u8("A999"), &error)) << error.toStdString();
    EXPECT_EQ(db.column(u8("select 票据编号 from MultiPrintCDHP order by ID")), (QStringList{u8("A999"), u8("A1000")}));
    ASSERT_TRUE(writeDraftNumbers(db, {ids[1]}, u8("B'7"), &error));
    EXPECT_EQ(db.column(u8("select 票据编号 from MultiPrintCDHP order by ID")), (QStringList{u8("A999"), u8("B'7")}));
    EXPECT_FALSE(writeDraftNumbers(db, ids, u8("ABC"), &error));
}

TEST(BatchDraft, ThreeRowsPrintInOneJobABadRowStopsTheRunFreshDocumentPerRow)
{
    TempHome home;
    Database &db = home.db();
    const TemplateChoice tpl = chooseTemplate(home.ctx(), acceptanceDraftKind().kind, {});
    ASSERT_GT(tpl.id, 0) << tpl.error.toStdString();
    auto doc = makeDraftDocument(home.ctx(), tpl.id, tpl.name);
    doc->setValue(u8("zdRemark"), u8("表单备注"));
    doc->setIssueDate(QDate(2024, 1, 2));
    QList<int> ids;
    const std::tuple<const char *, const char *, const char *> rows[] = {
        {"甲公司", "100", "2024-05-20"}, {"乙公司", "1234.5", ""}, {"丙公司", "300", "2024/6/1"}};
    for (const auto &[payee, amount, date] : rows) {
        ASSERT_TRUE(db.exec(u8("insert into MultiPrintCDHP(收款人全称,金额,出票日期,备注) values(?,?,?,?)"),
                            {u8(payee), u8(amount), u8(date), u8(payee) == u8("甲公司") ? u8("甲备注") : QString()}));
        ids << db.scalar(u8("select max(ID) from MultiPrintCDHP"))->toInt();
    }
    RecordingSurface surface(600, 600);
    PrintEngine engine(home.ctx(), surface);
    engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; });
    std::vector<std::pair<int, QString>> seen; // amount and date per page as the document held them
    BatchRunSpec spec = draftRunSpec(db, tpl.id, tpl.name, ids);
    const auto values = spec.values;
    spec.values = [&](const BillDocument &d) {
        seen.emplace_back(int(d.amount()), d.issueDate().toString(Qt::ISODate) + u'|' + d.value(u8("zdRemark")));
        return values(d);
    };
    BatchRunReport rep = runBatchPrint(home.ctx(), engine, *doc, spec);
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed) << rep.message.toStdString();
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].pages, 3);
    EXPECT_TRUE(surface.jobs()[0].ended);
    ASSERT_EQ(seen.size(), 4u); // the rehearsal of the first row, then the job
    EXPECT_EQ(seen[1].first, 10000);
    EXPECT_EQ(seen[2].first, 123450);
    EXPECT_EQ(seen[1].second, u8("2024-05-20|甲备注"));
    EXPECT_EQ(seen[2].second, u8("2024-01-02|")); // the form's date; the remark shown as the row's (empty)
    EXPECT_EQ(seen[3].second, u8("2024-06-01|"));
    EXPECT_TRUE(pageTexts(surface, 1).contains(u8("乙公司")));

    for (const char *bad : {"1.2.3", "1000000000", "-5", "abc"}) {
        SCOPED_TRACE(bad);
        surface.clear();
        ASSERT_TRUE(db.exec(u8("update MultiPrintCDHP set 金额=? where ID=?"), {u8(bad), ids[1]}));
        rep = runBatchPrint(home.ctx(), engine, *doc, draftRunSpec(db, tpl.id, tpl.name, ids));
        EXPECT_EQ(rep.outcome, BatchRunReport::Refused);
        EXPECT_TRUE(surface.jobs().empty());
        EXPECT_TRUE(rep.message.contains(u8("ID=") + QString::number(ids[1])));
    }
    ASSERT_TRUE(db.exec(u8("update MultiPrintCDHP set 金额='1', 出票日期='2024-13-45' where ID=?"), {ids[1]}));
    EXPECT_EQ(runBatchPrint(home.ctx(), engine, *doc, draftRunSpec(db, tpl.id, tpl.name, ids)).outcome,
              BatchRunReport::Refused);
}
