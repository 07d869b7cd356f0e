/*
 * These tests check DbGrid and its free helpers against a temporary home whose DataZPTable is
 * refilled with five rows by GridFixture. The selection helpers read keys from the rows chosen
 * through the grid's selection model. Their results are checked two ways: through the messages the
 * scripted answerer records, and by counting the table directly. Width, visibility and
 * column-chooser tests give the grid an object name and a width section before listing. A second
 * grid opened under the same names then reads back what the first one stored.
 */
#include "core/sheets/SheetReader.h"
#include "core/ui/DbGrid.h"
#include "core/ui/TfrmGridConfig.h"
#include "core/ui/WindowState.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSqlQueryModel>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// Each fixture owns its own TempHome and a grid bound to it. `grid` is declared after `home`, so
// `home` is already built when `home.ctx()` is passed to the grid.
struct GridFixture {
    TempHome home;
    DbGrid grid{home.ctx()};
    GridFixture()
    {
        home.db().exec("delete from DataZPTable");
        // The keys include a quote and a condition-shaped string, so deleting them only works if
        // they are bound as values. Listed by 流水号, row 0 is 00123 and row 3 is 004.
        const char *numbers[] = {"00123", "A'B", "1') or ('1'='1", "004", "005"};
        for (const char *n : numbers)
            home.db().exec("insert into DataZPTable(票据编号, 金额, 出票人账号) values(?, '10.00', ?)",
                           {n, QStringLiteral("6222020200112233445")});
        // The table and key column named here are what the delete helpers act on.
        EXPECT_TRUE(grid.setSource("DataZPTable", "票据编号"));
        EXPECT_TRUE(grid.openQuery("select 流水号, 票据编号, 金额, 出票人账号 from DataZPTable order by 流水号"));
    }
    // Clears first so each call replaces the selection. Rows are selected whole, in the order
    // given, and the fetch helper returns keys in that same order.
    void select(std::initializer_list<int> rows)
    {
        grid.clearSelection();
        for (int r : rows)
            grid.selectionModel()->select(grid.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Counts straight from the database rather than from the grid, so it shows what a delete
    // really left behind.
    int count() { return home.db().scalar("select count(*) from DataZPTable")->toInt(); }
};

} // namespace

TEST(Grid, FetchKeysOfTheSelection)
{
    GridFixture f;
    QVariantList keys;
    // With no selection the helper returns 0 and leaves `keys` empty.
    EXPECT_EQ(GridSelectedFetch(&f.grid, "票据编号", keys), 0);
    EXPECT_TRUE(keys.isEmpty());
    f.select({3, 0});
    EXPECT_EQ(GridSelectedFetch(&f.grid, "票据编号", keys), 2);
    // Rows 3 and 0 were selected in that order, and their keys come back in selection order rather
    // than row order.
    EXPECT_EQ(keys, QVariantList({"004", "00123"}));
    GridSelectedFetch(&f.grid, "流水号", keys);
    // The same selection read by another column gives the 流水号 values 4 and 1.
    EXPECT_EQ(keys, QVariantList({4, 1}));
    // An empty column name returns 0 and reports the problem through the answerer instead of
    // reading anything.
    EXPECT_EQ(GridSelectedFetch(&f.grid, "", keys), 0);
    EXPECT_TRUE(f.home.answers().lastMessage().endsWith("没有指定列名~"));
}

TEST(Grid, DeleteSelectedBindsTheKeys)
{
    GridFixture f;
    EXPECT_EQ(GridSelectedDelete(&f.grid, ""), 0); // nothing selected: no question
    EXPECT_TRUE(f.home.answers().asked().empty());

    f.select({1, 2}); // "A'B" and a key that would rewrite a spliced statement
    // The next confirmation is scripted as a refusal, so the question is asked but the table still
    // holds 5 rows.
    f.home.answers().answer(false);
    EXPECT_EQ(GridSelectedDelete(&f.grid, ""), 0);
    EXPECT_EQ(f.home.answers().lastMessage(), "确认要删除所选中的2个数据记录吗?");
    EXPECT_EQ(f.count(), 5);

    f.home.answers().answer(true);
    // The second argument is the noun that appears in the success message.
    EXPECT_EQ(GridSelectedDelete(&f.grid, "票据"), 2);
    EXPECT_EQ(f.home.answers().lastMessage(), "2个票据删除成功！");
    EXPECT_EQ(f.count(), 3);
    // The three keys that were not selected all remain, so exactly the quoted key and the
    // condition-shaped key were removed.
    EXPECT_EQ(f.home.db().scalar("select count(*) from DataZPTable where 票据编号 in ('00123','004','005')")->toInt(), 3);
}

TEST(Grid, DeleteTheWholeListFromAMiddleRow)
{
    GridFixture f;
    // The `like` filter lists 00123, 004 and 005, and the current row is the middle one.
    f.grid.openQuery("select * from DataZPTable where 票据编号 like '00%' order by 流水号");
    f.grid.setCurrentIndex(f.grid.model()->index(1, 0));
    f.home.answers().answer(true);
    // All three listed rows go, not just those from the current row on, which leaves 5 - 3 = 2.
    EXPECT_EQ(GridDeleteCurrentList(&f.grid), 3);
    EXPECT_EQ(f.home.answers().lastMessage(), "3条记录删除成功！");
    EXPECT_EQ(f.count(), 2);
}

TEST(Grid, AFailedQueryEmptiesTheGridAndSaysWhy)
{
    GridFixture f;
    ASSERT_EQ(f.grid.rowCount(), 5);
    QString err;
    // The third argument receives the database error text.
    EXPECT_FALSE(f.grid.openQuery("select * from NoSuchTable", {}, &err));
    EXPECT_TRUE(err.contains("NoSuchTable")) << err.toStdString();
    EXPECT_EQ(f.grid.rowCount(), 0); // no stale rows from the last listing
}

TEST(Grid, AFailedDeleteDeletesNothingAndSaysSo)
{
    GridFixture f;
    // The trigger aborts any delete of 004. Because 00123 also survives, the selected rows are
    // deleted as one unit: either all go or none do.
    f.home.db().exec("create trigger keep_004 before delete on DataZPTable when old.票据编号='004' "
                     "begin select raise(abort, 'kept'); end");
    f.select({0, 3});
    f.home.answers().answer(true);
    EXPECT_EQ(GridSelectedDelete(&f.grid, "票据"), 0);
    EXPECT_TRUE(f.home.answers().lastMessage().startsWith("删除失败，错误=")) << f.home.answers().lastMessage().toStdString();
    EXPECT_EQ(f.count(), 5);
}

TEST(Grid, WidthsAreKeptAndExportFollowsTheColumns)
{
    GridFixture f;
    f.grid.setObjectName("DBGrid1");
    // The width section is where GridColsWidthSave stores the widths and the hidden flags.
    f.grid.setWidthSection("TfmSearch_ZP");
    f.grid.setColumnWidth(1, 133);
    f.grid.setColumnHidden(2, true);
    // Moving visual section 3 to the front changes the export's column order but not the logical
    // column indexes used above.
    f.grid.horizontalHeader()->moveSection(3, 0); // account shown first
    GridColsWidthSave(f.home.ctx(), &f.grid, "TfmSearch_ZP");
    // The refresh lists again and reapplies the saved width and hidden flag.
    f.grid.refresh();
    EXPECT_EQ(f.grid.columnWidth(1), 133);
    EXPECT_TRUE(f.grid.isColumnHidden(2));

    const QString path = ExportGrid2Excel(&f.grid, "支票导出", false);
    ASSERT_FALSE(path.isEmpty());
    QString err;
    const auto sheet = readSheetFile(path, -1, {}, &err);
    ASSERT_TRUE(sheet.has_value()) << err.toStdString();
    // One header row plus the five data rows.
    ASSERT_GE(sheet->rows.size(), 6);
    // The export follows the visual order and leaves out hidden column 2 (金额).
    EXPECT_EQ(sheet->rows[0], QStringList({"出票人账号", "流水号", "票据编号"}));
    EXPECT_EQ(sheet->rows[1], QStringList({"6222020200112233445", "1", "00123"}));

    // A listing with no rows produces no file, an empty path and a message.
    DbGrid empty(f.home.ctx());
    empty.setSource("DataZPTable", "流水号");
    empty.openQuery("select * from DataZPTable where 1=0");
    EXPECT_TRUE(ExportGrid2Excel(&empty, "x", false).isEmpty());
    EXPECT_EQ(f.home.answers().lastMessage(), "没有可导出的数据~");
}

TEST(Grid, ComboBoxDeleteByTextRemovesEveryExactMatch)
{
    QComboBox box;
    box.addItems({"货款", "劳务费", "货款", "货款 "});
    // Only exact matches are removed: both plain "货款" items go, while "货款 " with its trailing
    // blank stays.
    ComboBoxDeleteByText(&box, "货款");
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "货款 ");
}

