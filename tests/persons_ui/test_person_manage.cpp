// The address book window: picking, searching, the group tree, the default issuer, deleting.

#include "PersonsUiFixture.h"

#include "core/Lookups.h"
#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"
#include "express/persons/ui/AddressBook.h"
#include "express/persons/ui/Tfm_PersonManage.h"
#include "express/persons/ui/Tfrm_PersonInfo.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillet;
using namespace quillet::test;

namespace {

// Short aliases for the two party kinds that the tests pass to party(), openFor() and
// pickPerson().
const QString Own = PersonKind::Own;
const QString Other = PersonKind::Counterparty;

// Clicks the push button with object name `button`. ASSERT_TRUE inside a void helper returns only
// from this helper, so a missing button fails the test while the caller carries on.
void click(QWidget *window, const char *button)
{
    auto *b = window->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

// Reads the caption of tab 0 of the window's first tab bar. The tests compare it with the current
// filter, written as the node path in 【】 brackets.
QString tab(const Tfm_PersonManage &w)
{
    return w.findChild<QTabBar *>()->tabText(0);
}

// Walks the group tree along a backslash-separated path of captions, taking the first item at each
// level whose column 0 text equals the segment, and returns null as soon as a segment is not
// found. For example, "[按地区分组]\\广东省" finds the top-level heading first, then its child 广东省.
QTreeWidgetItem *node(const Tfm_PersonManage &w, const QString &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &caption : path.split(u'\\')) {
        QTreeWidgetItem *next = nullptr;
        // Before the first segment there is no parent item, so the top-level items are searched
        // instead of children.
        const int n = item ? item->childCount() : w.tree()->topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem *c = item ? item->child(i) : w.tree()->topLevelItem(i);
            if (c->text(0) == caption)
                next = c;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Returns the captions of the direct children of the node at `path`, in tree order. The loop guard
// on n makes an unknown path give an empty list.
QStringList children(const Tfm_PersonManage &w, const QString &path)
{
    QStringList out;
    const QTreeWidgetItem *n = node(w, path);
    for (int i = 0; n && i < n->childCount(); ++i)
        out << n->child(i)->text(0);
    return out;
}

// Types the keyword into KeyEdit and presses Return, the way a clerk starts a search.
void search(Tfm_PersonManage &w, const QString &keyword)
{
    auto *edit = w.findChild<QLineEdit *>("KeyEdit");
    edit->setText(keyword);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Returns a sorted copy, so comparisons do not depend on the grid's row order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Main-window options with a fixed screen size and one printer name, so these tests do not take
// either from the machine they run on.
Tfm_Main::Options screen()
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    return o;
}

} // namespace

// The callback given to whenModal drives the modal window that pickPerson shows; pickPerson's
// result is what that callback chose.
TEST(PersonManage, PickerReturnsTheDoubleClickedPartyAndNothingWhenClosed)
{
    Book b;
    b.add(party("甲方公司", Own));
    // The picked record is later compared whole with the stored row, so the name with a quote, the
    // bank account and the handset must all survive the round trip.
    TPerson partner = party("O'Brien 贸易", Other, "广东省", "深圳市福田区");
    partner.BankAcct = "6222020200112233445";
    partner.Handset = "13800138000";
    const int partnerId = b.add(partner);
    b.add(party("乙方客户", Other));

    whenModal([](QWidget *w) {
        auto *window = qobject_cast<Tfm_PersonManage *>(w);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->selectionMode());
        EXPECT_EQ(window->windowTitle(), "选择收款单位");
        EXPECT_EQ(tab(*window), "【往来单位】");
        // The counterparty kind hides the own party "甲方公司", so two of the three parties are
        // listed.
        ASSERT_EQ(sorted(names(window->grid())), QStringList({"O'Brien 贸易", "乙方客户"}));
        DbGrid *grid = window->grid();
        const QModelIndex cell = grid->model()->index(rowOf(grid, "O'Brien 贸易"), 1);
        // A real double click starts with a click.
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        // A single click already puts the current party into the title, before the double click
        // picks it.
        EXPECT_EQ(window->windowTitle(), "选择单位-当前选中:O'Brien 贸易");
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    });
    const auto picked = pickPerson(b.home.ctx(), nullptr, Other, "选择收款单位");
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, b.stored(partnerId));

