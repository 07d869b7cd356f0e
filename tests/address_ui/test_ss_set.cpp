// Province and city codes: listing, add, modify, delete and their messages.

#include "express/address/ui/TfrmSsSet.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

struct Codes {
    TempHome home;
    Codes()
    {
        Database &db = home.db();
        db.exec("delete from DMTable2 where 类型='省市'");
        for (const char *c : {"广州市", "深圳市", "珠海市"})
            db.exec("insert into DMTable2 (类型,一级代码,二级代码) values('省市','广东省',?)", {QString::fromUtf8(c)});
        db.exec("insert into DMTable2 (类型,一级代码,二级代码) values('省市','浙江省','杭州市')");
        // A substitution row whose first code is a province: no city.
        db.exec("insert into DMTable2 (类型,一级代码,二级代码) values('其他字符','广东省','粤')");
    }
    int rows(const QString &city)
    {
        return home.db().scalar("select count(*) from DMTable2 where 类型='省市' and 二级代码=?", {city})->toInt();
    }
};

QStringList entries(const QListWidget *l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        s << l->item(i)->text();
    return s;
}

} // namespace

TEST(SsSetWindow, ListsProvincesAndTheirCities)
{
    Codes c;
    TfrmSsSet w(c.home.ctx());
    EXPECT_EQ(w.provinceBox()->currentText(), "广东省");
    EXPECT_EQ(entries(w.cityList()), QStringList({" 广州市", " 深圳市", " 珠海市"}));
    w.chooseProvince("浙江省");
    EXPECT_EQ(entries(w.cityList()), QStringList({" 杭州市"}));
}

TEST(SsSetWindow, AddExistingCityChangesNothing)
{
    Codes c;
    TfrmSsSet w(c.home.ctx());
    w.btAddClick();
    EXPECT_FALSE(w.inputPanel()->isHidden());
    EXPECT_EQ(w.provinceInput()->text(), "广东省");
    w.cityInput()->setText(" 深圳市 ");
    w.btOkClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "\"广东省--深圳市\" 已经存在，不需要添加！");
    EXPECT_EQ(c.rows("深圳市"), 1);

    w.cityInput()->setText("");
    w.btOkClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "省和市输入不能为空！");

    w.cityInput()->setText("东莞市");
    w.btOkClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "\"广东省--东莞市\"代码添加成功！");
    EXPECT_EQ(c.rows("东莞市"), 1);
    EXPECT_TRUE(w.inputPanel()->isHidden());
    EXPECT_TRUE(entries(w.cityList()).contains(" 东莞市"));
}

TEST(SsSetWindow, DeleteTheChosenEntryWithItsLeadingBlank)
{
    Codes c;
    TfrmSsSet w(c.home.ctx());
    w.cityList()->setCurrentRow(1); // " 深圳市"
    w.btDeleteClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "删除成功！");
    EXPECT_EQ(c.rows("深圳市"), 0);
    EXPECT_EQ(entries(w.cityList()), QStringList({" 广州市", " 珠海市"}));
    // A city stored with a leading blank of its own is found and deleted too.
    ASSERT_TRUE(c.home.db().exec("insert into DMTable2 (类型,一级代码,二级代码) values('省市','广东省',' 汕头市')"));
    w.getAllItems("广东省");
    const auto found = w.cityList()->findItems("汕头市", Qt::MatchContains);
    ASSERT_EQ(found.size(), 1);
    w.cityList()->setCurrentItem(found.first());
    w.btDeleteClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "删除成功！");
    EXPECT_EQ(c.home.db().scalar("select count(*) from DMTable2 where 二级代码 like '%汕头市%'")->toInt(), 0);
    // The substitution row is untouched.
    EXPECT_EQ(c.home.db().scalar("select count(*) from DMTable2 where 类型='其他字符' and 一级代码='广东省'")->toInt(), 1);
}

TEST(SsSetWindow, ModifyReportsFromTheRowsChanged)
{
    Codes c;
    TfrmSsSet w(c.home.ctx());
    w.btModifyClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "请先选中要修改的市(县)！");
    w.cityList()->setCurrentRow(0); // 广州市
    w.btModifyClick();
    EXPECT_EQ(w.cityInput()->text(), "广州市");
    w.cityInput()->setText("珠海市"); // already listed
    w.btOkClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "修改失败！");
    EXPECT_EQ(c.rows("广州市"), 1);
    w.cityList()->setCurrentRow(0);
    w.btModifyClick();
    w.cityInput()->setText("广州市'新");
    w.btOkClick();
    EXPECT_EQ(c.home.answers().lastMessage(), "修改成功！");
    EXPECT_EQ(c.rows("广州市'新"), 1);
    EXPECT_EQ(c.rows("广州市"), 0);
}
