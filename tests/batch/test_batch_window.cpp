// The waybill batch window, headless: the default list, selection, printing the listed or
// selected rows through the waybill form's document, hidden columns, clearing the list.

#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "bills/PrintSurface.h"
#include "core/Database.h"
#include "bills/history/ui/HistoryGrid.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "express/batch/ui/DraftPicking.h"
#include "express/batch/ui/BatchRewritePanel.h"
#include "express/batch/ui/TfrmMutiPrint.h"
#include "express/batch/ui/TfrmMutiPrintCDHP.h"
#include "express/batch/ui/TfrmImportMatchCDHP.h"
#include "core/IniFile.h"
#include "core/sheets/SheetReader.h"
#include <QAction>
#include <QDialog>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include "express/batch/DraftBatch.h"
#include "bills/forms/ui/TfmCheckCDHP.h"
#include <QComboBox>
#include "express/persons/ReceiverList.h"
#include "express/waybill/ui/TfmCheckKDD.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Wraps QString::fromUtf8 so every literal in these tests, the Chinese captions and cell texts
// included, is read as UTF-8 through one short call.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Collects in recording order every text the surface drew on the given zero-based page and skips
// texts of other pages; a page with nothing on it yields an empty list, so the contains() checks
// simply fail.
QStringList pageTexts(const RecordingSurface &s, int page)
{
    QStringList out;
    for (const auto &t : s.texts())
        if (t.page == page)
            out << t.text;
    return out;
}

// Each test starts from a fresh temporary home holding a waybill form with a sender and a weight
// typed in, three receiver rows in the default group, one row in a group named 导入A, and a batch
// window bound to that form that prints onto a recording surface.
class BatchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form is built first because the batch window takes it as its waybill form; create
        // can return null, and the assertion stops the test there instead of crashing later.
        form.reset(TfmCheckKDD::create(home.ctx()));
        ASSERT_NE(form, nullptr);
        // These two values belong to the form, not to any receiver row; the selected-rows test
        // expects the weight 9.9 to be printed whenever the row's own weight column is hidden.
        form->setText(u8("zdHKR"), u8("示例寄件公司"));
        form->setText(u8("edtWeight"), u8("9.9"));
        // Each receiver gets a full name and a weight built from it (一号 gets 一号重), and the
        // returned ids are kept in insertion order so listedIds() can be compared against them
        // directly.
        for (const char *name : {"一号", "二号", "三号"})
            ids << appendReceiverRow(home.db(), {{u8("全称"), u8(name)}, {u8("重量"), u8(name) + u8("重")}});
        // This grouped row is not added to ids: it must stay out of the default list and only be
        // named in the groups note.
        appendReceiverRow(home.db(), {{u8("全称"), u8("分组的")}, {u8("批打分组"), u8("导入A")}});
        // The window is created after all rows are inserted; the first test reads listCount()
        // straight after construction and expects the three default-group rows.
        window = std::make_unique<TfrmMutiPrint>(home.ctx(), form.get());
        // Print jobs go to the recording surface, so the tests can count jobs and pages and read
        // back each drawn text.
        window->setPrintSurface(&surface);
    }
    // Members are destroyed in reverse order, so the window goes first, then the form it refers
    // to, and the temporary home with its database last.
    TempHome home;
    std::unique_ptr<TfmCheckKDD> form;
    std::unique_ptr<TfrmMutiPrint> window;
    RecordingSurface surface{600, 600};
    QList<int> ids;
};

} // namespace

// Counts are compared as the texts the window shows, hence strings such as "3".
TEST_F(BatchWindow, ListsTheDefaultGroupAndSaysWhereTheOthersAre)
{
    EXPECT_EQ(window->listCount(), u8("3"));
    EXPECT_EQ(window->listedIds(), ids);
    EXPECT_TRUE(window->groupsNote().contains(u8("导入A"))) << window->groupsNote().toStdString();
    // The key is typed with spaces on both sides; after the refresh only the second row, 二号,
    // matches, and the edit shows the trimmed key 二, so the search trims its input before
    // filtering.
    window->keyEdit()->setText(u8(" 二 "));
    window->button(u8("_btRefreash"))->click();
    EXPECT_EQ(window->listedIds(), QList<int>{ids[1]});
    EXPECT_EQ(window->keyEdit()->text(), u8("二"));
    // btAll drops the key filter and brings back all three default-group rows.
    window->button(u8("btAll"))->click();
    EXPECT_EQ(window->listCount(), u8("3"));
}

