// The recognition window: boxes and their stage marks, options, pasting to the waybill form
// and to the batch list, the notes.

#include "express/address/ui/TfrmMatchAddr.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kText = "收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022";
const char *kBoxes[] = {"edtCompany", "edtName", "edtPhone", "edtHandset", "cbCountry",
                        "edtProvince", "edtCity", "edtTown", "edtAddress", "edtZipcode"};

QString text(TfrmMatchAddr &w, const char *box)
{
    return w.box(QString::fromLatin1(box))->currentText();
}

void recognize(TfrmMatchAddr &w, const QString &pasted)
{
    QGuiApplication::clipboard()->setText(pasted);
    w.btPasteAndMatchClick();
}

} // namespace

TEST(MatchAddrWindow, FillsBoxesAndShowsTheStageOfEach)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    recognize(w, kText);
    EXPECT_EQ(text(w, "edtName"), "张三");
    EXPECT_EQ(text(w, "edtHandset"), "13800138000");
    EXPECT_EQ(text(w, "edtProvince"), "北京");
    EXPECT_EQ(text(w, "edtCity"), "北京市");
    EXPECT_EQ(text(w, "edtTown"), "朝阳区");
    EXPECT_EQ(text(w, "edtZipcode"), "100022");
    EXPECT_TRUE(w.options().useDivisions); // on when nothing is stored
    for (const char *b : kBoxes) {
        const QString mark = w.stageText(QString::fromLatin1(b));
        if (text(w, b).isEmpty())
            EXPECT_TRUE(mark.isEmpty() || mark == TfrmMatchAddr::stageCaption(AddressStage::Divisions)) << b;
        else
            EXPECT_TRUE(mark == TfrmMatchAddr::stageCaption(AddressStage::Patterns) ||
                        mark == TfrmMatchAddr::stageCaption(AddressStage::Divisions))
                << b;
    }

    // A text the pattern engine leaves short: the division list fills the province.
    recognize(w, "王小明 13912345678 深圳南山区科技园科苑路15号");
    EXPECT_EQ(text(w, "edtCity"), "深圳市");
    EXPECT_EQ(w.stageText("edtProvince"), TfrmMatchAddr::stageCaption(AddressStage::Divisions));
    EXPECT_FALSE(text(w, "edtProvince").isEmpty());
}

TEST(MatchAddrWindow, SecondStageOptionIsReadFromTheStoredOptions)
{
    TempHome home;
    home.ctx().setConfigByname(QString::fromUtf16(kDivisionStageOption), "no");
    home.ctx().setConfigByname("ckRemark", "checked");
    home.ctx().setConfigByname("ckWPNR", "no");
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    EXPECT_FALSE(w.options().useDivisions);
    EXPECT_TRUE(w.findChild<QCheckBox *>("ckRemark")->isChecked());
    EXPECT_FALSE(w.findChild<QCheckBox *>("ckWPNR")->isChecked());
    recognize(w, "王小明 13912345678 深圳南山区科技园科苑路15号");
    for (const char *b : kBoxes)
        EXPECT_NE(w.stageText(QString::fromLatin1(b)), TfrmMatchAddr::stageCaption(AddressStage::Divisions)) << b;

    // Ticking the option stores it and recognises again with both stages.
    w.findChild<QCheckBox *>("ckDivisionCheck")->click();
    EXPECT_EQ(home.ctx().getConfigByname(QString::fromUtf16(kDivisionStageOption)), "checked");
    EXPECT_EQ(w.stageText("edtProvince"), TfrmMatchAddr::stageCaption(AddressStage::Divisions));
    w.findChild<QCheckBox *>("ckWPNR")->click();
    EXPECT_EQ(home.ctx().getConfigByname("ckWPNR"), "checked");
}

TEST(MatchAddrWindow, BoxesAreClearedBeforeEachRun)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    recognize(w, kText);
    ASSERT_FALSE(text(w, "edtName").isEmpty());
    recognize(w, "短");
    EXPECT_EQ(w.memo()->toPlainText(), "剪切板中没有复制地址内容~");
    for (const char *b : kBoxes) {
        EXPECT_TRUE(text(w, b).isEmpty()) << b;
        EXPECT_EQ(w.box(QString::fromLatin1(b))->count(), 0) << b;
        EXPECT_TRUE(w.stageText(QString::fromLatin1(b)).isEmpty()) << b;
    }
}

