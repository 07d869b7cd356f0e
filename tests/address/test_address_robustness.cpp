// Hostile texts: nothing may crash the recognition, make it run for long or give back
// broken text. The inputs the fuzzer kept are run the same way.

#include "AddressFuzzInput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

using namespace quillet;
using quillet::fuzz::isValidUtf16;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

void expectSound(const AddressResult &r, const std::string &what)
{
    for (const AddressField *f : {&r.company, &r.name, &r.phone, &r.mobile, &r.country, &r.province, &r.city,
                                  &r.district, &r.address, &r.postcode}) {
        EXPECT_TRUE(isValidUtf16(f->text)) << what;
        EXPECT_LE(f->text.size(), AddressRecognizer::kMaxWorkChars + 8) << what;
        for (const QString &c : f->candidates)
            EXPECT_TRUE(isValidUtf16(c)) << what;
    }
}

// Every entry point with every source and both "含省市" states.
void runEverywhere(const AddressRecognizer &recognizer, const QString &text, const std::string &what)
{
    for (int source = 0; source < 4; ++source) {
        for (bool contain : {false, true}) {
            AddressOptions o;
            o.source = AddressSource(source);
            o.containProvinceCity = contain;
            expectSound(recognizer.recognizePasted(text, o), what);
            expectSound(recognizer.recognize(recognizer.clean(text), o), what);
            expectSound(recognizer.recognize(text, o), what);
        }
    }
}

QString bytesAsText(uint32_t seed, int n, bool utf8)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = char(seed >> 24);
    }
    return utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b);
}

} // namespace

TEST(AddressRobustness, HostileTexts)
{
    const AddressRecognizer recognizer({{u8("收件方"), u8("收货人")}});
    const QString address = u8("收货地址：张三，13800138000，北京市朝阳区建国路88号，100022\n");

    QString megabyte;
    while (megabyte.size() < (1 << 20))
        megabyte += address + u8("（（【号】））::,,  自治区省市县 ");

    QString surrogates = address;
    surrogates.insert(3, QChar(0xD800));          // lone high
    surrogates.insert(10, QChar(0xDC00));         // lone low
    surrogates += QString(QChar(0xDC01)) + QChar(0xD801); // reversed pair
    surrogates += QChar(0xD83D);                 // high at the very end

    const struct {
        const char *what;
        QString text;
    } inputs[] = {
        {"empty", QString()},
        {"one megabyte", megabyte},
        {"binary as Latin-1", bytesAsText(7, 65536, false)},
        {"binary as UTF-8", bytesAsText(11, 65536, true)},
        {"unpaired surrogates", surrogates},
        {"only surrogates", QString(5000, QChar(0xDBFF))},
        {"nested round brackets", QString(3000, u'(') + address + QString(3000, u')')},
        {"nested square brackets", QString(3000, u'[') + QString(3000, u']')},
        {"nested full-width brackets", QString(2000, QChar(0x3010)) + address + QString(2000, QChar(0x3011))},
        {"NUL characters", QString(5000, QChar(0)) + address},
        {"line breaks", QString(5000, u'\r') + QString(5000, u'\n')},
        {"digits", QString(9000, u'1')},
        {"label runs", u8("地址").repeated(3000)},
        {"region runs", u8("北京市朝阳区").repeated(1000)},
        {"house number runs", u8("号").repeated(9000) + u8(",")},
        {"house numbers between line breaks", u8("号号\r\n").repeated(2000)},
        {"surname and blank", u8("李 ").repeated(3000)},
    };
    for (const auto &in : inputs)
        runEverywhere(recognizer, in.text, in.what);
}

TEST(AddressRobustness, LoneSurrogatesDoNotHideTheRestOfTheText)
{
    QString text = u8("收货人：张三\n手机：13800138000\n地址：浙江省杭州市西湖区文三路90号");
    text.insert(2, QChar(0xD800));
    const AddressRecognizer recognizer;
    const auto r = recognizer.recognizePasted(text, {});
    EXPECT_EQ(r.mobile.text, u8("13800138000"));
    EXPECT_EQ(r.province.text, u8("浙江省"));
    EXPECT_EQ(r.address.text, u8("文三路90号"));
}

// Inputs the fuzzer kept (crashes, slow runs), decoded as the fuzz target decodes them.
TEST(AddressRobustness, KeptFuzzInputs)
{
    const AddressRecognizer recognizer({{u8("收件方"), u8("收货人")}});
    const QDir dir(QStringLiteral(QUILLET_ADDRESS_FIXTURES "/fuzz"));
    const auto files = dir.entryList(QDir::Files);
    for (const QString &name : files) {
        if (name.endsWith(u".md"))
            continue;
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        const auto in = fuzz::decodeAddressInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                 size_t(bytes.size()));
        runEverywhere(recognizer, in.text, name.toStdString());
    }
}
