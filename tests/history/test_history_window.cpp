// The history window on real tables: the list and its counts, the sort rule, the date tree,
// opening a bill back into its form (and printing it again), void, renumbering, recording
// numbers in advance, deleting, exporting and the main window's commands.

#include "../bills/BillFixture.h"
#include "support/TestSupport.h"

#include "bills/PrintSurface.h"
#include "bills/forms/BankBillStore.h"
#include "bills/forms/ui/TfmCheckZP.h"
#include "bills/history/ui/HistoryGrid.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "core/sheets/SheetReader.h"
#include "core/ui/Tfm_Main.h"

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
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Kind name shared by the template, its catalogue rows and the window that open() picks when no
// kind is given.
const QString kCheque = QStringLiteral("支票");

// Each test gets a fresh TempHome holding one cheque template and its controls. Windows, forms and
// the main window are built on demand from that home.
class HistoryWindowTest : public ::testing::Test {
protected:
    // Leaves template 12 as the only template. It gets one catalogue item and one placed control
    // for each control of chequeKind(), in that kind's order.
    void SetUp() override
    {
        Database &db = home.db();
        // Clearing first means forms and windows can only find template 12.
        clearTemplates(db);
        addTemplate(db, 12, kCheque, QStringLiteral("工行"),
                    {{"TWidth", 960}, {"THeight", 320}, {"PWidth", 2400}, {"PHeight", 800}});
        // i is both the catalogue position and the grid slot, eight to a row. For example, i=9
        // gives SrcX 115, SrcY 30, CtlX 350 and CtlY 150.
        int i = 0;
        for (const BillControlDef &c : chequeKind().controls) {
            const bool tick = c.type == BillControlType::Tick;
            const bool circle = c.type == BillControlType::Circle;
            // Tick controls become CHECKBOX, Circle controls SHAPE and all others TEXT. The final
            // flag is 1 for every control except circles and SelDate.
            addCatalogueItem(db, kCheque, c.code, i, tick ? QStringLiteral("CHECKBOX") : circle ? "SHAPE" : "TEXT",
                             !circle && c.code != u"SelDate" ? 1 : 0);
            addControl(db, 12, c.code,
                       {{"SrcX", (i % 8) * 115}, {"SrcY", (i / 8) * 30}, {"SrcW", 110}, {"SrcH", 24}, {"NeedShow", 1},
                        {"CtlX", 100 + (i % 8) * 250}, {"CtlY", 50 + (i / 8) * 100}});
            ++i;
        }
        // Gives template 12 a cfgDefaultMoney value in DMTable.
        insertRow(db, "DMTable", {{"CheckTypeID", 12}, {"DMName", "cfgDefaultMoney"}, {"DMValue", "人民币"}});
    }

    // One stored cheque; its running number.
    int addCheque(const QString &number, const QString &amount, const QString &status = QStringLiteral("已用"),
                  const QString &date = QStringLiteral("2024-03-15 00:00:00"), const QString &payee = {})
    {
        // Every cheque gets the same template kind and payment password, so later tests can look
        // for that password in the grid and in exports.
        insertRow(home.db(), "DataZPTable",
                  {{"票据编号", number}, {"金额", amount}, {"票据状态", status}, {"出票日期", date},
                   {"收款人全称", payee}, {"模板种类", "工行"}, {"支付密码", "778899"}});
        // The new row is found as the table's largest 流水号. That only names it while running
        // numbers are handed out in increasing order.
        return home.db().scalar("select max(流水号) from DataZPTable")->toInt();
    }
    int rows(const QString &where = "1=1")
    {
        // The where text is spliced into the SQL as written, so callers pass full conditions such
        // as "票据状态='作废'".
        return home.db().scalar("select count(*) from DataZPTable where " + where)->toInt();
    }

