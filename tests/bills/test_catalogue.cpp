// Template look-ups and the template cache file.

#include "BillFixture.h"
#include "support/TestSupport.h"

#include "bills/TemplateCatalogue.h"
#include "core/IniFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {
// Kind name used by most templates below; the kind lists and look-ups are keyed by it.
const QString kCheque = QStringLiteral("支票");
// Columns for a template that is neither default nor common; the list test below shows that an
// empty IsCommon keeps a row out of the common list.
const QVariantMap kPlain{{"IsDefault", "0"}, {"IsCommon", ""}};
} // namespace

// The default of a kind is the row marked in IsDefault; when none is marked, the user is told and
// the lowest enabled id is used instead.
TEST(TemplateCatalogue, DefaultTemplateOfAKind)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    addTemplate(home.db(), 7, kCheque, QStringLiteral("七"), kPlain);
    addTemplate(home.db(), 3, kCheque, QStringLiteral("三"), kPlain);
    // Id 2 is the lowest, but its Visiable value hides it, so the fallback passes over it and
    // lands on 3.
    addTemplate(home.db(), 2, kCheque, QStringLiteral("二"), {{"IsDefault", "0"}, {"Visiable", "停用隐藏"}});

    // No default: said so, and the lowest enabled template opens.
    EXPECT_EQ(cat.loadDefaultCheckTypeId(kCheque), 3);
    EXPECT_EQ(home.answers().messages(),
              QStringList({"没有设定默认的支票,请到【系统管理】-【模板管理】，设定!"}));

    // Once 7 is marked as default it beats the lower id 3, and no message is shown.
    home.db().exec(QStringLiteral("update CKTypeTable set IsDefault='默认' where CheckTypeID=7"));
    home.answers().clear();
    EXPECT_EQ(cat.loadDefaultCheckTypeId(kCheque), 7);
    EXPECT_TRUE(home.answers().messages().isEmpty());

    // A kind with no templates at all gives -1 after two messages: first the missing default, then
    // the missing enabled template.
    EXPECT_EQ(cat.loadDefaultCheckTypeId(QStringLiteral("电汇单")), -1);
    EXPECT_EQ(home.answers().messages(), QStringList({"没有设定默认的电汇单,请到【系统管理】-【模板管理】，设定!",
                                                      "没有找到任何启用的【电汇单】模板！"}));
}

