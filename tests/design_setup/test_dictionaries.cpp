// The dictionaries: names per template with the common ones as fallback, values sorted
// together, names beginning with "cfg" never listed nor made.

#include "design/setup/Dictionaries.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Fixture: each test gets a fresh TempHome database, a DictionaryStore over it, and the id of the
// cheque template (TypeFirstName 支票). SetUp replaces the seeded dictionary rows with a small known
// set.
struct Dict : ::testing::Test {
    TempHome home;
    DictionaryStore store{home.db()};
    int id = 0;
    void SetUp() override
    {
        Database &db = home.db();
        // The cheque template's id is read from CKTypeTable rather than assumed. Later checks
        // compare stored CheckTypeID values against it.
        id = db.scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
        // Removes every dictionary row whose name does not start with cfg, so the names and values
        // seen by the tests are only the ones inserted next.
        ASSERT_TRUE(db.exec("delete from DMTable where DMName not like 'cfg%'"));
        // Three rows with CheckTypeID 0: two values under 用途 (A and C) and one under 备注. As the
        // first test shows, 0 marks a name as common to all templates.
        for (const auto &[name, value, tid] : {std::tuple{"用途", "A", 0}, std::tuple{"用途", "C", 0},
                                               std::tuple{"备注", "x", 0}})
            ASSERT_TRUE(db.exec("insert into DMTable (DMName,DMValue,CheckTypeID) values(?,?,?)",
                                {QString::fromUtf8(name), QString::fromUtf8(value), tid}));
        // Two option rows: one bound to the template and one common row spelled in capitals. The
        // tests expect neither to appear among names or values.
        ASSERT_TRUE(db.exec("insert into DMTable (DMName,DMValue,CheckTypeID) values('cfgDateChinese','1',?)", {id}));
        ASSERT_TRUE(db.exec("insert into DMTable (DMName,DMValue,CheckTypeID) values('CFGother','1',0)"));
    }
    // Renders each value as "value/templateId", for example "A/0". One list comparison then checks
    // both the order and which template owns each value.
    QStringList valuesOf(const QString &name, int tid, bool common)
    {
        QStringList out;
        for (const DictionaryValue &v : store.values(name, tid, common))
            out << v.value + u'/' + QString::number(v.templateId);
        return out;
    }
};

} // namespace

TEST_F(Dict, ATemplateWithoutNamesListsTheCommonOnesAndNoOptions)
{
    bool common = false;
    // The template has no names of its own, so it falls back to the common ones and common is set
    // true. For template 0 the same names are its own, so common stays false.
    EXPECT_EQ(store.names(id, &common), (QStringList{QStringLiteral("备注"), QStringLiteral("用途")}));
    EXPECT_TRUE(common);
    EXPECT_EQ(store.names(0, &common), (QStringList{QStringLiteral("备注"), QStringLiteral("用途")}));
    EXPECT_FALSE(common);
    // A value added under a common name belongs to the template.
    ASSERT_TRUE(store.addValue(QStringLiteral("用途"), "B", id));
    // The new row carries the template's id, not 0.
    EXPECT_EQ(home.db().scalar("select CheckTypeID from DMTable where DMValue='B'")->toInt(), id);
    // Once the template owns any name, only its own names are listed and common turns false; the
    // common names are no longer mixed in.
    EXPECT_EQ(store.names(id, &common), QStringList{QStringLiteral("用途")});
    EXPECT_FALSE(common);
    // With common=true, common and own values are merged and ordered by value: A/0, then B/id,
    // then C/0.
    EXPECT_EQ(valuesOf(QStringLiteral("用途"), id, true),
              (QStringList{"A/0", "B/" + QString::number(id), "C/0"}));
    EXPECT_EQ(valuesOf(QStringLiteral("用途"), id, false), (QStringList{"B/" + QString::number(id)}));
    // An option name yields no values, even when asked for by name.
    EXPECT_TRUE(store.values("cfgDateChinese", id, true).isEmpty());
}

TEST_F(Dict, CreatingANameChecksItFirst)
{
    // Each case gives the typed text, the expected outcome and message; a null message only
    // requires the text to mention "cfg". The cases show that spaces are trimmed and that the cfg
    // check ignores case ("CfgDateChinese").
    const struct {
        const char *typed;
        DictionaryStore::Created result;
        const char *message;
    } cases[] = {
        {"  ", DictionaryStore::Created::EmptyName, "请输入字典名称"},
        {"cfgX", DictionaryStore::Created::OptionName, nullptr},
        {"CfgDateChinese", DictionaryStore::Created::OptionName, nullptr},
        {" 始发站 ", DictionaryStore::Created::Created, ""},
        {"始发站", DictionaryStore::Created::Exists, "字典项目【始发站】已经存在"},
        {"O'Brien 公司", DictionaryStore::Created::Created, ""},
    };
    for (const auto &c : cases) {
        QString message;
        // All cases run against one store, so their order matters. The Exists case for 始发站 relies
        // on the case before it, where " 始发站 " is trimmed and created.
        EXPECT_EQ(store.createName(id, QString::fromUtf8(c.typed), &message), c.result) << c.typed;
        if (c.message)
            EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.typed;
        else
            EXPECT_TRUE(message.contains("cfg")) << message.toStdString();
    }
    // A refused option name leaves no row behind.
    EXPECT_EQ(home.db().scalar("select count(*) from DMTable where DMName like 'cfgX%'")->toInt(), 0);
    // A created name gets one row for the template, holding kEmptyValue as its value.
    EXPECT_EQ(home.db().scalar("select DMValue from DMTable where DMName=? and CheckTypeID=?",
                               {QStringLiteral("始发站"), id})->toString(),
              kEmptyValue);
    // Only the two created names are listed; the common 备注 and 用途 no longer appear because the
    // template now owns names.
    EXPECT_EQ(store.names(id), (QStringList{QStringLiteral("O'Brien 公司"), QStringLiteral("始发站")}));
    // A common name of the same spelling does not stop a template's own.
    QString message;
    EXPECT_EQ(store.createName(id, QStringLiteral("用途"), &message), DictionaryStore::Created::Created);
}

TEST_F(Dict, OptionRowsCannotBeChangedThroughTheDictionary)
{
    // ID of the option row bound to the cheque template, reached directly by row rather than by
    // name.
    const qint64 row = home.db().scalar("select ID from DMTable where DMName='cfgDateChinese'")->toLongLong();
    QString error;
    // The update is refused with an error text, the delete is refused, and the stored value stays
    // "1".
    EXPECT_FALSE(store.updateValue(row, "0", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(store.deleteValue(row));
    EXPECT_EQ(home.db().scalar("select DMValue from DMTable where ID=?", {row})->toString(), "1");
    EXPECT_FALSE(store.addValue("cfgNew", "1", id));
}

TEST_F(Dict, TemplateChoicesAndIds)
{
    // The list of choices starts with kAllTemplates, which maps to id 0. A name-to-id round trip
    // returns the cheque template's id.
    const QStringList choices = store.templateChoices();
    ASSERT_FALSE(choices.isEmpty());
    EXPECT_EQ(choices.first(), kAllTemplates);
    EXPECT_EQ(store.templateIdByName(kAllTemplates), 0);
    EXPECT_EQ(store.templateIdByName(store.templateNameById(id)), id);
}