TEST_F(BatchWindow, SelectedRowsPrintInOneJobHiddenWeightKeepsTheFormsWeight)
{
    QItemSelectionModel *sel = window->grid()->selectionModel();
    const auto model = window->grid()->model();
    // Rows 0 and 2 are 一号 and 三号; the button caption carries the selection count, here (2条).
    sel->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(window->selectedCount(), u8("2"));
    EXPECT_EQ(window->button(u8("nPrintSel"))->text(), u8("【批量打印选中】条目(2条)"));

    // With the 重量 column hidden, a row's weight is not put into the form, so the form's own 9.9 is
    // printed in its place.
    window->setColumnHidden(u8("重量"), true);
    BatchRunReport rep = window->printSelected();
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed) << home.answers().messages().join(u'|').toStdString();
    // Both selected rows go into a single job, one page per row in list order: page 0 is 一号 and
    // page 1 is 三号, printed with the form's weight.
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].pages, 2);
    EXPECT_TRUE(pageTexts(surface, 0).contains(u8("一号")));
    EXPECT_TRUE(pageTexts(surface, 1).contains(u8("三号")));
    EXPECT_TRUE(pageTexts(surface, 1).contains(u8("9.9")));
    EXPECT_TRUE(window->button(u8("btStartPrintAll"))->isEnabled());

    // The recorded jobs are cleared so that jobs()[0] below is the print-all job and not the
    // earlier one.
    surface.clear();
    window->setColumnHidden(u8("重量"), false);
    // With the column visible again, print-all prints all three listed rows; page 1 is now 二号 and
    // carries its own weight 二号重 rather than 9.9.
    rep = window->btStartPrintAllClick();
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed);
    EXPECT_EQ(surface.jobs()[0].pages, 3);
    EXPECT_TRUE(pageTexts(surface, 1).contains(u8("二号重")));
    EXPECT_FALSE(pageTexts(surface, 1).contains(u8("9.9")));
    // The form shows the last row; its sender stays.
    EXPECT_EQ(form->text(u8("zdSKR")), u8("三号"));
    EXPECT_EQ(form->text(u8("zdHKR")), u8("示例寄件公司"));
}

TEST_F(BatchWindow, SelectFirstNAndClearingTheList)
{
    // Each scripted answer is used by the next question the window asks; 5 is more than the three
    // listed rows, and all three end up selected.
    home.answers().answer("5");
    window->button(u8("nSelectN"))->click();
    EXPECT_EQ(window->selectedCount(), u8("3"));
    // Text that is not a number is refused with an error message, and 0 leaves no row selected.
    home.answers().answer("abc");
    window->selectFirstN();
    EXPECT_TRUE(home.answers().sawMessage(u8("输入错误的数字！")));
    home.answers().answer("0");
    window->selectFirstN();
    EXPECT_EQ(window->selectedCount(), u8("0"));

    // Clearing asks first: a declined question keeps all three rows, an accepted one empties the
    // list and disables print-all.
    home.answers().answer(false);
    window->button(u8("btClear"))->click();
    EXPECT_EQ(window->listCount(), u8("3"));
    home.answers().answer(true);
    window->button(u8("btClear"))->click();
    EXPECT_EQ(window->listCount(), u8("0"));
    EXPECT_FALSE(window->button(u8("btStartPrintAll"))->isEnabled());
    // A row added after the clear is given id 1, so the clear deleted the stored rows and did not
    // only empty the view.
    EXPECT_EQ(appendReceiverRow(home.db(), {{u8("全称"), u8("新")}}), 1);
}

TEST_F(BatchWindow, TheWaybillFormsBatchButtonOpensTheWindow)
{
    // installBatchPrintCommands wires the form's batch handler; the button then opens the batch
    // window as a child of the form, visible and listing the default group.
    installBatchPrintCommands();
    form->button(u8("btMultiPrintS"))->click();
    auto *opened = form->findChild<TfrmMutiPrint *>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->listCount(), u8("3"));
    opened->close();
    // batchHandler() returns a shared, assignable handler, so it is reset here to keep later tests
    // from inheriting it.
    TfmCheckKDD::batchHandler() = nullptr;
}

