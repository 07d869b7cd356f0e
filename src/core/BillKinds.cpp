#include "BillKinds.h"

namespace quillet {

const QList<BillKindInfo> &billKindList()
{
    static const QList<BillKindInfo> kinds = {
        {BillKindName::Cheque, QStringLiteral("zp"), QStringLiteral("m_new_zp"), QStringLiteral("Tarnvik支票打印-"), 35, true},
        {BillKindName::DepositSlip, QStringLiteral("jzd"), QStringLiteral("m_new_jzd"), QStringLiteral("Tarnvik打印进账单-"), 36, true},
        {BillKindName::WireTransfer, QStringLiteral("dhd"), QStringLiteral("m_new_dhd"), QStringLiteral("Tarnvik打印电汇-"), 36, true},
        {BillKindName::CashSlip, QStringLiteral("jkd"), QStringLiteral("m_new_JKD"), QStringLiteral("Tarnvik打印缴款-"), 36, true},
        {BillKindName::AcceptanceDraft, QStringLiteral("cdhp"), QStringLiteral("m_new_cdhp"), QStringLiteral("Tarnvik打印承兑-"), 36, true},
        {BillKindName::OverseasRemittance, QStringLiteral("jwh"), QStringLiteral("m_new_JWH"), QStringLiteral("Tarnvik打印-"), 36, true},
        {BillKindName::CustomForm, QStringLiteral("def"), QStringLiteral("m_new_Def"), QStringLiteral("Tarnvik打印定制单-"), 36, true},
        {BillKindName::Waybill, QStringLiteral("kdd"), QStringLiteral("m_new_kdd"), QStringLiteral("Tarnvik打印-"), 0, false},
    };
    return kinds;
}

const BillKindInfo *findBillKindInfo(const QString &name)
{
    for (const BillKindInfo &k : billKindList())
        if (k.name == name)
            return &k;
    return nullptr;
}

} // namespace quillet
