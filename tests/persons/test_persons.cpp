// Address-book records: look-ups, storing, the default issuer, rememberPerson, batch rows.

#include "express/persons/DAOPerson.h"
#include "express/persons/ReceiverList.h"
#include "support/TestSupport.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

TPerson party(const QString &name, const QString &code = {}, const QString &contact = {}, const QString &acct = {})
{
    TPerson p;
    p.Name = name;
    p.InputCode = code;
    p.Contactor = contact;
    p.BankAcct = acct;
    return p;
}

int store(Database &db, TPerson p)
{
    QString error;
    EXPECT_TRUE(savePerson(db, p, &error)) << error.toStdString();
    return p.ID;
}

// The database of a first start, without whatever parties it was shipped with.
Database &emptyBook(TempHome &home)
{
    home.db().exec("delete from CKPersonalInfoTable");
    home.db().exec("delete from ReceiverList");
    return home.db();
}

int defaultIssuers(Database &db)
{
    return db.scalar("select count(*) from CKPersonalInfoTable where 分组='默认出票人'")->toInt();
}

// A record with a different text in every field.
TPerson everyField(const QString &tag)
{
    TPerson p;
    int i = 0;
    for (const PersonColumn &c : personColumns())
        p.*c.field = tag + QString::number(++i);
    p.Group.clear();
    return p;
}

} // namespace