    // main may be null. Only a window given a main window can hand a bill on to a form there, as
    // the openCurrent tests need.
    std::unique_ptr<TfmSearchHistory> open(const char *kind = "支票", Tfm_Main *main = nullptr)
    {
        const HistoryWindowKind *k = findHistoryWindowKind(QString::fromUtf8(kind));
        EXPECT_NE(k, nullptr);
        auto w = std::make_unique<TfmSearchHistory>(home.ctx(), *k, main);
        w->setOpenExports(false);
        return w;
    }
    // A missing widget fails the test with its object name, but null is still returned to the
    // caller.
    template <class T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString label(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }
    // Running numbers in list order.
    static QList<int> listed(TfmSearchHistory &w)
    {
        // The grid reads rows as it scrolls; ALongListIsReadAsItScrollsButCountedWhole shows
        // rowCount below the table size. So all rows are fetched before reading every row.
        w.grid()->fetchAllRows();
        QList<int> out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, "流水号").toInt();
        return out;
    }
    static void selectRows(TfmSearchHistory &w, const QList<int> &rowNumbers)
    {
        // Rows are given by position in list order, not by running number. Whole rows are added to
        // an empty selection.
        w.grid()->clearSelection();
        for (int r : rowNumbers)
            w.grid()->selectionModel()->select(w.grid()->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The main window has a fixed screen and a single PDF printer. Its m_new_zp factory ties each
    // cheque form to the fixture's surface, so printed texts can be recorded and compared.
    std::unique_ptr<Tfm_Main> mainWindow()
    {
        Tfm_Main::Options o;
        o.screen = QSize(1280, 800);
        o.printers = QStringList{"PDF"};
        auto main = std::make_unique<Tfm_Main>(home.ctx(), o);
        main->setBillForm("m_new_zp", [this](Tfm_Main &m) -> QWidget * {
            auto *f = TfmCheckZP::create(m.ctx());
            // create can give null. Only a real form is given the surface.
            if (f)
                f->setPrintSurface(&surface);
            return f;
        });
        return main;
    }
    static TfmCheckZP *chequeForm(Tfm_Main &main)
    {
        const auto subs = main.mdiArea()->subWindowList();
        // Returns null when no subwindow is open or the first one holds something other than a
        // cheque form.
        return subs.isEmpty() ? nullptr : qobject_cast<TfmCheckZP *>(subs.first()->widget());
    }

    // Temporary home with its database, context and the queued answers and recorded messages that
    // the tests drive.
    TempHome home;
    // Collects each text a cheque form prints together with its position; tests read it with
    // texts() and empty it with clear().
    RecordingSurface surface{254, 254, 0};
};

} // namespace