TEST(TemplateCatalogue, ListsAndNames)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    // B is the only template not given IsDefault 0, and the common list puts it first; A, C and
    // O'Neil银行 follow by id.
    addTemplate(home.db(), 1, kCheque, QStringLiteral("A"), {{"IsDefault", "0"}});
    addTemplate(home.db(), 2, kCheque, QStringLiteral("B"));
    addTemplate(home.db(), 3, kCheque, QStringLiteral("C"), {{"IsDefault", "0"}});
    addTemplate(home.db(), 4, kCheque, QStringLiteral("D"), {{"IsDefault", "0"}, {"IsCommon", ""}});
    addTemplate(home.db(), 5, kCheque, QStringLiteral("E"), {{"IsDefault", "0"}, {"Visiable", "停用隐藏"}});
    // The apostrophe in this name checks that name look-ups still find the row.
    addTemplate(home.db(), 6, kCheque, QStringLiteral("O'Neil银行"), {{"IsDefault", "0"}});
    // An older row: no kind, only the full name.
    insertRow(home.db(), QStringLiteral("CKTypeTable"),
              {{"CheckTypeID", 8}, {"TypeName", "电汇(旧)"}, {"TypeDescribe", "旧"}, {"Visiable", "启用"}});
    // Row 9 has no kind stored, so its kind has to come from the part of its full name before the
    // full-width bracket.
    insertRow(home.db(), QStringLiteral("CKTypeTable"),
              {{"CheckTypeID", 9}, {"TypeName", "支票（工行）"}, {"TypeDescribe", "X"}, {"Visiable", "启用"}});

    // The common list leaves out D (empty IsCommon), E (hidden) and rows 8 and 9.
    EXPECT_EQ(cat.loadCommonTypeLastNameList(kCheque), QStringList({"B", "A", "C", "O'Neil银行"}));
    // The plain last-name list keeps D but still drops the hidden E; an empty kind gives nothing
    // and a message.
    EXPECT_EQ(cat.loadCheckTypeLastNameList(kCheque), QStringList({"A", "B", "C", "D", "O'Neil银行"}));
    EXPECT_TRUE(cat.loadCheckTypeLastNameList(QString()).isEmpty());
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("没有指定单据类型，无法调入确定的模板种类！"));
    // Five full names for the cheque kind; with no kind, all seven enabled rows count: A, B, C, D,
    // O'Neil银行, 8 and 9.
    EXPECT_EQ(cat.loadCheckTypeFullNameList(kCheque).size(), 5);
    EXPECT_EQ(cat.loadCheckTypeFullNameList(QString()).size(), 7);

    EXPECT_EQ(cat.loadCheckTypeIDByFirstAndLastName(kCheque, QStringLiteral("O'Neil银行")), 6);
    EXPECT_EQ(cat.loadCheckTypeIDByFirstAndLastName(kCheque, QStringLiteral("工行")), 9); // by the full name
    // A last name that matches nothing gives 0.
    EXPECT_EQ(cat.loadCheckTypeIDByFirstAndLastName(kCheque, QStringLiteral("无")), 0);
    // CheckTypeExists counts the hidden E, but it does not see row 9's 工行, which the id look-up
    // above does find.
    EXPECT_TRUE(cat.CheckTypeExists(kCheque, QStringLiteral("E")));
    EXPECT_FALSE(cat.CheckTypeExists(kCheque, QStringLiteral("工行")));

    EXPECT_EQ(cat.loadCheckTypeFirstNameByID(2), kCheque);
    EXPECT_EQ(cat.loadCheckTypeFirstNameByID(9), kCheque);
    // Row 8 uses half-width brackets and still yields its kind 电汇.
    EXPECT_EQ(cat.loadCheckTypeFirstNameByID(8), QStringLiteral("电汇"));
    EXPECT_EQ(cat.loadCheckTypeLastNameByID(2), QStringLiteral("B"));
    // The full name joins the kind and the last name with full-width brackets.
    EXPECT_EQ(cat.loadCheckTypeFullNameByID(2), QStringLiteral("支票（B）"));
    // Ids looked up by full name come back as strings, and "0" when nothing matches.
    EXPECT_EQ(cat.loadCheckTypeIDByTypeFullName(QStringLiteral("支票（C）")), QStringLiteral("3"));
    EXPECT_EQ(cat.loadCheckTypeIDByTypeFullName(QStringLiteral("支票（Z）")), QStringLiteral("0"));
    // A known template gives its stored value; an unknown id gives an empty string.
    EXPECT_EQ(cat.getHXPaperIn(2), QStringLiteral("0"));
    EXPECT_EQ(cat.getHXPaperIn(99), QString());
}

TEST(TemplateCatalogue, NewIdsOffsetsAndCodes)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    // On an empty table the next id is "1"; after id 5 is added it is "6", one past the largest.
    EXPECT_EQ(cat.loadMaxNewCheckTypeId(), QStringLiteral("1"));
    int x = -1, y = -1;
    // There is no template of the kind yet, so reading the offsets fails.
    EXPECT_FALSE(cat.loadUserXYMoveByFirstName(kCheque, x, y));
    addTemplate(home.db(), 5, kCheque, QStringLiteral("A"), {{"XMove", 12}, {"YMove", -7}});
    EXPECT_EQ(cat.loadMaxNewCheckTypeId(), QStringLiteral("6"));
    // The offsets come from the template's XMove and YMove, with the sign kept.
    EXPECT_TRUE(cat.loadUserXYMoveByFirstName(kCheque, x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -7);

    // Each kind name maps to a short code; the two invoice kinds share fpiv, and an unknown kind
    // gives an empty code.
    const struct {
        const char *kind, *code;
    } codes[] = {{"支票", "zp"},   {"电汇单", "dhd"}, {"贷记凭证", "djpz"}, {"普通发票收据", "fpiv"},
                 {"发票及收据", "fpiv"}, {"国际货运发票", "ivIntel"}, {"快递单", "kdd"}, {"其他", ""}};
    for (const auto &c : codes)
        EXPECT_EQ(getTypeCodeByTypeName(QString::fromUtf8(c.kind)), QString::fromUtf8(c.code)) << c.kind;
    // The reverse map turns the code CDHP back into its kind name.
    EXPECT_EQ(kindNameByTypeCode(QStringLiteral("CDHP")), QStringLiteral("承兑汇票"));
    EXPECT_EQ(kindNameByTypeCode(QStringLiteral("hp")), QString()); // not one of the eight kinds
}

