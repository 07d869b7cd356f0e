// The record dialog: saving, copies, refilling, the town rule, the city list, rememberPerson.

#include "PersonsUiFixture.h"

#include "core/PartyDialogs.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"
#include "express/persons/ui/AddressBook.h"
#include "express/persons/ui/Tfrm_PersonInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

void click(QWidget *window, const char *button)
{
    auto *b = window->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

void type(QWidget *window, const char *box, const QString &text)
{
    QWidget *w = window->findChild<QWidget *>(QString::fromLatin1(box));
    ASSERT_TRUE(w) << box;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        t->setPlainText(text);
}

} // namespace

TEST(PersonInfo, SaveTwiceIsOneRowAndACopyIsASecond)
{
    Book b;
    Tfrm_PersonInfo d(b.home.ctx());
    EXPECT_EQ(d.person().Country, "中国");
    type(&d, "edtName", "O'Brien 公司");
    type(&d, "edtInputCode", " obr ");
    type(&d, "edtBankAcct", " 6222020200112233445 ");
    type(&d, "edtContactor", "王五");

    click(&d, "btSave");
    EXPECT_EQ(b.home.answers().lastMessage(), "新增单位资料添加成功！");
    const int id = d.id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(d.findChild<QLabel *>("edtID")->text(), QString::number(id));
    click(&d, "btSave");
    EXPECT_EQ(b.home.answers().lastMessage(), "历史单位资料资料更新成功！");
    EXPECT_EQ(b.count(), 1);
    const TPerson stored = b.stored(id);
    EXPECT_EQ(stored.InputCode, "obr");
    EXPECT_EQ(stored.BankAcct, "6222020200112233445");
    EXPECT_EQ(stored.AcountType, PersonKind::Own);

    // "多头单位": the next save stores a copy (a second account of the same unit).
    click(&d, "btCopy");
    EXPECT_EQ(d.id(), 0);
    type(&d, "edtBankAcct", "0002");
    click(&d, "btSave");
    EXPECT_EQ(b.home.answers().lastMessage(), "新增单位资料添加成功！");
    EXPECT_EQ(b.count(), 2);
    EXPECT_NE(d.id(), id);
    EXPECT_EQ(b.count("全称='O''Brien 公司' and 联系人='王五'"), 2);
    EXPECT_EQ(b.stored(id).BankAcct, "6222020200112233445");
}

TEST(PersonInfo, RefillAndTheNextPartyStartEmpty)
{
    Book b;
    Tfrm_PersonInfo d(b.home.ctx());
    auto *kind = d.findChild<QComboBox *>("cbAcountType");
    kind->setCurrentIndex(1);
    type(&d, "edtName", "甲");
    type(&d, "edtAddress", "一路 1 号");
    d.findChild<QCheckBox *>("ckNext")->setChecked(true);
    click(&d, "btSave");
    EXPECT_EQ(b.count(), 1);
    TPerson blank;
    blank.AcountType = PersonKind::Counterparty; // the kind is kept
    EXPECT_EQ(d.person(), blank);

    ASSERT_TRUE(d.loadByID(b.home.db().scalar("select ID from CKPersonalInfoTable")->toInt()));
    EXPECT_EQ(d.person().Name, "甲");
    click(&d, "btClear");
    EXPECT_EQ(d.person(), blank);
    EXPECT_EQ(d.findChild<QLabel *>("edtID")->text(), "");
}

TEST(PersonInfo, SaveFailureIsToldAndKeepsTheDialogOpen)
{
    Book b;
    Tfrm_PersonInfo d(b.home.ctx());
    d.show();
    type(&d, "edtName", "甲");
    b.home.db().exec("drop table CKPersonalInfoTable");
    click(&d, "btSaveClose");
    EXPECT_TRUE(b.home.answers().lastMessage().startsWith("添加更新失败，Error=")) << b.home.answers().lastMessage().toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.person().Name, "甲");
    EXPECT_EQ(d.id(), 0);
}

TEST(PersonInfo, TownGoesInFrontOfTheAddressAndCitiesFollowTheProvince)
{
    Book b;
    b.home.db().exec("delete from DMTable2 where 一级代码='测试省'");
    for (const char *city : {"乙市", "甲市"})
        b.home.db().exec("insert into DMTable2(类型,一级代码,二级代码) values('省市','测试省',?)", {QString::fromUtf8(city)});
    Tfrm_PersonInfo d(b.home.ctx());
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    type(&d, "edtProvince", " 测试省 ");
    auto *city = d.findChild<QComboBox *>("edtCity");
    ASSERT_EQ(city->count(), 2);
    EXPECT_EQ(city->itemText(0), "乙市");

    auto *town = d.findChild<QComboBox *>("edtTown");
    auto *address = d.findChild<QPlainTextEdit *>("edtAddress");
    const struct {
        const char *town, *address, *town2, *address2;
    } cases[] = {
        {"天河区", "中山大道 1 号", "天河区", "天河区中山大道 1 号"},
        {"天河区", "广州天河区中山大道", "天河区", "广州天河区中山大道"},
        {"请直接输入", "中山大道", "", "中山大道"},
    };
    for (const auto &c : cases) {
        town->setEditText(QString::fromUtf8(c.town));
        address->setPlainText(QString::fromUtf8(c.address));
        town->setFocus();
        QTRY_VERIFY(town->hasFocus());
        d.findChild<QWidget *>("edtZipcode")->setFocus();
        EXPECT_EQ(town->currentText(), QString::fromUtf8(c.town2)) << c.town;
        EXPECT_EQ(address->toPlainText(), QString::fromUtf8(c.address2)) << c.address;
    }

    // Enter walks on from the town to the address.
    town->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(address->hasFocus());
}

