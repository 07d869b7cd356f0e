// The address book's search: literal "contains", filters, ordering and refused columns.

#include "express/persons/DAOPerson.h"
#include "express/persons/PersonSearch.h"
#include "support/TestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

struct Row {
    const char *name, *contact, *province, *address, *kind, *group;
};

const Row kRows[] = {
    {"100% 纯棉", "张三", "江苏省", "", "往来单位", "客户A"},
    {"1000 号店", "李四", "江苏省", "", "往来单位", "客户A"},
    {"a_b 公司", "", "", "", "我方单位", ""},
    {"axb 公司", "", "", "", "我方单位", ""},
    {"星*号", "", "", "", "往来单位", ""},
    {"O'Brien", "王五", "北京市", "广东省深圳市南山区", "往来单位", "客户B"},
    {"深圳某某", "赵六", "广东省", "", "我方单位", "默认出票人"},
};

// The database of a first start, without whatever parties it was shipped with.
Database &emptyBook(TempHome &home)
{
    home.db().exec("delete from CKPersonalInfoTable");
    home.db().exec("delete from ReceiverList");
    return home.db();
}

void fill(Database &db)
{
    int order = int(std::size(kRows));
    for (const Row &r : kRows) {
        TPerson p;
        p.Name = r.name;
        p.Contactor = r.contact;
        p.Province = r.province;
        p.Address = r.address;
        p.AcountType = r.kind;
        p.Group = r.group;
        savePerson(db, p);
        db.exec("update CKPersonalInfoTable set 排序=? where ID=?", {order--, p.ID});
    }
}

// Names listed by the statement, in its order.
QStringList run(Database &db, const PersonQuery &q)
{
    QStringList names;
    QSqlQuery query = db.query();
    QString error;
    EXPECT_TRUE(db.run(query, q.sql, q.values, &error)) << q.sql.toStdString() << " " << error.toStdString();
    while (query.next())
        names << query.value("全称").toString();
    return names;
}

} // namespace

TEST(PersonSearch, KeywordIsMatchedLiterallyInEverySearchedColumn)
{
    TempHome home;
    fill(emptyBook(home));
    const struct {
        const char *keyword;
        QStringList names; // ordered by name, descending (the default)
    } cases[] = {
        {"100%", {"100% 纯棉"}},
        {"_", {"a_b 公司"}},
        {"*", {"星*号"}},
        {"O'Brien", {"O'Brien"}},
        {"o'brien", {"O'Brien"}},
        {"李四", {"1000 号店"}},
        {"广东省", {"深圳某某", "O'Brien"}}, // a province, and an address that names it
        {"  江苏  ", {"1000 号店", "100% 纯棉"}},
    };
    for (const auto &c : cases) {
        PersonSearch s;
        s.keyword = c.keyword;
        s.unitType = PersonKind::Own; // a keyword search drops the kind
        QString error;
        const auto q = buildPersonSearch(s, &error);
        ASSERT_TRUE(q) << error.toStdString();
        EXPECT_FALSE(q->showAll);
        EXPECT_TRUE(q->unitType.isEmpty());
        EXPECT_EQ(run(home.db(), *q), c.names) << c.keyword;
    }
}

TEST(PersonSearch, FiltersOrderingAndShowAll)
{
    TempHome home;
    Database &db = emptyBook(home);
    fill(db);

    PersonSearch all;
    auto q = buildPersonSearch(all);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->showAll);
    // Show all orders by 排序 (counting down as the rows were added), then by 全称 descending.
    EXPECT_EQ(run(db, *q), QStringList({"深圳某某", "O'Brien", "星*号", "axb 公司", "a_b 公司", "1000 号店", "100% 纯棉"}));

    PersonSearch kind;
    kind.unitType = PersonKind::Own;
    kind.sortColumn = "全称";
    kind.sortDirection = "asc";
    q = buildPersonSearch(kind);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->unitType, PersonKind::Own);
    EXPECT_EQ(run(db, *q), QStringList({"a_b 公司", "axb 公司", "深圳某某"}));

    PersonSearch group;
    group.group = "客户A";
    group.unitType = PersonKind::Counterparty;
    q = buildPersonSearch(group);
    ASSERT_TRUE(q);
    EXPECT_EQ(run(db, *q), QStringList({"1000 号店", "100% 纯棉"}));
    group.unitType.clear();
    group.group = kDefaultIssuerGroup;
    EXPECT_EQ(run(db, *buildPersonSearch(group)), QStringList({"深圳某某"}));

    PersonSearch advanced;
    advanced.advanced = true;
    advanced.advancedColumn = "联系人";
    advanced.advancedKeyword = "王";
    EXPECT_EQ(run(db, *buildPersonSearch(advanced)), QStringList({"O'Brien"}));
    advanced.advancedEquals = true;
    EXPECT_TRUE(run(db, *buildPersonSearch(advanced)).isEmpty());
    advanced.advancedKeyword = "王五";
    EXPECT_EQ(run(db, *buildPersonSearch(advanced)), QStringList({"O'Brien"}));
}

TEST(PersonSearch, ColumnsOutsideTheAddressBookAreRefused)
{
    const struct {
        const char *column;
        const char *sort;
        const char *keyword;
        const char *message;
    } cases[] = {
        {"", "", "王", "请选择查询的数据列！"},
        {"联系人", "", "", "请选择查询的关键词！"},
        {"联系人) or (1=1", "", "王", "数据列无效：联系人) or (1=1"},
        {"联系人", "全称; drop table CKPersonalInfoTable", "王", "数据列无效：全称; drop table CKPersonalInfoTable"},
        {"联系人", "排序,nosuch", "王", "数据列无效：排序,nosuch"},
    };
    for (const auto &c : cases) {
        PersonSearch s;
        s.advanced = true;
        s.group = "客户A"; // not everything empty, so the advanced search runs
        s.advancedColumn = c.column;
        s.sortColumn = c.sort;
        s.advancedKeyword = c.keyword;
        QString error;
        EXPECT_FALSE(buildPersonSearch(s, &error)) << c.column;
        EXPECT_EQ(error.toStdString(), c.message);
    }
    QString error;
    EXPECT_FALSE(buildPersonShowAll("全称 desc, (select 1)", {}, &error));
    EXPECT_TRUE(buildPersonShowAll(" 排序 , 全称 ", "ASC"));
    EXPECT_EQ(likeContains("a%b_c\\d"), "%a\\%b\\_c\\\\d%");
}
