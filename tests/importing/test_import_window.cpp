// The import window, the title rules editor and the column chooser, driven as a clerk would.

#include "express/importing/ui/TfrmImport.h"
#include "express/importing/ui/TfrmImportColumnCfg.h"

#include "core/IniFile.h"
#include "core/ui/DbGrid.h"
#include "core/ui/TfrmGridConfig.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Writes the given bytes, which callers pass as UTF-8 CSV text, under a fixed name in dir and
// returns that path.
QString writeCsv(const QString &dir, const QByteArray &utf8)
{
    const QString path = dir + "/收件人.csv";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(utf8);
    return path;
}

// Header on row 1, then 张三 on row 2, an all-empty row 3, and 李四 on row 4 asking for the
// default-issuer group. Only 联系电话 (column 4) is matched by no item.
const QByteArray kRows = "收件人姓名,会员ID,电话,联系电话,收货地址,分组\n"
                         "张三,tb001,'010-1234567,021-7654321,北京市朝阳区,客户\n"
                         ",,,,,\n"
                         "李四,tb002,,,上海市浦东新区,默认出票人\n";

} // namespace

TEST(ImportWindow, MatchesTitlesAndImportsIntoTheAddressBook)
{
    TempHome home;
    const QString path = writeCsv(home.path(), kRows);
    // The address-book scene has no member ID item, so 会员ID falls to 单位全称, as the checks below
    // expect.
    TfrmImport w(home.ctx(), ImportScene::AddressBook, true);
    int reloads = 0;
    // afterImport is expected to run exactly once per completed import.
    w.afterImport = [&] { ++reloads; };
    ASSERT_TRUE(w.openFile(path));
    EXPECT_EQ(w.box("联系人")->currentText(), "列1:收件人姓名");
    EXPECT_EQ(w.box("单位全称")->currentText(), "列2:会员ID");
    EXPECT_EQ(w.box("电话")->currentText(), "列3:电话");
    EXPECT_EQ(w.box("地址")->currentText(), "列5:收货地址");
    EXPECT_EQ(w.box("批打分组")->currentText(), "列6:分组");
    // Index 0 is the empty "unmatched" entry, so the count is six titles plus one.
    EXPECT_EQ(w.box("联系人")->count(), 7); // an empty entry and the six titles
    EXPECT_FALSE(w.findChild<QCheckBox *>("ckWpsFirst")->isVisibleTo(&w));

    // The clerk moves the telephone to the second column by hand.
    w.box("电话")->setCurrentText("列4:联系电话");
    w.btStartClick();
    EXPECT_EQ(w.matchedColumns().value("电话"), 4);
    ASSERT_TRUE(w.lastOutcome());
    EXPECT_EQ(w.lastOutcome()->stored, 2);
    EXPECT_EQ(w.lastOutcome()->skipped, 1); // the blank row
    EXPECT_EQ(home.answers().lastMessage(),
              "导入结束，共有 2 条导入成功！\r\n 其中跳过了1 条重复的或无效(单位、联系人、电话都为空)的记录！");
    EXPECT_EQ(reloads, 1);
    // The stored phone comes from column 4, which confirms the manual choice reached the import.
    EXPECT_EQ(home.db().scalar("select 电话 from CKPersonalInfoTable where 联系人='张三'")->toString(), "021-7654321");
    // 李四 is stored, but not with the default-issuer group.
    EXPECT_EQ(home.db().scalar("select count(*) from CKPersonalInfoTable where 分组='默认出票人'")->toInt(), 0);
    // The log in the program folder: the source, the total, the skipped blank row.
    const IniFile log(home.ctx().getRunPath() + "ImportLog.txt");
    EXPECT_EQ(log.value("INFO", "Total"), "本次任务数据共有：3行");
    EXPECT_EQ(log.value("LOG", "N3"), ImportText::Invalid);
    EXPECT_TRUE(log.value("INFO", "Finish").startsWith("导入结束，共有 2 条导入成功！"));
}

TEST(ImportWindow, NoCriteriaQuestionAndMissingIdentity)
{
    TempHome home;
    const QString path = writeCsv(home.path(), kRows);
    TfrmImport w(home.ctx(), ImportScene::BatchList, true);
    ASSERT_TRUE(w.openFile(path));
    // After the criteria are unticked the start asks ImportText::NoCriteria; answering No aborts
    // before any import, so there is no outcome.
    w.findChild<QCheckBox *>("ckDuplicate")->click(); // unticks the three criteria
    home.answers().answer(false);
    w.btStartClick();
    EXPECT_EQ(home.answers().lastMessage(), ImportText::NoCriteria);
    EXPECT_FALSE(w.lastOutcome());

    // Index 0 clears the unit name, contact and address. Even with the phone still mapped and Yes
    // given to the criteria question, the start is refused with NoIdentity and nothing is written.
    for (const QString item : {"单位全称", "联系人", "地址"})
        w.box(item)->setCurrentIndex(0);
    home.answers().answer(true);
    w.btStartClick();
    EXPECT_EQ(home.answers().lastMessage(), ImportText::NoIdentity);
    EXPECT_FALSE(w.lastOutcome());
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList")->toInt(), 0);
}

