// The waybill history window on real tables: the filters and the list with its count and
// charge sum, the number and remark added afterwards, opening a waybill back into the form,
// deleting, exporting, the tracking page and the main window's command.

#include "support/TestSupport.h"

#include "bills/history/ui/HistoryGrid.h"
#include "core/ui/Tfm_Main.h"
#include "express/waybill/ui/TfmCheckKDD.h"
#include "express/waybill/ui/TfmSearchKDD.h"
#include "express/waybill/ui/WaybillCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace quillet;
using namespace quillet::test;

namespace {

// Exercises the history window TfmSearchKDD on the real tables of a temporary home: rows are
// inserted directly, the window is built with open(), and its labels, grid, buttons and menu
// actions are found by object name. Questions the window asks take their answers from
// home.answers(), queued before the action that asks. Tests that open a waybill back into the form
// build a main window with the waybill commands installed and find the form among its MDI
// sub-windows.
const QString kTemplate = QStringLiteral("通用快递运单");

class WaybillHistoryWindowTest : public ::testing::Test {
protected:
    // One stored waybill; its running number.
    int add(const QString &receiver, const QVariant &charge, const QString &number = {},
            const QString &date = QStringLiteral("2024-03-03 10:00:00"), const QString &contact = {},
            const QString &templateName = kTemplate)
    {
        // Every row gets the sender unit 本公司 and the remark 原备注, which the remark test expects as
        // the default answer.
        EXPECT_TRUE(home.db().exec(QStringLiteral("insert into DataKDDTable (收件单位,收件联系人,寄件单位,总费用,寄件日期,"
                                                  "快递单号,模板种类,备注) values(?,?,?,?,?,?,?,?)"),
                                   {receiver, contact, QStringLiteral("本公司"), charge, date, number, templateName,
                                    QStringLiteral("原备注")}));
        return home.db().scalar(QStringLiteral("select max(流水号) from DataKDDTable"))->toInt();
    }
    // Reads one column of one row, the column named in the statement text and the running number
    // bound.
    QString column(int runningNo, const QString &col)
    {
        return home.db()
            .scalar(QStringLiteral("select %1 from DataKDDTable where 流水号=?").arg(col), {runningNo})
            ->toString();
    }
    int rows() { return home.db().scalar(QStringLiteral("select count(*) from DataKDDTable"))->toInt(); }

    std::unique_ptr<TfmSearchKDD> open(Tfm_Main *main = nullptr)
    {
        // main may be null when no main window is needed; exports are switched off from opening
        // through setOpenExports(false).
        auto w = std::make_unique<TfmSearchKDD>(home.ctx(), main);
        w->setOpenExports(false);
        return w;
    }
    template <class T>
    static T *child(QWidget *w, const char *name)
    {
        // Looks a child up by object name; a missing one records a failure and returns null.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString label(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }
    // Receiver units in list order.
    static QStringList listed(TfmSearchKDD &w)
    {
        // fetchAllRows comes first so rowCount covers every row, not only the first fetched batch.
        w.grid()->fetchAllRows();
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, QStringLiteral("收件单位")).toString();
        return out;
    }
    static void selectRow(TfmSearchKDD &w, int row)
    {
        // Sets the grid's current row, which openCurrent, deleteSelected and the afterwards
        // actions then use.
        w.grid()->setCurrentIndex(w.grid()->model()->index(row, 0));
    }
    std::unique_ptr<Tfm_Main> mainWindow()
    {
        // The main window gets a fixed screen size and one printer, and the waybill commands are
        // installed so m_new_kdd and mKDDSearch run.
        Tfm_Main::Options o;
        o.screen = QSize(1280, 800);
        o.printers = QStringList{"PDF"};
        auto main = std::make_unique<Tfm_Main>(home.ctx(), o);
        installWaybillCommands(*main);
        return main;
    }
    static TfmCheckKDD *waybillForm(Tfm_Main &main)
    {
        // Returns the first sub-window's waybill form, or null when none is open.
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            if (auto *f = qobject_cast<TfmCheckKDD *>(sub->widget()))
                return f;
        return nullptr;
    }