TEST(Grid, ColumnsFitTheirContentUnlessAWidthIsSavedOrDragged)
{
    GridFixture f;
    const QString payee = QStringLiteral("杭州市西湖区文三路电子信息科技有限公司");
    // Eighty characters would fit far wider than 300, so the cap set below decides column 2's
    // width.
    const QString purpose = QString(80, QChar(u'货')); // longer than any column should grow
    f.home.db().exec("update DataZPTable set 收款人全称=?, 用途=? where 票据编号='004'", {payee, purpose});
    f.grid.setObjectName("DBGrid1");
    f.grid.setWidthSection("TfmSearch_ZP");
    // The stretch column takes whatever width the grid has beyond the fitted columns.
    f.grid.setStretchColumn("收款人全称");
    f.grid.setMaxFittedWidth(300);
    const QString sql = "select 流水号, 收款人全称, 用途, 出票人账号 from DataZPTable order by 流水号";
    ASSERT_TRUE(f.grid.openQuery(sql));
    const QFontMetrics fm(f.grid.font());
    QHeaderView *header = f.grid.horizontalHeader();
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(f.grid.columnWidth(c), header->sectionSizeHint(c)) << c; // no header is cut
    EXPECT_GT(f.grid.columnWidth(1), fm.horizontalAdvance(payee));
    EXPECT_GT(f.grid.columnWidth(3), fm.horizontalAdvance("6222020200112233445"));
    // Content wider than the cap is fitted to the cap exactly.
    EXPECT_EQ(f.grid.columnWidth(2), 300);
    // Fitting to content is not a clerk's change, so there is nothing to save.
    EXPECT_FALSE(f.grid.widthsChanged());

    // Shown wider than its columns, the payee column takes the rest; it shrinks back with the grid
    // but never below its content.
    const int fitted = f.grid.columnWidth(1);
    f.grid.resize(1400, 300);
    f.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += f.grid.columnWidth(c);
    // The stretch column absorbs the rest, so the columns fill the viewport exactly.
    EXPECT_EQ(total, f.grid.viewport()->width());
    f.grid.resize(300, 300);
    // The wait lets the resize be handled before the width is read.
    QTest::qWait(20);
    EXPECT_EQ(f.grid.columnWidth(1), fitted);
    EXPECT_FALSE(f.grid.widthsChanged());

    // A dragged width is the clerk's: kept through a new listing; once saved it wins over fitting.
    f.grid.setColumnWidth(1, 90);
    // Setting a width directly counts as a drag and marks the widths as changed.
    EXPECT_TRUE(f.grid.widthsChanged());
    f.grid.resize(1400, 300);
    // The re-listing keeps the dragged width even though the grid is now wider than its columns.
    ASSERT_TRUE(f.grid.refresh());
    EXPECT_EQ(f.grid.columnWidth(1), 90);
    GridColsWidthSave(f.home.ctx(), &f.grid, "TfmSearch_ZP");
    // A new grid with the same object name and section reads the stored width. The stored 90 wins
    // over fitting, and a loaded width does not count as a change.
    DbGrid again(f.home.ctx());
    again.setObjectName("DBGrid1");
    again.setWidthSection("TfmSearch_ZP");
    again.setStretchColumn("收款人全称");
    ASSERT_TRUE(again.openQuery(sql));
    EXPECT_EQ(again.columnWidth(1), 90);
    EXPECT_FALSE(again.widthsChanged());
}

