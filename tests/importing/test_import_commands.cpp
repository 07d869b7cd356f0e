// The program's commands reach the import and recognition windows: the address book's
// "Excel导入" imports and reloads the book, the waybill form's recognition fills its receiver,
// MenuSsSet opens the province/city codes.

#include "express/importing/ui/ImportCommands.h"
#include "express/importing/ui/TfrmImport.h"

#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "express/address/ui/TfrmSsSet.h"
#include "express/persons/ui/AddressBook.h"
#include "express/persons/ui/Tfm_PersonManage.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/ui/TfmCheckKDD.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace quillet;
using namespace quillet::test;

namespace {

// Same fixed screen and single PDF printer as the history tests' main window.
Tfm_Main::Options screen()
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    return o;
}

// Runs `act` on the modal window of type T once it is up and `ready` says so.
template<class T>
void whenModal(std::function<void(T &)> act, std::function<bool(T &)> ready = {})
{
    // The window only exists once the command's modal loop is running, so this polls every 20 ms
    // until a modal T is active and ready says yes.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // act and ready are copied into the lambda, so they outlive the caller's call.
    QObject::connect(timer, &QTimer::timeout, [timer, act, ready] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || (ready && !ready(*w)))
            return;
        // Stopping and releasing the timer before act means act runs once, even if it spins its
        // own event loop.
        timer->stop();
        timer->deleteLater();
        act(*w);
    });
    timer->start();
}

} // namespace

TEST(ImportCommands, AddressBookImportStoresAndReloads)
{
    TempHome home;
    const QString csv = home.path() + "/客户.csv";
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // UTF-8 with BOM: a header and two rows.
        f.write("\xEF\xBB\xBF单位全称,联系人,联系电话\n甲公司,张三,010-1\n乙公司,李四,010-2\n");
    }
    Tfm_Main main(home.ctx(), screen());
    installAddressBookCommands(main);
    installImportCommands(main);
    main.runCommand("PersonalInfoManage");
    auto *book = main.findChild<Tfm_PersonManage *>();
    ASSERT_TRUE(book);
    // Row count before importing, so the reload can be checked.
    const int before = book->grid()->rowCount();

    bool ran = false;
    whenModal<TfrmImport>([&](TfrmImport &w) {
        ran = true;
        // Opened from the address book, the window is fixed to that scene and its scene choice is
        // disabled.
        EXPECT_EQ(w.scene(), ImportScene::AddressBook);
        EXPECT_FALSE(w.findChild<QWidget *>("rdMutiPrint")->isEnabled()); // the scene is locked
        ASSERT_TRUE(w.openFile(csv));
        w.btStartClick(); // closes the window when done
    });
    book->findChild<QPushButton *>("btImprt")->click();
    ASSERT_TRUE(ran);
    // After the window closes, the address book grid holds the two new rows.
    EXPECT_EQ(home.answers().lastMessage(), "导入结束，共有 2 条导入成功！\r\n");
    EXPECT_EQ(book->grid()->rowCount(), before + 2);
}

TEST(ImportCommands, WaybillRecognitionFillsTheReceiver)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen());
    installImportCommands(main);
    std::unique_ptr<TfmCheckKDD> form(TfmCheckKDD::create(home.ctx()));
    ASSERT_TRUE(form);
    // btPaste needs a paste handler to open the recognition window.
    ASSERT_TRUE(TfmCheckKDD::pasteHandler());
    QGuiApplication::clipboard()->setText("收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022");
    bool ran = false;
    whenModal<TfrmMatchAddr>(
        [&](TfrmMatchAddr &w) {
            ran = true;
            EXPECT_TRUE(w.findChild<QPushButton *>("btPasteNoClose")->isHidden());
            w.findChild<QPushButton *>("btPasteToSJR")->click();
        },
        [](TfrmMatchAddr &w) { return !w.box("edtName")->currentText().isEmpty(); });
    form->button("btPaste")->click(); // "地址串识别(&W)"
    ASSERT_TRUE(ran);
    EXPECT_EQ(form->text(WaybillBox::ReceiverMobile), "13800138000");
}

TEST(ImportCommands, MenuOpensProvinceCodes)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen());
    installImportCommands(main);
    bool ran = false;
    whenModal<TfrmSsSet>([&](TfrmSsSet &w) {
        ran = true;
        // The province list is filled when the window opens.
        EXPECT_GT(w.provinceBox()->count(), 0); // the shipped province/city list
        w.findChild<QPushButton *>("btExit")->click();
    });
    main.runCommand("MenuSsSet");
    EXPECT_TRUE(ran);
}

TEST(ImportCommands, BatchRecognitionThroughTheInstalledBatchHooks)
{
    TempHome home;
    QWidget frame;
    int reloads = 0;
    bool batchOpen = false;
    // The first hook tells whether a batch list is open; the second reloads it. The scope guard
    // resets them so later tests do not see them.
    batchListHooks() = {[&] { return batchOpen; }, [&] { ++reloads; }};
    const auto restore = qScopeGuard([] { batchListHooks() = {}; });
    QGuiApplication::clipboard()->setText("收货地址：张三，13800138000，北京市朝阳区建国路88号SOHO现代城A座1001室，100022");

    // No batch window: "2.0" adds nothing and the window stays.
    whenModal<TfrmMatchAddr>(
        [&](TfrmMatchAddr &w) {
            EXPECT_TRUE(w.batchMode());
            // While batchOpen is false, this button adds nothing and the window stays open.
            w.findChild<QPushButton *>("btPasteNoClose")->click();
            EXPECT_TRUE(w.isVisible());
            batchOpen = true;
            // Twice "2.0": two rows, still open; then closed by hand.
            w.findChild<QPushButton *>("btPasteNoClose")->click();
            w.findChild<QPushButton *>("btPasteNoClose")->click();
            EXPECT_TRUE(w.isVisible());
            w.reject();
        },
        [](TfrmMatchAddr &w) { return !w.box("edtName")->currentText().isEmpty(); });
    openBatchRecognition(home.ctx(), &frame);
    // Two clicks give two reloads and two 张三 rows.
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(home.db().scalar("select count(*) from ReceiverList where 联系人='张三'")->toInt(), 2);
}