TEST(TemplateCatalogue, OptionsDictionariesAndCellWidth)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    addTemplate(home.db(), 12, kCheque, QStringLiteral("A"));
    insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", 12}, {"DMName", "cfgDateChinese"}, {"DMValue", "1"}});

    // The name matches the stored cfgDateChinese whatever its case, so that row is updated and
    // keeps its spelling; cfgDefaultMoney is new and is added as a second row.
    EXPECT_TRUE(cat.setCheckConfigByName(12, QStringLiteral("cfgdatechinese"), QStringLiteral("0")));
    EXPECT_TRUE(cat.setCheckConfigByName(12, QStringLiteral("cfgDefaultMoney"), QStringLiteral("美元")));
    EXPECT_EQ(home.db().column(QStringLiteral("select DMName||'='||DMValue from DMTable order by ID")),
              QStringList({"cfgDateChinese=0", "cfgDefaultMoney=美元"}));

    // Values of one name spread over templates 0, 12 and 13.
    for (const auto &[id, value] : {std::pair{0, "办公用品"}, {12, "货款"}, {0, "货款"}, {13, "别的"}})
        insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", id}, {"DMName", "用途"}, {"DMValue", value}});
    // With ids {0, 12}, the row of 12 comes first and then the rows of 0 in insertion order; the
    // repeated 货款 stays, and template 13 is left out.
    EXPECT_EQ(cat.loadDMListByName(QStringLiteral("用途"), {0, 12}), QStringList({"货款", "办公用品", "货款"}));
    EXPECT_EQ(cat.loadDMListByName(QStringLiteral("用途"), {0}), QStringList({"办公用品", "货款"}));

    // getCellsWidth answers the given default until both items exist.
    EXPECT_EQ(cat.getCellsWidth(12, QStringLiteral("zdQY"), 35, QStringLiteral("zdBY")), 35); // no items yet
    addControl(home.db(), 12, QStringLiteral("zdBY"), {{"CtlX", 1165}});
    EXPECT_EQ(cat.getCellsWidth(12, QStringLiteral("zdQY"), 36, QStringLiteral("zdBY")), 36);
    addControl(home.db(), 12, QStringLiteral("zdQY"), {{"CtlX", 1200}}); // stored as ZDQY
    // With both items present, the width is the distance between their CtlX values, 1200 − 1165 =
    // 35, whichever name is passed first and in whatever case.
    EXPECT_EQ(cat.getCellsWidth(12, QStringLiteral("zdQY"), 99, QStringLiteral("zdBY")), 35);
    EXPECT_EQ(cat.getCellsWidth(12, QStringLiteral("zdBY"), 99, QStringLiteral("zdQY")), 35);

    insertRow(home.db(), QStringLiteral("DataZPTable"), {{"票据编号", "A1"}, {"票据状态", "未用"}});
    insertRow(home.db(), QStringLiteral("DataZPTable"), {{"票据编号", "A2"}, {"票据状态", "已用"}});
    // A state of 未用 returns only A1; an empty state returns both rows.
    EXPECT_EQ(cat.loadCheckNOList(QStringLiteral("DataZPTable"), QStringLiteral("未用"), QStringLiteral("票据编号")),
              QStringList({"A1"}));
    EXPECT_EQ(cat.loadCheckNOList(QStringLiteral("DataZPTable"), QString(), QStringLiteral("票据编号")).size(), 2);
    // A column name that is not a plain name gives an empty list, and so does reading UserTable
    // through this call.
    EXPECT_TRUE(cat.loadCheckNOList(QStringLiteral("DataZPTable"), QString(), QStringLiteral("x;drop")).isEmpty());
    EXPECT_TRUE(cat.loadCheckNOList(QStringLiteral("UserTable"), QString(), QStringLiteral("Passwd")).isEmpty());
}

