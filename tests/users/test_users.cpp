/*
 * Tests password hashing and checking, login with an upgrade from the old digest, and password
 * change. It also tests resetting or deleting several users in one transaction, then the user
 * windows that call these functions. Each test empties UserTable and adds rows with addUser.
 * Triggers that raise an abort make one row fail, so the rollback of the others can be seen. The
 * windows are driven by clicking named children and answered from the home's queued answers, and
 * login confirms what was stored.
 */
#include "core/Users.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/TfrmModifyPassword.h"
#include "core/ui/TfrmUserManage.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// Inserts with bound values and returns max(ID), the newest row as long as ids grow with each
// insert.
qint64 addUser(Database &db, const QString &name, const QString &passwd, const QString &role = "录单员")
{
    db.exec("insert into UserTable(UserName,Passwd,RoleName) values(?,?,?)", {name, passwd, role});
    return db.scalar("select max(ID) from UserTable")->toLongLong();
}

QString storedPassword(Database &db, qint64 id)
{
    return db.scalar("select Passwd from UserTable where ID=?", {id})->toString();
}

} // namespace

TEST(Passwords, HashesAreSaltedAndVerified)
{
    // Each hash starts with pbkdf2-sha256$ and uses a fresh salt. Hashing the same password twice
    // gives different values that both verify.
    const QString a = hashPassword("secret"), b = hashPassword("secret");
    EXPECT_TRUE(a.startsWith("pbkdf2-sha256$"));
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_TRUE(verifyPassword(a, "secret"));
    EXPECT_FALSE(verifyPassword(a, "Secret"));
    EXPECT_FALSE(verifyPassword(a, ""));
    // An empty password is stored as an empty string, and an empty stored value matches only empty
    // input.
    EXPECT_EQ(hashPassword(""), "");
    EXPECT_TRUE(verifyPassword("", ""));
    EXPECT_FALSE(verifyPassword("", "x"));
    // Damaged stored values never match.
    for (const QString &bad : {QString("pbkdf2-sha256$0$00$00"), QString("pbkdf2-sha256$1$$"),
                               QString("pbkdf2-sha256$x$ab$cd"), QString("garbage")})
        EXPECT_FALSE(verifyPassword(bad, "secret")) << bad.toStdString();
}

TEST(Passwords, AnOldDigestLogsInAndIsReplaced)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    // The old digest was made with "'" stripped: "it's" was stored as md5("its").
    const qint64 id = addUser(db, "老王", passwordDigest("its"), "管理员");
    const qint64 other = addUser(db, "clerk", passwordDigest("123456"));
    // Login trims the typed password. Against the old digest it compares with the quote removed,
    // and on success the stored value is replaced by a salted hash.
    EXPECT_EQ(login(home.ctx(), "老王", " it's "), LoginResult::Ok);
    const QString now = storedPassword(db, id);
    EXPECT_TRUE(now.startsWith("pbkdf2-sha256$")) << now.toStdString();
    EXPECT_FALSE(isLegacyDigest(now));
    // The new hash is of the password as typed (trimmed): the quote now counts.
    EXPECT_EQ(login(home.ctx(), "老王", "it's"), LoginResult::Ok);
    // After the upgrade, the quote-stripped form no longer logs in.
    EXPECT_EQ(login(home.ctx(), "老王", "its"), LoginResult::Wrong);
    EXPECT_EQ(storedPassword(db, other), passwordDigest("123456")); // others untouched
    EXPECT_EQ(login(home.ctx(), "clerk", "wrong"), LoginResult::Wrong);
    EXPECT_EQ(storedPassword(db, other), passwordDigest("123456")); // a failed login changes nothing
}

