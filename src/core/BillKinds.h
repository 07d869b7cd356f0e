#pragma once
// The eight bill kinds the program fills and prints, in the order menus and shipped content
// list them, with what each part of the program needs to know of a kind.

#include <QList>
#include <QString>

namespace quillet {

namespace BillKindName {
inline const QString Cheque = QStringLiteral("支票");
inline const QString DepositSlip = QStringLiteral("进账单");
inline const QString WireTransfer = QStringLiteral("电汇单");
inline const QString CashSlip = QStringLiteral("缴款单");
inline const QString AcceptanceDraft = QStringLiteral("承兑汇票");
inline const QString OverseasRemittance = QStringLiteral("境外汇款申请书");
inline const QString CustomForm = QStringLiteral("定制单");
inline const QString Waybill = QStringLiteral("快递单");
} // namespace BillKindName

struct BillKindInfo {
    QString name;       // "支票"
    QString typeCode;   // short code in package files and picture names ("zp")
    QString newCommand; // the main window's new-bill command ("m_new_zp")
    QString printTitlePrefix; // print job title = prefix + template name
    int cellWidth = 0;  // digit box width (0.1 mm) when the template lacks its two boxes; 0: no digit boxes
    bool bank = true;   // a bank bill (false for the waybill)
};

// The eight kinds, in order.
const QList<BillKindInfo> &billKindList();
// The kind of that name, or null.
const BillKindInfo *findBillKindInfo(const QString &name);

} // namespace quillet