    // Closing the window without picking gives no value, even with a row selected.
    whenModal([](QWidget *w) {
        auto *window = qobject_cast<Tfm_PersonManage *>(w);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->grid()->rowCount(), 3); // any other kind lists everyone
        window->grid()->selectRow(0);
        window->close();
    });
    // "全部" is neither kind, so nothing is filtered and all three parties are listed.
    EXPECT_FALSE(pickPerson(b.home.ctx(), nullptr, "全部", {}).has_value());
}

TEST(PersonManage, SearchTakesHostileTextLiterally)
{
    Book b;
    b.add(party("O'Brien 公司", Other));
    TPerson cotton = party("100% 纯*棉", Own);
    cotton.InputCode = "ab_c";
    b.add(cotton);
    TPerson look = party("abxc 公司", Own);
    look.InputCode = "abxc";
    b.add(look);
    b.add(party("张三商店", Other, {}, "O'Brien 路 7 号"));

    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});
    // Each keyword with the names it must list. "'" finds one party by its name and one by its
    // address. "b_c" finds the input code ab_c but not abxc, so _ is no single-character wildcard.
    // The SQL-shaped keyword finds nothing. A lower-case keyword still finds the mixed-case name.
    const struct {
        const char *keyword;
        QStringList found;
    } cases[] = {
        {"'", {"O'Brien 公司", "张三商店"}},
        {"%", {"100% 纯*棉"}},
        {"*", {"100% 纯*棉"}},
        {"b_c", {"100% 纯*棉"}},
        {"') or ('1'='1", {}},
        {"o'brien 公", {"O'Brien 公司"}},
    };
    for (const auto &c : cases) {
        search(w, QString::fromUtf8(c.keyword));
        EXPECT_EQ(sorted(names(w.grid())), sorted(c.found)) << c.keyword;
    }

    // A keyword searches both kinds: the kind filter is dropped.
    w.openFor(Other);
    // Under the counterparty filter two parties are listed; the keyword search below also finds
    // the own party "abxc 公司".
    EXPECT_EQ(w.grid()->rowCount(), 2);
    search(w, "公司");
    EXPECT_EQ(sorted(names(w.grid())), QStringList({"O'Brien 公司", "abxc 公司"}));
    // edtZHType holds the kind filter; the keyword search leaves it empty.
    EXPECT_TRUE(w.findChild<QLineEdit *>("edtZHType")->text().isEmpty());

    // The exact search: a column from the list, "等于" compares the whole text.
    click(&w, "btShowAdv");
    auto *column = w.findChild<QComboBox *>("Column1");
    // The ID and 排序 columns are not offered for the exact search.
    EXPECT_EQ(column->findText("ID"), -1);
    EXPECT_EQ(column->findText("排序"), -1);
    // The answers are cleared so lastMessage comes from this click and not from an earlier one.
    b.home.answers().clear();
    click(&w, "btAdvQur");
    EXPECT_EQ(b.home.answers().lastMessage(), "请选择要查询的列.");
    column->setCurrentIndex(column->findText("全称"));
    click(&w, "btAdvQur");
    EXPECT_EQ(b.home.answers().lastMessage(), "请输入精确查询的关键字");
    // The key has spaces around it, and the equal match still finds the party.
    w.findChild<QLineEdit *>("key1")->setText(" O'Brien 公司 ");
    w.findChild<QWidget *>("rbEqual")->setProperty("checked", true);
    click(&w, "btAdvQur");
    EXPECT_EQ(names(w.grid()), QStringList({"O'Brien 公司"}));
}

