/*
 * These tests cover the lookup helpers that read provinces and cities, parties, dictionary values
 * and currencies. They also cover CurrencyBook's add, change and remove rules, printer-name
 * matching, and the login path from `login` through `loginGate` to the main window's start. Each
 * test builds its own TempHome and checks what was said through the ScriptedAnswerer. Several
 * tests rename a table so that its queries fail. They then check that every helper reports an
 * error text rather than returning an empty result that could be mistaken for "nothing found".
 */
#include "core/Currencies.h"
#include "core/Lookups.h"
#include "core/Printers.h"
#include "core/Users.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/TfrmUserLogin.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// Gives Tfm_Main a fixed 1280x800 screen and a single PDF printer.
Tfm_Main::Options smallScreen()
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    return o;
}

// Runs `body` on the modal window the next call opens; a call that opens none fails the test.
void onNextModal(std::function<void(QWidget *)> body)
{
    // A zero-delay timer fires only once the event loop runs, which is inside the modal loop
    // opened by the next call. The body therefore sees that modal window.
    QTimer::singleShot(0, [body] {
        QWidget *w = QApplication::activeModalWidget();
        // This version does not poll: if no modal window is active when the timer fires, the test
        // fails.
        if (!w) {
            ADD_FAILURE() << "no modal window was shown";
            return;
        }
        body(w);
        // Closing a window the body left open ends the modal loop, so the caller returns.
        if (w->isVisible())
            w->close();
    });
}

} // namespace

TEST(Lookups, ProvincesCitiesPartiesGroups)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from DMTable2");
    for (const auto &[p, c] : {std::pair{"广东省", "深圳市"}, std::pair{"广东省", "广州市"}, std::pair{"北京市", "北京市"}})
        db.exec("insert into DMTable2(类型,一级代码,二级代码) values('省市',?,?)", {p, c});
    // A row of another 类型 must not appear among the provinces.
    db.exec("insert into DMTable2(类型,一级代码,二级代码) values('其他字符','x','y')");
    // Each province appears once, however many cities it has.
    EXPECT_EQ(loadProvinces(db), QStringList({"北京市", "广东省"}));
    // The province is trimmed before matching, so the blanks around it do not matter.
    EXPECT_EQ(loadCitysByProvince(db, " 广东省 ").size(), 2);
    EXPECT_TRUE(loadCitysByProvince(db, "  ").isEmpty());
    // The quoted text is matched as a literal province name and finds nothing.
    EXPECT_TRUE(loadCitysByProvince(db, "' or '1'='1").isEmpty());

    db.exec("delete from CKPersonalInfoTable");
    const struct {
        const char *name, *type, *group, *province;
    } people[] = {{"甲公司", "我方单位", "默认出票人", "广东"}, {"O'Brien 公司", "往来单位", "客户", ""},
                  {"乙公司", "往来单位", "  ", "北京"},        {"丙公司", "往来单位", "供应商", "北京"}};
    for (const auto &p : people)
        db.exec("insert into CKPersonalInfoTable(全称,单位类型,分组,省) values(?,?,?,?)",
                {p.name, p.type, p.group, p.province});
    // An empty type lists every party: 4 against the 3 往来单位 rows.
    EXPECT_EQ(loadCompanyList(db, "往来单位").size(), 3);
    EXPECT_EQ(loadCompanyList(db, "").size(), 4);
    // Only 供应商 and 客户 are listed: the blank group and 默认出票人 are both left out.
    EXPECT_EQ(loadPersonTableGroupList(db), QStringList({"供应商", "客户"}));
    // 北京 appears twice in the rows but only once in the list, and the empty province is left out.
    EXPECT_EQ(loadPersonTableProvinceList(db), QStringList({"北京", "广东"}));

    db.exec("insert into DataZPTable(模板种类) values('支票（工行）')");
    // Lists the 模板种类 values found in the named table; configtable yields none.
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
    // The name is trimmed on the way in, while the code keeps its quote; lookups by either side
    // then find the row.
    EXPECT_TRUE(book.add(" O'Dollar ", "O'D"));
    EXPECT_EQ(getMoneyCodeByName(db, "O'Dollar"), "O'D");
    EXPECT_EQ(getMoneyNameByCode(db, "￥"), "人民币");
    // An unknown name gives an empty string, not an error.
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

    // A change may not rename. The new name, once trimmed, must equal the old one, which is why "
    // 人民币" is accepted further down.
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
    // Removing a name that is already gone fails with a general message.
    EXPECT_FALSE(book.remove("人民币"));
    EXPECT_EQ(a.lastMessage(), "币种删除失败！");

    // Every existing row is set to order 5 before 美元 is added, so 美元 lists after O'Dollar.
    db.exec("update coins set 顺序=5");
    book.add("美元", "$");
    EXPECT_EQ(loadMoneyTypeList(db), QStringList({"O'Dollar", "美元"}));
    EXPECT_EQ(book.load().first().name, "O'Dollar"); // highest order first
}