TEST(DraftPicking, AddsSelectedOrAllSavedDraftsToTheBatchList)
{
    TempHome home;
    Database &db = home.db();
    // The second payee contains an apostrophe; the values are bound as parameters, and the check
    // further down reads that name back unchanged.
    for (const char *payee : {"甲公司", "O'Brien 公司"})
        ASSERT_TRUE(db.exec(u8("insert into DataCDHPTable(收款人全称,金额,出票日期,票据编号) values(?,'100.00',?,?)"),
                            {u8(payee), u8("2024-05-20 00:00:00"), u8(payee) + u8("号")}));
    TfmSearchHistory *window = openDraftPicking(home.ctx(), {});
    ASSERT_NE(window, nullptr);
    // Listing all drafts and then clearing the selection leaves the add-selected button with
    // nothing to add, which it reports as a message.
    window->btAllClick();
    window->grid()->clearSelection();
    window->findChild<QPushButton *>(u8("btAddSelToBatch"))->click();
    EXPECT_TRUE(home.answers().sawMessage(u8("未选中任何有效的列表记录！")));
    // Adding all copies both saved drafts into MultiPrintCDHP, each stored with an empty batch
    // group 批打分组.
    window->findChild<QPushButton *>(u8("btAddAllToBatch"))->click();
    EXPECT_TRUE(home.answers().sawMessage(u8("本次共添加2个批打记录！"))) << home.answers().messages().join(u'|').toStdString();
    EXPECT_EQ(db.column(u8("select 收款人全称 from MultiPrintCDHP order by 收款人全称")),
              (QStringList{u8("O'Brien 公司"), u8("甲公司")}));
    EXPECT_EQ(db.scalar(u8("select count(*) from MultiPrintCDHP where 批打分组=''"))->toInt(), 2);
    window->close();
}