TEST(Persons, LookupsFindTheFirstMatchingRowWhateverTheText)
{
    TempHome home;
    Database &db = emptyBook(home);
    const int obrien = store(db, party("O'Brien 公司", "obr", "王五", "6222021234567890123"));
    const int lookalike = store(db, party("abxc 公司", "abxc"));
    const int cotton = store(db, party("100% 纯*棉", "ab_c", "张三"));
    const int obrien2 = store(db, party("O'Brien 公司", "obr2", "李四", "0001"));
    const int xzsy = store(db, party("x", "xzsy"));
    const int zs = store(db, party("z", "zs"));

    const struct {
        const char *what;
        std::optional<TPerson> found;
        int id; // 0: nothing
    } cases[] = {
        {"name, first of two", findPersonByName(db, "O'Brien 公司"), obrien},
        {"name with % and *", findPersonByName(db, "100% 纯*棉"), cotton},
        {"name is exact", findPersonByName(db, "100%"), 0},
        {"name and account", findPersonByNameAndAcct(db, "O'Brien 公司", "0001"), obrien2},
        {"name and contact", findPersonByNameAndContactor(db, "O'Brien 公司", "李四"), obrien2},
        {"contact", findPersonByContactor(db, "王五"), obrien},
        {"account", findPersonByAcct(db, "6222021234567890123"), obrien},
        {"mnemonic ignores case", findPersonByInputCode(db, "ZS"), zs},
        {"mnemonic with % contains", findPersonByInputCode(db, "zs%"), xzsy},
        {"mnemonic with * contains", findPersonByInputCode(db, "*bx"), lookalike},
        {"_ is a plain character", findPersonByInputCode(db, "b_%"), cotton},
        {"only wildcards", findPersonByInputCode(db, "%*%"), 0},
        {"no such mnemonic", findPersonByInputCode(db, "q%"), 0},
        {"empty name", findPersonByName(db, ""), 0},
        {"empty account", findPersonByNameAndAcct(db, "O'Brien 公司", ""), 0},
        {"empty mnemonic", findPersonByInputCode(db, ""), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.found.has_value(), c.id != 0) << c.what;
        if (c.found) {
            EXPECT_EQ(c.found->ID, c.id) << c.what;
        }
    }

    // A database failure finds nothing and says why; a plain miss leaves the error empty.
    QString error;
    EXPECT_FALSE(findPersonByName(db, "nobody", &error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(db.exec("drop table CKPersonalInfoTable"));
    EXPECT_FALSE(findPersonByName(db, "O'Brien 公司"));
    EXPECT_FALSE(findPersonByName(db, "O'Brien 公司", &error));
    EXPECT_TRUE(error.contains("CKPersonalInfoTable")) << error.toStdString();
    TPerson p;
    p.ID = obrien;
    error.clear();
    EXPECT_EQ(loadPersonByID(db, p, &error), -1);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Persons, LoadAndSaveKeepEveryFieldAndTheKey)
{
    TempHome home;
    Database &db = emptyBook(home);

    TPerson none = everyField("untouched");
    EXPECT_EQ(loadPersonByID(db, none), -1);
    EXPECT_EQ(none, everyField("untouched"));

    TPerson p = everyField("f");
    QString error;
    ASSERT_TRUE(savePerson(db, p, &error)) << error.toStdString();
    ASSERT_GT(p.ID, 0);
    TPerson loaded;
    loaded.ID = p.ID;
    ASSERT_EQ(loadPersonByID(db, loaded), 1);
    EXPECT_EQ(loaded, p);

    // Saving again updates the same row; an emptied field is stored as an empty text.
    p.Remark.clear();
    p.Phone = "020-1";
    const int id = p.ID;
    ASSERT_TRUE(savePerson(db, p, &error));
    EXPECT_EQ(p.ID, id);
    EXPECT_EQ(db.scalar("select count(*) from CKPersonalInfoTable")->toInt(), 1);
    EXPECT_EQ(db.scalar("select typeof(扩展信息) || 电话 from CKPersonalInfoTable")->toString(), "text020-1");

    // A positive ID that matches no row appends a row and takes its key.
    TPerson stray = everyField("s");
    stray.ID = 999;
    ASSERT_TRUE(savePerson(db, stray, &error));
    EXPECT_NE(stray.ID, 999);
    EXPECT_EQ(db.scalar("select count(*) from CKPersonalInfoTable where ID=999")->toInt(), 0);
    TPerson missing;
    missing.ID = 999;
    EXPECT_EQ(loadPersonByID(db, missing), 0);

    // A failure is reported with the provider's text and leaves the record as it was.
    ASSERT_TRUE(db.exec("create trigger no_insert before insert on CKPersonalInfoTable "
                        "begin select raise(abort, 'refused by test'); end"));
    TPerson refused = everyField("r");
    EXPECT_FALSE(savePerson(db, refused, &error));
    EXPECT_TRUE(error.contains("refused by test")) << error.toStdString();
    EXPECT_EQ(refused.ID, 0);
}

TEST(Persons, ThereIsOneDefaultIssuerAfterAnySequenceOfChanges)
{
    TempHome home;
    Database &db = emptyBook(home);
    TPerson a = party("甲"), b = party("乙"), c = party("丙");
    a.AcountType = PersonKind::Counterparty;
    a.Phone = "111";
    for (TPerson *p : {&a, &b, &c})
        p->ID = store(db, *p);
    QString error;
    auto holder = [&]() {
        const auto d = loadDefaultIssuer(db);
        return d ? d->Name : QString();
    };

    a.Group = kDefaultIssuerGroup; // saved from the record dialog
    ASSERT_TRUE(savePerson(db, a, &error));
    EXPECT_EQ(a.AcountType, PersonKind::Own);
    EXPECT_EQ(holder(), "甲");
    EXPECT_EQ(loadDefaultIssuer(db)->AcountType, PersonKind::Own);

    b.Group = kDefaultIssuerGroup;
    ASSERT_TRUE(savePerson(db, b, &error));
    EXPECT_EQ(holder(), "乙");
    EXPECT_EQ(defaultIssuers(db), 1);
    EXPECT_EQ(findPersonByName(db, "甲")->Phone, "111"); // keeps its other fields

    ASSERT_TRUE(setDefaultIssuer(db, a.ID, &error)) << error.toStdString();
    EXPECT_EQ(holder(), "甲");
    EXPECT_EQ(findPersonByName(db, "乙")->Group, "");

    EXPECT_FALSE(setDefaultIssuer(db, 9999, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(holder(), "甲");

    // A failure half-way leaves the previous default issuer in place.
    ASSERT_TRUE(db.exec("create trigger no_default before update of 分组 on CKPersonalInfoTable "
                        "when new.ID=" + QString::number(c.ID) + " begin select raise(abort, 'no'); end"));
    EXPECT_FALSE(setDefaultIssuer(db, c.ID, &error));
    EXPECT_EQ(holder(), "甲");
    c.Group = kDefaultIssuerGroup;
    EXPECT_FALSE(savePerson(db, c, &error));
    EXPECT_EQ(holder(), "甲");
    ASSERT_TRUE(db.exec("drop trigger no_default"));

    ASSERT_TRUE(setDefaultIssuer(db, c.ID, &error));
    EXPECT_EQ(holder(), "丙");
    EXPECT_EQ(defaultIssuers(db), 1);
    ASSERT_TRUE(db.exec("delete from CKPersonalInfoTable where ID=?", {c.ID}));
    EXPECT_FALSE(loadDefaultIssuer(db));
}

TEST(Persons, RememberPersonPicksTheRowByTheFirstRuleThatApplies)
{
    TempHome home;
    Database &db = emptyBook(home);
    auto withPhone = [](TPerson p, const char *phone) {
        p.Phone = phone;
        p.Remark = "stored remark";
        return p;
    };
    const int r1 = store(db, withPhone(party("甲公司", {}, "王五", "111"), "1"));
    const int r2 = store(db, withPhone(party("甲公司", {}, "赵六", "222"), "2"));
    store(db, withPhone(party("乙公司", {}, "王五"), "3"));

    const struct {
        const char *what;
        TPerson form;
        int id; // the row the dialog loads, 0 for a cleared dialog
    } cases[] = {
        {"name and account before name and contact", party("甲公司", {}, "王五", "222"), r2},
        {"name and account found nothing: no other rule", party("甲公司", {}, "王五", "999"), 0},
        {"name and contact", party("甲公司", {}, "赵六"), r2},
        {"name alone: first row", party("甲公司"), r1},
        {"contact alone: first row with that contact", party({}, {}, "王五"), r1},
        {"nothing to look for", party({}), 0},
    };
    for (const auto &c : cases) {
        const TPerson draft = rememberPersonDraft(db, c.form);
        EXPECT_EQ(draft.ID, c.id) << c.what;
        EXPECT_EQ(draft.Remark, c.id ? "stored remark" : "") << c.what;
    }

    // The form's non-empty fields overwrite the row's; the kind is exact.
    TPerson form = party("甲公司", "new code", {}, "111");
    form.Phone = "999";
    form.Remark = "form remark"; // not one of the fields carried over
    form.AcountType = PersonKind::Counterparty;
    TPerson draft = rememberPersonDraft(db, form);
    EXPECT_EQ(draft.ID, r1);
    EXPECT_EQ(draft.Phone, "999");
    EXPECT_EQ(draft.Contactor, "王五");
    EXPECT_EQ(draft.InputCode, "");
    EXPECT_EQ(draft.Remark, "stored remark");
    EXPECT_EQ(draft.AcountType, PersonKind::Counterparty);
    form.AcountType = PersonKind::Counterparty + " ";
    EXPECT_EQ(rememberPersonDraft(db, form).AcountType, PersonKind::Own);

    // Through the main window's operation: a stored party is saved, any other shown.
    int shown = 0;
    TPerson seen;
    auto dialog = [&](const TPerson &d) {
        ++shown;
        seen = d;
    };
    EXPECT_EQ(rememberPerson(home.ctx(), nullptr, dialog), -1);
    EXPECT_EQ(rememberPerson(home.ctx(), &form, dialog), -1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.ID, r1);
    TPerson stored = *findPersonByName(db, "乙公司");
    stored.Phone = "333";
    EXPECT_EQ(rememberPerson(home.ctx(), &stored, dialog), -1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(findPersonByName(db, "乙公司")->Phone, "333");

    ASSERT_TRUE(db.exec("create trigger no_update before update on CKPersonalInfoTable "
                        "begin select raise(abort, 'locked'); end"));
    stored.Phone = "444";
    rememberPerson(home.ctx(), &stored, dialog);
    EXPECT_TRUE(home.answers().lastMessage().startsWith("添加更新失败，Error=")) << home.answers().lastMessage().toStdString();
    EXPECT_TRUE(home.answers().lastMessage().contains("locked"));

    // A look-up that fails shows the error, not a dialog that could store the party twice.
    ASSERT_TRUE(db.exec("alter table CKPersonalInfoTable rename to gone"));
    rememberPerson(home.ctx(), &form, dialog);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(home.answers().lastMessage().startsWith(kDatabaseAccessError)) << home.answers().lastMessage().toStdString();
}

TEST(Persons, DeletePartiesOfOneKindOrAll)
{
    TempHome home;
    Database &db = emptyBook(home);
    for (const auto &[name, kind] : {std::pair{"甲", "我方单位"}, std::pair{"乙", "往来单位"}, std::pair{"丙", "往来单位"}}) {
        TPerson p = party(name);
        p.AcountType = kind;
        store(db, p);
    }
    int deleted = 0;
    QString error;
    ASSERT_TRUE(deletePersons(db, "往来单位' or '1'='1", &deleted, &error));
    EXPECT_EQ(deleted, 0);
    ASSERT_TRUE(deletePersons(db, PersonKind::Counterparty, &deleted, &error));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(loadCompanyList(db, {}), QStringList({"甲"}));
    ASSERT_TRUE(deletePersons(db, {}, &deleted, &error));
    EXPECT_EQ(deleted, 1);
    ASSERT_TRUE(db.exec("alter table CKPersonalInfoTable rename to gone"));
    EXPECT_FALSE(deletePersons(db, {}, &deleted, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Persons, ProvinceGroupAndNameListsLeaveOutBlanks)
{
    TempHome home;
    Database &db = emptyBook(home);
    const struct {
        const char *name, *province, *group, *kind;
    } rows[] = {
        {"甲", "广东省", "客户A", "往来单位"}, {"乙", "  ", "默认出票人", "我方单位"}, {"丙", "北京市", " ", "往来单位"},
        {"丁", "广东省", "客户A", "往来单位"}, {"戊", "", "供应商", "我方单位"},
    };
    for (const auto &r : rows) {
        TPerson p = party(r.name);
        p.Province = r.province;
        p.Group = r.group;
        p.AcountType = r.kind;
        store(db, p);
    }
    db.exec("insert into CKPersonalInfoTable(全称) values('己')"); // NULL province and group
    EXPECT_EQ(loadPersonTableProvinceList(db), QStringList({"北京市", "广东省"}));
    EXPECT_EQ(loadPersonTableGroupList(db), QStringList({"供应商", "客户A"}));
    EXPECT_EQ(loadCompanyList(db, PersonKind::Own), QStringList({"乙", "戊"}));
}

TEST(ReceiverList, PartiesBecomeBatchRowsAndBack)
{
    TempHome home;
    Database &db = emptyBook(home);
    TPersonKDD p;
    p.Name = "O'Brien 公司";
    p.Contactor = "王五";
    p.Phone = "010-1";
    p.Handset = "13800138000";
    p.Province = "广东省";
    p.City = "深圳市";
    p.Town = "南山区";
    p.Address = "科技园1号";
    p.Zipcode = "518000";
    p.Country = "中国";
    p.GoodsNote = "书 2 本";
    p.DestSite = "深圳";
    p.Remark = "轻放";
    QString error;
    const int id = addReceiverAndGoods(db, &p, &error);
    ASSERT_GT(id, 0) << error.toStdString();
    const auto row = loadReceiverByID(db, id);
    ASSERT_TRUE(row);
    EXPECT_EQ(receiverPerson(*row), p);
    EXPECT_EQ(row->value("批打分组").toString(), "");

    TPersonKDD empty;
    empty.Phone = "1";
    EXPECT_EQ(addReceiverAndGoods(db, &empty, &error), 0);
    EXPECT_EQ(addReceiverAndGoods(db, nullptr, &error), 0);
    EXPECT_FALSE(loadReceiverByID(db, id + 1, &error));
    EXPECT_TRUE(error.isEmpty());

    // Column names come only from the table.
    EXPECT_EQ(appendReceiverRow(db, {{"重量", "1.5"}, {"全称) values('x'); drop table ReceiverList; --", "y"}}, &error), -1);
    EXPECT_EQ(db.scalar("select count(*) from ReceiverList")->toInt(), 1);
    EXPECT_GT(appendReceiverRow(db, {{"重量", "1.5"}, {"批打分组", "第二批"}}, &error), id);
    EXPECT_EQ(receiverColumns().size(), 32);
    EXPECT_FALSE(receiverColumns().contains("ID"));

    ASSERT_TRUE(db.exec("alter table ReceiverList rename to gone"));
    error.clear();
    EXPECT_FALSE(loadReceiverByID(db, id, &error));
    EXPECT_FALSE(error.isEmpty());
}
