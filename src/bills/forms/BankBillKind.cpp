#include "BankBillKind.h"

#include "bills/TemplateCatalogue.h"
#include "core/TPerson.h"

namespace quillet {

const BillOptionDef *BankBillKind::option(const QString &name) const
{
    for (const BillOptionDef &o : options)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const BillControlDef *BankBillKind::control(const QString &code) const
{
    for (const BillControlDef &c : controls)
        if (c.code.compare(code, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList &digitBoxCodes()
{
    static const QStringList codes{QStringLiteral("zdYY"), QStringLiteral("zdQW"), QStringLiteral("zdBW"),
                                   QStringLiteral("zdSW"), QStringLiteral("zdWY"), QStringLiteral("zdQY"),
                                   QStringLiteral("zdBY"), QStringLiteral("zdSY"), QStringLiteral("zdY"),
                                   QStringLiteral("zdJ"),  QStringLiteral("zdF")};
    return codes;
}

namespace {

using T = BillControlType;

BankBillKind makeCheque()
{
    BankBillKind k;
    k.kind = BillKindName::Cheque;
    k.className = QStringLiteral("TfmCheckZP");
    k.formName = QStringLiteral("fmCheckZP");
    k.table = QStringLiteral("DataZPTable");
    k.historyCommand = QStringLiteral("mZPSearch");
    k.payeePlaceholder = QStringLiteral("单击我或红圈选择收款人...:)");

    auto add = [&k](const char16_t *code, T type, const QString &hint = {}) {
        k.controls.push_back({QString::fromUtf16(code), type, hint});
    };
    for (const char16_t *code : {u"zdNian", u"zdYue", u"zdRi", u"zdNianYueRi"})
        add(code, T::Edit);
    add(u"SelDate", T::Date, QStringLiteral("点击选择日期"));
    for (const char16_t *code : {u"cgNian", u"cgYue", u"cgRi"})
        add(code, T::Edit);
    add(u"zdInComp", T::Combo);
    add(u"cgInComp", T::Edit);
    add(u"zdJEDX", T::Edit, QStringLiteral("点击输入金额"));
    add(u"zdJEXX", T::Edit);
    add(u"cgJEXX", T::Edit);
    for (const QString &code : digitBoxCodes())
        k.controls.push_back({code, T::Edit, {}});
    add(u"zdYT", T::Combo);
    add(u"cgYT", T::Edit);
    add(u"zdOutComp", T::Combo, QStringLiteral("出票单位全称，支持助记码输入"));
    add(u"zdOutBank", T::Edit, QStringLiteral("出票开户行名称"));
    add(u"zdOutBankAcct", T::Combo, QStringLiteral("出票开户号账号"));
    add(u"zdZFMM", T::Edit, QStringLiteral("支付密码"));
    add(u"zdPJBH", T::Combo);
    add(u"zdRemark", T::Memo, QStringLiteral("备注说明"));
    add(u"zdDef1", T::Combo);
    add(u"zdDef2", T::Combo);
    for (const char16_t *code : {u"zdDef3", u"zdDef4", u"zdDef5"})
        add(code, T::Edit);
    for (int n = 0; n < 6; ++n)
        k.controls.push_back({QStringLiteral("DEFCHECK") + QString::number(n), T::Tick, {}});
    add(u"shpHKR", T::Circle, QStringLiteral("点击选取出票账户"));
    add(u"shpskr", T::Circle, QStringLiteral("点击选取收款单位"));

    using S = ColumnSource;
    k.columns = {
        {QStringLiteral("模板种类"), S::TemplateName, {}},
        {QStringLiteral("票据编号"), S::Control, QStringLiteral("zdPJBH")},
        {QStringLiteral("出票日期"), S::IssueDate, {}},
        {QStringLiteral("收款人全称"), S::Control, QStringLiteral("zdInComp")},
        {QStringLiteral("币种"), S::Currency, {}},
        {QStringLiteral("金额"), S::Amount, {}},
        {QStringLiteral("用途"), S::Control, QStringLiteral("zdYT")},
        {QStringLiteral("出票人全称"), S::Control, QStringLiteral("zdOutComp")},
        {QStringLiteral("出票人账号"), S::Control, QStringLiteral("zdOutBankAcct")},
        {QStringLiteral("付款行名称"), S::Control, QStringLiteral("zdOutBank")},
        {QStringLiteral("支付密码"), S::Control, QStringLiteral("zdZFMM")},
        {QStringLiteral("备注"), S::Control, QStringLiteral("zdRemark")},
        {QStringLiteral("其他选项"), S::FreeTicks, {}},
    };
    for (int n = 1; n <= 5; ++n)
        k.columns.push_back({QStringLiteral("自定义") + QString::number(n), S::Control,
                             QStringLiteral("zdDef") + QString::number(n), true});

    using R = OptionRemember;
    using E = OptionEffect;
    k.dateControls = {QStringLiteral("zdNian"), QStringLiteral("zdYue"), QStringLiteral("zdRi"),
                      QStringLiteral("cgNian"), QStringLiteral("cgYue"), QStringLiteral("cgRi")};
    QStringList figures{QStringLiteral("zdJEXX")};
    figures << digitBoxCodes();
    k.options = {
        {QStringLiteral("cfgDateChinese"), QStringLiteral("大写正联日期"), {}, R::TickedOnlyForOne, E::Date, {}},
        {QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("大写含人民币"),
         QStringLiteral("当币种为人民币时，金额大写是否前置人民币"), R::TickedOnlyForOne, E::Amount, {}},
        {QStringLiteral("cfgPrintOutBankAcct"), QStringLiteral("打印出票账号"), {}, R::TickedOnlyForOne, E::Date, {}},
        {QStringLiteral("cfgPrintOutBank"), QStringLiteral("打印付款银行"), {}, R::TickedOnlyForOne, E::Date, {}},
        {QStringLiteral("cfgJEDXWithMoneyName"), QStringLiteral("大写前置币种"), QStringLiteral("大写金额前附带币种名"),
         R::TickedUnlessZero, E::Amount, {}},
        {QStringLiteral("cfgJEXXWithMoneyCode"), QStringLiteral("小写前置币种"),
         QStringLiteral("小写金额前附带币种缩写"), R::TickedUnlessZero, E::Amount, {}},
        {QStringLiteral("cfgNoPrtDate"), QStringLiteral("不打印出票日期"),
         QStringLiteral("如果一直不打印日期，可到设计模式中隐藏日期项目"), R::No, E::Hide,
         QStringList{QStringLiteral("zdNian"), QStringLiteral("zdYue"), QStringLiteral("zdRi"),
                     QStringLiteral("SelDate"), QStringLiteral("cgNian"), QStringLiteral("cgYue"),
                     QStringLiteral("cgRi")}},
        {QStringLiteral("cfgNoPrtJEXX"), QStringLiteral("不打印小写格"), {}, R::No, E::Hide, figures},
        {QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("不打印大写"), {}, R::No, E::Hide,
         QStringList{QStringLiteral("zdJEDX")}},
        {QStringLiteral("cfgNoPrtOutter"), QStringLiteral("不打印出票人"), {}, R::No, E::Hide,
         QStringList{QStringLiteral("zdOutComp"), QStringLiteral("zdOutBank"), QStringLiteral("zdOutBankAcct")}},
        {QStringLiteral("cfgNoPrtSheep"), QStringLiteral("不打印限位符￥"), {}, R::No, E::Amount, {}},
    };
    k.rememberCaption = QStringLiteral("【记住选项】");

    k.circles = {
        {QStringLiteral("shpHKR"), PersonKind::Own, QStringLiteral("选取付款行"), true, {}},
        {QStringLiteral("shpskr"), PersonKind::Counterparty, QStringLiteral("选取收款人"), false, {}},
    };
    k.printSkips = {
        {QStringLiteral("zdOutBank"), QStringLiteral("cfgPrintOutBank")},
        {QStringLiteral("zdOutBankAcct"), QStringLiteral("cfgPrintOutBankAcct")},
    };
    k.stubCopies = {
        {QStringLiteral("zdInComp"), QStringLiteral("cgInComp")},
        {QStringLiteral("zdYT"), QStringLiteral("cgYT")},
    };
    k.dictionaries = {
        {QStringLiteral("zdYT"), QStringLiteral("用途"), true},
        {QStringLiteral("zdDef1"), QStringLiteral("自定义1"), false},
        {QStringLiteral("zdDef2"), QStringLiteral("自定义2"), false},
    };

    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("cgInComp"), QStringLiteral("zdRemark"),
                   QStringLiteral("zdYT"), QStringLiteral("cgYT")};
    k.newClearsAmount = true;
    k.newResetsDate = true;

    k.writesStatus = true;
    k.refusesVoided = true;
    k.recordedNumbers = true;
    k.depositSlipTransfer = true;

    k.savedNewMessage = QStringLiteral("新支票保存成功！ ");
    k.savedEditMessage = QStringLiteral("支票修改保存成功（要修改成新支票请先点击【复制】按钮）！ ");
    k.closeQuestion = QStringLiteral("是否保存该支票？");
    k.voidedMessage = QStringLiteral("支票已经作废,保存失败！");
    k.copyNote = QStringLiteral("已复制保存过的单据为一张新单");
    return k;
}

} // namespace

const BankBillKind &chequeKind()
{
    static const BankBillKind kind = makeCheque();
    return kind;
}

const BankBillKind *findBankBillKind(const QString &kind)
{
    if (kind == BillKindName::Cheque)
        return &chequeKind();
    return nullptr;
}

} // namespace quillet