TEST_F(HistoryWindowTest, ListsWithCountAndExactSumAndRunsAStatementOnlyWhenItChanged)
{
    // Three amounts of 0.10 must sum to exactly ￥0.30. Adding 0.1 three times in binary floating
    // point gives 0.30000000000000004.
    for (const char *a : {"0.10", "0.10", "0.10"})
        addCheque("N", a);
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("支票查询"));
    EXPECT_EQ(w->runner().runs(), 1); // the opening lists every bill
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 3条记录)"));
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("金额汇总:￥0.30"));
    EXPECT_TRUE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
    EXPECT_FALSE(child<QDateEdit>(w.get(), "Date1")->isEnabled());

    w->btQurClick();
    EXPECT_EQ(w->runner().runs(), 1); // unchanged filters: not run again
    // Refresh runs the statement again even though no filter changed.
    w->menuAction("nRefresh")->trigger();
    EXPECT_EQ(w->runner().runs(), 2);

    // A date range lists its bills; a reversed range is refused and not remembered, so
    // ticking "不限日期" afterwards lists every bill again.
    addCheque("N", "5", QStringLiteral("已用"), QStringLiteral("2023-01-05 00:00:00"));
    // March 1–20 2024 takes in the three 2024-03-15 cheques and leaves out the 2023 one, so 3 of 4
    // are listed.
    child<QDateEdit>(w.get(), "Date1")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(w.get(), "Date2")->setDate(QDate(2024, 3, 20));
    EXPECT_FALSE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked()); // a changed date unticks it
    w->btQurClick();
    EXPECT_EQ(w->runner().runs(), 3);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 3条记录)"));
    // Start after end: a message is shown and nothing runs. The bad range is not kept, so the next
    // query sees only the ticked box.
    child<QDateEdit>(w.get(), "Date1")->setDate(QDate(2024, 3, 20));
    child<QDateEdit>(w.get(), "Date2")->setDate(QDate(2024, 3, 1));
    w->btQurClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("日期选择有误:\"2024-03-20>2024-03-01\""));
    EXPECT_EQ(home.answers().asked().back().caption, QStringLiteral("日期输入"));
    EXPECT_EQ(w->runner().runs(), 3);
    // Ticking 不限日期 counts as a change, so the statement runs and lists all four: 0.10×3 + 5 =
    // 5.30.
    child<QCheckBox>(w.get(), "ckNomatterRQ")->setChecked(true);
    w->btQurClick();
    EXPECT_EQ(w->runner().runs(), 4);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 4条记录)"));
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("金额汇总:￥5.30"));

    // Amount bounds: a bad one shows "非法数字" on red and adds nothing.
    auto *from = child<QLineEdit>(w.get(), "edtJEFrom");
    auto *to = child<QLineEdit>(w.get(), "edtJETo");
    // The lower bound is not a number and is replaced by the marker on red. The upper bound 1
    // still applies, shown on yellow like any active filter: 0.10×3 stay, the 5 is dropped, which
    // gives 3.
    from->setText("1.2.3");
    to->setText("1");
    w->btQurClick();
    EXPECT_EQ(from->text(), QStringLiteral("非法数字"));
    EXPECT_EQ(from->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(to->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 3条记录)"));
    // Clearing empties both bounds and sets the colours back to white.
    child<QPushButton>(w.get(), "btClearJe")->click();
    EXPECT_EQ(from->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(to->text().isEmpty());
}

TEST_F(HistoryWindowTest, FiltersDateTreeAndTheChequesSortFlip)
{
    // Two bills dated today at 10:00 fall in the date tree's last-week node; the 2001 bill does
    // not.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd 10:00:00");
    const int a = addCheque("A1", "30", "已用", today, "华东贸易");
    const int b = addCheque("B2", "200", "已用", "2001-01-01 00:00:00", "西北公司");
    const int c = addCheque("A3", "100", "已用", today, "华南公司");
    auto w = open();
    // Before any title click, cheques are listed in insertion order.
    EXPECT_EQ(listed(*w), (QList<int>{a, b, c}));

    // The padded " 华 " is trimmed to 华, which matches 华东贸易 and 华南公司 but not 西北公司.
    child<QLineEdit>(w.get(), "filterSKR")->setText(" 华 ");
    w->btQurClick();
    EXPECT_EQ(listed(*w), (QList<int>{a, c}));
    EXPECT_EQ(child<QLineEdit>(w.get(), "filterSKR")->text(), QStringLiteral("华")); // trimmed, written back
    EXPECT_EQ(child<QLineEdit>(w.get(), "filterSKR")->palette().color(QPalette::Base), QColor(Qt::yellow));

    // A title click lists by that column descending, the next query ascending (text order).
    w->sortByColumn(QStringLiteral("金额"));
    // Amounts sort as text, so descending puts "30" (a) before "100" (c). The next query flips to
    // ascending: "100" before "30", giving c then a.
    EXPECT_EQ(listed(*w), (QList<int>{a, c}));
    EXPECT_TRUE(w->query().sortDirection() == QStringLiteral("DESC"));
    w->btQurClick();
    EXPECT_EQ(listed(*w), (QList<int>{c, a}));
    // An unknown column name changes nothing. The three rows are still there.
    w->sortByColumn(QStringLiteral("金额; drop table DataZPTable")); // not a column: ignored
    EXPECT_EQ(rows(), 3);

    // The date tree clears the filters, then lists the days it names.
    w->dateNodeClicked(HistoryDateNode::LastWeek);
    EXPECT_TRUE(child<QLineEdit>(w.get(), "filterSKR")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
    EXPECT_EQ(child<QDateEdit>(w.get(), "Date1")->date(), QDate::currentDate().addDays(-6));
    EXPECT_EQ(w->grid()->rowCount(), 2);
    const int runs = w->runner().runs();
    // OtherDate only shows its hint and moves Date1 back 548 days. The run count stays the same.
    w->dateNodeClicked(HistoryDateNode::OtherDate);
    EXPECT_EQ(home.answers().lastMessage(), kOtherDateHint);
    EXPECT_EQ(child<QDateEdit>(w.get(), "Date1")->date(), QDate::currentDate().addDays(-548));
    EXPECT_EQ(w->runner().runs(), runs); // only sets the dates

    // The other kinds list by 流水号, always descending.
    insertRow(home.db(), "DataJZDTable", {{"票据编号", "J1"}});
    insertRow(home.db(), "DataJZDTable", {{"票据编号", "J2"}});
    auto slip = open("进账单");
    EXPECT_EQ(slip->grid()->value(0, "票据编号").toString(), QStringLiteral("J2"));
    slip->btQurClick();
    EXPECT_EQ(slip->grid()->value(0, "票据编号").toString(), QStringLiteral("J2"));
}

TEST_F(HistoryWindowTest, EachKindHasItsOwnFiltersAndCommands)
{
    // One row per kind: window caption, export title, whether the second account filter shows,
    // whether the void and record buttons exist, and which renumbering menu item it has.
    const struct {
        const char *kind, *caption, *exportTitle;
        bool second, voids, records;
        const char *menu; // the renumbering menu item, or ""
    } cases[] = {
        {"支票", "支票查询", "支票历史开票", true, true, true, "nModifyNO"},
        {"进账单", "进账单查询", "进账单历史开票", true, false, false, ""},
        {"电汇单", "电汇单查询", "电汇单历史开票", true, true, true, "N3"},
        {"缴款单", "现金缴款单查询", "缴款单历史开票", false, false, false, ""},
        {"境外汇款申请书", "境外汇款申请书查询", "境外汇款申请书历史开票", true, true, false, ""},
        {"承兑汇票", "承兑汇票查询", "承兑汇票历史开票", true, true, false, "nWriteNO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = open(c.kind);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->kind().exportTitle, QString::fromUtf8(c.exportTitle));
        // isHidden is used because the window is never shown, and isVisible would be false for
        // every child.
        EXPECT_EQ(!child<QLineEdit>(w.get(), "filterOutBankAcct")->isHidden(), c.second);
        // For kinds without the void or record command, the button is never created, so findChild
        // gives null.
        EXPECT_EQ(w->findChild<QPushButton *>("btFailedSelects") != nullptr, c.voids);
        EXPECT_EQ(w->findChild<QPushButton *>("btRecordNOs") != nullptr, c.records);
        if (*c.menu) {
            EXPECT_NE(w->menuAction(QString::fromLatin1(c.menu)), nullptr);
        }
        // Opening any kind lists once.
        EXPECT_EQ(w->runner().runs(), 1);
    }
}

TEST_F(HistoryWindowTest, VoidingColoursTheRowsAndTheChequeFormRefusesToSaveOverThem)
{
    // V1 and V2 are used, V3 is already void and V4 is unused. In list order they are rows 0 to 3.
    const int first = addCheque("V1", "10");
    addCheque("V2", "20");
    addCheque("V3", "30", "作废"); // already void: not counted again
    addCheque("V4", "40", "未用");
    auto main = mainWindow();

    // An unused bill opens editable in the cheque form.
    auto w = open("支票", main.get());
    // Row 3 is V4, the unused bill. Opening it accepts the window and gives an editable form, not
    // a history one.
    w->grid()->setCurrentIndex(w->grid()->model()->index(3, 0));
    w->openCurrent();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    TfmCheckZP *form = chequeForm(*main);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isHistory());
    const int unused = form->runningNumber();

    auto v = open("支票", main.get());
    // Row 2 is V3, already void, so it counts as 0 voided.
    selectRows(*v, {2});
    v->voidSelected();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("成功作废0条记录！")); // void already
    // V1, V2 and V4 become void, which makes all four rows void.
    selectRows(*v, {0, 1, 3});
    v->voidSelected();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("成功作废3条记录！"));
    EXPECT_EQ(rows("票据状态='作废'"), 4);
    // Each void row is painted red with white text, shown here on column 1.
    for (int r = 0; r < 4; ++r) {
        const QModelIndex i = v->grid()->model()->index(r, 1);
        EXPECT_EQ(i.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    }
    v->grid()->clearSelection();
    // With nothing selected, only a message is shown.
    v->voidSelected();
    EXPECT_EQ(home.answers().lastMessage(), kVoidNothingSelected);

    // The form that had the unused bill open refuses to save over it now.
    form->setText("zdYT", QStringLiteral("改"));
    form->btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("支票已经作废,保存失败！"));
    EXPECT_EQ(rows("用途='改'"), 0);
    // Opened again from the history it is history: only a copy may be saved.
    auto again = open("支票", main.get());
    // Row 0 (V1) is loaded into the same form, which switches to history mode and again refuses to
    // save.
    again->grid()->setCurrentIndex(again->grid()->model()->index(0, 0));
    again->openCurrent();
    EXPECT_EQ(form->runningNumber(), first);
    EXPECT_TRUE(form->isHistory());
    form->btSaveCheckClick();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("历史单据不能保存，请点击[复制]后,再保存为新单据！"));
    // V4 keeps its void status after the refused saves.
    EXPECT_EQ(rows("流水号=" + QString::number(unused) + " and 票据状态='作废'"), 1);
    // Queues a no as the answer to the next question, which closing the forms may ask.
    home.answers().answer(false);
    main->closeAllForms();
}