TEST(ImportWindow, SheetWithoutTitlesSaysSo)
{
    TempHome home;
    // The first row has only empty titles, so no title is usable. Start is disabled both before
    // and after the open.
    const QString path = writeCsv(home.path(), ",,\n1,2,3\n");
    TfrmImport w(home.ctx(), ImportScene::AddressBook, true);
    EXPECT_FALSE(w.findChild<QPushButton *>("btStart")->isEnabled());
    w.openFile(path);
    EXPECT_TRUE(home.answers().lastMessage().startsWith("Excel的["));
    EXPECT_FALSE(w.findChild<QPushButton *>("btStart")->isEnabled());
    // A missing file yields the import-error message prefix instead.
    w.openFile(home.path() + "/nothing.xlsx");
    EXPECT_TRUE(home.answers().lastMessage().startsWith("EXCEL导入错误,"));
    // A picture renamed to .xlsx is read by its first bytes (as text): no title matches, so
    // the start refuses and nothing is stored.
    QFile fake(home.path() + "/fake.xlsx");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(4000, '\x7f'));
    fake.close();
    // Either outcome is accepted: the reader opens the file and nothing matches, so start is
    // refused, or opening fails with the error message. In both cases no outcome and no rows.
    if (w.openFile(fake.fileName())) {
        w.btStartClick();
        EXPECT_EQ(home.answers().lastMessage(), ImportText::NoIdentity);
    } else {
        EXPECT_TRUE(home.answers().lastMessage().startsWith("EXCEL导入错误,"));
    }
    EXPECT_FALSE(w.lastOutcome());
    EXPECT_EQ(home.db().scalar("select count(*) from CKPersonalInfoTable")->toInt(), 0);
}

TEST(ImportColumnRules, EditCleanAndReset)
{
    TempHome home;
    // The rules editor shows the seeded default rows, more than 30 of them.
    TfrmImportColumnCfg w(home.ctx());
    ASSERT_GT(w.grid()->rowCount(), 30);
    // Selecting row 0 loads the 联系人 rule into the edit fields.
    w.selectRow(0);
    auto *sources = w.findChild<QLineEdit *>("edSources");
    EXPECT_EQ(w.findChild<QLineEdit *>("edItem")->text(), "联系人");
    // On submit the full-width comma becomes a comma, and quotes, question marks and empty entries
    // go; the stored text is "收件人,客户名,".
    sources->setText("收件人，'客户名',,,?");
    w.btSubmitClick();
    EXPECT_EQ(home.db().scalar("select SourceName from MatchColumn where ItemName='联系人'")->toString(), "收件人,客户名,");
    // Input that cleans to nothing is refused with a prompt.
    sources->setText("'?");
    w.btSubmitClick();
    EXPECT_EQ(home.answers().lastMessage(), "请输入有效的Excel/csv列名");

    // The unlock number shows the hidden buttons.
    auto *ord = w.findChild<QLineEdit *>("edOrd");
    EXPECT_TRUE(w.findChild<QPushButton *>("btAdd")->isHidden());
    // setText does not emit textEdited, so the signal is sent by hand to run the unlock check.
    ord->setText(TfrmImportColumnCfg::unlockValue());
    emit ord->textEdited(ord->text());
    EXPECT_FALSE(w.findChild<QPushButton *>("btAdd")->isHidden());
    EXPECT_FALSE(w.findChild<QLineEdit *>("edItem")->isReadOnly());

    // Reset writes the default accepted titles back over the edit.
    w.btResetClick();
    EXPECT_EQ(home.answers().lastMessage(), "重置成功！");
    EXPECT_EQ(home.db().scalar("select SourceName from MatchColumn where ItemName='联系人'")->toString(),
              "联系人,收件人,收件人姓名,收货人,收件联系人,*姓名*,name,fullname");
}