    TempHome home;
};

} // namespace

TEST_F(WaybillHistoryWindowTest, ListsCountsAndSumsTheChargesExactly)
{
    add("甲", "12.5");
    add("乙", "");
    add("丙", "abc");
    add("丁", "3元");
    add("戊", QVariant());
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("快递单查询"));
    EXPECT_TRUE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
    EXPECT_FALSE(child<QDateEdit>(w.get(), "Date1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(w.get(), "rbContains")->isChecked());
    EXPECT_EQ(listed(*w), (QStringList{"戊", "丁", "丙", "乙", "甲"})); // descending by 流水号
    // The count and sum labels follow the list: five rows and 12.5 + 3 = 15.5, the other charges
    // reading as zero.
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 5条记录)"));
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("总费用汇总:￥15.5"));
    EXPECT_FALSE(child<QLabel>(w.get(), "lbSumMoney")->isHidden());
    // Opening the window runs its statement once.
    EXPECT_EQ(w->runner().runs(), 1);

    // Unchanged filters run nothing; "刷新" runs the statement again.
    w->btQurClick();
    EXPECT_EQ(w->runner().runs(), 1);
    w->menuAction("nRefresh")->trigger();
    EXPECT_EQ(w->runner().runs(), 2);

    // The receiver filter narrows count and sum alike; a sort title keeps descending order.
    child<QLineEdit>(w.get(), "filterSKR")->setText(QStringLiteral("  丁 "));
    w->btQurClick();
    EXPECT_EQ(child<QLineEdit>(w.get(), "filterSKR")->text(), QStringLiteral("丁"));
    EXPECT_EQ(listed(*w), QStringList{"丁"});
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("总费用汇总:￥3"));
    w->btAllClick();
    w->sortByColumn(QStringLiteral("收件单位"));
    EXPECT_EQ(listed(*w), (QStringList{"甲", "戊", "乙", "丙", "丁"})); // by code point, descending
    // Choosing the same title again keeps descending order, so 甲 stays first.
    w->sortByColumn(QStringLiteral("收件单位"));
    EXPECT_EQ(listed(*w).first(), QStringLiteral("甲"));
    w->sortByColumn(QStringLiteral("x;drop table DataKDDTable")); // not a column: nothing changes
    EXPECT_EQ(w->query().sortColumn(), QStringLiteral("收件单位"));
    // The table still holds its five rows.
    EXPECT_EQ(rows(), 5);
}

