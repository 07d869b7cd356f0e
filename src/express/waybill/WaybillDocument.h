#pragma once
// The express waybill as a bill document: its boxes and the DataKDDTable columns behind them,
// the parties' boxes in fill order, the rules that derive the date boxes and the capital
// amount, the options that hide boxes, the telephone merge and the destination station.
// No widgets: the waybill form shows and edits the document, printing and saving read it.

#include "core/Conversions.h"
#include "core/TPerson.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quillet {

class BillDocument;

inline const QString kWaybillKind = QStringLiteral("快递单");
inline const QString kWaybillTable = QStringLiteral("DataKDDTable");
// The receiver unit's prompt; it counts as empty everywhere.
inline const QString kReceiverPrompt = QStringLiteral("单击我或红圈选择收件人...:)");

// A stored column and the box behind it.
struct WaybillColumn {
    QString column;
    QString code;
};
// Every text column of DataKDDTable with its box, in table order. 寄件日期 (the date),
// 模板种类 (the template's name) and 其他选项 (the ticked option boxes) come apart.
const QList<WaybillColumn> &waybillColumns();

// Box codes.
namespace WaybillBox {
inline const QString SenderUnit = QStringLiteral("zdHKR");
inline const QString ReceiverUnit = QStringLiteral("zdSKR");
inline const QString SenderPhone = QStringLiteral("zdhkrDH");
inline const QString SenderMobile = QStringLiteral("hkrHandset");
inline const QString ReceiverPhone = QStringLiteral("zdskrDH");
inline const QString ReceiverMobile = QStringLiteral("skrHandset");
inline const QString ReceiverCity = QStringLiteral("zdSKRXS");
inline const QString DestSite = QStringLiteral("cbDestSite");
inline const QString FromSite = QStringLiteral("cbFromSite");
inline const QString Sign = QStringLiteral("zdSign");
inline const QString Number = QStringLiteral("zdPJBH");
inline const QString Goods = QStringLiteral("zdWPNR");
inline const QString Remark = QStringLiteral("zdBz");
inline const QString Amount = QStringLiteral("zdJEDX1");
inline const QString Year = QStringLiteral("zdNian");
inline const QString Month = QStringLiteral("zdYue");
inline const QString Day = QStringLiteral("zdRi");
inline const QString Time = QStringLiteral("zdTime");
inline const QString DatePicker = QStringLiteral("SelDate");
inline const QString SenderAddress = QStringLiteral("zdHkrDZ");
inline const QString ReceiverAddress = QStringLiteral("zdSkrDZ");
// Not a box: the number the clerk typed into the amount box, kept behind it.
inline const QString AmountTyped = QStringLiteral("zdJEDX1.typed");
// Not a box: the chosen amount format.
inline const QString AmountFormat = QStringLiteral("cfgJEDXFormat");
} // namespace WaybillBox

// Options.
namespace WaybillOption {
inline const QString DestSiteIsCity = QStringLiteral("cfgDestSiteIsCity");
inline const QString Handset2Phone = QStringLiteral("ckHandset2Phone");
inline const QString WantPrintDate = QStringLiteral("cfgWantPrintRQ");
inline const QString SenderOnly = QStringLiteral("ckPrintFJROnly");
inline const QString ReceiverOnly = QStringLiteral("ckPrintSJROnly");
} // namespace WaybillOption

// A party's ten boxes in fill order: name, contact, province, city, district, address,
// telephone, mobile, country, post code.
QStringList waybillPartyBoxes(bool sender);
// The record those boxes hold (the receiver prompt counts as empty).
TPerson waybillPartyFromDocument(const BillDocument &doc, bool sender);
// Copies a record into a party's ten boxes; an empty record empties them.
void fillWaybillParty(BillDocument &doc, bool sender, const TPerson &person);

// The boxes the options hide: the eleven receiver boxes ("仅打印发件人"), the twelve sender
// boxes ("仅打印收件方"), the date and time boxes ("打印日期" unticked).
QStringList waybillReceiverPrintBoxes();
QStringList waybillSenderPrintBoxes();
QStringList waybillDateBoxes();

// The boxes "新建(&N)" empties besides the receiver's ten.
QStringList waybillNewClears();

// The amount box's formats, in list order; the plain one means no conversion.
const QStringList &waybillAmountFormats();
inline const QString kPlainAmountFormat = QStringLiteral("打印小写金额");
inline const QString kTraditionalAmountFormat = QStringLiteral("打印中国传统大写金额");
inline const QString kWaybillAmountMessage =
    QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~");

struct WaybillAmountPattern {
    enum Kind { Plain, Traditional, Digits } kind = Plain;
    int places = 0;   // integer positions of a digit format
    QString decimals; // "0.00", "0.0" or "0"
};
// The format's pattern is read up to its first blank.
WaybillAmountPattern waybillAmountPattern(const QString &format);

struct WaybillAmountText {
    enum Status { Converted, Unchanged, NotANumber, OutOfRange } status = Unchanged;
    QString text; // what the box shows
};
// The box's text for the typed number: the plain format (or none) and an empty text keep it;
// a number is written in capitals or capital digits; anything the one amount reader refuses
// is kept as typed with the status NotANumber.
WaybillAmountText waybillAmountText(const QString &typed, const QString &format);

// The receiver telephone with the mobile merged in ("T\M"), or taken out again.
QString mergeHandsetIntoPhone(const QString &phone, const QString &mobile);
QString removeHandsetFromPhone(const QString &phone, const QString &mobile);

// The font size of an address box after Enter, Backspace or Delete.
int waybillAddressFontSize(int lineCount, int boxHeight);

// Attaches the waybill's rules to a document: the date boxes and the amount box are derived,
// the options hide their boxes, the destination station follows the receiver city when asked,
// and a mobile whose box the template hides fills the party's empty telephone.
class WaybillRules : public QObject {
    Q_OBJECT
public:
    explicit WaybillRules(BillDocument &doc);
    static WaybillRules *attach(BillDocument &doc);

    // "合并手机到电话" ticked or unticked: the receiver telephone is merged or unmerged.
    void setHandsetMerge(bool on);
    // "目的站=城市" ticked or unticked.
    void setDestSiteIsCity(bool on);
    // Entering a party's empty telephone box while its mobile box is hidden.
    void telephoneEntered(bool sender);

private:
    void valueChanged(const QString &code);
    void copyMobile(bool sender);
    BillDocument &m_doc;
};

} // namespace quillet
