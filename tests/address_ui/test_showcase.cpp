// Not part of the suite: shows the recognition, import and province-code windows filled in,
// for a look under a real display. Run under xvfb-run with
//   --gtest_also_run_disabled_tests --gtest_filter=*Showcase*
// The pictures go to $SHOWCASE_DIR (the temporary folder when unset).

#include "express/address/ui/TfrmMatchAddr.h"
#include "express/address/ui/TfrmSsSet.h"
#include "express/importing/ui/TfrmImport.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

QString shotPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("SHOWCASE_DIR", QDir::tempPath());
    return dir + u'/' + name;
}

void settle()
{
    QTest::qWait(1000 * std::max(1, qEnvironmentVariableIntValue("SHOWCASE_SECONDS")));
}

} // namespace

TEST(Showcase, DISABLED_RecognitionImportAndProvinceCodes)
{
    TempHome home;
    {
        TfrmMatchAddr w(home.ctx());
        w.setPasteOnShow(false);
        w.setBatchMode({});
        w.resize(1180, 640);
        w.move(10, 10);
        w.show();
        QGuiApplication::clipboard()->setText(
            "收货人：王小明，手机 139-1234-5678，深圳南山区科技园科苑路15号 讯美科技广场3栋12楼，518057");
        w.btPasteAndMatchClick();
        settle();
        EXPECT_TRUE(w.grab().save(shotPath("TfrmMatchAddr.png")));
    }
    {
        const QString csv = home.path() + "/收件人.csv";
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("收件人姓名,会员ID,电话,手机号码,收货地址,省份,城市,分组,助记码\n"
                "张三,tb001,010-1234567,13800138000,建国路88号,北京,北京市,客户,zs\n");
        f.close();
        TfrmImport imp(home.ctx(), ImportScene::AddressBook, true);
        imp.move(10, 10);
        imp.show();
        imp.openFile(csv);
        settle();
        EXPECT_TRUE(imp.grab().save(shotPath("TfrmImport.png")));
    }
    {
        TfrmSsSet ss(home.ctx());
        ss.show();
        ss.chooseProvince(ss.provinceBox()->itemText(std::min(5, ss.provinceBox()->count() - 1)));
        ss.cityList()->setCurrentRow(2);
        ss.btAddClick();
        ss.cityInput()->setText("新城市");
        settle();
        EXPECT_TRUE(ss.grab().save(shotPath("TfrmSsSet.png")));
    }
}