TEST_F(WaybillHistoryWindowTest, FiltersByPartiesDatesTemplateAndNumber)
{
    add("华东贸易", "1", "SF100", "2024-03-01 09:00:00", "张三");
    add("张三", "2", "SF200", "2024-03-05 23:59:59");
    add("西部张三商行", "4", "YT300", "2024-04-01 08:00:00", {}, QStringLiteral("圆通"));
    auto w = open();
    auto *receiver = child<QLineEdit>(w.get(), "filterSKR");

    // Exact: either receiver column equal; contains: either containing.
    child<QRadioButton>(w.get(), "rbExact")->setChecked(true);
    receiver->setText(QStringLiteral("张三"));
    w->btQurClick();
    EXPECT_EQ(listed(*w), (QStringList{"张三", "华东贸易"}));
    EXPECT_EQ(receiver->palette().color(QPalette::Base), QColor(Qt::yellow));
    child<QRadioButton>(w.get(), "rbContains")->setChecked(true);
    w->btQurClick();
    // Contains also finds 西部张三商行, all three rows.
    EXPECT_EQ(listed(*w).size(), 3);
    child<QPushButton>(w.get(), "btClearSKRen")->click();
    EXPECT_EQ(receiver->text(), QString());
    EXPECT_EQ(receiver->palette().color(QPalette::Base), QColor(Qt::white));

    // The template filter lists the stored kinds and one empty entry, and lists at every change.
    auto *templ = child<QComboBox>(w.get(), "filterTemplate");
    // Two stored kinds are listed plus an empty entry last; typing part of a kind lists at once
    // without a query click, and the empty entry lists all three again.
    ASSERT_EQ(templ->count(), 3);
    EXPECT_EQ(templ->itemText(2), QString());
    templ->setEditText(QStringLiteral("圆"));
    EXPECT_EQ(listed(*w), QStringList{"西部张三商行"});
    templ->setCurrentIndex(2);
    EXPECT_EQ(listed(*w).size(), 3);

    // Dates: the second before the first tells so and keeps the list.
    auto *d1 = child<QDateEdit>(w.get(), "Date1");
    auto *d2 = child<QDateEdit>(w.get(), "Date2");
    // Setting a date unticks 不限日期; with the end before the start, the click shows the date error
    // under the caption 日期输入 and leaves the three-row list in place.
    d1->setDate(QDate(2024, 3, 5));
    d2->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
    w->btQurClick();
    EXPECT_EQ(home.answers().asked().back().caption, QStringLiteral("日期输入"));
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("日期选择有误:")));
    EXPECT_EQ(listed(*w).size(), 3);
    // Both range ends count as whole days: 1 March 09:00 and 5 March 23:59:59 are both listed.
    d1->setDate(QDate(2024, 3, 1));
    d2->setDate(QDate(2024, 3, 5));
    w->btQurClick();
    EXPECT_EQ(listed(*w), (QStringList{"张三", "华东贸易"})); // both ends of the range included

    // The number filter; "全 部" empties everything and ticks "不限日期".
    auto *number = child<QComboBox>(w.get(), "cb_PJBH");
    EXPECT_EQ(number->count(), 0); // the stored numbers are read at the first entry
    QFocusEvent focus(QEvent::FocusIn);
    // A focus-in event sent to the line edit is the first entry, which reads the three stored
    // numbers.
    QApplication::sendEvent(number->lineEdit(), &focus);
    EXPECT_EQ(number->count(), 3);
    // SF2 is contained only in SF200.
    number->setEditText(QStringLiteral("SF2"));
    w->btQurClick();
    EXPECT_EQ(listed(*w), QStringList{"张三"});
    // The first date box is disabled again and all three rows are listed.
    w->btAllClick();
    EXPECT_EQ(number->currentText(), QString());
    EXPECT_TRUE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
    EXPECT_FALSE(d1->isEnabled());
    EXPECT_EQ(listed(*w).size(), 3);

    // A quote or a LIKE sign in a filter is just text.
    receiver->setText(QStringLiteral("%' or '1'='1"));
    w->btQurClick();
    // An empty list sums to 0 and disables delete, print and both afterwards actions.
    EXPECT_EQ(listed(*w).size(), 0);
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("总费用汇总:￥0"));
    EXPECT_FALSE(child<QPushButton>(w.get(), "del")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w.get(), "pri")->isEnabled());
    EXPECT_FALSE(w->menuAction("nInputDH")->isEnabled());
    EXPECT_FALSE(w->menuAction("nInputRemark")->isEnabled());
}