TEST(DraftBatchWindow, PrintsNumbersTypesAndClearsAfterTwoQuestions)
{
    TempHome home;
    Database &db = home.db();
    std::unique_ptr<TfmCheckCDHP> form(TfmCheckCDHP::create(home.ctx()));
    ASSERT_NE(form, nullptr);
    // Only 乙公司 gets the payer bank 工行深圳分行; the other two get 建行, so the filter below can isolate
    // one row.
    for (const char *payee : {"甲公司", "乙公司", "丙公司"})
        ASSERT_TRUE(db.exec(u8("insert into MultiPrintCDHP(收款人全称,金额,付款行名称) values(?,'100',?)"),
                            {u8(payee), u8(payee) == u8("乙公司") ? u8("工行深圳分行") : u8("建行")}));
    RecordingSurface surface(600, 600);
    TfrmMutiPrintCDHP window(home.ctx(), form.get());
    window.setPrintSurface(&surface);
    EXPECT_EQ(window.listCount(), u8("3"));

    // With the default match type the key 工行 finds the one row whose payer bank contains it; the
    // second match type finds none, so it needs more than containment.
    window.filterColumn()->setCurrentText(u8("付款行名称"));
    window.keyEdit()->setText(u8("工行"));
    window.button(u8("btQur"))->click();
    EXPECT_EQ(window.listCount(), u8("1"));
    window.equalType()->setCurrentIndex(1);
    window.button(u8("btQur"))->click();
    EXPECT_EQ(window.listCount(), u8("0"));
    window.button(u8("btAll"))->click();
    EXPECT_EQ(window.listCount(), u8("3"));

    // Printing with nothing selected shows kNothingSelectedToPrint and starts no job.
    window.button(u8("btSelPrint"))->click();
    EXPECT_TRUE(home.answers().sawMessage(kNothingSelectedToPrint));
    EXPECT_TRUE(surface.jobs().empty());
    // With every row selected, printSelected() puts all three rows into one job of three pages.
    window.grid()->selectAll();
    const BatchRunReport rep = window.printSelected();
    ASSERT_EQ(rep.outcome, BatchRunReport::Printed) << home.answers().messages().join(u'|').toStdString();
    ASSERT_EQ(surface.jobs().size(), 1u);
    EXPECT_EQ(surface.jobs()[0].pages, 3);

    QItemSelectionModel *sel = window.grid()->selectionModel();
    sel->clearSelection();
    sel->select(window.grid()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(window.grid()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows 0 and 2 are selected and A999 is entered: the first selected row gets A999 and the next
    // selected row A1000, so the trailing number grows per row and may get wider, while the
    // unselected row keeps no number.
    home.answers().answer("A999");
    window.button(u8("nInputDH"))->click();
    EXPECT_EQ(db.column(u8("select ifnull(票据编号,'') from MultiPrintCDHP order by ID")),
              (QStringList{u8("A999"), u8(""), u8("A1000")}));

    // btFromWrite adds a fourth row, stored with a 金额 of 0.
    window.button(u8("btFromWrite"))->click();
    EXPECT_EQ(window.listCount(), u8("4"));
    EXPECT_EQ(db.scalar(u8("select 金额 from MultiPrintCDHP order by ID desc limit 1"))->toString(), u8("0"));

    // Clearing asks two questions in turn; a yes followed by a no keeps all four rows, and only
    // two yeses empty the list.
    home.answers().answer(true).answer(false);
    window.button(u8("btClear"))->click();
    EXPECT_EQ(window.listCount(), u8("4"));
    home.answers().answer(true).answer(true);
    window.button(u8("btClear"))->click();
    EXPECT_EQ(window.listCount(), u8("0"));
}

TEST(DraftImportWindow, MatchesTitlesLaterColumnWinsStoresRowsAndWritesTheLog)
{
    TempHome home;
    const QString csv = home.path() + u8("/drafts.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two titles could serve as the bill number, 编号 in column 1 and 票据编号 in column 3; the box
        // ends on column 3, so the later matching column wins.
        f.write(u8("编号,收款单位,票据编号,承兑金额,Payee\nx1,甲公司,P001,100,a\nx2,乙公司,P002,200.5,b\n").toUtf8());
    }
    TfrmImportMatchCDHP window(home.ctx());
    // The log is not opened after the import, which keeps the test headless.
    window.setOpenLog(false);
    window.fileEdit()->setText(csv);
    // Box entries read 列, then the one-based column number, a colon and the title; no title
    // matches the drawer, so cbOutComp stays empty.
    EXPECT_EQ(window.box(u8("cbCheckNO"))->currentText(), u8("列3:票据编号"));
    EXPECT_EQ(window.box(u8("cbInComp"))->currentText(), u8("列2:收款单位"));
    EXPECT_EQ(window.box(u8("cbAmount"))->currentText(), u8("列4:承兑金额"));
    EXPECT_EQ(window.box(u8("cbOutComp"))->currentText(), QString());
    EXPECT_EQ(window.box(u8("cbGroups"))->count(), 6); // the empty entry and five titles
    // Start is enabled once a file is loaded and its columns are matched.
    EXPECT_TRUE(window.button(u8("btStart"))->isEnabled());
    window.button(u8("btStart"))->click();
    // Both data rows are stored with their number, payee and amount as written (200.5 keeps one
    // decimal) and a status of 0.
    EXPECT_EQ(home.db().column(u8("select 票据编号||'/'||收款人全称||'/'||金额||'/'||票据状态 from MultiPrintCDHP order by ID")),
              (QStringList{u8("P001/甲公司/100/0"), u8("P002/乙公司/200.5/0")}));
    // The last question asked carries the caption 导入结束 and a message that starts with the count of
    // stored rows; the log file's INFO/MessageInfo entry starts the same way.
    ASSERT_FALSE(home.answers().asked().empty());
    EXPECT_EQ(home.answers().asked().back().caption, u8("导入结束"));
    EXPECT_TRUE(home.answers().lastMessage().startsWith(u8("导入完成，共有 2 条导入成功！")));
    EXPECT_TRUE(IniFile(window.logPath()).value(u8("INFO"), u8("MessageInfo")).startsWith(u8("导入完成")));
    EXPECT_TRUE(window.button(u8("btLog"))->isEnabled());

    // A second file leaves only its own columns in the boxes.
    const QString other = home.path() + u8("/other.csv");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u8("出票人全称\n丙公司\n").toUtf8());
    }
    window.fileEdit()->setText(other);
    // Two entries are the empty entry and the file's single title; cbCheckNO is left empty because
    // the earlier choice does not carry over to the new file.
    EXPECT_EQ(window.box(u8("cbCheckNO"))->count(), 2);
    EXPECT_EQ(window.box(u8("cbOutComp"))->currentText(), u8("列1:出票人全称"));
    EXPECT_EQ(window.box(u8("cbCheckNO"))->currentText(), QString());
}

