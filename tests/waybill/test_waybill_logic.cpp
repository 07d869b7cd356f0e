// The waybill without windows: the amount box by its format, the telephone merge, the rules
// the document follows (date boxes, destination station, hidden mobile, option-hidden boxes)
// and storing and reading a row.

#include "support/TestSupport.h"

#include "bills/BillDocument.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/WaybillStore.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Index 3 of waybillAmountFormats; its text before the first blank, "0000.00", allows four integer
// places and two decimals. The tests below set the document's format box to this exact text.
const QString kThousandsToCents = QStringLiteral("0000.00   限千位到分");
// Index 6 of the list; "000.00" gives three integer places and two decimals, so a converted amount
// fills five digit boxes.
const QString kHundredsToCents = QStringLiteral("000.00    限百位到分");

} // namespace

// Only four entries are pinned: the two digit formats the other tests use, and the last two, which
// waybillAmountPattern reads as Plain and Traditional rather than as digit boxes.
TEST(WaybillAmount, FourteenFormatsInOrder)
{
    const QStringList &f = waybillAmountFormats();
    ASSERT_EQ(f.size(), 14);
    EXPECT_EQ(f[3], kThousandsToCents);
    EXPECT_EQ(f[6], kHundredsToCents);
    EXPECT_EQ(f[12], QStringLiteral("打印小写金额"));
    EXPECT_EQ(f[13], QStringLiteral("打印中国传统大写金额"));
}

// Digit formats are read only up to the first blank. "00000.00  …" yields 5 places, and decimals
// "0.00" is the fraction kept behind a single zero. An empty format falls back to Plain, like the
// plain entry.
TEST(WaybillAmount, PatternIsReadUpToTheFirstBlank)
{
    struct Case {
        QString format;
        WaybillAmountPattern::Kind kind;
        int places;
        QString decimals;
    } cases[] = {
        {QStringLiteral("00000.00  限万位到分"), WaybillAmountPattern::Digits, 5, QStringLiteral("0.00")},
        {QStringLiteral("0000.0    限千位到角"), WaybillAmountPattern::Digits, 4, QStringLiteral("0.0")},
        {QStringLiteral("000       限百位无小数"), WaybillAmountPattern::Digits, 3, QStringLiteral("0")},
        {QStringLiteral("000000.00 限十万位到分"), WaybillAmountPattern::Digits, 6, QStringLiteral("0.00")},
        {QStringLiteral("打印小写金额"), WaybillAmountPattern::Plain, 0, {}},
        {QString(), WaybillAmountPattern::Plain, 0, {}},
        {QStringLiteral("打印中国传统大写金额"), WaybillAmountPattern::Traditional, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const WaybillAmountPattern p = waybillAmountPattern(c.format);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.places, c.places);
        EXPECT_EQ(p.decimals, c.decimals);
    }
}

// Each failing status leaves the text as typed. Unchanged covers the plain format and empty input.
// NotANumber covers stray characters, a second point, a lone point and a minus sign. OutOfRange
// covers a value too large for the traditional wording.
TEST(WaybillAmount, TypedNumberByFormat)
{
    struct Case {
        QString typed, format;
        WaybillAmountText::Status status;
        QString text;
    } cases[] = {
        {"12345", kThousandsToCents, WaybillAmountText::Converted, "超出位数限制"},
        {"116.5", kHundredsToCents, WaybillAmountText::Converted, "壹壹陆伍零"},
        {"116.5", "000.0     限百位到角", WaybillAmountText::Converted, "壹壹陆伍"},
        {"116", "000       限百位无小数", WaybillAmountText::Converted, "壹壹陆"},
        {"12", "打印中国传统大写金额", WaybillAmountText::Converted, "壹拾贰元整"},
        {"116.5", "打印小写金额", WaybillAmountText::Unchanged, "116.5"},
        {"abc", "打印小写金额", WaybillAmountText::Unchanged, "abc"},
        {"", kHundredsToCents, WaybillAmountText::Unchanged, ""},
        {"1.2.3", kHundredsToCents, WaybillAmountText::NotANumber, "1.2.3"},
        {".", kHundredsToCents, WaybillAmountText::NotANumber, "."},
        {"12元", kHundredsToCents, WaybillAmountText::NotANumber, "12元"},
        {"-5", "打印中国传统大写金额", WaybillAmountText::NotANumber, "-5"},
        {"99999999999", "打印中国传统大写金额", WaybillAmountText::OutOfRange, "99999999999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.typed + u'|' + c.format).toStdString());
        // Worked case: 116.5 in "000.00" gives one capital per box, for 1, 1, 6 and 5, plus a
        // padding zero for the cents. "000.0" drops that last box. 12345 in a four-place format
        // returns the over-limit text instead of cutting digits.
        const WaybillAmountText r = waybillAmountText(c.typed, c.format);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.text);
    }
}

