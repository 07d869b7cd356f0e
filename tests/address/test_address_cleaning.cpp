// The paste check, the cleaning of the pasted text and the substitution rows.

#include "express/address/AddressRecognizer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}
// The cleaned memo is wrapped in LF CR on both sides.
QString wrapped(const char *inner)
{
    return u8("\n\r") + u8(inner) + u8("\n\r");
}
} // namespace

TEST(AddressCleaning, Table)
{
    const struct {
        const char *pasted;
        const char *memo; // without the LF CR wrapping
    } cases[] = {
        // Runs of blanks are halved in one pass.
        {"a     b", "a   b"},
        // Full-width colon first, then the label gets its colon.
        {"姓名 ：张三", "姓名: :张三"},
        // Blank lines go, the last line stays even when empty.
        {"\r\n\r\n短\r\n", "短\r\n"},
        {"甲\n  \n\t\n乙", "甲\r\n乙"},
        // Labels get a line break in front unless one already starts a line.
        {"联系人张三 地址北京 电话:123", "联系人:张三 \r\n地址:北京 \r\n电话:123"},
        {"地址:x\r\n电话:y", "\r\n地址:x\r\n电话:y"},
        // Chat words and full-width punctuation.
        {"旺旺在线李四，　手机在线１", ",李四,,１"},
        {"甲－乙，丙 ,丁, 戊", "甲-乙,丙,丁,戊"},
        {"地区:华南", "区域:华南"},
        // Only the first 新疆维吾尔自治区 is rewritten.
        {"新疆维吾尔自治区新疆维吾尔自治区", "新疆维吾尔族自治区新疆维吾尔自治区"},
    };
    const AddressRecognizer recognizer;
    for (const auto &c : cases)
        EXPECT_EQ(recognizer.clean(u8(c.pasted)), wrapped(c.memo)) << c.pasted;
}

TEST(AddressCleaning, BlankTextIsLeftAsItIs)
{
    const AddressRecognizer recognizer;
    EXPECT_EQ(recognizer.clean(u8(" \r\n \r\n ")), u8(" "));
    EXPECT_EQ(recognizer.clean(QString()), QString());
    EXPECT_EQ(recognizer.recognize(u8(" "), {}).address.text, QString());
}

TEST(AddressCleaning, SubstitutionRowsApplyInOrderAndEmptyOnesAreSkipped)
{
    const AddressRecognizer recognizer({{u8("收件方"), u8("收货人")}, {QString(), u8("X")}, {u8("A"), u8("B")},
                                        {u8("B"), u8("C")}});
    EXPECT_EQ(recognizer.clean(u8("收件方:刘备 A")), wrapped("收货人:刘备 C"));

    // A substitution row that turns a local label into one the rules know.
    const AddressRecognizer withRow({{u8("收件方"), u8("收货人")}});
    const auto r = withRow.recognize(withRow.clean(u8("收件方：刘备\n手机：13800138000\n地址：湖北省武汉市洪山区珞喻路1037号")),
                                     {});
    EXPECT_EQ(r.name.text, u8("刘备"));
}

TEST(AddressPaste, ShortOrEmptyPasteBecomesTheMessageAndGivesNothing)
{
    const AddressRecognizer recognizer;
    for (const char *text : {"", "北京市朝阳区", "123456789012345678 "}) {
        EXPECT_EQ(AddressRecognizer::pastedToMemo(u8(text)), u8("剪切板中没有复制地址内容~")) << text;
        const auto r = recognizer.recognizePasted(u8(text), {});
        EXPECT_EQ(r.memo, u8("剪切板中没有复制地址内容~"));
        for (const AddressField *f : {&r.name, &r.address, &r.province, &r.city, &r.district, &r.mobile})
            EXPECT_TRUE(f->text.isEmpty() && f->candidates.isEmpty()) << text;
    }
    // 20 bytes is enough: ten Chinese characters.
    EXPECT_EQ(AddressRecognizer::pastedToMemo(u8("北京市朝阳区建国路号")), u8("北京市朝阳区建国路号"));
}

TEST(AddressPaste, LineEndsBecomeCrLfAndTheMemoHoldsAtMost1024Characters)
{
    EXPECT_EQ(AddressRecognizer::pastedToMemo(u8("收货人：张三\n地址：北京市\r\n朝阳区")),
              u8("收货人：张三\r\n地址：北京市\r\n朝阳区"));
    const QString longText = QString(3000, QChar(u'号'));
    EXPECT_EQ(AddressRecognizer::pastedToMemo(longText).size(), 1024);
    // The cut never leaves half a surrogate pair.
    QString pairs;
    for (int i = 0; i < 600; ++i)
        pairs += QString::fromUcs4(U"\U00020000");
    const QString memo = AddressRecognizer::pastedToMemo(u8("x") + pairs);
    EXPECT_EQ(memo.size(), 1023);
    EXPECT_TRUE(memo.back().isLowSurrogate());
}

TEST(AddressSubstitutionRows, LoadedFromTheDatabaseInStoredOrder)
{
    test::TempHome home;
    Database &db = home.db();
    ASSERT_TRUE(db.exec(u8("delete from DMTable2 where 类型 = ?"), {u8("其他字符")}));
    const char *rows[][3] = {{"其他字符", "收件方", "收货人"},
                             {"省市", "广东", "深圳市"},
                             {"其他字符", "O'Brien", "奥布莱恩"},
                             {"其他字符", "电话号", "电话"}};
    for (const auto &row : rows)
        ASSERT_TRUE(db.exec(u8("insert into DMTable2 (类型, 一级代码, 二级代码) values (?, ?, ?)"),
                            {u8(row[0]), u8(row[1]), u8(row[2])}));
    QString error;
    const auto loaded = loadAddressSubstitutions(db, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].find, u8("收件方"));
    EXPECT_EQ(loaded[1].find, u8("O'Brien"));
    EXPECT_EQ(loaded[1].replacement, u8("奥布莱恩"));
    EXPECT_EQ(loaded[2].replacement, u8("电话"));
}
