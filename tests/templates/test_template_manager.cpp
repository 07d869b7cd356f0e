// Template management operations without windows.

#include "TemplatesFixture.h"

#include "design/templates/TemplateFiles.h"
#include "design/templates/TemplateManager.h"

#include "core/Database.h"

#include <QFile>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QString flag(TempHome &home, int id, const QString &column)
{
    const auto v = home.db().scalar(QStringLiteral("select ") + column + QStringLiteral(" from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QStringLiteral("<none>");
}

// Returns a file's whole content so that two pictures can be compared byte for byte.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(TemplateManager, ListStatementByPageKindAndKey)
{
    // Each case pairs a page, a kind and a search key with a fragment the WHERE clause must
    // contain and the values bound to it. Pages 0 to 3 filter on Visiable alone, on IsCommon, on
    // isDefault, and on Visiable<>? for hidden ones. The kind becomes a prefix pattern and the key
    // is upper-cased and wrapped in %, so kind 支票 with key abc binds 支票% and %ABC%. In the last
    // case the key 50%' binds %50\%'%: the percent is escaped with the backslash named in escape
    // '\\', and the quote is left to binding.
    const struct {
        int page;
        QString kind, key, condition;
        QVariantList values;
    } cases[] = {
        {0, kAllTemplateKinds, {}, " Visiable=? order", {"启用"}},
        {1, {}, {}, " Visiable=? and IsCommon=? order", {"启用", "是"}},
        {2, {}, {}, " Visiable=? and isDefault=? order", {"启用", "默认"}},
        {3, QStringLiteral("支票"), QStringLiteral("abc"),
         " Visiable<>? and TypeName like ? escape '\\'  and TypeName like ? escape '\\' order", {"启用", "支票%", "%ABC%"}},
        {0, {}, QStringLiteral("50%'"), " Visiable=? and TypeName like ? escape '\\' order", {"启用", "%50\\%'%"}},
    };
    // Whatever the filter, every statement must keep the fixed column list at its start and the
    // ordering by TypeName at its end.
    for (const auto &c : cases) {
        const ListStatement st = templateListStatement(c.page, c.kind, c.key);
        EXPECT_TRUE(st.sql.contains(c.condition)) << st.sql.toStdString();
        EXPECT_TRUE(st.sql.startsWith(QStringLiteral("SELECT CheckTypeID as 编号,TypeName as 模板种类")));
        EXPECT_TRUE(st.sql.endsWith(QStringLiteral(" order by TypeName")));
        EXPECT_EQ(st.values, c.values) << c.page;
    }
    // Which commands each page allows: default, common, hide, show, remove common, delete.
    const auto on = [](int page) {
        const PageCommands p = commandsOfPage(page);
        return QList<bool>{p.makeDefault, p.makeCommon, p.hide, p.show, p.removeCommon, p.remove};
    };
    // The defaults page allows nothing. The common page trades make-common for remove-common. Only
    // the hidden page offers show instead of hide.
    EXPECT_EQ(on(0), (QList<bool>{true, true, true, false, false, true}));
    EXPECT_EQ(on(1), (QList<bool>{true, false, true, false, true, true}));
    EXPECT_EQ(on(2), (QList<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(on(3), (QList<bool>{true, true, false, true, false, true}));
}

TEST(TemplateManager, NamesAreCleaned)
{
    // Spaces, ASCII and full-width parentheses and the characters ' % * ? are dropped, so " 工行
    // 新(版) " becomes 工行新版. A name made only of such characters leaves an empty QString.
    EXPECT_EQ(cleanTemplateName(QStringLiteral(" 工行 新(版) ")), QStringLiteral("工行新版"));
    EXPECT_EQ(cleanTemplateName(QStringLiteral("（x'%*?）")), QStringLiteral("x"));
    EXPECT_EQ(cleanTemplateName(QStringLiteral("（） ")), QString());
}

TEST(TemplateManager, CloneOnHighestId241GivesId242AndItsPicture)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 241, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("zp241.jpg"), 3, QStringLiteral("默认"));
    home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','货款',241)"));
    // The queued answer is what the name prompt opened by clone receives.
    home.answers().answer("工行 新(版)");
    TemplateManager m(home.ctx());
    // With 241 the only and therefore highest id, the clone takes 241 + 1 = 242. The prompt offers
    // the source's TypeDescribe 工行, and the answer is cleaned to 工行新版. TypeName wraps that name in
    // full-width parentheses after the kind, and the picture name keeps its zp prefix with the new
    // id. IsDefault is 0, so the clone is not default.
    EXPECT_EQ(m.clone(241), 242);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("克隆模板成功，已新增一个同类模板~"));
    EXPECT_EQ(home.answers().asked().front().text, QStringLiteral("输入新模板名(15个汉字以内)："));
    EXPECT_EQ(home.answers().asked().front().defaultValue, QStringLiteral("工行"));
    EXPECT_EQ(flag(home, 242, QStringLiteral("TypeName")), QStringLiteral("支票（工行新版）"));
    EXPECT_EQ(flag(home, 242, QStringLiteral("TypeDescribe")), QStringLiteral("工行新版"));
    EXPECT_EQ(flag(home, 242, QStringLiteral("ImgFile")), QStringLiteral("zp242.jpg"));
    EXPECT_EQ(flag(home, 242, QStringLiteral("IsDefault")), QStringLiteral("0"));
    EXPECT_EQ(flag(home, 242, QStringLiteral("XMove")), QStringLiteral("5"));
    // The controls are copied to 242 with their initial values. The expected count of three
    // matches the count given to addTemplate for 241.
    EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from ckControl where CheckTypeID=242 and Align is null "
                                              "and InitValue like '初值%'"))->toInt(), 3);
    // The DMTable row of 241 is not carried over, so the clone starts with no entries there.
    EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from DMTable where CheckTypeID=242"))->toInt(), 0);
    // The new picture file is a byte-for-byte copy of the source's.
    EXPECT_EQ(fileBytes(home.ctx().paths().imageDir() + QStringLiteral("zp242.jpg")),
              fileBytes(home.ctx().paths().imageDir() + QStringLiteral("zp241.jpg")));
}