namespace {
// Returns the whole file as UTF-8, or an empty string if the file cannot be opened.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(TemplateCache, EightSectionsInOrder)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    addTemplate(home.db(), 12, kCheque, QStringLiteral("A"));
    addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDNIAN"), 1);
    addCatalogueItem(home.db(), kCheque, QStringLiteral("ZDYUE"), 2);
    addControl(home.db(), 12, QStringLiteral("zdNian"),
               {{"SrcX", 100}, {"SrcY", 20}, {"SrcH", 18}, {"SrcW", 40}, {"NeedShow", 1}, {"InitValue", QVariant()}});
    addControl(home.db(), 12, QStringLiteral("zdRemark"),
               {{"SrcX", 5}, {"SrcY", 6}, {"SrcH", 7}, {"SrcW", 8}, {"NeedShow", 0}, {"InitValue", "第一行\n第二行"}});
    insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", 12}, {"DMName", "cfgDateChinese"}, {"DMValue", "1"}});
    insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", 12}, {"DMName", "cfgDefaultMoney"}, {"DMValue", "人民币"}});
    insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", 12}, {"DMName", "用途"}, {"DMValue", "货款"}});
    insertRow(home.db(), QStringLiteral("DMTable"), {{"CheckTypeID", 13}, {"DMName", "cfgOther"}, {"DMValue", "1"}});

