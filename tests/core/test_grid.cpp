#include "core/sheets/SheetReader.h"
#include "core/ui/DbGrid.h"
#include "core/ui/WindowState.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlQueryModel>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

struct GridFixture {
    TempHome home;
    DbGrid grid{home.ctx()};
    GridFixture()
    {
        home.db().exec("delete from DataZPTable");
        const char *numbers[] = {"00123", "A'B", "1') or ('1'='1", "004", "005"};
        for (const char *n : numbers)
            home.db().exec("insert into DataZPTable(票据编号, 金额, 出票人账号) values(?, '10.00', ?)",
                           {n, QStringLiteral("6222020200112233445")});
        EXPECT_TRUE(grid.setSource("DataZPTable", "票据编号"));
        EXPECT_TRUE(grid.openQuery("select 流水号, 票据编号, 金额, 出票人账号 from DataZPTable order by 流水号"));
    }
    void select(std::initializer_list<int> rows)
    {
        grid.clearSelection();
        for (int r : rows)
            grid.selectionModel()->select(grid.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int count() { return home.db().scalar("select count(*) from DataZPTable")->toInt(); }
};

} // namespace

TEST(Grid, FetchKeysOfTheSelection)
{
    GridFixture f;
    QVariantList keys;
    EXPECT_EQ(GridSelectedFetch(&f.grid, "票据编号", keys), 0);
    EXPECT_TRUE(keys.isEmpty());
    f.select({3, 0});
    EXPECT_EQ(GridSelectedFetch(&f.grid, "票据编号", keys), 2);
    EXPECT_EQ(keyListText(keys, "STR"), "'004','00123'");
    GridSelectedFetch(&f.grid, "流水号", keys);
    EXPECT_EQ(keyListText(keys, "NUM"), "4,1");
    EXPECT_EQ(GridSelectedFetch(&f.grid, "", keys), 0);
    EXPECT_TRUE(f.home.answers().lastMessage().endsWith("没有指定列名~"));
}

TEST(Grid, DeleteSelectedBindsTheKeys)
{
    GridFixture f;
    EXPECT_EQ(GridSelectedDelete(&f.grid, ""), 0); // nothing selected: no question
    EXPECT_TRUE(f.home.answers().asked().empty());

    f.select({1, 2}); // "A'B" and a key that would rewrite a spliced statement
    f.home.answers().answer(false);
    EXPECT_EQ(GridSelectedDelete(&f.grid, ""), 0);
    EXPECT_EQ(f.home.answers().lastMessage(), "确认要删除所选中的2个数据记录吗?");
    EXPECT_EQ(f.count(), 5);

    f.home.answers().answer(true);
    EXPECT_EQ(GridSelectedDelete(&f.grid, "票据"), 2);
    EXPECT_EQ(f.home.answers().lastMessage(), "2个票据删除成功！");
    EXPECT_EQ(f.count(), 3);
    EXPECT_EQ(f.home.db().scalar("select count(*) from DataZPTable where 票据编号 in ('00123','004','005')")->toInt(), 3);
}

TEST(Grid, DeleteTheWholeListFromAMiddleRow)
{
    GridFixture f;
    f.grid.openQuery("select * from DataZPTable where 票据编号 like '00%' order by 流水号");
    f.grid.setCurrentIndex(f.grid.model()->index(1, 0));
    f.home.answers().answer(true);
    EXPECT_EQ(GridDeleteCurrentList(&f.grid), 3);
    EXPECT_EQ(f.home.answers().lastMessage(), "3条记录删除成功！");
    EXPECT_EQ(f.count(), 2);
}

TEST(Grid, WidthsAreKeptAndExportFollowsTheColumns)
{
    GridFixture f;
    f.grid.setObjectName("DBGrid1");
    f.grid.setWidthSection("TfmSearch_ZP");
    f.grid.setColumnWidth(1, 133);
    f.grid.setColumnHidden(2, true);
    f.grid.horizontalHeader()->moveSection(3, 0); // account shown first
    GridColsWidthSave(f.home.ctx(), &f.grid, "TfmSearch_ZP");
    f.grid.refresh();
    EXPECT_EQ(f.grid.columnWidth(1), 133);
    EXPECT_TRUE(f.grid.isColumnHidden(2));

    const QString path = ExportGrid2Excel(&f.grid, "支票导出", false);
    ASSERT_FALSE(path.isEmpty());
    QString err;
    const auto sheet = readSheetFile(path, -1, {}, &err);
    ASSERT_TRUE(sheet.has_value()) << err.toStdString();
    ASSERT_GE(sheet->rows.size(), 6);
    EXPECT_EQ(sheet->rows[0], QStringList({"出票人账号", "流水号", "票据编号"}));
    EXPECT_EQ(sheet->rows[1], QStringList({"6222020200112233445", "1", "00123"}));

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
    ComboBoxDeleteByText(&box, "货款");
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "货款 ");
}