TEST(PersonManage, TreeNodesFilterTheList)
{
    Book b;
    // Regions come from the province, and a region node also matches a party whose address
    // contains it.
    b.add(party("广州一厂", Own, "广东省"));
    b.add(party("北方仓库", Other, "北京市", "广东省佛山市收转")); // found by its address
    // A province and a group of blanks only make no node under either heading.
    b.add(party("空白省份", Other, "  ", {}, "  "));
    b.add(party("上海客户", Other, "上海市", {}, "客户A"));
    // The default issuer group gets its own node and is not listed under the other groups.
    b.add(party("总公司", Own, {}, {}, kDefaultIssuerGroup));
    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});

    // Region children are the distinct non-blank provinces, in sorted order.
    EXPECT_EQ(children(w, "[按地区分组]"), QStringList({"上海市", "北京市", "广东省"}));
    EXPECT_EQ(children(w, "[按其他分组]"), QStringList({"客户A"}));

    const struct {
        const char *path;
        QStringList listed;
        const char *tab;
    } cases[] = {
        {"[按地区分组]\\广东省", {"北方仓库", "广州一厂"}, "【[按地区分组]\\广东省】"},
        {"[按其他分组]\\客户A", {"上海客户"}, "【[按其他分组]\\客户A】"},
        {"默认出票人", {"总公司"}, "【默认出票人】"},
        {"我方单位", {"广州一厂", "总公司"}, "【我方单位】"},
        {"全部分组", {"上海客户", "北方仓库", "广州一厂", "总公司", "空白省份"}, "【全部分组】"},
    };
    // The window must be shown so visualItemRect gives real geometry for the mouse click.
    w.show();
    for (const auto &c : cases) {
        QTreeWidgetItem *item = node(w, QString::fromUtf8(c.path));
        ASSERT_TRUE(item) << c.path;
        const QRect r = w.tree()->visualItemRect(item);
        QTest::mouseClick(w.tree()->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(sorted(names(w.grid())), sorted(c.listed)) << c.path;
        EXPECT_EQ(tab(w), QString::fromUtf8(c.tab));
    }
    EXPECT_EQ(w.findChild<QLineEdit *>("KeyEdit")->text(), ""); // the last node emptied the region keyword

    // The two headings themselves change nothing.
    w.TreeView1Click(node(w, "[按地区分组]\\广东省"));
    w.TreeView1Click(node(w, "[按其他分组]"));
    EXPECT_EQ(sorted(names(w.grid())), QStringList({"北方仓库", "广州一厂"}));
    EXPECT_EQ(w.findChild<QLineEdit *>("KeyEdit")->text(), "");
    EXPECT_EQ(tab(w), "【[按地区分组]\\广东省】");

    // A party saved in a new group adds the group to the tree after the dialog closes.
    w.TreeView1Click(node(w, "我方单位"));
    whenModal([&](QWidget *d) {
        auto *dialog = qobject_cast<Tfrm_PersonInfo *>(d);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->person().AcountType, Own);
        EXPECT_EQ(dialog->id(), 0);
        TPerson p = dialog->person();
        p.Name = "新厂";
        p.Group = "分厂";
        dialog->setPerson(p);
        click(dialog, "btSaveClose");
    });
    // The click opens the dialog that the callback above fills in and saves.
    click(&w, "btInsert");
    // The new group 分厂 joins the other-group heading, sorted before 客户A.
    EXPECT_EQ(children(w, "[按其他分组]"), QStringList({"分厂", "客户A"}));
    EXPECT_EQ(sorted(names(w.grid())), QStringList({"广州一厂", "总公司", "新厂"})); // searched again after the save

    // Adding under an other-group node opens the dialog with that group filled in and the name
    // empty.
    w.TreeView1Click(node(w, "[按其他分组]\\客户A"));
    whenModal([&](QWidget *d) {
        auto *dialog = qobject_cast<Tfrm_PersonInfo *>(d);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->person().Group, "客户A");
        EXPECT_EQ(dialog->person().Name, "");
    });
    click(&w, "btInsert");
}