// Only 联系人 ends up hidden: 电话 is hidden and then shown again.
TEST(GridColumnChooser, HidesShowsAndSaves)
{
    TempHome home;
    home.db().exec("insert into CKPersonalInfoTable (全称,联系人) values('甲','a')");
    DbGrid grid(home.ctx());
    grid.setObjectName("dbgPersons");
    ASSERT_TRUE(grid.setSource("CKPersonalInfoTable", "ID"));
    ASSERT_TRUE(grid.openQuery("select ID,全称,联系人,电话 from CKPersonalInfoTable"));
    TfrmGridConfig w(home.ctx(), &grid, "TestSection");
    ASSERT_EQ(w.shownList()->count(), 4);
    w.shownList()->item(2)->setSelected(true); // 联系人
    w.shownList()->item(3)->setSelected(true); // 电话
    w.btHideClick();
    EXPECT_EQ(w.hiddenList()->count(), 2);
    w.hiddenList()->item(1)->setSelected(true); // 电话 back
    w.btShowClick();
    // A column shown at zero width is widened to at least 50 when applied, and the hidden column's
    // saved width is below 1.
    grid.setColumnWidth(3, 0);
    ASSERT_TRUE(w.btApplyClick());
    EXPECT_EQ(home.answers().lastMessage(), "栏目显示设置成功~");
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_FALSE(grid.isColumnHidden(3));
    EXPECT_GE(grid.columnWidth(3), 50);
    // Widths are saved per section and grid object name; the optional is empty if nothing was
    // stored for 4 columns.
    const auto widths = home.ctx().loadGridColumnWidths("TestSection", "dbgPersons", 4);
    ASSERT_TRUE(widths);
    EXPECT_LT((*widths)[2], 1);
}

namespace {

// Every row has a different name, contact and phone, so no row counts as a duplicate and any
// shortfall comes from stopping.
QByteArray manyRows(int n)
{
    QByteArray s = "单位全称,联系人,电话\n";
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("单位%1,联系人%1,0%1\n").arg(i).toUtf8();
    return s;
}

} // namespace

TEST(ImportWindow, EveryCriterionUntickedStoresEveryRowAfterTheQuestion)
{
    TempHome home;
    // Three identical rows; each criterion box is unticked on its own, and Yes to the NoCriteria
    // question stores all three.
    const QString path = writeCsv(home.path(), "单位全称,联系人\n甲,a\n甲,a\n甲,a\n");
    TfrmImport w(home.ctx(), ImportScene::AddressBook, true);
    ASSERT_TRUE(w.openFile(path));
    for (const char *name : {"ckDupName", "ckDupContact", "ckDupPhone"})
        w.findChild<QCheckBox *>(name)->setChecked(false);
    home.answers().answer(true);
    w.btStartClick();
    EXPECT_TRUE(home.answers().sawMessage(ImportText::NoCriteria));
    ASSERT_TRUE(w.lastOutcome());
    EXPECT_EQ(w.lastOutcome()->stored, 3);
    EXPECT_EQ(home.db().scalar("select count(*) from CKPersonalInfoTable where 全称='甲'")->toInt(), 3);
}

TEST(ImportWindow, StopAsksAndKeepsWhatWasStored)
{
    TempHome home;
    const QString path = writeCsv(home.path(), manyRows(300));
    TfrmImport w(home.ctx(), ImportScene::BatchList, true);
    ASSERT_TRUE(w.openFile(path));
    // "中止导入" pressed while the first rows are stored; Yes to the question.
    QTimer::singleShot(0, &w, [&] { w.findChild<QPushButton *>("btStop")->click(); });
    home.answers().answer(true);
    w.btStartClick();
    EXPECT_TRUE(home.answers().sawMessage(ImportText::AskStop));
    ASSERT_TRUE(w.lastOutcome());
    EXPECT_TRUE(w.lastOutcome()->cancelled);
    const int stored = w.lastOutcome()->stored;
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300);
    // Every stored row has its contact and phone, so the stop never leaves a half-written row.
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList")->toInt(), stored);
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList where 联系人 is null or 电话 is null")->toInt(), 0);
    EXPECT_FALSE(w.running());
}

TEST(ImportWindow, ClosingDuringAnImportStopsItSafely)
{
    TempHome home;
    const QString path = writeCsv(home.path(), manyRows(300));
    // Heap-allocated with WA_DeleteOnClose; the QPointer turns null once the window is really
    // deleted.
    auto *w = new TfrmImport(home.ctx(), ImportScene::AddressBook, true);
    QPointer<TfrmImport> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    ASSERT_TRUE(w->openFile(path));
    QTimer::singleShot(0, w, [w] { w->close(); });
    w->btStartClick();
    // The close happens during btStartClick, yet the window must survive until the import returns
    // and records a cancelled outcome.
    ASSERT_TRUE(alive);
    ASSERT_TRUE(w->lastOutcome());
    EXPECT_TRUE(w->lastOutcome()->cancelled);
    const int stored = w->lastOutcome()->stored;
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300);
    EXPECT_EQ(home.db().scalar("select count(*) from CKPersonalInfoTable where 全称 like '单位%'")->toInt(), stored);
    // No closing message over a window that is going away; the window then closes.
    EXPECT_FALSE(home.answers().lastMessage().startsWith("导入结束"));
    // Plain sendPostedEvents does not run deferred deletes, so DeferredDelete is flushed
    // explicitly to let the close finish.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}