TEST_F(HistoryWindowTest, AReopenedChequePrintsAsItFirstDid)
{
    auto main = mainWindow();
    // The form comes from the factory set in mainWindow(), so its prints land on the fixture's
    // surface.
    main->runCommand("m_new_zp");
    TfmCheckZP *form = chequeForm(*main);
    ASSERT_NE(form, nullptr);
    form->setText("zdInComp", QStringLiteral("华东贸易公司"));
    form->setText("zdYT", QStringLiteral("货款"));
    form->setIssueDate(QDate(2024, 5, 20));
    // setJEXX returns false when the amount is rejected. This run needs the amount accepted.
    ASSERT_TRUE(form->setJEXX(QStringLiteral("1234.5")));
    form->btPrintAndSaveClick();
    ASSERT_EQ(rows(), 1);
    const auto firstPrint = surface.texts();
    ASSERT_FALSE(firstPrint.empty());
    home.answers().answer(false); // the next bill the form made from this one is not kept
    ASSERT_TRUE(main->closeAllForms());
    // Emptying the surface means the reprint is compared on its own.
    surface.clear();

    auto w = open("支票", main.get());
    // No row is chosen; with a single stored bill the window opens that one.
    w->openCurrent();
    form = chequeForm(*main);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isHistory());
    ASSERT_TRUE(form->btPrint1Click());
    const auto reprint = surface.texts();
    ASSERT_EQ(reprint.size(), firstPrint.size());
    // Each printed text must match the first print in order, text and both coordinates.
    for (size_t i = 0; i < reprint.size(); ++i) {
        EXPECT_EQ(reprint[i].text, firstPrint[i].text) << i;
        EXPECT_EQ(reprint[i].x, firstPrint[i].x) << i;
        EXPECT_EQ(reprint[i].y, firstPrint[i].y) << i;
    }
    EXPECT_TRUE(main->closeAllForms());
}