TEST(PersonManage, ShowAllOrderAndColumnSort)
{
    Book b;
    for (const char *name : {"丙", "甲", "乙", "丁"})
        b.add(party(QString::fromUtf8(name), Other));
    // 排序 is set straight in the table to build the listing order that the check below expects.
    b.home.db().exec("update CKPersonalInfoTable set 排序=1 where 全称 in ('甲','丁')");
    b.home.db().exec("update CKPersonalInfoTable set 排序=0 where 全称 in ('丙','乙')");
    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});
    // 排序 first, then the name from last to first.
    EXPECT_EQ(names(w.grid()), QStringList({"乙", "丙", "甲", "丁"}));
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(4)");
    EXPECT_EQ(w.findChild<QLabel *>("StatusPanel1")->text(), "系统共有[4]条.");

    // The first sortBy on a column gives one order and the second reverses it.
    const int nameColumn = w.grid()->columnOf("全称");
    w.sortBy(nameColumn);
    EXPECT_EQ(names(w.grid()), QStringList({"丁", "丙", "乙", "甲"}));
    w.sortBy(nameColumn);
    EXPECT_EQ(names(w.grid()), QStringList({"甲", "乙", "丙", "丁"}));

    // The status panel shows selected rows over listed rows.
    w.grid()->selectRow(1);
    EXPECT_EQ(w.findChild<QLabel *>("StatusPanel0")->text(), "选中[1/4]条");
    // The wheel moves the current row one a notch.
    for (int notch : {-120, -120, -120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid()->viewport(), &wheel);
    }
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
}

TEST(PersonManage, DefaultIssuerStaysOneAndOpenBillsAreClosed)
{
    Book b;
    TPerson first = party("老出票人", Own, "浙江省", {}, kDefaultIssuerGroup);
    first.BankAcct = "1001";
    const int oldId = b.add(first);
    const int newId = b.add(party("新出票人", Other, {}, {}, "客户B"));
    AppContext &ctx = b.home.ctx();
    // Loads the current default issuer into the context, so the window has one to replace.
    ctx.DefaultIssuer = loadDefaultIssuer(ctx.db());

    Tfm_Main main(ctx, screen());
    installAddressBookCommands(main);
    // The bill command makes a bare widget, enough to count as an open bill that a new default
    // issuer must close.
    main.setBillForm("m_new_zp", [](Tfm_Main &) { return new QWidget; });
    main.runCommand("m_new_zp");
    ASSERT_EQ(main.openChildCount(), 1);
    main.runCommand("PersonalInfoManage");
    auto *w = main.findChild<Tfm_PersonManage *>();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->grid()->rowCount(), 2);

    w->grid()->selectRow(rowOf(w->grid(), "新出票人"));
    b.home.answers().clear();
    click(w, "btSetDefault");
    // A second message appears because a bill was open; the bill window is then closed.
    EXPECT_EQ(b.home.answers().messages(), QStringList({"默认出票人设置成功！", "默认出票人已经修改，请重新填开票据！"}));
    EXPECT_EQ(main.openChildCount(), 0);
    // The group is moved, not copied: exactly one row stays in the default issuer group.
    EXPECT_EQ(b.count("分组='默认出票人'"), 1);
    const TPerson now = b.stored(newId);
    EXPECT_EQ(now.Group, kDefaultIssuerGroup);
    // Becoming the default issuer also makes a counterparty an own party.
    EXPECT_EQ(now.AcountType, Own);
    // The old issuer keeps every field except its group, which is emptied.
    TPerson before = first;
    before.ID = oldId;
    before.Group = "";
    EXPECT_EQ(b.stored(oldId), before);
    ASSERT_TRUE(ctx.DefaultIssuer.has_value());
    EXPECT_EQ(ctx.DefaultIssuer->ID, newId);

    // Again on the same row, with no bill open: still one, and no word about bills.
    w->grid()->selectRow(rowOf(w->grid(), "新出票人"));
    b.home.answers().clear();
    click(w, "btSetDefault");
    EXPECT_EQ(b.home.answers().messages(), QStringList({"默认出票人设置成功！"}));
    EXPECT_EQ(ctx.DefaultIssuer->ID, newId);
    EXPECT_EQ(b.count("分组='默认出票人'"), 1);

    // Deleting the default issuer stops it pre-filling bills.
    w->grid()->clearSelection();
    w->grid()->selectRow(rowOf(w->grid(), "新出票人"));
    // Accepts the single delete confirmation.
    b.home.answers().answer(true);
    click(w, "btDelete");
    EXPECT_EQ(b.count(), 1);
    // The context's default issuer is cleared along with the row.
    EXPECT_FALSE(ctx.DefaultIssuer.has_value());
    EXPECT_EQ(w->grid()->rowCount(), 1);
}

