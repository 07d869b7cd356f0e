// quillet-cli address: JSON lines in, one object a line out.

#include "support/TestSupport.h"

#include "express/address/AddressRecognizer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillet;

namespace {
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(AddressCli, OneObjectPerLineAndErrorsStayOnTheirLine)
{
    test::TempHome home;
    // A substitution row of the program folder is used.
    ASSERT_TRUE(home.db().exec(u8("insert into DMTable2 (类型, 一级代码, 二级代码) values (?, ?, ?)"),
                               {u8("其他字符"), u8("收件方"), u8("收货人")}));
    const QByteArray input = "\"收件方：刘备\\n手机：13800138000\\n地址：湖北省武汉市洪山区珞喻路1037号\"\n"
                             "not json\n"
                             "42\n"
                             "\"a\",\"b\"\n"
                             "\n"
                             "\"姓名：赵六\\r\\n手机：18612345678\\r\\n地址：新疆维吾尔自治区乌鲁木齐市天山区解放北路100号\"";
    const auto res = test::runCli({QStringLiteral("--home"), home.path(), QStringLiteral("address")}, input);
    EXPECT_EQ(res.exitCode, 1) << res.err.toStdString(); // some lines were not JSON strings
    const QList<QByteArray> lines = res.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 6) << res.out.toStdString();

    QJsonObject objects[6];
    for (int i = 0; i < 6; ++i) {
        const auto doc = QJsonDocument::fromJson(lines[i]);
        ASSERT_TRUE(doc.isObject()) << lines[i].toStdString();
        objects[i] = doc.object();
    }
    const QJsonObject &first = objects[0];
    EXPECT_EQ(first.value(u"name").toString(), u8("刘备"));
    EXPECT_EQ(first.value(u"mobile").toString(), u8("13800138000"));
    EXPECT_EQ(first.value(u"province").toString(), u8("湖北省"));
    EXPECT_EQ(first.value(u"city").toString(), u8("武汉市"));
    EXPECT_EQ(first.value(u"district").toString(), u8("洪山区"));
    EXPECT_EQ(first.value(u"address").toString(), u8("珞喻路1037号"));
    for (const char *key : {"phone", "country", "postcode", "company"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(objects[i].contains(u"error")) << lines[i].toStdString();
    EXPECT_EQ(objects[5].value(u"province").toString(), u8("新疆"));
    EXPECT_EQ(objects[5].value(u"name").toString(), u8("赵六"));
}

TEST(AddressCli, OptionsAndUsage)
{
    test::TempHome home;
    const QByteArray input = "\"收货地址：张三，13800138000，北京市朝阳区建国路88号，100022\"\n";
    const auto res = test::runCli({QStringLiteral("--home"), home.path(), QStringLiteral("address"),
                                   QStringLiteral("--contain-province-city"), QStringLiteral("--source=other")},
                                  input);
    ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(res.out).object().value(u"address").toString(), u8("北京市朝阳区建国路88号"));

    const auto bad = test::runCli({QStringLiteral("--home"), home.path(), QStringLiteral("address"),
                                   QStringLiteral("--source=ebay")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.isEmpty());
}

TEST(AddressCli, TheSecondStageCanBeLeftOutAndSaysWhatItFilled)
{
    test::TempHome home;
    const QByteArray input = "\"张三 138-0013-8000 深圳南山区科技园1号\"\n";
    const auto run = [&](QStringList extra) {
        QStringList args{QStringLiteral("--home"), home.path(), QStringLiteral("address"), QStringLiteral("--stages")};
        args << extra;
        const auto res = test::runCli(args, input);
        EXPECT_EQ(res.exitCode, 0) << res.err.toStdString();
        return QJsonDocument::fromJson(res.out).object();
    };
    const QJsonObject both = run({});
    EXPECT_EQ(both.value(u"mobile").toString(), QStringLiteral("13800138000"));
    EXPECT_EQ(both.value(u"stages").toObject().value(u"mobile").toString(), QStringLiteral("divisions"));
    EXPECT_EQ(both.value(u"city").toString(), u8("深圳市"));

    const QJsonObject first = run({QStringLiteral("--first-stage-only")});
    EXPECT_NE(first.value(u"stages").toObject().value(u"mobile").toString(), QStringLiteral("divisions"));
    EXPECT_NE(first.value(u"stages").toObject().value(u"city").toString(), QStringLiteral("divisions"));

    // The stored option turns the second stage off for the program and the command alike.
    ASSERT_TRUE(home.ctx().setConfigByname(QString::fromUtf16(quillet::kDivisionStageOption), QStringLiteral("no")));
    const QJsonObject off = run({});
    EXPECT_EQ(off, first);
}