// A mobile is appended after a backslash only when the telephone is non-empty and not already that
// mobile. An empty mobile leaves the telephone alone.
TEST(WaybillPhone, MergeAndUnmerge)
{
    struct Case {
        QString phone, mobile, merged, unmerged;
    } cases[] = {
        {"0755-1234567", "13800138000", "0755-1234567\\13800138000", "0755-1234567"},
        // An empty telephone took the mobile whole; unticking removes only a merged "\\mobile".
        {"", "13800138000", "13800138000", "13800138000"},
        {"0755-1234567", "", "0755-1234567", "0755-1234567"},
        {"13800138000", "13800138000", "13800138000", "13800138000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phone.toStdString());
        const QString merged = mergeHandsetIntoPhone(c.phone, c.mobile);
        EXPECT_EQ(merged, c.merged);
        EXPECT_EQ(mergeHandsetIntoPhone(merged, c.mobile), c.merged); // ticking again leaves it so
        // Removal strips only a trailing "\\mobile". A telephone that took the mobile whole, or
        // already equalled it, keeps it.
        EXPECT_EQ(removeHandsetFromPhone(merged, c.mobile), c.unmerged);
    }
}

// Height sets the step within a line count: two lines at height 21 give 7, while 22 and 23 give 8.
TEST(WaybillAddress, FontSizeByLinesAndHeight)
{
    EXPECT_EQ(waybillAddressFontSize(1, 15), 9);
    EXPECT_EQ(waybillAddressFontSize(2, 21), 7);
    EXPECT_EQ(waybillAddressFontSize(2, 22), 8);
    EXPECT_EQ(waybillAddressFontSize(2, 23), 8);
    EXPECT_EQ(waybillAddressFontSize(3, 24), 9);
}

// Setting the issue date writes three boxes: the year, a zero-padded month and a zero-padded day.
// For example, 2024-03-05 gives "2024", "03" and "05".
TEST(WaybillRulesTest, DateBoxesAmountAndHiddenBoxesFollowTheDocument)
{
    BillDocument doc(kWaybillKind);
    // attach hands back the rules object, kept here to tick the destination-station option later.
    WaybillRules &rules = *WaybillRules::attach(doc);
    doc.setIssueDate(QDate(2024, 3, 5));
    EXPECT_EQ(doc.value("zdNian"), "2024");
    EXPECT_EQ(doc.value("zdYue"), "03");
    EXPECT_EQ(doc.value("zdRi"), "05");

    // Both the format box and the typed amount trigger conversion into zdJEDX1. Changing only the
    // format later reconverts the same 116.5 from five digit boxes into the traditional wording.
    doc.setValue(WaybillBox::AmountFormat, kHundredsToCents);
    doc.setValue(WaybillBox::AmountTyped, "116.5");
    EXPECT_EQ(doc.value("zdJEDX1"), "壹壹陆伍零");
    doc.setValue(WaybillBox::AmountFormat, "打印中国传统大写金额"); // a new format converts again
    EXPECT_EQ(doc.value("zdJEDX1"), "壹佰壹拾陆元伍角整");

    doc.setValue("zdSKR", "收方公司");
    doc.setValue("zdHKR", "寄方公司");
    doc.setValue("zdTime", "14");
    // SenderOnly blanks the receiver boxes and the destination station in printValue only. value
    // still returns the text, so unticking brings the print back.
    doc.setOption(WaybillOption::SenderOnly, true);
    EXPECT_EQ(doc.printValue("zdSKR"), "");
    EXPECT_EQ(doc.printValue("cbDestSite"), "");
    EXPECT_EQ(doc.printValue("zdHKR"), "寄方公司");
    EXPECT_EQ(doc.value("zdSKR"), "收方公司"); // hidden, not lost
    doc.setOption(WaybillOption::SenderOnly, false);
    // SenderOnly is cleared first, so only the sender side and the sign box drop out under
    // ReceiverOnly.
    doc.setOption(WaybillOption::ReceiverOnly, true);
    EXPECT_EQ(doc.printValue("zdHKR"), "");
    EXPECT_FALSE(doc.isShown("zdSign"));
    EXPECT_EQ(doc.printValue("zdSKR"), "收方公司");
    // Without WantPrintDate, the three date boxes and the time box are not shown. Ticking it again
    // prints the stored time unchanged.
    doc.setOption(WaybillOption::WantPrintDate, false);
    for (const char *code : {"zdNian", "zdYue", "zdRi", "zdTime"})
        EXPECT_FALSE(doc.isShown(code)) << code;
    doc.setOption(WaybillOption::WantPrintDate, true);
    EXPECT_EQ(doc.printValue("zdTime"), "14");

    // Destination station follows the receiver city while ticked.
    rules.setDestSiteIsCity(true);
    // While ticked, every receiver-city edit is copied, an empty one included. Edits made while
    // unticked leave the station alone.
    doc.setValue("zdSKRXS", "杭州市");
    EXPECT_EQ(doc.value("cbDestSite"), "杭州市");
    doc.setValue("zdSKRXS", "");
    EXPECT_EQ(doc.value("cbDestSite"), "");
    rules.setDestSiteIsCity(false);
    doc.setValue("zdSKRXS", "宁波市");
    EXPECT_EQ(doc.value("cbDestSite"), "");
    rules.setDestSiteIsCity(true); // ticking with a city copies it
    EXPECT_EQ(doc.value("cbDestSite"), "宁波市");
}

TEST(WaybillRulesTest, MergeTicksAndHiddenMobileFillsTheTelephone)
{
    BillDocument doc(kWaybillKind);
    WaybillRules &rules = *WaybillRules::attach(doc);
    doc.setValue("zdskrDH", "0755-1234567");
    doc.setValue("skrHandset", "13800138000");
    // A second merge leaves a single copy of the mobile, and unmerging strips the suffix again.
    rules.setHandsetMerge(true);
    EXPECT_EQ(doc.value("zdskrDH"), "0755-1234567\\13800138000");
    rules.setHandsetMerge(true);
    EXPECT_EQ(doc.value("zdskrDH"), "0755-1234567\\13800138000");
    rules.setHandsetMerge(false);
    EXPECT_EQ(doc.value("zdskrDH"), "0755-1234567");

    // A mobile whose box the template hides goes into the empty telephone.
    doc.setTemplateShown("hkrHandset", false);
    // The template hides this mobile box, so its value is copied into the empty sender telephone.
    doc.setValue("hkrHandset", "13900000000");
    EXPECT_EQ(doc.value("zdhkrDH"), "13900000000");
    doc.setValue("zdhkrDH", "0571-1");
    doc.setValue("hkrHandset", "13911111111");
    EXPECT_EQ(doc.value("zdhkrDH"), "0571-1"); // a telephone is never overwritten
    // Shown mobile: nothing copied.
    doc.setValue("skrHandset", "");
    doc.setValue("zdskrDH", "");
    doc.setValue("skrHandset", "13700000000");
    EXPECT_EQ(doc.value("zdskrDH"), "");
}

TEST(WaybillParty, FillsTenBoxesInOrderAndEmpties)
{
    BillDocument doc(kWaybillKind);
    TPerson p;
    p.Name = "华东贸易";
    p.Contactor = "王五";
    p.Province = "浙江省";
    p.City = "杭州市";
    p.Town = "西湖区";
    p.Address = "文三路1号";
    p.Phone = "0571-1";
    p.Handset = "139";
    p.Country = "中国";
    p.Zipcode = "310000";
    // The same flag is passed to fill, list and read back, so all three address one side. The ten
    // boxes map in order to Name through Zipcode.
    fillWaybillParty(doc, false, p);
    const QStringList boxes = waybillPartyBoxes(false);
    const QStringList expected{"华东贸易", "王五", "浙江省", "杭州市", "西湖区", "文三路1号", "0571-1", "139", "中国", "310000"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(doc.value(boxes[i]), expected[i]) << boxes[i].toStdString();
    EXPECT_EQ(waybillPartyFromDocument(doc, false).Zipcode, "310000");
    // A default TPerson empties every box instead of keeping the previous values.
    fillWaybillParty(doc, false, TPerson{});
    for (const QString &b : boxes)
        EXPECT_TRUE(doc.value(b).isEmpty()) << b.toStdString();
    // A name box that still holds kReceiverPrompt reads back as an empty Name.
    doc.setValue("zdSKR", kReceiverPrompt);
    EXPECT_TRUE(waybillPartyFromDocument(doc, false).Name.isEmpty());
}

TEST(WaybillStoreTest, SavesEditsAndReadsEveryColumn)
{
    TempHome home;
    BillDocument doc(kWaybillKind);
    WaybillRules::attach(doc);
    doc.setTemplate(1, "通用快递运单");
    doc.setFreeTickCaptions({"文件", "物品"});
    doc.setIssueDate(QDate(2024, 5, 20));
    int n = 0;
    // Each box gets its column name, a counter and a quote, so every stored value is distinct and
    // must survive the SQL round trip with the quote intact. Amount is skipped because it is
    // derived from AmountTyped.
    for (const WaybillColumn &c : waybillColumns())
        if (c.code != WaybillBox::Amount)
            doc.setValue(c.code, c.column + QString::number(++n) + "'");
    doc.setValue(WaybillBox::AmountTyped, "116.5");
    doc.setValue("DEFCHECK1", "√");
    doc.setValue("zdSKR", kReceiverPrompt);

    // Running number -1 asks for a new row, and the result carries the assigned number. Saving
    // again with that number edits the same row, so the count stays at 1.
    const WaybillSaveResult first = saveWaybill(home.db(), -1, waybillRowValues(doc));
    ASSERT_EQ(first.outcome, WaybillSaveResult::Added) << first.error.toStdString();
    const WaybillSaveResult again = saveWaybill(home.db(), first.runningNo, waybillRowValues(doc));
    EXPECT_EQ(again.outcome, WaybillSaveResult::Edited);
    EXPECT_EQ(again.runningNo, first.runningNo);
    EXPECT_EQ(home.db().scalar("select count(*) from DataKDDTable")->toInt(), 1);

    const auto row = loadWaybill(home.db(), first.runningNo);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("收件单位").toString(), ""); // the prompt is stored as empty
    // The options column holds the caption of the ticked free box: DEFCHECK1 takes the second
    // caption.
    EXPECT_EQ(row->value("其他选项").toString(), "物品");
    EXPECT_EQ(row->value("模板种类").toString(), "通用快递运单");
    // The column stores the typed text, 116.5, not a converted wording.
    EXPECT_EQ(row->value("金额大写1").toString(), "116.5");
    EXPECT_TRUE(row->value("寄件日期").toString().startsWith("2024-05-20"));

    BillDocument other(kWaybillKind);
    WaybillRules::attach(other);
    other.setFreeTickCaptions({"文件", "物品"});
    // DEFCHECK0 is pre-ticked so that loading must clear any tick the row does not hold.
    other.setValue("DEFCHECK0", "√");
    {
        // The Loading object lives only for the load call, because its block closes before the
        // checks.
        BillDocument::Loading loading(other);
        loadWaybillIntoDocument(other, *row);
    }
    for (const WaybillColumn &c : waybillColumns()) {
        // ReceiverUnit was saved from the prompt as empty, so it cannot match the source document.
        if (c.code == WaybillBox::Amount || c.code == WaybillBox::ReceiverUnit)
            continue;
        EXPECT_EQ(other.value(c.code), doc.value(c.code)) << c.column.toStdString();
    }
    EXPECT_EQ(other.value("zdJEDX1"), "116.5");
    EXPECT_EQ(other.issueDate(), QDate(2024, 5, 20));
    EXPECT_EQ(other.value("DEFCHECK0"), "");
    EXPECT_EQ(other.value("DEFCHECK1"), "√");
    // An unknown running number yields an empty result.
    EXPECT_FALSE(loadWaybill(home.db(), 999));
}