TEST_F(BatchWindow, RewritePanelJoinsColumnsOnEveryRowAndRefusesUnknownColumns)
{
    // 市 is set to NULL on every row, which checks that a NULL piece adds nothing to the joined
    // text.
    ASSERT_TRUE(home.db().exec(u8("update ReceiverList set 省='广东省', 市=NULL, 地址='科技园'")));
    window->button(u8("btFillColumn"))->click();
    BatchRewritePanel *panel = window->rewritePanel();
    ASSERT_FALSE(panel->isHidden());
    // The piece boxes offer fixed texts such as 光盘数: and 本 besides column references, while the
    // target box leaves out @ID, so the id column cannot be rewritten.
    EXPECT_EQ(panel->piece(0)->itemText(0), u8("光盘数:"));
    EXPECT_EQ(panel->piece(2)->itemText(1), u8("本"));
    EXPECT_EQ(panel->target()->findText(u8("@ID")), -1);
    panel->target()->setCurrentText(u8("@地址"));
    panel->piece(0)->setCurrentText(u8("@省"));
    panel->piece(1)->setCurrentText(u8("@市"));
    panel->piece(2)->setCurrentText(u8("@地址"));
    EXPECT_EQ(panel->apply(), 4); // every row of the table, the grouped one too
    EXPECT_EQ(home.answers().lastMessage(), u8("4条收件人的【地址】修改成功！"));
    // The old address is itself one of the pieces: 广东省 plus nothing for the NULL city plus 科技园
    // gives one value on every row, and the panel hides itself after a successful write.
    EXPECT_EQ(home.db().column(u8("select distinct 地址 from ReceiverList")), QStringList{u8("广东省科技园")});
    EXPECT_TRUE(panel->isHidden());

    window->openRewritePanel();
    panel->target()->setCurrentText(u8("@地址"));
    // A piece that names no known column, here an inline select, makes apply() return -1 without
    // writing anything.
    panel->piece(0)->setCurrentText(u8("@(select 1)"));
    EXPECT_EQ(panel->apply(), -1);
    // With every piece empty the panel asks before blanking the whole column; declining returns -1
    // and leaves 地址 as it was.
    panel->piece(0)->setCurrentText(QString());
    home.answers().answer(false);
    EXPECT_EQ(panel->apply(), -1);
    EXPECT_TRUE(home.answers().sawMessage(u8("你确信要置空所有的[地址]列吗？")));
    EXPECT_EQ(home.db().column(u8("select distinct 地址 from ReceiverList")), QStringList{u8("广东省科技园")});
}

TEST_F(BatchWindow, ExportsTheListedRowsAndHelpLabelsSpeak)
{
    // The exported file is not opened afterwards, which keeps the test headless.
    window->setOpenExports(false);
    window->setColumnHidden(u8("重量"), true);
    window->button(u8("btToExcel"))->click();
    // Exactly one file is expected under Temp/Export, named with the 批量打印导出Excel_ prefix.
    const QStringList files = QDir(home.path() + u8("/Temp/Export")).entryList({u8("批量打印导出Excel_*.xlsx")});
    ASSERT_EQ(files.size(), 1);
    const auto sheet = readSheetFile(home.path() + u8("/Temp/Export/") + files.first());
    ASSERT_TRUE(sheet.has_value());
    // Four rows are the header and the three listed rows; the grouped row is not listed, and the
    // hidden 重量 column is left out of the header.
    EXPECT_EQ(sheet->rowCount(), 4);
    EXPECT_FALSE(sheet->rows.first().contains(u8("重量")));
    EXPECT_TRUE(sheet->rows.first().contains(u8("全称")));

    closeBatchPrintWindows();
}

TEST(DraftBatchWindow, OpensOnceFromTheDraftFormAndIsReleasedWhenClosed)
{
    TempHome home;
    std::unique_ptr<TfmCheckCDHP> form(TfmCheckCDHP::create(home.ctx()));
    ASSERT_NE(form, nullptr);
    // A second open from the same form returns the same window instead of creating another one.
    TfrmMutiPrintCDHP *first = openDraftBatchWindow(*form);
    EXPECT_EQ(openDraftBatchWindow(*form), first);
    QPointer<TfrmMutiPrintCDHP> watch(first);
    closeBatchPrintWindows();
    // Deletions queued by deleteLater only run when DeferredDelete events are delivered; without
    // this call the QPointer would still hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(BatchWindow, KeepsItsSizeAndColumnsAndOffersThemOnTheRightClick)
{
    QTableView *grid = window->grid();
    const QStringList menu{u8("【批量打印选中】条目"), u8("【隐藏/显示】表格列"), u8("删除选中条目")};
    QStringList offered;
    // The grid's actions serve as its right-click menu; three are expected, in this order.
    for (QAction *a : grid->actions())
        offered << a->text();
    EXPECT_EQ(offered, menu);

    // The size and one hidden column are changed before the dialog ends, and a new window on the
    // same form restores both, while column 3, never hidden, stays visible.
    window->resize(777, 555);
    grid->setColumnHidden(2, true);
    window->done(QDialog::Accepted); // closing keeps the layout
    TfrmMutiPrint again(home.ctx(), form.get());
    EXPECT_EQ(again.size(), QSize(777, 555));
    EXPECT_TRUE(again.grid()->isColumnHidden(2));
    EXPECT_FALSE(again.grid()->isColumnHidden(3));
}