TEST(PersonInfo, GroupOfTheDefaultIssuerKeepsOne)
{
    Book b;
    const int old = b.add(party("老出票人", PersonKind::Own, {}, {}, kDefaultIssuerGroup));
    b.home.ctx().DefaultIssuer = loadDefaultIssuer(b.home.db());
    Tfrm_PersonInfo d(b.home.ctx());
    d.findChild<QComboBox *>("cbAcountType")->setCurrentIndex(1);
    type(&d, "edtName", "新出票人");
    type(&d, "edtGroup", kDefaultIssuerGroup);
    click(&d, "btSave");
    EXPECT_EQ(b.count("分组='默认出票人'"), 1);
    EXPECT_EQ(b.stored(old).Group, "");
    EXPECT_EQ(d.person().AcountType, PersonKind::Own);
    ASSERT_TRUE(b.home.ctx().DefaultIssuer.has_value());
    EXPECT_EQ(b.home.ctx().DefaultIssuer->ID, d.id());
}

TEST(PersonInfo, RememberPersonPrefillsTheDialogFromTheFirstMatch)
{
    Book b;
    TPerson first = party("天河商行", PersonKind::Counterparty, "广东省", "天河路 1 号");
    first.Contactor = "王五";
    first.Phone = "020-1234";
    const int firstId = b.add(first);
    TPerson second = first;
    second.Name = "另一家";
    b.add(second);

    QWidget owner;
    TPerson fromBill;
    fromBill.Contactor = "王五";
    fromBill.Handset = "13900000000";
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tfrm_PersonInfo *>(w);
        ASSERT_TRUE(d);
        const TPerson shown = d->person();
        EXPECT_EQ(shown.ID, firstId);
        EXPECT_EQ(shown.Name, "天河商行");
        EXPECT_EQ(shown.Phone, "020-1234");
        EXPECT_EQ(shown.Handset, "13900000000");
        EXPECT_EQ(shown.AcountType, PersonKind::Own); // the bill did not say "往来单位"
        click(d, "btSaveClose");
    });
    EXPECT_EQ(rememberPersonInDialog(b.home.ctx(), &owner, &fromBill), -1);
    EXPECT_EQ(b.stored(firstId).Handset, "13900000000");
    EXPECT_EQ(b.count(), 2);
    // The dialog is kept by its owner for the next use.
    EXPECT_EQ(personInfoDialog(b.home.ctx(), &owner), owner.findChild<Tfrm_PersonInfo *>());
}

TEST(PersonInfo, AListThatCannotLoadIsToldOnceAShowing)
{
    Book b;
    ASSERT_TRUE(b.home.db().exec("alter table DMTable2 rename to gone"));
    Tfrm_PersonInfo d(b.home.ctx());
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto *province = d.findChild<QComboBox *>("edtProvince");
    auto *zipcode = d.findChild<QWidget *>("edtZipcode");
    // Entering the box again (as closing a real message box does) does not tell it again.
    for (int i = 0; i < 3; ++i) {
        province->setFocus();
        QTRY_VERIFY(province->hasFocus());
        zipcode->setFocus();
    }
    ASSERT_EQ(b.home.answers().messages().size(), 1);
    EXPECT_TRUE(b.home.answers().lastMessage().startsWith(kDatabaseAccessError));
    EXPECT_TRUE(b.home.answers().lastMessage().contains("DMTable2"));

    d.hide();
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    zipcode->setFocus();
    province->setFocus();
    QTRY_VERIFY(province->hasFocus());
    EXPECT_EQ(b.home.answers().messages().size(), 2);
}

TEST(PersonInfo, TheBillFormsReachTheDialogThroughTheCoreHook)
{
    Book b;
    b.add(party("天河商行", PersonKind::Own));
    setRememberPartyHook({});
    TPerson fromBill;
    fromBill.Name = "新客户";
    fromBill.AcountType = PersonKind::Counterparty;
    EXPECT_FALSE(rememberPartyInDialog(b.home.ctx(), nullptr, &fromBill));
    EXPECT_EQ(b.home.answers().lastMessage(), Tfm_Main::notAvailableMessage());

    installPartyRecordDialog();
    QWidget owner;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tfrm_PersonInfo *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->parentWidget(), &owner);
        EXPECT_EQ(d->person().Name, "新客户");
        EXPECT_EQ(d->person().ID, 0);
        click(d, "btSaveClose");
    });
    EXPECT_TRUE(rememberPartyInDialog(b.home.ctx(), &owner, &fromBill));
    EXPECT_EQ(b.count("全称='新客户' and 单位类型='往来单位'"), 1);
    setRememberPartyHook({});
}