TEST(TemplateManager, CloneRefusalsChangeNothing)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("zp1.jpg"));
    addTemplate(home, 2, QStringLiteral("支票"), QStringLiteral("建行"), QStringLiteral("zp2.jpg"), 0);
    addTemplate(home, 3, QStringLiteral("某某单"), QStringLiteral("甲"), QStringLiteral("x3.jpg"));
    // The snapshot of the template tables lets the final comparison show that no refusal left a
    // partial write.
    const QString before = templateTables(home);
    // Each case is refused before anything is written. The first is a name that cleans to empty.
    // The second is 建 行, which cleans to 建行, the name template 2 already has. The third is the
    // kind 某某单, for which no main type code is found. The last is template 2, added with a 0
    // count, which has no detail data to copy.
    const struct {
        int id;
        const char *answer;
        QString message;
    } cases[] = {
        {1, "（）", kInvalidNameMessage},
        {1, "建 行", QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或该模版正被隐藏。")},
        {3, "乙", QStringLiteral("修改失败，错误=没有找到模板的主类型编码:某某单")},
        {2, "农行", QStringLiteral("修改失败，错误=找不到源模板细节数据，ID=2")},
    };
    TemplateManager m(home.ctx());
    for (const auto &c : cases) {
        home.answers().answer(c.answer);
        EXPECT_EQ(m.clone(c.id), 0);
        EXPECT_EQ(home.answers().lastMessage(), c.message) << c.answer;
    }
    home.answers().answer(""); // cancelled: nothing asked further
    // An empty answer counts as cancelling, and clone returns 0 for it as well.
    EXPECT_EQ(m.clone(1), 0);
    EXPECT_EQ(templateTables(home), before);
}