TEST(Passwords, ChangeBindsTheNameAndTheQuoteWorksAtLogin)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    const qint64 admin = addUser(db, "admin", passwordDigest("123456"), "管理员");
    const qint64 clerk = addUser(db, "clerk", "");
    QString err;

    // A crafted name changes no row.
    for (const QString &name : {QString("x' or '1'='1"), QString("admin' --"), QString("")})
        EXPECT_EQ(changePassword(db, name, "", "pw", "pw", &err), PasswordChange::WrongOld) << name.toStdString();
    EXPECT_EQ(storedPassword(db, admin), passwordDigest("123456"));
    EXPECT_EQ(storedPassword(db, clerk), "");

    // New entries that differ give Mismatch. A wrong old password gives WrongOld, even when the
    // new one holds a quote.
    EXPECT_EQ(changePassword(db, "clerk", "", "a", "b", &err), PasswordChange::Mismatch);
    EXPECT_EQ(changePassword(db, "clerk", "x", "o'k pw", "o'k pw", &err), PasswordChange::WrongOld);
    // Blanks around every entry are trimmed, the old one too.
    EXPECT_EQ(changePassword(db, " clerk ", "  ", " o'k pw", "o'k pw  ", &err), PasswordChange::Ok);
    EXPECT_EQ(storedPassword(db, admin), passwordDigest("123456"));
    // The stored hash is of o'k pw with its quote, so ok pw fails.
    EXPECT_EQ(login(home.ctx(), "clerk", "o'k pw"), LoginResult::Ok);
    EXPECT_EQ(login(home.ctx(), "clerk", "ok pw"), LoginResult::Wrong);
    // Changing to an empty password stores an empty string again.
    EXPECT_EQ(changePassword(db, "clerk", " o'k pw ", "", "", &err), PasswordChange::Ok);
    EXPECT_EQ(storedPassword(db, clerk), "");
    // An old digest is accepted as the old password too.
    EXPECT_EQ(changePassword(db, "admin", "123456", "new", "new", &err), PasswordChange::Ok);
    EXPECT_EQ(login(home.ctx(), "admin", "new"), LoginResult::Ok);
}

TEST(Users, DeleteAndResetRunInOneTransaction)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    const qint64 a = addUser(db, "a", passwordDigest("1"));
    const qint64 b = addUser(db, "b", passwordDigest("2"));
    const qint64 c = addUser(db, "c", passwordDigest("3"));
    int n = -1;
    QString err;
    EXPECT_TRUE(resetPasswords(db, {a, c, 999}, &n, &err));
    EXPECT_EQ(n, 2); // counted from the rows changed, not the IDs given
    EXPECT_EQ(storedPassword(db, a), "");
    EXPECT_EQ(storedPassword(db, b), passwordDigest("2"));

    // The second row fails: the first one comes back.
    ASSERT_TRUE(db.exec("create trigger no_c before delete on UserTable when old.UserName='c' "
                        "begin select raise(abort, 'user c is protected'); end"));
    // Deleting a and then c fails on c: n is 0, the trigger's text reaches err, and a's row is
    // back, so three rows remain.
    EXPECT_FALSE(deleteUsers(db, {a, c}, &n, &err));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(err.contains("user c is protected")) << err.toStdString();
    EXPECT_EQ(*db.countRows("UserTable"), 3);
    ASSERT_TRUE(db.exec("create trigger no_reset before update on UserTable when old.UserName='b' "
                        "begin select raise(abort, 'b stays'); end"));
    db.exec("update UserTable set Passwd='x' where ID=?", {a}); // a's trigger does not fire
    // Resetting a and b fails on b. a keeps x, so its reset was undone with the rest.
    EXPECT_FALSE(resetPasswords(db, {a, b}, &n, &err));
    EXPECT_EQ(storedPassword(db, a), "x");
}

