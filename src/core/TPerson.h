#pragma once
// One party of the address book (a row of CKPersonalInfoTable) and its waybill variant:
// the record every bill form, the address book and the batch lists pass around.

#include <QString>

#include <array>

namespace quillet {

// Party kinds and the group that marks the default issuer.
namespace PersonKind {
inline const QString Own = QStringLiteral("我方单位");
inline const QString Counterparty = QStringLiteral("往来单位");
} // namespace PersonKind
inline const QString kDefaultIssuerGroup = QStringLiteral("默认出票人");

class TPerson {
public:
    int ID = 0; // 0 or negative: not stored yet
    QString Name;
    QString Identity;
    QString InputCode;
    QString Contactor;
    QString Bank;
    QString BankAcct;
    QString BankAddr;
    QString BankNo;
    QString Phone;
    QString Handset;
    QString Zipcode;
    QString Country;
    QString Address;
    QString Province;
    QString City;
    QString Town;
    QString Group;
    QString AcountType;
    QString Def1;
    QString Def2;
    QString Def3;
    QString Remark;

    bool operator==(const TPerson &) const = default;
};

// A party put on the batch list: the goods description (内件说明) and destination station
// (目的站) of its row; Remark goes to the row's 备注.
class TPersonKDD : public TPerson {
public:
    QString GoodsNote;
    QString DestSite;

    bool operator==(const TPersonKDD &) const = default;
};

// The 22 text columns of CKPersonalInfoTable and the fields they fill, in table order.
struct PersonColumn {
    const char16_t *column;
    QString TPerson::*field;
};
inline const std::array<PersonColumn, 22> &personColumns()
{
    static const std::array<PersonColumn, 22> columns{{
        {u"全称", &TPerson::Name},        {u"识别号", &TPerson::Identity},    {u"助记码", &TPerson::InputCode},
        {u"联系人", &TPerson::Contactor}, {u"开户银行", &TPerson::Bank},      {u"开户行账号", &TPerson::BankAcct},
        {u"开户行地址", &TPerson::BankAddr}, {u"开户行行号", &TPerson::BankNo}, {u"电话", &TPerson::Phone},
        {u"手机", &TPerson::Handset},     {u"邮编", &TPerson::Zipcode},       {u"国家", &TPerson::Country},
        {u"地址", &TPerson::Address},     {u"省", &TPerson::Province},        {u"市", &TPerson::City},
        {u"镇区", &TPerson::Town},        {u"分组", &TPerson::Group},         {u"单位类型", &TPerson::AcountType},
        {u"自定义1", &TPerson::Def1},     {u"自定义2", &TPerson::Def2},       {u"自定义3", &TPerson::Def3},
        {u"扩展信息", &TPerson::Remark},
    }};
    return columns;
}

} // namespace quillet