TEST_F(WaybillHistoryWindowTest, PickersAndMnemonicsFillTheirOwnFilter)
{
    TPerson buyer;
    buyer.Name = QStringLiteral("华东贸易");
    buyer.InputCode = QStringLiteral("hdmy");
    TPerson self;
    self.Contactor = QStringLiteral("李四"); // no name: the contact is taken
    auto w = open();
    home.answers().pick(buyer);
    // Button2 fills the receiver filter from the 往来单位 picker and Button3 the sender filter from
    // the 我方单位 picker, each with the person queued just before its click.
    child<QPushButton>(w.get(), "Button2")->click();
    home.answers().pick(self);
    child<QPushButton>(w.get(), "Button3")->click();
    EXPECT_EQ(child<QLineEdit>(w.get(), "filterSKR")->text(), QStringLiteral("华东贸易"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "filterOutComp")->text(), QStringLiteral("李四"));
    const auto &asked = home.answers().asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].caption, QStringLiteral("往来单位"));
    EXPECT_EQ(asked.back().caption, QStringLiteral("我方单位"));

    // Enter in a name filter reads a mnemonic; a hit puts the name in its place.
    ASSERT_TRUE(home.db().exec(QStringLiteral("insert into CKPersonalInfoTable (全称,助记码,单位类型) values(?,?,?)"),
                               {QStringLiteral("华南物流"), QStringLiteral("hnwl"), QStringLiteral("往来单位")}));
    auto *sender = child<QLineEdit>(w.get(), "filterOutComp");
    // Enter trims the text and, on a mnemonic hit, replaces it with the full name; text with no
    // hit stays as typed.
    sender->setText(QStringLiteral(" hnwl "));
    QTest::keyClick(sender, Qt::Key_Return);
    EXPECT_EQ(sender->text(), QStringLiteral("华南物流"));
    sender->setText(QStringLiteral("nobody"));
    QTest::keyClick(sender, Qt::Key_Return);
    EXPECT_EQ(sender->text(), QStringLiteral("nobody"));
}

TEST_F(WaybillHistoryWindowTest, NumberAndRemarkAddedAfterwardsAreStoredAsTyped)
{
    const int a = add("甲", "1", "OLD1");
    const int b = add("乙", "2", "OLD2");
    auto w = open();
    EXPECT_TRUE(w->menuAction("nInputDH")->isEnabled());
    // Rows are listed newest first, so row 1 is 甲, the older one.
    selectRow(*w, 1); // 甲
    home.answers().answer(QString()); // an empty answer changes nothing
    // The question offers the stored number as default, and the queued empty answer leaves it at
    // OLD1.
    w->menuAction("nInputDH")->trigger();
    EXPECT_EQ(home.answers().asked().back().text, QStringLiteral("补录,输入已发出的快递单号"));
    EXPECT_EQ(home.answers().asked().back().defaultValue, QStringLiteral("OLD1"));
    EXPECT_EQ(column(a, "快递单号"), QStringLiteral("OLD1"));

    const int runs = w->runner().runs();
    // The quote is stored as typed and only in row a; the grid rereads its rows to show it, while
    // the runner's count of executed statements stays the same.
    home.answers().answer("A'1");
    w->inputNumber();
    EXPECT_EQ(column(a, "快递单号"), QStringLiteral("A'1"));
    EXPECT_EQ(column(b, "快递单号"), QStringLiteral("OLD2"));
    EXPECT_EQ(w->grid()->value(1, "快递单号").toString(), QStringLiteral("A'1")); // the rows are read again
    EXPECT_EQ(w->runner().runs(), runs);                                         // the statement is not

    home.answers().answer("急件'");
    // The remark question defaults to the stored remark, and the answer changes only row a.
    w->menuAction("nInputRemark")->trigger();
    EXPECT_EQ(home.answers().asked().back().defaultValue, QStringLiteral("原备注"));
    EXPECT_EQ(column(a, "备注"), QStringLiteral("急件'"));
    EXPECT_EQ(column(b, "备注"), QStringLiteral("原备注"));

    // The row vanished under the list: told, not taken as done.
    home.db().exec(QStringLiteral("delete from DataKDDTable where 流水号=?"), {a});
    home.answers().answer("X");
    // Row a is gone but is still current in the list, so the number update fails and the message
    // says so.
    w->inputNumber();
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("补录失败")));
}

