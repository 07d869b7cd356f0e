#include "core/Currencies.h"
#include "core/Lookups.h"
#include "core/Printers.h"
#include "core/Users.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

TEST(Lookups, ProvincesCitiesPartiesGroups)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from DMTable2");
    for (const auto &[p, c] : {std::pair{"广东省", "深圳市"}, std::pair{"广东省", "广州市"}, std::pair{"北京市", "北京市"}})
        db.exec("insert into DMTable2(类型,一级代码,二级代码) values('省市',?,?)", {p, c});
    db.exec("insert into DMTable2(类型,一级代码,二级代码) values('其他字符','x','y')");
    EXPECT_EQ(loadProvinces(db), QStringList({"北京市", "广东省"}));
    EXPECT_EQ(loadCitysByProvince(db, " 广东省 ").size(), 2);
    EXPECT_TRUE(loadCitysByProvince(db, "  ").isEmpty());
    EXPECT_TRUE(loadCitysByProvince(db, "' or '1'='1").isEmpty());

    db.exec("delete from CKPersonalInfoTable");
    const struct {
        const char *name, *type, *group, *province;
    } people[] = {{"甲公司", "我方单位", "默认出票人", "广东"}, {"O'Brien 公司", "往来单位", "客户", ""},
                  {"乙公司", "往来单位", "  ", "北京"},        {"丙公司", "往来单位", "供应商", "北京"}};
    for (const auto &p : people)
        db.exec("insert into CKPersonalInfoTable(全称,单位类型,分组,省) values(?,?,?,?)",
                {p.name, p.type, p.group, p.province});
    EXPECT_EQ(loadCompanyList(db, "往来单位").size(), 3);
    EXPECT_EQ(loadCompanyList(db, "").size(), 4);
    EXPECT_EQ(loadPersonTableGroupList(db), QStringList({"供应商", "客户"}));
    EXPECT_EQ(loadPersonTableProvinceList(db), QStringList({"北京", "广东"}));

    db.exec("insert into DataZPTable(模板种类) values('支票（工行）')");
    EXPECT_EQ(loadHistoryTypeNameList(db, "DataZPTable"), QStringList({"支票（工行）"}));
    EXPECT_TRUE(loadHistoryTypeNameList(db, "configtable").isEmpty());
}

TEST(Currencies, LookUpsAndWindowRules)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from coins");
    CurrencyBook book(home.ctx());
    ScriptedAnswerer &a = home.answers();

    EXPECT_TRUE(book.add("人民币", "￥"));
    EXPECT_EQ(a.lastMessage(), "新币种添加成功！");
    EXPECT_TRUE(book.add(" O'Dollar ", "O'D"));
    EXPECT_EQ(getMoneyCodeByName(db, "O'Dollar"), "O'D");
    EXPECT_EQ(getMoneyNameByCode(db, "￥"), "人民币");
    EXPECT_EQ(getMoneyCodeByName(db, "日元"), "");

    const struct {
        const char *name, *code, *message, *caption;
        CurrencyBook::Field focus;
    } refused[] = {
        {"  ", "$", "请填写要添加的币种名称！", "输入不完整", CurrencyBook::Field::Name},
        {"美元", " ", "请填写要添加的币种简码！", "输入不完整", CurrencyBook::Field::Code},
        {" 人民币 ", "R", "币种\"人民币\"已经存在！", "存在的币种", CurrencyBook::Field::None},
        {"元", "￥", "币种简码\"￥\"已经存在！", "存在的币种简码", CurrencyBook::Field::None},
    };
    for (const auto &r : refused) {
        CurrencyBook::Field focus{};
        EXPECT_FALSE(book.add(r.name, r.code, &focus)) << r.name;
        EXPECT_EQ(a.asked().back().text, QString::fromUtf8(r.message));
        EXPECT_EQ(a.asked().back().caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(focus, r.focus);
    }

    EXPECT_FALSE(book.change("人民币", "人民币元", "R"));
    EXPECT_EQ(a.lastMessage(), "修改不能改变币种名称！");
    EXPECT_FALSE(book.change("", "", "R"));
    EXPECT_EQ(a.lastMessage(), "请先选中要修改的币种名称！");
    EXPECT_TRUE(book.change("人民币", " 人民币", "RMB"));
    EXPECT_EQ(a.lastMessage(), "币种\"人民币\"修改成功！");
    EXPECT_EQ(getMoneyCodeByName(db, "人民币"), "RMB");

    EXPECT_FALSE(book.remove(""));
    EXPECT_EQ(a.lastMessage(), "请先选中要删除的币种！");
    EXPECT_TRUE(book.remove("人民币"));
    EXPECT_EQ(a.lastMessage(), "币种\"人民币\"删除成功！");
    EXPECT_FALSE(book.remove("人民币"));
    EXPECT_EQ(a.lastMessage(), "币种删除失败！");

    db.exec("update coins set 顺序=5");
    book.add("美元", "$");
    EXPECT_EQ(loadMoneyTypeList(db), QStringList({"O'Dollar", "美元"}));
    EXPECT_EQ(book.load().first().name, "O'Dollar"); // highest order first
}

TEST(Printers, DefaultPrinterMatching)
{
    const QStringList two{"PDF", "HP LaserJet"};
    EXPECT_EQ(matchPrinter("hp laserjet", "", two), "HP LaserJet");
    EXPECT_EQ(matchPrinter(" ", "pdf", two), "PDF");
    EXPECT_EQ(matchPrinter("", "", two), std::nullopt);
    EXPECT_EQ(matchPrinter("Epson", "", two), std::nullopt);
    EXPECT_EQ(matchPrinter("", "", {"PDF"}), std::nullopt);
}

TEST(Users, Login)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values('admin','','管理员')");
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values('clerk',?,'')", {passwordDigest("pa ss")});
    AppContext &ctx = home.ctx();
    EXPECT_EQ(passwordDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");

    EXPECT_EQ(login(ctx, " admin ", ""), LoginResult::Ok);
    EXPECT_EQ(ctx.CurrentRole, "管理员");
    EXPECT_EQ(login(ctx, "admin", "x"), LoginResult::Wrong);
    EXPECT_TRUE(ctx.CurrentRole.isEmpty());
    EXPECT_EQ(login(ctx, "", "x"), LoginResult::NoUserName);
    EXPECT_EQ(loginMessage(LoginResult::Wrong), "用户名或密码输入错误~");
    ctx.LoggedIn = false;
    EXPECT_EQ(login(ctx, "clerk", "  pa ss "), LoginResult::Ok); // blanks around are trimmed
    EXPECT_TRUE(ctx.LoggedIn);                                   // an empty role still logs in
    EXPECT_EQ(login(ctx, "cl'erk", "pa ss"), LoginResult::Ok);    // "'" is removed
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values('admin','','x')");
    EXPECT_EQ(login(ctx, "admin", ""), LoginResult::Wrong); // two matching rows
}