TEST_F(HistoryWindowTest, OpeningWhileAnotherBillWindowIsOpenAsksToCloseIt)
{
    addCheque("O1", "10");
    auto main = mainWindow();
    // A plain label stands for another open bill window.
    main->openChild(new QLabel(QStringLiteral("进账单")));
    auto w = open("支票", main.get());
    w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));
    // Answering no leaves the label open. Both messages are shown, the window is not accepted and
    // no cheque form appears.
    home.answers().answer(false);
    w->openCurrent();
    EXPECT_EQ(home.answers().messages().mid(home.answers().messages().size() - 2),
              (QStringList{kOpenCloseQuestion, kOpenCloseFirst}));
    EXPECT_EQ(main->openChildCount(), 1);
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(chequeForm(*main), nullptr);

    // Answering yes closes the label and opens the cheque form in its place, so the count stays at
    // 1. The form shows row 0's running number.
    home.answers().answer(true);
    w->openCurrent();
    EXPECT_EQ(main->openChildCount(), 1);
    ASSERT_NE(chequeForm(*main), nullptr);
    EXPECT_EQ(chequeForm(*main)->runningNumber(), w->grid()->value(0, "流水号").toInt());
    EXPECT_TRUE(main->closeAllForms());
}

TEST_F(HistoryWindowTest, RecordsNumberRangesAndRefusesDuplicates)
{
    auto w = open();
    // The record button shows the number panel.
    child<QPushButton>(w.get(), "btRecordNOs")->click();
    auto *panel = child<QWidget>(w.get(), "panelImport");
    EXPECT_FALSE(panel->isHidden());
    // 1 to 101 is 101 numbers, one over the limit of 100, so nothing is written.
    child<QLineEdit>(w.get(), "edtBH1")->setText("1");
    child<QLineEdit>(w.get(), "edtBH2")->setText("101");
    child<QLineEdit>(w.get(), "edtQianZhui")->setText("A");
    // The default length of 8 pads the digits after the prefix: 1 becomes "A" + "00000001".
    EXPECT_EQ(child<QSpinBox>(w.get(), "CtlLen")->value(), 8);
    child<QComboBox>(w.get(), "cbCompany")->setEditText(QStringLiteral("本公司"));
    child<QComboBox>(w.get(), "cbKHH")->setEditText(QStringLiteral("工行城东支行"));
    child<QComboBox>(w.get(), "cbZH")->setEditText(QStringLiteral("6222"));
    w->startRecording();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("一次不能导入超过100张！"));
    EXPECT_EQ(rows(), 0);

    // 1 to 100 is exactly 100. All are written as unused bills with amount 0, the panel is hidden
    // and the count label is refreshed.
    child<QLineEdit>(w.get(), "edtBH2")->setText("100");
    w->startRecording();
    EXPECT_EQ(home.answers().lastMessage(), kRecordDone);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(rows(), 100);
    EXPECT_EQ(rows("票据状态='未用' and 金额='0' and 出票人全称='本公司' and 付款行名称='工行城东支行' and 出票人账号='6222'"),
              100);
    EXPECT_EQ(home.db().column("select 票据编号 from DataZPTable order by 流水号").mid(0, 2),
              (QStringList{"A00000001", "A00000002"}));
    EXPECT_EQ(rows("票据编号='A00000100'"), 1);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 100条记录)"));

    // A number recorded already is refused with its message; the others are written.
    child<QLineEdit>(w.get(), "edtBH1")->setText("100");
    child<QLineEdit>(w.get(), "edtBH2")->setText("101");
    // Clearing first leaves only this run's messages to compare.
    home.answers().clear();
    w->startRecording();
    EXPECT_EQ(home.answers().messages(),
              (QStringList{recordFailedMessage("A00000100", {}), kRecordDone}));
    EXPECT_EQ(rows("票据编号='A00000100'"), 1);
    EXPECT_EQ(rows("票据编号='A00000101'"), 1);

    // The wire transfer's recorded rows take the bank into its own column.
    auto dhd = open("电汇单");
    child<QLineEdit>(dhd.get(), "edtBH1")->setText("7");
    child<QLineEdit>(dhd.get(), "edtBH2")->setText("7");
    child<QComboBox>(dhd.get(), "cbKHH")->setEditText(QStringLiteral("农行"));
    dhd->startRecording();
    EXPECT_EQ(home.db().scalar("select 出票人开户行 from DataDHDTable where 票据编号='00000007'")->toString(),
              QStringLiteral("农行"));
}