TEST(UserWindows, DeleteFailureShowsTheErrorAndNoSuccess)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    addUser(db, "a", "");
    addUser(db, "b", "");
    ASSERT_TRUE(db.exec("create trigger no_b before delete on UserTable when old.UserName='b' "
                        "begin select raise(abort, 'b is protected'); end"));
    TfrmUserManage window(home.ctx());
    auto *grid = window.findChild<QTableView *>("grid");
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // With no row selected, delete only shows a message.
    window.findChild<QPushButton *>("btDelete")->click();
    EXPECT_EQ(home.answers().lastMessage(), "没有选中任何要删除的用户");

    grid->selectAll();
    home.answers().answer(true);
    // The failing delete shows the trigger's text and no success message. Both rows stay, and the
    // selection is cleared.
    window.findChild<QPushButton *>("btDelete")->click();
    EXPECT_TRUE(home.answers().lastMessage().contains("b is protected")) << home.answers().lastMessage().toStdString();
    EXPECT_FALSE(home.answers().sawMessage("2个用户删除成功！"));
    EXPECT_EQ(*db.countRows("UserTable"), 2);
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());

    grid->selectAll();
    home.answers().answer(true);
    // The trigger guards deletes only, so resetting both users succeeds.
    window.findChild<QPushButton *>("btReset")->click();
    EXPECT_EQ(home.answers().lastMessage(), "2个用户密码重置成功！");

    db.exec("drop trigger no_b");
    grid->selectRow(0);
    home.answers().answer(true);
    // Once the trigger is dropped, deleting row 0 succeeds, and the grid is refilled with one row.
    window.findChild<QPushButton *>("btDelete")->click();
    EXPECT_EQ(home.answers().lastMessage(), "1个用户删除成功！");
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST(UserWindows, PasswordChangeWindow)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    addUser(db, "clerk", "");
    TfrmModifyPassword window(home.ctx(), "clerk");
    auto *old = window.findChild<QLineEdit *>("edtOldPwd");
    auto *p1 = window.findChild<QLineEdit *>("lePassword1");
    auto *p2 = window.findChild<QLineEdit *>("lePassword2");
    auto *modify = window.findChild<QPushButton *>("btModify");
    EXPECT_EQ(window.findChild<QComboBox *>("cbUserName")->currentText(), "clerk");

    // The two new entries are compared first, so a'b against a'c gives the mismatch message.
    p1->setText("a'b");
    p2->setText("a'c");
    modify->click();
    EXPECT_EQ(home.answers().lastMessage(), "密码两次输入不一致！");
    p2->setText("a'b");
    // A wrong old password shows an error and empties the old field. The next click then passes an
    // empty old password, which matches clerk's empty stored value, and success clears the new
    // fields.
    old->setText("wrong");
    modify->click();
    EXPECT_EQ(home.answers().lastMessage(), "用户名或密码输入有错误，请重新输入.");
    EXPECT_TRUE(old->text().isEmpty());
    modify->click();
    EXPECT_EQ(home.answers().lastMessage(), "密码修改成功,请牢记新密码。");
    EXPECT_TRUE(p1->text().isEmpty());
    EXPECT_TRUE(p2->text().isEmpty());
    EXPECT_EQ(login(home.ctx(), "clerk", "a'b"), LoginResult::Ok);
    // Pressing again with the cleared fields does not match the old password any more.
    modify->click();
    EXPECT_EQ(home.answers().lastMessage(), "用户名或密码输入有错误，请重新输入.");
    EXPECT_EQ(login(home.ctx(), "clerk", "a'b"), LoginResult::Ok);
}

TEST(UserWindows, TheMenuCommandOpensAFreshWindowEachTime)
{
    TempHome home;
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    for (int i = 0; i < 2; ++i) {
        QString name, title;
        // The timer runs inside the modal window's loop, records its name and title, and closes
        // it.
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                name = w->objectName();
                title = w->windowTitle();
                w->close();
            }
        });
        main.runCommand("N23");
        EXPECT_EQ(name, "TfrmUserManage");
        EXPECT_EQ(title, "用户及权限管理");
        // The window is gone once the command returns.
        EXPECT_TRUE(main.findChildren<QDialog *>("TfrmUserManage").isEmpty());
    }
    // N23 must never show the not-yet-available message.
    EXPECT_FALSE(home.answers().sawMessage("此功能尚未提供，敬请期待。"));
}

TEST(UserWindows, AddAndPostAUser)
{
    TempHome home;
    Database &db = home.db();
    db.exec("delete from UserTable");
    addUser(db, "old", "", "主管");
    TfrmUserManage window(home.ctx());
    // Add, fill in the name and role, then post. The new row gets an empty, non-null password and
    // logs in with an empty one, while the old row keeps its role.
    window.findChild<QPushButton *>("btAdd")->click();
    window.findChild<QLineEdit *>("edtUserName")->setText("新人");
    window.findChild<QComboBox *>("cbRole")->setCurrentText("录单员");
    window.findChild<QPushButton *>("btPost")->click();
    const auto rows = db.records("select UserName, Passwd, RoleName from UserTable order by ID");
    ASSERT_EQ(rows.size(), 2) << home.answers().lastMessage().toStdString();
    EXPECT_EQ(rows[0].value(2).toString(), "主管"); // the other row is untouched
    EXPECT_EQ(rows[1].value(0).toString(), "新人");
    EXPECT_EQ(rows[1].value(1).toString(), "");
    EXPECT_FALSE(rows[1].value(1).isNull());
    EXPECT_EQ(rows[1].value(2).toString(), "录单员");
    EXPECT_EQ(login(home.ctx(), "新人", ""), LoginResult::Ok);
}