TEST_F(WaybillHistoryWindowTest, DeletesExportsAndRemembersTheDoubleClickSetting)
{
    add("甲", "1");
    add("乙", "2");
    add("丙", "3");
    auto w = open();
    // Row 0 is 丙, the newest; the queued true confirms the delete, leaving 乙 and 甲 with a sum of 1
    // + 2 = 3.
    selectRow(*w, 0); // 丙
    home.answers().answer(true);
    w->deleteSelected();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(listed(*w), (QStringList{"乙", "甲"}));
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("总费用汇总:￥3"));

    // The export file's name starts with the fixed prefix and today's date, and the file exists on
    // disk.
    const QString file = w->exportList();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("快递单历史开票")
                                                      + QDate::currentDate().toString("yyyy-MM-dd")));
    EXPECT_TRUE(QFileInfo::exists(file));

    // deleteAll asks first: false keeps both rows, and true empties the table so the count label
    // shows 0.
    home.answers().answer(false);
    w->deleteAll();
    EXPECT_EQ(rows(), 2);
    home.answers().answer(true);
    w->deleteAll();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 0条记录)"));

    EXPECT_TRUE(child<QCheckBox>(w.get(), "ckDBLClick")->isChecked()); // nothing stored: ticked
    // Unticking stores 0 under KDDView_DBLOPEN at once, and a new window reads it back unticked.
    child<QCheckBox>(w.get(), "ckDBLClick")->setChecked(false);
    EXPECT_EQ(home.ctx().getINIConfigByname("KDDView_DBLOPEN"), QStringLiteral("0"));
    EXPECT_FALSE(child<QCheckBox>(open().get(), "ckDBLClick")->isChecked());
}

TEST_F(WaybillHistoryWindowTest, TrackingPageOnlyWithAServiceSiteAndEncoded)
{
    // The number and the template name both hold spaces, & or + to show that each is encoded in
    // the query.
    add("甲", "1", "SF 1&2+3", "2024-03-03 10:00:00", {}, QStringLiteral("顺丰&速运"));
    auto w = open();
    QList<QUrl> opened;
    w->setUrlOpener([&](const QUrl &u) { opened << u; });
    w->menuAction("N1")->trigger();
    EXPECT_TRUE(opened.isEmpty()); // no site set: nothing at all

    // With a service host set, the page is https on that host at /help/kddsearch, with the
    // template as typekey and the number as kddno.
    home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("service.example.com"));
    w->trackOnline();
    ASSERT_EQ(opened.size(), 1);
    const QUrl u = opened.first();
    EXPECT_EQ(u.scheme(), QStringLiteral("https"));
    EXPECT_EQ(u.host(), QStringLiteral("service.example.com"));
    EXPECT_EQ(u.path(), QStringLiteral("/help/kddsearch"));
    const QUrlQuery q(u);
    EXPECT_EQ(q.queryItemValue("typekey", QUrl::FullyDecoded), QStringLiteral("顺丰&速运"));
    EXPECT_EQ(q.queryItemValue("kddno", QUrl::FullyDecoded), QStringLiteral("SF 1&2+3"));
    EXPECT_EQ(q.queryItemValue("pname"), QStringLiteral("TVKQLT_CDHP"));
    // In the encoded form the space becomes %20, & becomes %26 and + becomes %2B, so the number
    // cannot split the query.
    EXPECT_TRUE(u.toString(QUrl::FullyEncoded).contains(QStringLiteral("kddno=SF%201%262%2B3&")));
}