TEST_F(HistoryWindowTest, RenumbersOneBillOrSeveralDrafts)
{
    const int one = addCheque("OLD", "1");
    auto w = open();
    w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));
    // The queued text answers the prompt, whose default is the old number. It holds a quote and
    // SQL, is stored exactly as typed, and the table stays intact.
    home.answers().answer("NEW'; drop table DataZPTable; --");
    w->menuAction("nModifyNO")->trigger();
    const auto &asked = home.answers().asked();
    // The prompt is the second-to-last question recorded; the last is the success message.
    EXPECT_EQ(asked[asked.size() - 2].text, QStringLiteral("输入新的票据编号"));
    EXPECT_EQ(asked[asked.size() - 2].defaultValue, QStringLiteral("OLD"));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("成功修改票据编号."));
    EXPECT_EQ(home.db().scalar("select 票据编号 from DataZPTable where 流水号=?", {one})->toString(),
              QStringLiteral("NEW'; drop table DataZPTable; --"));

    // D0 to D3 get rising running numbers. The draft window lists newest first, so rows 0 to 3 are
    // D3, D2, D1, D0.
    for (int i = 0; i < 4; ++i)
        insertRow(home.db(), "DataCDHPTable", {{"票据编号", QString("D%1").arg(i)}});
    auto d = open("承兑汇票"); // listed newest first
    // Numbers are given in selection order, and the run of digits counts up at its own width. Row
    // 3 (D0) gets AB0012C, row 1 (D2) AB0013C and row 2 (D1) AB0014C, while D3 is untouched.
    selectRows(*d, {3, 1, 2});
    home.answers().answer("AB0012C");
    d->menuAction("nWriteNO")->trigger();
    EXPECT_EQ(home.db().column("select 票据编号 from DataCDHPTable order by 流水号"),
              (QStringList{"AB0012C", "AB0014C", "AB0013C", "D3"}));
    // A 30-digit draft number carries over without overflow.
    selectRows(*d, {0, 1});
    // Rows 0 and 1 are now D3 and D2. D3 takes the thirty nines and D2 gets a one followed by
    // thirty zeros: the carry adds a digit instead of wrapping round.
    home.answers().answer("999999999999999999999999999999");
    d->menuAction("nWriteNO")->trigger();
    EXPECT_EQ(home.db().column("select 票据编号 from DataCDHPTable order by 流水号 desc").mid(0, 2),
              (QStringList{"999999999999999999999999999999", "1000000000000000000000000000000"}));
}