TEST(TemplateManager, CloneWithoutSourcePictureCopiesTheDefaultPicture)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("电汇单"), QStringLiteral("甲"), QString());
    // The default picture is rewritten with known content so that its copy can be recognised.
    QFile::remove(home.ctx().paths().imageDir() + kDefaultPicture);
    QFile d(home.ctx().paths().imageDir() + kDefaultPicture);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(smallJpeg(10, 10, Qt::blue));
    d.close();
    home.answers().answer("乙");
    // Template 1 has no picture, so the clone of this 电汇单 gets the default picture under the name
    // dhd2.jpg. The prefix follows the kind, as zp does for 支票.
    EXPECT_EQ(TemplateManager(home.ctx()).clone(1), 2);
    EXPECT_EQ(fileBytes(home.ctx().paths().imageDir() + QStringLiteral("dhd2.jpg")),
              fileBytes(home.ctx().paths().imageDir() + kDefaultPicture));
}

TEST(TemplateManager, MakeDefaultClearsEveryOtherDefaultOfTheKind)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("甲"), {}, 0, QStringLiteral("默认"), QStringLiteral("停用隐藏"));
    addTemplate(home, 5, QStringLiteral("支票"), QStringLiteral("乙"), {}, 0);
    addTemplate(home, 7, QStringLiteral("支票"), QStringLiteral("丙"), {}, 0, QStringLiteral("0"), QStringLiteral("停用隐藏"));
    addTemplate(home, 8, QStringLiteral("电汇单"), QStringLiteral("丁"), {}, 0, QStringLiteral("默认"));
    home.db().exec(QStringLiteral("update CKTypeTable set IsCommon='否' where CheckTypeID=7"));
    TemplateManager m(home.ctx());
    // Template 7 is hidden and not common. Making it default also shows it and marks it common.
    // Template 3, the old default of the same kind, falls back to 0, while 8, the default of
    // another kind, keeps its flag.
    EXPECT_TRUE(m.makeDefault(7));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("默认【支票票据】模板设置成功！"));
    EXPECT_EQ(flag(home, 3, QStringLiteral("IsDefault")), QStringLiteral("0"));
    EXPECT_EQ(flag(home, 7, QStringLiteral("IsDefault")), QStringLiteral("默认"));
    EXPECT_EQ(flag(home, 7, QStringLiteral("Visiable")), QStringLiteral("启用"));
    EXPECT_EQ(flag(home, 7, QStringLiteral("IsCommon")), QStringLiteral("是"));
    EXPECT_EQ(flag(home, 8, QStringLiteral("IsDefault")), QStringLiteral("默认"));
    // Id 0 stands for no selection, and it gives false with a message.
    EXPECT_FALSE(m.makeDefault(0));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有选中要设置的票据模板！"));
}

TEST(TemplateManager, CommonHideAndShow)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 5, QStringLiteral("支票"), QStringLiteral("乙"), {}, 0);
    addTemplate(home, 7, QStringLiteral("支票"), QStringLiteral("丙"), {}, 0, QStringLiteral("默认"));
    TemplateManager m(home.ctx());
    // Template 7 is default, so it is refused with its own message and only 5 counts. The summary
    // comes as the last message.
    EXPECT_EQ(m.removeCommon({7, 5}), 1);
    const QStringList msgs = home.answers().messages();
    EXPECT_TRUE(msgs.contains(QStringLiteral("默认模板不能从常用模板移出！")));
    EXPECT_EQ(msgs.last(), QStringLiteral("共从常用模板移出 1 个模板为普通模板！"));
    EXPECT_EQ(flag(home, 5, QStringLiteral("IsCommon")), QStringLiteral("否"));
    EXPECT_EQ(flag(home, 7, QStringLiteral("IsCommon")), QStringLiteral("是"));
    // Hiding accepts the default template too, so both count.
    EXPECT_EQ(m.hide({5, 7}), 2);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("隐藏的模板，可在【隐藏的模板】中重新启用。"));
    EXPECT_EQ(flag(home, 5, QStringLiteral("Visiable")), QStringLiteral("停用隐藏"));
    // Making a hidden template common also puts it back in use.
    EXPECT_EQ(m.makeCommon({5}), 1);
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral("共添加 1 个模板为常用模板！")));
    EXPECT_EQ(flag(home, 5, QStringLiteral("Visiable")), QStringLiteral("启用"));
    EXPECT_EQ(m.show({7}), 1);
    EXPECT_EQ(flag(home, 7, QStringLiteral("Visiable")), QStringLiteral("启用"));
}