TEST(Printers, DefaultPrinterMatching)
{
    const QStringList two{"PDF", "HP LaserJet"};
    // Matching ignores case. The first name is used when given, and the second is the fallback
    // when the first is blank.
    EXPECT_EQ(matchPrinter("hp laserjet", "", two), "HP LaserJet");
    EXPECT_EQ(matchPrinter(" ", "pdf", two), "PDF");
    EXPECT_EQ(matchPrinter("", "", two), std::nullopt);
    EXPECT_EQ(matchPrinter("Epson", "", two), std::nullopt);
    // Even with one printer available, nothing is chosen unless a name matches.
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
    // Pins passwordDigest to a fixed 32-character lowercase hex form, the same form the clerk's
    // row above was stored with.
    EXPECT_EQ(passwordDigest("abc"), "9098b617171e5464c43a69093fed6963");

    // The user name is trimmed, and an empty stored password matches an empty entry.
    EXPECT_EQ(login(ctx, " admin ", ""), LoginResult::Ok);
    EXPECT_EQ(ctx.CurrentRole, "管理员");
    EXPECT_EQ(login(ctx, "admin", "x"), LoginResult::Wrong);
    // A failed login clears the role left by the earlier success.
    EXPECT_TRUE(ctx.CurrentRole.isEmpty());
    EXPECT_EQ(login(ctx, "", "x"), LoginResult::NoUserName);
    EXPECT_EQ(loginMessage(LoginResult::Wrong), "用户名或密码输入错误~");
    // Reset so the next check proves that the login sets the flag again.
    ctx.LoggedIn = false;
    EXPECT_EQ(login(ctx, "clerk", "  pa ss "), LoginResult::Ok); // blanks around are trimmed
    EXPECT_TRUE(ctx.LoggedIn);                                   // an empty role still logs in
    EXPECT_EQ(login(ctx, "cl'erk", "pa ss"), LoginResult::Ok);    // "'" is removed
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values('admin','','x')");
    EXPECT_EQ(login(ctx, "admin", ""), LoginResult::Wrong); // two matching rows
}

TEST(Lookups, ADatabaseErrorIsReportedNotReadAsNothing)
{
    TempHome home;
    Database &db = home.db();
    db.exec("insert into CKPersonalInfoTable(全称,助记码,分组,省,单位类型,开户行账号) "
            "values('甲公司','JGS','客户','广东','往来单位','1')");
    db.exec("insert into CKPersonalInfoTable(全称,分组) values('本公司','默认出票人')");
    db.exec("insert into DMTable2(类型,一级代码,二级代码) values('省市','广东省','深圳市')");
    // Each lambda returns true when its lookup came back empty or failed. Before the tables are
    // renamed every lambda must be false with no error text, and afterwards every one must be true
    // with an error.
    const std::function<bool(QString *)> lookups[] = {
        [&](QString *e) { return !findPersonByName(db, "甲公司", e); },
        [&](QString *e) { return !findPersonByTrimmedName(db, " 甲公司 ", e); },
        [&](QString *e) { return !findPersonByInputCode(db, "JG%", e); },
        [&](QString *e) { return !findPersonByNameAndAcct(db, "甲公司", "1", e); },
        [&](QString *e) { return !loadDefaultIssuer(db, e); },
        [&](QString *e) { TPerson p; p.ID = 1; return loadPersonByID(db, p, e) == -1; },
        [&](QString *e) { return loadCompanyList(db, "往来单位", e).isEmpty(); },
        [&](QString *e) { return loadPersonTableGroupList(db, e).isEmpty(); },
        [&](QString *e) { return loadPersonTableProvinceList(db, e).isEmpty(); },
        [&](QString *e) { return loadProvinces(db, e).isEmpty(); },
        [&](QString *e) { return loadCitysByProvince(db, "广东省", e).isEmpty(); },
        [&](QString *e) { return loadDictionaryValues(db, "国家", 0, e).isEmpty(); },
        [&](QString *e) { return loadMoneyTypeList(db, e).isEmpty(); },
        [&](QString *e) { return getMoneyCodeByName(db, "人民币", e).isEmpty(); },
    };
    db.exec("insert into CKPersonalInfoTable(全称,开户银行) values(' 乙公司  ','工行')");
    // The trimmed-name lookup matches a stored name that has blanks around it.
    EXPECT_EQ(findPersonByTrimmedName(db, "乙公司")->Bank, "工行");
    EXPECT_FALSE(findPersonByTrimmedName(db, "  "));
    // With the tables in place each finds something and reports no error.
    db.exec("insert into DMTable(DMName,DMValue,CheckTypeID) values('国家','中国',0)");
    for (size_t i = 0; i < std::size(lookups); ++i) {
        QString err;
        EXPECT_FALSE(lookups[i](&err)) << i;
        EXPECT_TRUE(err.isEmpty()) << i << err.toStdString();
    }
    // Renaming these four tables breaks every lookup in the list at once.
    for (const char *table : {"CKPersonalInfoTable", "DMTable2", "DMTable", "coins"})
        ASSERT_TRUE(db.exec(QStringLiteral("alter table %1 rename to %1_gone").arg(QLatin1String(table))));
    for (size_t i = 0; i < std::size(lookups); ++i) {
        QString err;
        EXPECT_TRUE(lookups[i](&err)) << i;
        EXPECT_FALSE(err.isEmpty()) << i;
    }
}