TEST(PersonManage, ToolbarCommandsOpenOneWindowFilteredByKind)
{
    Book b;
    b.add(party("我方甲", Own));
    b.add(party("客户乙", Other));
    b.add(party("客户丙", Other));
    Tfm_Main main(b.home.ctx(), screen());
    installAddressBookCommands(main);

    // Each toolbar command shows the same window, filtered by kind and with the matching tree node
    // made current.
    main.runCommand("tbOurUnits");
    auto *w = main.findChild<Tfm_PersonManage *>();
    ASSERT_TRUE(w);
    EXPECT_EQ(names(w->grid()), QStringList({"我方甲"}));
    EXPECT_EQ(tab(*w), "【我方单位】");
    EXPECT_EQ(w->tree()->currentItem()->text(0), Own);
    EXPECT_EQ(w->windowTitle(), "单位及客户资料管理(1)");

    main.runCommand("tbPartners");
    // A second command reuses the open window instead of making another.
    EXPECT_EQ(main.findChildren<Tfm_PersonManage *>().size(), 1);
    EXPECT_EQ(sorted(names(w->grid())), QStringList({"客户丙", "客户乙"}));
    EXPECT_EQ(tab(*w), "【往来单位】");

    main.runCommand("PersonalInfoManage");
    EXPECT_EQ(w->grid()->rowCount(), 3);
    EXPECT_EQ(w->tree()->currentItem()->text(0), "全部分组");

    b.home.answers().clear();
    // Import reports the main window's not-available message.
    click(w, "btImprt");
    EXPECT_EQ(b.home.answers().lastMessage(), Tfm_Main::notAvailableMessage());
}

TEST(PersonManage, DeletingListedAndAllAsksFirst)
{
    Book b;
    for (const char *name : {"我方一", "我方二"})
        b.add(party(QString::fromUtf8(name), Own));
    for (const char *name : {"客户一", "客户二", "客户三"})
        b.add(party(QString::fromUtf8(name), Other));
    Tfm_PersonManage w(b.home.ctx());

    // "删除所有" under a kind filter empties only that kind, after two warnings.
    w.openFor(Other);
    // Answering yes and then no to the two warnings cancels, so all five parties remain.
    b.home.answers().answer(true).answer(false);
    click(&w, "btClearAll");
    EXPECT_EQ(b.count(), 5);
    b.home.answers().clear();
    b.home.answers().answer(true).answer(true);
    click(&w, "btClearAll");
    EXPECT_EQ(b.home.answers().messages(),
              QStringList({"警告:该操作会删除系统所有的帐户信息，且不可恢复。确认这样做吗？",
                           "再次警告:该操作会清空系统所有的帐户信息且不可恢复。确认这样做吗？"}));
    // Only the two own parties remain: the kind filter limited the clear-all.
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b.count("单位类型='往来单位'"), 0);

    // "删除列出" deletes what the keyword lists.
    w.openFor({});
    search(w, "二");
    ASSERT_EQ(w.grid()->rowCount(), 1);
    b.home.answers().clear();
    b.home.answers().answer(true).answer(true);
    click(&w, "btDeleteList");
    EXPECT_EQ(b.home.answers().messages().first(), "该操作会删除当前列出的1条记录，且不可恢复。确认这样做吗？");
    EXPECT_EQ(b.home.answers().asked().front().caption, "提醒");
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b.count("全称='我方一'"), 1);
}