    // The first open writes cacheDir/<id>.ini. ConfigItems lists the kind's catalogue codes in
    // order, each followed by a comma. Each geometry section has one key per control, with the
    // name upper-cased. A null InitValue becomes empty, and a line break is stored as \n.
    // CheckConfig holds only template 12's cfg names, so 用途 and template 13's row are left out.
    const auto cache = cat.OpenCheckInif(12);
    ASSERT_TRUE(cache);
    const QString path = home.ctx().paths().cacheDir() + QStringLiteral("12.ini");
    EXPECT_EQ(readAll(path), QStringLiteral("[view]\nConfigItems=ZDNIAN,ZDYUE,\n\n"
                                            "[viewx]\nZDNIAN.x=100\nZDREMARK.x=5\n\n"
                                            "[viewy]\nZDNIAN.y=20\nZDREMARK.y=6\n\n"
                                            "[viewh]\nZDNIAN.h=18\nZDREMARK.h=7\n\n"
                                            "[vieww]\nZDNIAN.w=40\nZDREMARK.w=8\n\n"
                                            "[viewv]\nZDNIAN.v=1\nZDREMARK.v=0\n\n"
                                            "[viewdv]\nZDNIAN.dv=\nZDREMARK.dv=第一行\\n第二行\n\n"
                                            "[CheckConfig]\ncfgDateChinese=1\ncfgDefaultMoney=人民币\n\n"));
    // Section and key look-ups ignore case, and the stored \n reads back as a real line break.
    EXPECT_EQ(cache->intValue(QStringLiteral("VIEWX"), QStringLiteral("zdnian.x"), 30), 100);
    EXPECT_EQ(cache->value(QStringLiteral("viewdv"), QStringLiteral("zdRemark.dv")), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(TemplateCatalogue::getInifCheckConfigByName(cache.get(), QStringLiteral("CFGDATECHINESE")),
              QStringLiteral("1"));
    // A null cache gives an empty string.
    EXPECT_EQ(TemplateCatalogue::getInifCheckConfigByName(nullptr, QStringLiteral("cfgDateChinese")), QString());
    // The file name is recorded on the template row.
    EXPECT_EQ(home.db().scalar(QStringLiteral("select IniFile from CKTypeTable where CheckTypeID=12"))->toString(),
              QStringLiteral("12.ini"));

    // A rebuild replaces the sections; a recorded file is not rebuilt until asked.
    home.db().exec(QStringLiteral("update ckControl set SrcX=111 where CtlName='ZDNIAN'"));
    // The old 100 is still read even though SrcX is now 111.
    EXPECT_EQ(cat.OpenCheckInif(12)->intValue(QStringLiteral("viewx"), QStringLiteral("ZDNIAN.x"), 0), 100);
    // An explicit build rewrites all eight sections from the tables.
    ASSERT_TRUE(cat.buildCheckIniFile(12));
    const auto rebuilt = cat.OpenCheckInif(12);
    EXPECT_EQ(rebuilt->intValue(QStringLiteral("viewx"), QStringLiteral("ZDNIAN.x"), 0), 111);
    EXPECT_EQ(rebuilt->sections().size(), 8);

    // A recorded file that has gone missing is built again.
    home.db().exec(QStringLiteral("update ckControl set SrcX=222 where CtlName='ZDNIAN'"));
    QFile::remove(path);
    // The file built again carries the SrcX set just before, 222.
    EXPECT_EQ(cat.OpenCheckInif(12)->intValue(QStringLiteral("viewx"), QStringLiteral("ZDNIAN.x"), 0), 222);
}

TEST(TemplateCache, TemplateWithoutItemsStillGetsItsSections)
{
    TempHome home;
    clearTemplates(home.db());
    TemplateCatalogue cat(home.ctx());
    addTemplate(home.db(), 3, kCheque, QStringLiteral("空"));
    // Even with no catalogue items or controls, all eight sections are written in the same order,
    // with ConfigItems empty.
    const auto cache = cat.OpenCheckInif(3);
    EXPECT_EQ(cache->sections(), QStringList({"view", "viewx", "viewy", "viewh", "vieww", "viewv", "viewdv",
                                              "CheckConfig"}));
    EXPECT_EQ(cache->value(QStringLiteral("view"), QStringLiteral("ConfigItems")), QString());
}

TEST(TemplateCatalogue, AnOlderDatabaseWithoutKindsGetsTheColumnFilledWhenAKindIsRead)
{
    TempHome home;
    clearTemplates(home.db());
    // Recreates an older table that lacks the kind column.
    ASSERT_TRUE(home.db().exec(QStringLiteral("alter table CKTypeTable drop column TypeFirstName")));
    insertRow(home.db(), QStringLiteral("CKTypeTable"),
              {{"CheckTypeID", 9}, {"TypeName", "支票（工行）"}, {"TypeDescribe", "X"}, {"Visiable", "启用"}});
    insertRow(home.db(), QStringLiteral("CKTypeTable"),
              {{"CheckTypeID", 10}, {"TypeName", "无括号"}, {"TypeDescribe", "X"}, {"Visiable", "启用"}});
    TemplateCatalogue cat(home.ctx());
    cat.loadCheckTypeFirstNameByID(9); // the read fails once and repairs the table
    // The column exists again, and row 9's kind is filled from the part of its name before the
    // full-width bracket.
    ASSERT_TRUE(home.db().columnExists(QStringLiteral("CKTypeTable"), QStringLiteral("TypeFirstName")));
    EXPECT_EQ(home.db().scalar("select TypeFirstName from CKTypeTable where CheckTypeID=9")->toString(), kCheque);
    // A name without a bracket is left alone in the table; the read still answers the whole name.
    EXPECT_TRUE(home.db().scalar("select ifnull(TypeFirstName,'') from CKTypeTable where CheckTypeID=10")->toString().isEmpty());
    // Later reads answer from the filled column.
    EXPECT_EQ(cat.loadCheckTypeFirstNameByID(9), kCheque);
}