TEST_F(HistoryWindowTest, DeletesSelectedListedAndAll)
{
    for (int i = 0; i < 6; ++i)
        addCheque(QString("X%1").arg(i), "1", "已用", "2024-03-15 00:00:00", i < 3 ? "甲" : "乙");
    auto w = open();
    // Rows 0 and 1 (X0, X1) are deleted after a yes, and the count label follows.
    selectRows(*w, {0, 1});
    home.answers().answer(true);
    w->deleteSelected();
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 4条记录)"));

    // Only X3 to X5 are listed, and deleteListed removes just those, leaving X2.
    child<QLineEdit>(w.get(), "filterSKR")->setText("乙");
    w->btQurClick();
    home.answers().answer(true);
    w->deleteListed();
    EXPECT_EQ(rows(), 1);

    // A no keeps everything. A yes then empties the table, reports one deleted row and disables
    // both delete buttons.
    home.answers().answer(false);
    w->deleteAll();
    EXPECT_EQ(rows(), 1);
    home.answers().answer(true);
    w->deleteAll();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("清空成功！共删除1条记录"));
    EXPECT_FALSE(child<QPushButton>(w.get(), "DelAll")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w.get(), "del")->isEnabled());
}

TEST_F(HistoryWindowTest, ThePaymentPasswordIsMaskedAndNeverExported)
{
    addCheque("P1", "12.5");
    auto w = open();
    const int pw = w->grid()->columnOf("支付密码");
    ASSERT_GE(pw, 0);
    // The grid shows six asterisks in place of the stored password.
    EXPECT_EQ(w->grid()->model()->index(0, pw).data().toString(), QStringLiteral("******"));
    // The file name starts with the kind's export title followed by today's date.
    const QString path = w->exportList();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(
        QStringLiteral("支票历史开票") + QDate::currentDate().toString("yyyy-MM-dd")));
    const auto sheet = readSheetFile(path);
    ASSERT_TRUE(sheet.has_value());
    // A header row and one data row; neither the password column nor its value is in the sheet.
    ASSERT_EQ(sheet->rowCount(), 2);
    EXPECT_FALSE(sheet->rows[0].contains(QStringLiteral("支付密码")));
    EXPECT_TRUE(sheet->rows[0].contains(QStringLiteral("票据编号")));
    EXPECT_FALSE(sheet->rows[1].contains(QStringLiteral("778899")));
    EXPECT_TRUE(sheet->rows[1].contains(QStringLiteral("P1")));
    EXPECT_FALSE(w->grid()->isColumnHidden(pw)); // the grid still shows the column
}