TEST(TemplateManager, DeleteKeepsAPictureAnotherTemplateUses)
{
    TempHome home;
    clearTemplates(home);
    const QString img = home.ctx().paths().imageDir();
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("shared.jpg"));
    addTemplate(home, 2, QStringLiteral("支票"), QStringLiteral("建行"), QStringLiteral("shared.jpg"));
    addTemplate(home, 3, QStringLiteral("支票"), QStringLiteral("农行"), QStringLiteral("zp3.jpg"));
    addTemplate(home, 4, QStringLiteral("电汇单"), QStringLiteral("默认图"), kDefaultPicture);
    // This ImgFile points outside the picture folder. The template row goes, but Config.ini must
    // still exist afterwards.
    home.db().exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,ImgFile) values(5,'支票（坏路径）','支票','../Config.ini')"));
    home.db().exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,ImgFile) values(6,'（无种类）','','x.jpg')"));
    home.db().exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values('用途','货款',1)"));
    // Five yes answers are queued so that every confirmation asked during the removal is accepted.
    home.answers().answer(true).answer(true).answer(true).answer(true).answer(true);
    // Template 6 has an empty kind and fails with a message naming it, so four of the five ids are
    // counted.
    EXPECT_EQ(TemplateManager(home.ctx()).remove({1, 3, 4, 5, 6}), 4);
    EXPECT_TRUE(home.answers().sawMessage(QStringLiteral("获取单据类型失败：（无种类）")));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("共删除 4 个模板！"));
    EXPECT_TRUE(QFile::exists(img + QStringLiteral("shared.jpg")));  // template 2 uses it
    EXPECT_FALSE(QFile::exists(img + QStringLiteral("zp3.jpg")));
    // The default picture stays, although template 4, which named it, was deleted.
    EXPECT_TRUE(QFile::exists(img + kDefaultPicture));
    EXPECT_TRUE(QFile::exists(home.ctx().paths().configIni()));
    // Rows of the deleted templates are gone from all three tables, while template 2 keeps its two
    // controls.
    for (const char *t : {"CKTypeTable", "ckControl", "DMTable"})
        EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from %1 where CheckTypeID in (1,3,4)").arg(QLatin1String(t)))->toInt(), 0);
    EXPECT_EQ(home.db().scalar(QStringLiteral("select count(*) from ckControl where CheckTypeID=2"))->toInt(), 2);

    // A no to the confirmation deletes nothing, and the summary reports 0.
    home.answers().answer(false);
    EXPECT_EQ(TemplateManager(home.ctx()).remove({2}), 0);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("共删除 0 个模板！"));
}

TEST(TemplateManager, RenameStoresTheCleanedName)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), {}, 0);
    addTemplate(home, 2, QStringLiteral("支票"), QStringLiteral("农行"), {}, 0);
    TemplateManager m(home.ctx());
    // The answer 建 (行) is cleaned to 建行 before it is stored, after the kind in TypeName and alone
    // in TypeDescribe.
    home.answers().answer("建 (行)");
    EXPECT_TRUE(m.rename(1));
    EXPECT_EQ(home.answers().asked().front().defaultValue, QStringLiteral("工行"));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("重名名成功~"));
    EXPECT_EQ(flag(home, 1, QStringLiteral("TypeName")), QStringLiteral("支票（建行）"));
    EXPECT_EQ(flag(home, 1, QStringLiteral("TypeDescribe")), QStringLiteral("建行"));
    // 农行 is template 2's name, so the rename is refused.
    home.answers().answer("农行");
    EXPECT_FALSE(m.rename(1));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或者改模版正被隐藏。"));
}