TEST(Users, TheLoginGateFailsClosed)
{
    TempHome home;
    AppContext &ctx = home.ctx();
    Database &db = ctx.db();
    db.exec("delete from UserTable");
    QString err;
    // With the option off, the gate passes without looking for users.
    EXPECT_EQ(loginGate(ctx, &err), LoginGate::NotRequired); // option off
    ctx.setOption(Option::NeedLogin, true);
    // With no users at all, nobody could log in, so no login is required.
    EXPECT_EQ(loginGate(ctx, &err), LoginGate::NotRequired); // nobody who could log in
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values('张三','','录单员')");
    EXPECT_EQ(loginGate(ctx, &err), LoginGate::Required); // the context's copy was never loaded
    EXPECT_TRUE(err.isEmpty());

    ASSERT_TRUE(db.exec("alter table UserTable rename to UserTable_gone"));
    // A missing user table is an Error naming the table, not "no users".
    EXPECT_EQ(loginGate(ctx, &err), LoginGate::Error);
    EXPECT_TRUE(err.contains("UserTable")) << err.toStdString();
    err.clear();
    // The login itself reports DatabaseError and leaves nobody logged in.
    EXPECT_EQ(login(ctx, "张三", "", &err), LoginResult::DatabaseError);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(ctx.CurrentUserName.isEmpty());
    EXPECT_FALSE(ctx.LoggedIn);
    ASSERT_TRUE(db.exec("alter table UserTable_gone rename to UserTable"));

    // An option that cannot be read does not mean "no login".
    ctx.NeedLogin = false;
    ASSERT_TRUE(db.exec("alter table configtable rename to configtable_gone"));
    err.clear();
    EXPECT_EQ(loginGate(ctx, &err), LoginGate::Error);
    EXPECT_TRUE(err.contains("configtable")) << err.toStdString();
}

TEST(Users, ABrokenUserTableEndsTheStartWithAMessage)
{
    TempHome home;
    AppContext &ctx = home.ctx();
    ctx.setOption(Option::NeedLogin, true);
    ctx.db().exec("insert into UserTable(UserName,Passwd,RoleName) values('张三','','录单员')");
    ASSERT_TRUE(ctx.db().exec("alter table UserTable rename to UserTable_gone"));
    Tfm_Main main(ctx, smallScreen());
    // A bill factory is registered so that openChildCount could show a form had one opened.
    main.setBillForm("m_new_cdhp", [](Tfm_Main &) -> QWidget * { return new QWidget; });
    EXPECT_FALSE(main.startUp()); // no login window: nobody can be let in
    EXPECT_EQ(main.openChildCount(), 0);
    EXPECT_FALSE(ctx.LoggedIn);
    const QString said = home.answers().lastMessage();
    EXPECT_TRUE(said.startsWith(kDatabaseAccessError)) << said.toStdString();
    EXPECT_TRUE(said.contains("UserTable")) << said.toStdString();
    EXPECT_TRUE(ctx.debugIni().toText().contains(kDatabaseAccessError)); // also written to Debug.ini
}

TEST(Users, TheLoginWindowShowsADatabaseErrorAndLetsNobodyIn)
{
    TempHome home;
    AppContext &ctx = home.ctx();
    ctx.setOption(Option::NeedLogin, true);
    ctx.db().exec("insert into UserTable(UserName,Passwd,RoleName) values('张三','','录单员')");
    Tfm_Main main(ctx, smallScreen());
    // The table goes away while the login window is open.
    onNextModal([&](QWidget *login) {
        ASSERT_EQ(login->objectName(), "TfrmUserLogin");
        ASSERT_TRUE(ctx.db().exec("alter table UserTable rename to UserTable_gone"));
        login->findChild<QPushButton *>("btLogin")->click();
        // A failed login shows the wrong-password text followed by the database error.
        EXPECT_TRUE(home.answers().lastMessage().startsWith("密码或用户名输入错误~"));
        EXPECT_TRUE(home.answers().lastMessage().contains("UserTable"));
        EXPECT_TRUE(login->isVisible()); // the window stays open
        // Cancelling ends the modal loop, so startUp returns false.
        login->findChild<QPushButton *>("btCancel")->click();
    });
    EXPECT_FALSE(main.startUp());
    EXPECT_FALSE(ctx.LoggedIn);

    // Opened over the broken table, the window says so instead of listing nobody.
    home.answers().clear();
    // The window loads its user list as it is built, which is why the error is already shown here.
    TfrmUserLogin window(ctx);
    EXPECT_EQ(window.findChild<QComboBox *>("cbUserName")->count(), 0);
    EXPECT_TRUE(home.answers().lastMessage().startsWith(kDatabaseAccessError));
}