TEST_F(HistoryWindowTest, ALongListIsReadAsItScrollsButCountedWhole)
{
    // The lambda returns false at the first failed insert, so the transaction does not commit.
    ASSERT_TRUE(home.db().transaction([&](QString *err) {
        for (int i = 0; i < 3000; ++i)
            if (!home.db().exec("insert into DataZPTable (票据编号,金额,票据状态) values(?,?,?)",
                                {QString::number(i), "0.01", "已用"}, err))
                return false;
        return true;
    }));
    auto w = open();
    // Fewer rows than stored are read at first, yet the count and sum cover the whole table:
    // 3000×0.01 = 30.00.
    EXPECT_LT(w->grid()->rowCount(), 3000);
    EXPECT_EQ(label(w.get(), "Pjcount"), QStringLiteral("( 共检索到 3000条记录)"));
    EXPECT_EQ(label(w.get(), "lbSumMoney"), QStringLiteral("金额汇总:￥30.00"));
    // Deleting the listed rows takes every one, not only those read so far.
    home.answers().answer(true);
    // deleteListed removes all 3000 rows, not only those read so far.
    w->deleteListed();
    EXPECT_EQ(rows(), 0);
}

TEST_F(HistoryWindowTest, TheDoubleClickSettingIsKeptPerKind)
{
    // Each kind keeps its own key (ZPView_DBLOPEN for cheques, JZDView_DBLOPEN for 进账单). A stored
    // 0 unticks the box, and each toggle writes the new value at once.
    home.ctx().setINIConfigByname("ZPView_DBLOPEN", "0");
    auto w = open();
    auto *box = child<QCheckBox>(w.get(), "ckDBLClick");
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    EXPECT_EQ(home.ctx().getINIConfigByname("ZPView_DBLOPEN"), QStringLiteral("1"));
    // No key is stored for 进账单, so its box starts ticked.
    auto slip = open("进账单"); // nothing stored: ticked
    EXPECT_TRUE(child<QCheckBox>(slip.get(), "ckDBLClick")->isChecked());
    child<QCheckBox>(slip.get(), "ckDBLClick")->setChecked(false);
    EXPECT_EQ(home.ctx().getINIConfigByname("JZDView_DBLOPEN"), QStringLiteral("0"));
}

TEST_F(HistoryWindowTest, TheHistoryCommandsAndTheFormsOpenButtonOpenTheWindow)
{
    auto main = mainWindow();
    installBillHistoryCommands(*main);
    QStringList seen;
    // Each command runs a modal window and only returns once it closes. The zero timer fires
    // inside that loop, records the title and rejects the window. It fires once, so it is queued
    // again before every command.
    const auto closeNext = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *w = qobject_cast<TfmSearchHistory *>(QApplication::activeModalWidget())) {
                seen << w->windowTitle();
                w->reject();
            }
        });
    };
    // All six history commands open their windows in this order.
    for (const char *command : {"mZPSearch", "mJZDSearch", "mDHDSearch", "mJKDSearch", "mJWHSearch", "mCDHPSearch"}) {
        closeNext();
        main->runCommand(command);
    }
    EXPECT_EQ(seen, (QStringList{"支票查询", "进账单查询", "电汇单查询", "现金缴款单查询", "境外汇款申请书查询",
                                 "承兑汇票查询"}));
    main->runCommand("m_new_zp");
    ASSERT_NE(chequeForm(*main), nullptr);
    closeNext();
    // The form's open button opens the history window too, which makes seven titles.
    chequeForm(*main)->button("btOpenCheck")->click();
    EXPECT_EQ(seen.size(), 7);
    EXPECT_TRUE(main->closeAllForms());
}