TEST(PersonManage, ADatabaseErrorIsShownInsteadOfAnEmptyList)
{
    Book b;
    b.add(party("甲方公司", Own, "广东省"));
    {
        Tfm_PersonManage w(b.home.ctx());
        w.openFor({});
        ASSERT_EQ(w.grid()->rowCount(), 1);
        EXPECT_TRUE(b.home.answers().asked().empty());
    }
    // Renaming the table makes every later listing query fail.
    ASSERT_TRUE(b.home.db().exec("alter table CKPersonalInfoTable rename to gone"));
    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});
    EXPECT_EQ(w.grid()->rowCount(), 0);
    const QStringList said = b.home.answers().messages();
    const auto told = std::count_if(said.begin(), said.end(), [](const QString &m) {
        return m.startsWith(kDatabaseAccessError) && m.contains("CKPersonalInfoTable");
    });
    EXPECT_EQ(told, 1) << said.join(" | ").toStdString(); // the same error is told once an action
    // The error is also written to the debug ini text.
    EXPECT_TRUE(b.home.ctx().debugIni().toText().contains(kDatabaseAccessError));

    // A later action that fails tells it again: the error is not swallowed.
    QTest::qWait(10);
    b.home.answers().clear();
    search(w, "甲");
    EXPECT_TRUE(b.home.answers().lastMessage().startsWith(kDatabaseAccessError));
}

TEST(PersonManage, AClearAllThatFailsSaysWhy)
{
    Book b;
    b.add(party("甲方公司", Own));
    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});
    // A trigger that aborts every delete makes the clear-all fail; the message must start with
    // "清空失败！" and carry the database's own text 'kept'.
    ASSERT_TRUE(b.home.db().exec("create trigger keep before delete on CKPersonalInfoTable "
                                 "begin select raise(abort, 'kept'); end"));
    b.home.answers().answer(true).answer(true);
    click(&w, "btClearAll");
    EXPECT_EQ(b.count(), 1);
    const QStringList said = b.home.answers().messages();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [](const QString &m) { return m.startsWith("清空失败！\n") && m.contains("kept"); }))
        << said.join(" | ").toStdString();
}

namespace {

// Adds a party named `name` through "添 加" of `w`, leaving the type box as the window set it.
void addThroughDialog(QWidget *w, const QString &name)
{
    // Only the name is changed before saving, so the kind and group stay as the window preset
    // them.
    whenModal([name](QWidget *d) {
        auto *dialog = qobject_cast<Tfrm_PersonInfo *>(d);
        ASSERT_TRUE(dialog);
        TPerson p = dialog->person();
        p.Name = name;
        dialog->setPerson(p);
        click(dialog, "btSaveClose");
    });
    click(w, "btInsert");
}

// Returns the name only when exactly one row is selected and it is also the current row. Otherwise
// it returns a marker such as "<0 rows selected>", so a failed check shows the selection state.
QString currentName(const DbGrid *grid)
{
    const QList<int> rows = grid->selectedRowNumbers();
    if (rows.size() != 1 || grid->currentIndex().row() != rows.front())
        return QStringLiteral("<%1 rows selected>").arg(rows.size());
    return grid->value(rows.front(), QStringLiteral("全称")).toString();
}

} // namespace