TEST(Grid, EveryListingIsAnnouncedAFailedOneToo)
{
    GridFixture f;
    // The spy counts `listed` signals across both a good listing and a failed one.
    QSignalSpy listed(&f.grid, &DbGrid::listed);
    EXPECT_TRUE(f.grid.refresh());
    EXPECT_FALSE(f.grid.openQuery("select * from NoSuchTable"));
    EXPECT_EQ(listed.count(), 2);
    // The failed listing also leaves no rows behind.
    EXPECT_EQ(f.grid.rowCount(), 0);
}

TEST(Grid, TheColumnChooserHidesAndShowsColumnsAndKeepsTheChoice)
{
    GridFixture f;
    f.grid.setObjectName("DBGrid1");
    f.grid.setWidthSection("TfmSearch_ZP");
    f.grid.setColumnHidden(3, true);
    // The dialog fills its two lists from the grid's current hidden flags: three shown and one
    // hidden.
    TfrmGridConfig dlg(f.home.ctx(), &f.grid, "TfmSearch_ZP");
    ASSERT_EQ(dlg.shownList()->count(), 3);
    ASSERT_EQ(dlg.hiddenList()->count(), 1);
    EXPECT_EQ(dlg.hiddenList()->item(0)->text(), "出票人账号");

    dlg.shownList()->item(1)->setSelected(true); // 票据编号
    dlg.btHideClick();
    dlg.hiddenList()->item(0)->setSelected(true); // 出票人账号
    dlg.btShowClick();
    EXPECT_TRUE(f.grid.isColumnHidden(3)); // nothing changes before "应用修改"
    // Applying returns true, updates the grid, and stores the choice under the section.
    ASSERT_TRUE(dlg.btApplyClick());
    EXPECT_EQ(f.home.answers().lastMessage(), "栏目显示设置成功~");
    EXPECT_TRUE(f.grid.isColumnHidden(1));
    EXPECT_FALSE(f.grid.isColumnHidden(3));
    // A column shown again gets a usable width rather than staying at 0.
    EXPECT_GT(f.grid.columnWidth(3), 0);

    // The choice is stored: the list opened again in a new grid shows the same columns.
    DbGrid again(f.home.ctx());
    again.setObjectName("DBGrid1");
    again.setWidthSection("TfmSearch_ZP");
    // The stored choice is applied when the new grid lists, not only when it is built.
    ASSERT_TRUE(again.openQuery("select 流水号, 票据编号, 金额, 出票人账号 from DataZPTable order by 流水号"));
    EXPECT_TRUE(again.isColumnHidden(1));
    EXPECT_FALSE(again.isColumnHidden(3));
}

TEST(Grid, TheColumnChooserNeverSaysSuccessWhenTheChoiceIsNotKept)
{
    GridFixture f;
    TfrmGridConfig dlg(f.home.ctx(), &f.grid, ""); // no section to keep it under
    dlg.shownList()->item(1)->setSelected(true);
    dlg.btHideClick();
    // Without a section the choice cannot be stored, so apply returns false and the failure
    // message is shown in place of success.
    EXPECT_FALSE(dlg.btApplyClick());
    EXPECT_FALSE(f.home.answers().sawMessage("栏目显示设置成功~"));
    EXPECT_EQ(f.home.answers().lastMessage(), "设置出现意外错误~栏目设置没有保存");
}