TEST_F(WaybillHistoryWindowTest, OpensAStoredWaybillBackIntoTheFormWithEveryColumn)
{
    auto main = mainWindow();
    // A waybill is saved through the form so the history window has a row with charge 12; the form
    // then moves on to a new waybill with unsaved edits.
    main->runCommand("m_new_kdd");
    TfmCheckKDD *form = waybillForm(*main);
    ASSERT_NE(form, nullptr);
    form->setText("zdSKR", QStringLiteral("华东贸易公司"));
    form->setText("cbFromSite", QStringLiteral("上海"));
    form->setText("zdTiJi", QStringLiteral("0.5"));
    form->setText("edtMoney", QStringLiteral("12"));
    ASSERT_EQ(form->btSaveCheckClick(), TfmCheckKDD::SaveResult::Saved) << home.answers().messages().join('|').toStdString();
    const int n = form->runningNumber();
    form->btNewCheckClick();
    form->setText("cbFromSite", QStringLiteral("北京"));
    form->setText("zdTiJi", QStringLiteral("9"));

    auto w = open(main.get());
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("总费用汇总:￥12"));
    selectRow(*w, 0);
    // Opening the current row loads it into the waybill form in history mode and accepts the
    // window; the stored values replace the unsaved edits, and no queued answer is left over.
    w->openCurrent();
    form = waybillForm(*main);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(form->runningNumber(), n);
    EXPECT_TRUE(form->isHistory());
    EXPECT_EQ(form->text("cbFromSite"), QStringLiteral("上海"));
    EXPECT_EQ(form->text("zdTiJi"), QStringLiteral("0.5"));
    EXPECT_EQ(form->text("zdSKR"), QStringLiteral("华东贸易公司"));
    EXPECT_EQ(home.answers().pending(), 0);

    // Another kind of bill open: the clerk is asked to close it first.
    ASSERT_TRUE(main->closeAllForms());
    // A second bill command is registered whose form is a plain widget, and it is opened so that a
    // different bill is in the editor.
    main->setBillForm("m_new_zp", [](Tfm_Main &) -> QWidget * { return new QWidget; });
    main->runCommand("m_new_zp");
    auto again = open(main.get());
    // Answering false to the close question shows the close-first message and opens nothing;
    // answering true closes the other bill and opens the waybill, leaving one child.
    home.answers().answer(false);
    again->openCurrent();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("请先关闭正在编辑的单据模块！"));
    EXPECT_EQ(waybillForm(*main), nullptr);
    home.answers().answer(true);
    again->openCurrent();
    ASSERT_NE(waybillForm(*main), nullptr);
    EXPECT_EQ(main->openChildCount(), 1);
    EXPECT_EQ(waybillForm(*main)->text("zdTiJi"), QStringLiteral("0.5"));
    EXPECT_TRUE(main->closeAllForms());

    // With no rows listed, opening does nothing.
    home.db().exec(QStringLiteral("delete from DataKDDTable"));
    auto empty = open(main.get());
    // The table is empty now, so there is no current row to open.
    empty->openCurrent();
    EXPECT_EQ(main->openChildCount(), 0);
}

TEST_F(WaybillHistoryWindowTest, TheMenuCommandAndTheFormsOpenButtonOpenTheWindow)
{
    add("甲", "1");
    auto main = mainWindow();
    QStringList seen;
    // Schedules a zero-delay timer that fires once the modal window's loop runs: it records the
    // modal history window's title and count label, then rejects it so the call that showed it can
    // return.
    const auto closeNext = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *w = qobject_cast<TfmSearchKDD *>(QApplication::activeModalWidget())) {
                seen << w->windowTitle() + u':' + w->findChild<QLabel *>("Pjcount")->text();
                w->reject();
            }
        });
    };
    closeNext();
    // The menu command opens the window modally, and the form's open button opens the same window;
    // both list the one stored row.
    main->runCommand("mKDDSearch");
    main->runCommand("m_new_kdd");
    ASSERT_NE(waybillForm(*main), nullptr);
    closeNext();
    waybillForm(*main)->button("btOpenCheck")->click();
    EXPECT_EQ(seen, (QStringList{"快递单查询:( 共检索到 1条记录)", "快递单查询:( 共检索到 1条记录)"}));
    EXPECT_FALSE(home.answers().sawMessage(Tfm_Main::notAvailableMessage()));
    EXPECT_TRUE(main->closeAllForms()); // an untouched new waybill closes without a question
}