TEST(PersonManage, APartyAddedFromThePayeePickerIsACounterpartyAndCanBePicked)
{
    Book b;
    b.add(party("老客户", Other));
    b.add(party("本公司", Own));
    // Enter on the new row, selected after the save, picks it.
    whenModal([](QWidget *w) {
        auto *window = qobject_cast<Tfm_PersonManage *>(w);
        ASSERT_TRUE(window);
        addThroughDialog(window, "新收款人");
        // After the save, the new row is both selected and current.
        EXPECT_EQ(currentName(window->grid()), "新收款人");
        // The picker lists counterparties only: the old one and the new one.
        EXPECT_EQ(window->grid()->rowCount(), 2);
        QTest::keyClick(window->grid(), Qt::Key_Return);
    });
    const auto picked = pickPerson(b.home.ctx(), nullptr, Other, "选择收款单位");
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->Name, "新收款人");
    EXPECT_EQ(picked->AcountType, Other);
    // loadCompanyList by kind shows the saved kind in the database, not just in the grid.
    EXPECT_TRUE(loadCompanyList(b.home.db(), PersonKind::Counterparty).contains("新收款人"));
    EXPECT_FALSE(loadCompanyList(b.home.db(), PersonKind::Own).contains("新收款人")); // not offered as a drawer

    // After a keyword search the picker's kind still decides; "选取" picks the current row.
    whenModal([](QWidget *w) {
        auto *window = qobject_cast<Tfm_PersonManage *>(w);
        ASSERT_TRUE(window);
        // btSelect is shown only while picking.
        auto *select = window->findChild<QPushButton *>("btSelect");
        ASSERT_TRUE(select && select->isVisible());
        search(*window, "公司");
        // The search lists both kinds, yet the new party is saved as own, the picker's kind.
        addThroughDialog(window, "分公司");
        EXPECT_EQ(currentName(window->grid()), "分公司");
        select->click();
    });
    const auto second = pickPerson(b.home.ctx(), nullptr, Own, {});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->Name, "分公司");
    EXPECT_EQ(second->AcountType, Own);

    // Keyboard only: a keyword, Enter, Tab into the list, Enter picks the row in view.
    whenModal([](QWidget *w) {
        auto *window = qobject_cast<Tfm_PersonManage *>(w);
        ASSERT_TRUE(window);
        search(*window, "老客");
        // Tab focus alone leaves the one listed row current and selected, which currentName
        // checks.
        window->grid()->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        EXPECT_EQ(currentName(window->grid()), "老客户");
        QTest::keyClick(window->grid(), Qt::Key_Enter);
    });
    const auto third = pickPerson(b.home.ctx(), nullptr, Other, {});
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->Name, "老客户");
}

TEST(PersonManage, AddingUnderAKindNodeSavesThatKind)
{
    Book b;
    Tfm_PersonManage w(b.home.ctx());
    w.openFor({});
    // isVisibleTo is used because the window itself is not shown here.
    EXPECT_FALSE(w.findChild<QPushButton *>("btSelect")->isVisibleTo(&w)); // the picker's only
    const struct {
        const char *node;
        const char *name;
        const QString type;
    } cases[] = {{"往来单位", "客户甲", Other}, {"我方单位", "本厂", Own}, {"往来单位", "客户乙", Other}};
    for (const auto &c : cases) {
        w.TreeView1Click(node(w, QString::fromUtf8(c.node)));
        addThroughDialog(&w, QString::fromUtf8(c.name));
        const int row = rowOf(w.grid(), QString::fromUtf8(c.name));
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(w.grid()->value(row, "单位类型").toString(), c.type) << c.name;
        // Each saved party becomes the selected current row.
        EXPECT_EQ(currentName(w.grid()), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(w.findChild<QLabel *>("StatusPanel1")->text(), "系统共有[3]条.");

    // Outside the picker, Enter on a row edits it, as a double click does.
    whenModal([](QWidget *d) {
        auto *dialog = qobject_cast<Tfrm_PersonInfo *>(d);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->person().Name, "客户乙");
        EXPECT_GT(dialog->id(), 0);
    });
    QTest::keyClick(w.grid(), Qt::Key_Return);
}

TEST(PersonManage, TheCountsFollowTheList)
{
    Book b;
    b.add(party("唯一的单位", Own));
    b.add(party("别家", Other));
    Tfm_PersonManage w(b.home.ctx());
    w.setSelectionMode(true);
    w.openFor({});
    auto *selected = w.findChild<QLabel *>("StatusPanel0");
    auto *select = w.findChild<QPushButton *>("btSelect");
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(2)");

    search(w, "唯一");
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(1)");
    // Nothing chosen yet: Enter on the grid (the focus frame on a row) and "选取" pick nothing.
    EXPECT_FALSE(select->isEnabled());
    // A current index with the selection cleared leaves only the focus frame on the row, and Enter
    // picks nothing.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 1));
    w.grid()->clearSelection();
    QTest::keyClick(w.grid(), Qt::Key_Return);
    EXPECT_FALSE(w.pickedPerson().has_value());
    w.grid()->selectRow(0);
    EXPECT_TRUE(select->isEnabled());
    EXPECT_EQ(selected->text(), "选中[1/1]条");
    // Accepts the delete confirmation.
    b.home.answers().answer(true);
    click(&w, "btDelete");
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(0)");
    EXPECT_EQ(selected->text(), "选中[0/0]条");
    EXPECT_FALSE(select->isEnabled());

    // Refresh leaves the empty list but sets a different title text; btSelAll then lists the one
    // party left.
    click(&w, "btRefresh");
    EXPECT_EQ(w.windowTitle(), "单位、客户管理(0)");
    click(&w, "btSelAll");
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(1)");
    w.grid()->selectRow(0);

    // A listing that fails leaves an empty list and counts that agree with it.
    ASSERT_TRUE(b.home.db().exec("alter table CKPersonalInfoTable rename to gone"));
    search(w, "别家");
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), "单位及客户资料管理(0)");
    EXPECT_EQ(selected->text(), "选中[0/0]条");
}