TEST(MatchAddrWindow, BatchPasteNoCloseAddsARowAndStaysOpen)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    int reloads = 0;
    w.setBatchMode({[] { return true; }, [&] { ++reloads; }});
    w.show();
    EXPECT_FALSE(w.findChild<QPushButton *>("btPasteNoClose")->isHidden());
    EXPECT_FALSE(w.findChild<QPushButton *>("btPasteToFJR")->isEnabled());
    recognize(w, kText);
    w.remarkBox()->setText("易碎");
    w.findChild<QPushButton *>("btPasteNoClose")->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(reloads, 1);
    auto rows = home.db().records("select 联系人,手机,市,目的站,内件说明 from ReceiverList");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), "张三");
    EXPECT_EQ(rows[0].value(1).toString(), "13800138000");
    EXPECT_EQ(rows[0].value(2).toString(), "北京市");
    EXPECT_EQ(rows[0].value(3).toString(), "北京市");
    EXPECT_EQ(rows[0].value(4).toString(), "易碎");

    // "2.2" adds and closes.
    w.findChild<QPushButton *>("btPasteToSJR")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList")->toInt(), 2);
}

TEST(MatchAddrWindow, WaybillModeFillsReceiverOrSender)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    std::optional<TPersonKDD> receiver, sender;
    QString goods, remark;
    MatchAddrWaybillHooks hooks;
    hooks.open = [] { return true; };
    hooks.setReceiver = [&](const TPersonKDD &p) { receiver = p; };
    hooks.setSender = [&](const TPersonKDD &p) { sender = p; };
    hooks.setGoods = [&](const QString &s) { goods = s; };
    hooks.setRemark = [&](const QString &s) { remark = s; };
    w.setWaybillMode(hooks);
    w.show();
    EXPECT_TRUE(w.findChild<QPushButton *>("btPasteNoClose")->isHidden());
    recognize(w, kText);
    w.remarkBox()->setText("文件");
    w.findChild<QCheckBox *>("ckWPNR")->setChecked(true);
    w.findChild<QPushButton *>("btPasteToSJR")->click();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->Contactor, "张三");
    EXPECT_EQ(receiver->Province, "北京");
    EXPECT_EQ(receiver->DestSite, "北京市");
    EXPECT_EQ(goods, "文件");
    EXPECT_TRUE(remark.isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList")->toInt(), 0);

    w.show();
    recognize(w, kText);
    w.findChild<QPushButton *>("btPasteToFJR")->click();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->Handset, "13800138000");

    // No name: the paste stops with the message.
    w.show();
    receiver.reset();
    w.box("edtName")->setCurrentText("");
    w.findChild<QPushButton *>("btPasteToSJR")->click();
    EXPECT_FALSE(receiver);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(home.answers().lastMessage(), ":),联系人不能为空，但未能识别出来，请手工调整或输入！");
}

TEST(MatchAddrWindow, NameBoxPasteAndNotes)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    w.show();
    QGuiApplication::clipboard()->setText("  李雷\r\n");
    QLineEdit *name = w.box("edtName")->lineEdit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.box("edtName")->currentText(), "李雷");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "李雷");
    // Leaving the box keeps what is there, whatever the clipboard holds.
    QGuiApplication::clipboard()->setText("别的");
    w.remarkBox()->setFocus();
    EXPECT_EQ(w.box("edtName")->currentText(), "李雷");

    w.box("edtCompany")->setCurrentText("某公司");
    w.findChild<QCheckBox *>("ckClearCompany")->click();
    EXPECT_TRUE(w.box("edtCompany")->currentText().isEmpty());

    w.remarkBox()->clear();
    w.btSaveRemarkClick();
    EXPECT_EQ(home.answers().lastMessage(), "未输入附注内容~");
    w.remarkBox()->setText("易碎品'小心");
    w.btSaveRemarkClick();
    EXPECT_EQ(home.answers().lastMessage(), "添加基础资料\"附注内容\"成功！");
    EXPECT_FALSE(w.notesList(0)->findItems("易碎品'小心", Qt::MatchExactly).isEmpty());
    w.btSaveRemarkClick();
    EXPECT_EQ(home.answers().lastMessage(), "\"易碎品'小心\" 已经存在！");
}

TEST(MatchAddrWindow, ContainProvinceCityNeverDoublesAMunicipality)
{
    TempHome home;
    TfrmMatchAddr w(home.ctx());
    w.setPasteOnShow(false);
    recognize(w, kText);
    w.findChild<QCheckBox *>("ckContainProviceCity")->click();
    const QString address = text(w, "edtAddress");
    EXPECT_TRUE(address.startsWith("北京市朝阳区")) << address.toStdString();
    EXPECT_FALSE(address.contains("北京北京")) << address.toStdString();
    w.findChild<QCheckBox *>("ckContainProviceCity")->click();
    EXPECT_FALSE(text(w, "edtAddress").contains("朝阳区"));
}