TEST(PersonManage, ColumnsFitTheNamesUnlessTheClerkSetTheirWidths)
{
    Book b;
    const QString longName = "杭州市西湖区文三路电子信息科技股份有限公司";
    TPerson p = party(longName, Other, "浙江省", "杭州市西湖区文三路 478 号华星时代广场 A 座 12 楼");
    p.Contactor = "王";
    b.add(p);
    b.add(party("甲", Own));
    // Shows the window at a fixed size and waits until it is exposed, so the column widths are
    // laid out before they are measured.
    const auto open = [&](Tfm_PersonManage &w) {
        w.openFor({});
        w.resize(1000, 600);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    };
    const int nameColumn = [&] {
        Tfm_PersonManage w(b.home.ctx());
        open(w);
        DbGrid *grid = w.grid();
        const QFontMetrics fm(grid->font());
        int total = 0;
        // Sums the widths of the visible columns and checks that each column is at least as wide
        // as its header's size hint.
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            total += grid->columnWidth(c);
            // No header is cut (the sort mark included).
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
        }
        const int name = grid->columnOf("全称");
        EXPECT_GT(grid->columnWidth(name), fm.horizontalAdvance(longName));
        EXPECT_GE(grid->columnWidth(grid->columnOf("联系人")), grid->horizontalHeader()->sectionSizeHint(grid->columnOf("联系人")));
        // The name column takes the spare width, so the columns fill the grid.
        EXPECT_GE(total, grid->viewport()->width());
        w.close();
        return name;
    }();
    // Fitted widths are not fixed in Config.ini by closing the window.
    EXPECT_FALSE(b.home.ctx().OpenUserIniFile().contains("Tfm_PersonManage", "DBGrid1.W0"));

    // A width the clerk drags survives a search and is kept when the window closes.
    {
        Tfm_PersonManage w(b.home.ctx());
        open(w);
        // setColumnWidth stands in for the clerk dragging the column edge.
        w.grid()->setColumnWidth(nameColumn, 90);
        search(w, "杭州");
        EXPECT_EQ(w.grid()->columnWidth(nameColumn), 90);
        w.close();
    }
    Tfm_PersonManage w(b.home.ctx());
    open(w);
    // A new window reads back the width kept by the previous close.
    EXPECT_EQ(w.grid()->columnWidth(nameColumn), 90);
}
