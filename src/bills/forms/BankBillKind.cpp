/*
 * Builds the descriptions of the seven bank bill kinds: their controls, stored columns, options,
 * selection circles, print skips, stub copies, dictionaries, lists and behaviour flags, which the
 * document rules and the forms read. Each kind is built once, on first use, into a function-local
 * static and returned by reference, so pointers from bankBillKinds and findBankBillKind stay valid
 * for the program's life. The cheque is assembled by hand; the six others share helper functions
 * that must run in a fixed order. addDateControls must precede addOptions, which copies the date
 * controls. addCommonColumns must precede addColumns, because it replaces the column list.
 * setTexts must follow the assignment of k.kind, which it reads. The main, stub and capital digit
 * box lists all come from one eleven-code list by swapping its prefix.
 */
#include "BankBillKind.h"

#include "bills/TemplateCatalogue.h"
#include "core/TPerson.h"

namespace quillet {

// Case-insensitive lookup returning the first matching option, or nullptr when the kind has none
// by that name.
const BillOptionDef *BankBillKind::option(const QString &name) const
{
    for (const BillOptionDef &o : options)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Same matching as option(): case-insensitive, first match, nullptr when absent.
const BillControlDef *BankBillKind::control(const QString &code) const
{
    for (const BillControlDef &c : controls)
        if (c.code.compare(code, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList &digitBoxCodes()
{
    // Eleven box codes in box order. The stub and capital lists replace the first two characters
    // of each, so index i names the same position in all three lists, and derive and capitalDigits
    // rely on that.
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

    // Appends one control whose hint defaults to empty.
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
    // The digit box codes are already QStrings, so they are pushed directly rather than through
    // add.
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
    // Six tick boxes, DEFCHECK0 to DEFCHECK5.
    for (int n = 0; n < 6; ++n)
        k.controls.push_back({QStringLiteral("DEFCHECK") + QString::number(n), T::Tick, {}});
    add(u"shpHKR", T::Circle, QStringLiteral("点击选取出票账户"));
    add(u"shpskr", T::Circle, QStringLiteral("点击选取收款单位"));

    using S = ColumnSource;
    // This order is the order bankColumns writes and loadBankColumns reads. Currency and template
    // name are only written; loading skips them.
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
    // The trailing true marks the five custom columns to be stored only while their box is shown,
    // so a hidden custom box leaves its stored column unchanged.
    for (int n = 1; n <= 5; ++n)
        k.columns.push_back({QStringLiteral("自定义") + QString::number(n), S::Control,
                             QStringLiteral("zdDef") + QString::number(n), true});

    using R = OptionRemember;
    using E = OptionEffect;
    // The cheque lists both the main and the stub date boxes.
    k.dateControls = {QStringLiteral("zdNian"), QStringLiteral("zdYue"), QStringLiteral("zdRi"),
                      QStringLiteral("cgNian"), QStringLiteral("cgYue"), QStringLiteral("cgRi")};
    // cfgNoPrtJEXX hides the main figures and digit boxes. The cheque has no stub digit boxes, so
    // its cgJEXX is not in the list.
    QStringList figures{QStringLiteral("zdJEXX")};
    figures << digitBoxCodes();
    // Hide options name the codes derive hides while the option is ticked. The cheque's date
    // option also hides SelDate and the stub dates.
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
    // Neither bank box prints unless its option is ticked, because bankPrintValues skips a listed
    // code when its option is off.
    k.printSkips = {
        {QStringLiteral("zdOutBank"), QStringLiteral("cfgPrintOutBank")},
        {QStringLiteral("zdOutBankAcct"), QStringLiteral("cfgPrintOutBankAcct")},
    };
    // After each derive, the stub boxes receive the payee's and the purpose's current texts.
    k.stubCopies = {
        {QStringLiteral("zdInComp"), QStringLiteral("cgInComp")},
        {QStringLiteral("zdYT"), QStringLiteral("cgYT")},
    };
    k.dictionaries = {
        {QStringLiteral("zdYT"), QStringLiteral("用途"), true},
        {QStringLiteral("zdDef1"), QStringLiteral("自定义1"), false},
        {QStringLiteral("zdDef2"), QStringLiteral("自定义2"), false},
    };

    // The drawer and payee lists tie each box to the party field it holds.
    k.drawerBoxes = {{QStringLiteral("zdOutComp"), PartyField::Name},
                     {QStringLiteral("zdOutBank"), PartyField::Bank},
                     {QStringLiteral("zdOutBankAcct"), PartyField::BankAcct}};
    k.payeeBoxes = {{QStringLiteral("zdInComp"), PartyField::Name}};
    k.recordedNumberFields = {{QStringLiteral("付款行名称"), QStringLiteral("zdOutBank")},
                              {QStringLiteral("出票人账号"), QStringLiteral("zdOutBankAcct")}};

    // The codes listed to be cleared for a new bill. Amount clearing and date reset are set by the
    // two flags that follow.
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


// ---------------------------------------------------------------------------------------------
// The six other bank kinds share most of their make-up.

QString q(const char16_t *text)
{
    // Turns a UTF-16 literal into a QString. The helpers below take their code lists in this form.
    return QString::fromUtf16(text);
}

// Appends the codes in order, all with the same type and hint.
void addControls(BankBillKind &k, T type, std::initializer_list<const char16_t *> codes, const QString &hint = {})
{
    for (const char16_t *code : codes)
        k.controls.push_back({q(code), type, hint});
}

// Replaces dateControls, so it must run before addOptions, which copies this list into
// cfgNoPrtDate's hide list. Kinds without a stub get only the main date boxes.
void addDateControls(BankBillKind &k, bool stub)
{
    addControls(k, T::Edit, {u"zdNian", u"zdYue", u"zdRi", u"zdNianYueRi"});
    k.controls.push_back({QStringLiteral("SelDate"), T::Date, QStringLiteral("点击选择日期")});
    if (stub)
        addControls(k, T::Edit, {u"cgNian", u"cgYue", u"cgRi"});
    k.dateControls = {QStringLiteral("zdNian"), QStringLiteral("zdYue"), QStringLiteral("zdRi")};
    if (stub)
        k.dateControls << QStringLiteral("cgNian") << QStringLiteral("cgYue") << QStringLiteral("cgRi");
}

// Adds only the main figures and digit boxes. Kinds with a stub row add cgJEXX and the stub boxes
// themselves, as the deposit slip does.
void addAmountControls(BankBillKind &k)
{
    k.controls.push_back({QStringLiteral("zdJEDX"), T::Edit, QStringLiteral("点击输入金额")});
    k.controls.push_back({QStringLiteral("zdJEXX"), T::Edit, {}});
    for (const QString &code : digitBoxCodes())
        k.controls.push_back({code, T::Edit, {}});
}

// The bill number box is a list only when numberList is true; of the six kinds, only the wire
// transfer asks for one.
void addTail(BankBillKind &k, bool numberList)
{
    k.controls.push_back({QStringLiteral("zdRemark"), T::Memo, QStringLiteral("备注说明")});
    k.controls.push_back({QStringLiteral("zdPJBH"), numberList ? T::Combo : T::Edit, {}});
    addControls(k, T::Combo, {u"zdDef1", u"zdDef2"});
    addControls(k, T::Edit, {u"zdDef3", u"zdDef4", u"zdDef5"});
    for (int n = 0; n < 6; ++n)
        k.controls.push_back({QStringLiteral("DEFCHECK") + QString::number(n), T::Tick, {}});
}

// The columns every bank table has, with 备注 where the kind stores it.
void addCommonColumns(BankBillKind &k, bool remark = true)
{
    using S = ColumnSource;
    // Assignment replaces any earlier columns, so this must be the first column call of a kind.
    k.columns = {
        {QStringLiteral("模板种类"), S::TemplateName, {}},
        {QStringLiteral("票据编号"), S::Control, QStringLiteral("zdPJBH")},
        {QStringLiteral("出票日期"), S::IssueDate, {}},
        {QStringLiteral("币种"), S::Currency, {}},
        {QStringLiteral("金额"), S::Amount, {}},
        {QStringLiteral("其他选项"), S::FreeTicks, {}},
    };
    // The remittance passes false. It stores its remark box under 汇款附言 through addColumns instead.
    if (remark)
        k.columns.push_back({QStringLiteral("备注"), S::Control, QStringLiteral("zdRemark")});
    for (int n = 1; n <= 5; ++n)
        k.columns.push_back({QStringLiteral("自定义") + QString::number(n), S::Control,
                             QStringLiteral("zdDef") + QString::number(n), true});
}

// Every pair becomes a plain Control column that is stored whether or not the box is shown.
void addColumns(BankBillKind &k, std::initializer_list<std::pair<const char16_t *, const char16_t *>> map)
{
    for (const auto &[column, code] : map)
        k.columns.push_back({q(column), ColumnSource::Control, q(code)});
}

// The option bar of the six: the options named in `which`, in the bar's order.
void addOptions(BankBillKind &k, const QStringList &which, const QStringList &drawerCodes, bool stubFigures)
{
    using R = OptionRemember;
    using E = OptionEffect;
    // cfgNoPrtDate hides this kind's date boxes plus the picker. It copies dateControls, which
    // addDateControls must already have set.
    QStringList dates = k.dateControls;
    dates << QStringLiteral("SelDate");
    QStringList figures{QStringLiteral("zdJEXX")};
    figures << digitBoxCodes();
    // Only the deposit slip passes true, so only its figures option hides the stub figures and
    // stub digit boxes.
    if (stubFigures)
        figures << QStringLiteral("cgJEXX") << stubDigitBoxCodes();
    const QList<BillOptionDef> all = {
        {QStringLiteral("cfgDateChinese"), QStringLiteral("大写日期"), {}, R::TickedOnlyForOne, E::Date, {}},
        {QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("大写带人民币"),
         QStringLiteral("当币种为人民币时，金额大写是否前置人民币"), R::TickedOnlyForOne, E::Amount, {}},
        {QStringLiteral("cfgNoPrtDate"), QStringLiteral("不打印出票日期"),
         QStringLiteral("如果一直不打印日期，可到设计模式中隐藏日期项目"), R::No, E::Hide, dates},
        {QStringLiteral("cfgNoPrtJEXX"), QStringLiteral("不打印小写格"), {}, R::No, E::Hide, figures},
        {QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("不打印大写"), {}, R::No, E::Hide,
         QStringList{QStringLiteral("zdJEDX")}},
        {QStringLiteral("cfgNoPrtOutter"), QStringLiteral("不打印出票人"), {}, R::No, E::Hide, drawerCodes},
        {QStringLiteral("cfgSwapComp"), QStringLiteral("交换收款单位和出票单位"), {}, R::No, E::None, {}},
        {QStringLiteral("cfgMiniYear"), QStringLiteral("2位年"), {}, R::TickedOnlyForOne, E::Date, {}},
        {QStringLiteral("cfgNoPrtSheep"), QStringLiteral("不打印限位符￥"), {}, R::No, E::Amount, {}},
    };
    for (const QString &name : which)
        for (const BillOptionDef &o : all)
            if (o.name == name)
                k.options.push_back(o);
    k.rememberCaption = QStringLiteral("【记住选项】");
}

// Builds the messages from k.kind, which must already be set. For a kind X, plainEnding false
// gives "新X保存成功！ " and adds a trailing space to the edit message; true gives "新X保存成功!" with no
// space.
void setTexts(BankBillKind &k, bool plainEnding, const QString &copyUnsaved)
{
    const QString end = plainEnding ? QString() : QStringLiteral(" ");
    k.savedNewMessage = u'新' + k.kind + QStringLiteral("保存成功") + (plainEnding ? QStringLiteral("!") : QStringLiteral("！ "));
    k.savedEditMessage = k.kind + QStringLiteral("修改保存成功（要修改成新") + k.kind + QStringLiteral("请先点击【复制】按钮）！") + end;
    k.closeQuestion = QStringLiteral("是否保存该") + k.kind + QStringLiteral("？");
    k.copyUnsavedMessage = copyUnsaved;
    k.copyNote = QStringLiteral("已复制保存过的单据为一张新单~");
    // Every caller gets kindCaption true; the wire transfer clears it again afterwards.
    k.kindCaption = true;
}

// The copy message shared by the deposit slip, custom form, cash slip and acceptance draft.
const QString kCopyUnsaved = QStringLiteral("未保存单据不需要复制即为一张新单！");

QList<PartyBoxDef> partyBoxes(const QString &side, bool provinces)
{
    // For side "Out" this gives zdOutComp, zdOutBank and zdOutBankAcct. When provinces is true,
    // zdOutProv and zdOutCity are added.
    QList<PartyBoxDef> boxes{{QStringLiteral("zd") + side + QStringLiteral("Comp"), PartyField::Name},
                             {QStringLiteral("zd") + side + QStringLiteral("Bank"), PartyField::Bank},
                             {QStringLiteral("zd") + side + QStringLiteral("BankAcct"), PartyField::BankAcct}};
    if (provinces)
        boxes << PartyBoxDef{QStringLiteral("zd") + side + QStringLiteral("Prov"), PartyField::Province}
              << PartyBoxDef{QStringLiteral("zd") + side + QStringLiteral("City"), PartyField::City};
    return boxes;
}

// With withStub, each code is followed by its stub counterpart, made by replacing the first two
// characters: zdOutComp then cgOutComp.
QStringList codesOf(const QList<PartyBoxDef> &boxes, bool withStub)
{
    QStringList codes;
    for (const PartyBoxDef &b : boxes) {
        codes << b.code;
        if (withStub)
            codes << QStringLiteral("cg") + b.code.mid(2);
    }
    return codes;
}

// Maps each main code to its stub code by the same two-character swap. For example, zdPJZL copies
// into cgPJZL.
QList<StubCopyDef> stubCopiesOf(const QStringList &codes)
{
    QList<StubCopyDef> copies;
    for (const QString &code : codes)
        copies.push_back({code, QStringLiteral("cg") + code.mid(2)});
    return copies;
}

const QStringList kDictionaryFree{QStringLiteral("zdDef1"), QStringLiteral("zdDef2")};

// Appends rather than assigns, so it must run after a kind's own dictionary assignment.
void addFreeDictionaries(BankBillKind &k)
{
    k.dictionaries.push_back({QStringLiteral("zdDef1"), QStringLiteral("自定义1"), false});
    k.dictionaries.push_back({QStringLiteral("zdDef2"), QStringLiteral("自定义2"), false});
}

BankBillKind makeDepositSlip()
{
    BankBillKind k;
    k.kind = BillKindName::DepositSlip;
    k.className = QStringLiteral("TfmCheckJZD");
    k.formName = QStringLiteral("fmCheckJZD");
    k.table = QStringLiteral("DataJZDTable");
    k.historyCommand = QStringLiteral("mJZDSearch");
    // The deposit slip has both main and stub date boxes.
    addDateControls(k, true);
    addControls(k, T::Combo, {u"zdOutComp"});
    addControls(k, T::Edit, {u"cgOutComp"});
    addControls(k, T::Combo, {u"zdOutBankAcct"});
    addControls(k, T::Edit, {u"cgOutBankAcct", u"zdOutBank", u"cgOutBank"});
    addControls(k, T::Combo, {u"zdInComp"});
    addControls(k, T::Edit, {u"cgInComp"});
    addControls(k, T::Combo, {u"zdInBankAcct"});
    addControls(k, T::Edit, {u"cgInBankAcct", u"zdInBank", u"cgInBank"});
    addAmountControls(k);
    // Stub figures and stub digit boxes, which derive fills because stubDigitBoxes is set below.
    addControls(k, T::Edit, {u"cgJEXX"});
    for (const QString &code : stubDigitBoxCodes())
        k.controls.push_back({code, T::Edit, {}});
    addControls(k, T::Combo, {u"zdPJZL"});
    addControls(k, T::Edit, {u"cgPJZL"});
    addControls(k, T::Combo, {u"zdPJZS"});
    addControls(k, T::Edit, {u"cgPJZS", u"zdPJHM", u"cgPJHM"});
    addTail(k, false);
    k.controls.push_back({QStringLiteral("shpHKR"), T::Circle, QStringLiteral("点击选取出票账户")});
    k.controls.push_back({QStringLiteral("shpskr"), T::Circle, QStringLiteral("点击选取收款单位")});

    addCommonColumns(k);
    addColumns(k, {{u"收款人全称", u"zdInComp"}, {u"收款人开户行", u"zdInBank"}, {u"收款人账号", u"zdInBankAcct"},
                   {u"出票人全称", u"zdOutComp"}, {u"出票人账号", u"zdOutBankAcct"}, {u"付款行名称", u"zdOutBank"},
                   {u"票据张数", u"zdPJZS"}, {u"票据种类", u"zdPJZL"}, {u"票据号码", u"zdPJHM"}});

    k.drawerBoxes = partyBoxes(QStringLiteral("Out"), false);
    k.payeeBoxes = partyBoxes(QStringLiteral("In"), false);
    // codesOf with stubs makes cfgNoPrtOutter hide the stub drawer boxes too. The final true
    // extends cfgNoPrtJEXX to the stub figures.
    addOptions(k,
               {QStringLiteral("cfgDateChinese"), QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("cfgNoPrtJEXX"),
                QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("cfgNoPrtOutter"), QStringLiteral("cfgSwapComp"),
                QStringLiteral("cfgMiniYear"), QStringLiteral("cfgNoPrtDate"), QStringLiteral("cfgNoPrtSheep")},
               codesOf(k.drawerBoxes, true), true);
    // Names the option that swaps the payee and drawer boxes.
    k.swapOption = QStringLiteral("cfgSwapComp");
    k.circles = {
        {QStringLiteral("shpHKR"), PersonKind::Own, QStringLiteral("选取出票人"), true, {}},
        {QStringLiteral("shpskr"), PersonKind::Counterparty, QStringLiteral("选取收款人"), false, {}},
    };
    // The main drawer and payee boxes plus the three bill boxes are copied to their stub boxes on
    // each derive.
    QStringList copied = codesOf(k.drawerBoxes, false) + codesOf(k.payeeBoxes, false);
    copied << QStringLiteral("zdPJZL") << QStringLiteral("zdPJZS") << QStringLiteral("zdPJHM");
    k.stubCopies = stubCopiesOf(copied);
    k.stubDigitBoxes = true;
    k.dictionaries = {{QStringLiteral("zdPJZL"), QStringLiteral("票据种类"), true}};
    addFreeDictionaries(k);
    // zdPJZS is offered the fixed choices 1 to 9.
    k.fixedLists = {{QStringLiteral("zdPJZS"), {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}};
    k.accountLookups = true;
    k.nameLookup = NameLookup::BankAndAccount;
    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("zdRemark")};
    setTexts(k, false, kCopyUnsaved);
    return k;
}

// The wire transfer and the custom form share their make-up.
BankBillKind makeWireLike(bool custom)
{
    BankBillKind k;
    // Only the wire transfer gets stub date boxes; the custom form has none.
    addDateControls(k, !custom);
    if (!custom) {
        // The stub date box, which the wire transfer's stubDateText later has derive fill.
        addControls(k, T::Edit, {u"cgNianYueRi"});
        k.dateControls << QStringLiteral("cgNianYueRi");
    }
    const QStringList sides{QStringLiteral("Out"), QStringLiteral("In")};
    for (const QString &side : sides)
        for (const char16_t *part : {u"Comp", u"BankAcct", u"Prov", u"City", u"Bank"}) {
            const QString code = QStringLiteral("zd") + side + q(part);
            // part converts to a string view here, so the comparison is on the text, not the
            // pointer.
            const bool list = part != std::u16string_view(u"Bank");
            k.controls.push_back({code, list ? T::Combo : T::Edit, {}});
            if (!custom)
                k.controls.push_back({QStringLiteral("cg") + side + q(part), T::Edit, {}});
        }
    if (custom) {
        // The custom form's third party, which has no stored columns.
        addControls(k, T::Edit, {u"zdThirdComp", u"zdThirdBankAcct"});
        addControls(k, T::Combo, {u"zdThirdProv", u"zdThirdCity"});
        addControls(k, T::Edit, {u"zdThirdBank"});
    }
    addAmountControls(k);
    // The capital digit boxes, filled by derive through capitalDigits because makeCustomForm sets
    // capitalDigitBoxes.
    if (custom)
        for (const QString &code : capitalDigitBoxCodes())
            k.controls.push_back({code, T::Edit, {}});
    addControls(k, T::Combo, {u"zdYT"});
    addTail(k, !custom);
    // Fifteen more custom edits, zdDef6 to zdDef20. No column stores them.
    if (custom)
        for (int n = 6; n <= 20; ++n)
            k.controls.push_back({QStringLiteral("zdDef") + QString::number(n), T::Edit, {}});
    k.controls.push_back({QStringLiteral("shpHKR"), T::Circle, QStringLiteral("点击选取出票账户")});
    k.controls.push_back({QStringLiteral("shpskr"), T::Circle, QStringLiteral("点击选取收款单位")});

    addCommonColumns(k);
    addColumns(k, {{u"用途", u"zdYT"}, {u"收款人全称", u"zdInComp"}, {u"收款人开户行", u"zdInBank"},
                   {u"收款人账号", u"zdInBankAcct"}, {u"收款人省", u"zdInProv"}, {u"收款人市县", u"zdInCity"},
                   {u"出票人全称", u"zdOutComp"}, {u"出票人账号", u"zdOutBankAcct"}, {u"出票人开户行", u"zdOutBank"},
                   {u"出票人省", u"zdOutProv"}, {u"出票人市县", u"zdOutCity"}});

    k.drawerBoxes = partyBoxes(QStringLiteral("Out"), true);
    k.payeeBoxes = partyBoxes(QStringLiteral("In"), true);
    // For the wire transfer, cfgNoPrtOutter also hides the stub drawer boxes. The custom form
    // hides only its main ones.
    addOptions(k,
               {QStringLiteral("cfgDateChinese"), QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("cfgNoPrtJEXX"),
                QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("cfgNoPrtOutter"), QStringLiteral("cfgMiniYear"),
                QStringLiteral("cfgNoPrtDate"), QStringLiteral("cfgNoPrtSheep")},
               codesOf(k.drawerBoxes, !custom), false);
    k.circles = {
        {QStringLiteral("shpHKR"), PersonKind::Own, QStringLiteral("选取付款行"), true, {}},
        {QStringLiteral("shpskr"), PersonKind::Counterparty, QStringLiteral("选取收款人"), false, {}},
    };
    // Stub copies exist only for the wire transfer, the only one of the two with stub party boxes.
    if (!custom)
        k.stubCopies = stubCopiesOf(codesOf(k.drawerBoxes, false) + codesOf(k.payeeBoxes, false));
    // Pairs each province box with its city box; the custom form adds its third party's pair.
    k.provinceBoxes = {{QStringLiteral("zdOutProv"), QStringLiteral("zdOutCity")},
                       {QStringLiteral("zdInProv"), QStringLiteral("zdInCity")}};
    if (custom)
        k.provinceBoxes.push_back({QStringLiteral("zdThirdProv"), QStringLiteral("zdThirdCity")});
    k.dictionaries = {{QStringLiteral("zdYT"), QStringLiteral("用途"), true}};
    addFreeDictionaries(k);
    k.accountLookups = true;
    k.nameLookup = NameLookup::WholeParty;
    k.depositSlipTransfer = true;
    return k;
}

BankBillKind makeWireTransfer()
{
    BankBillKind k = makeWireLike(false);
    // The kind name is set here, after makeWireLike, and before setTexts reads it.
    k.kind = BillKindName::WireTransfer;
    k.className = QStringLiteral("TfmCheckDHD");
    k.formName = QStringLiteral("fmCheckDHD");
    k.table = QStringLiteral("DataDHDTable");
    k.historyCommand = QStringLiteral("mDHDSearch");
    // derive writes the stub year, month and day, joined with 年, 月 and 日, into this box.
    k.stubDateText = QStringLiteral("cgNianYueRi");
    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("zdRemark")};
    k.writesStatus = true;
    k.recordedNumbers = true;
    k.recordedNumberFields = {{QStringLiteral("出票人全称"), QStringLiteral("zdOutComp")},
                              {QStringLiteral("出票人开户行"), QStringLiteral("zdOutBank")},
                              {QStringLiteral("出票人账号"), QStringLiteral("zdOutBankAcct")}};
    // No copy-unsaved message for the wire transfer. kindCaption and copyNote are overridden right
    // after setTexts.
    setTexts(k, false, {});
    // The wire transfer keeps the cheque's caption and copy behaviour.
    k.kindCaption = false;
    k.newNote = QStringLiteral("新");
    k.reopenedNewNote = QStringLiteral("新开");
    k.copyNote = QStringLiteral("已复制保存过的单据为一张新单");
    return k;
}

BankBillKind makeCustomForm()
{
    BankBillKind k = makeWireLike(true);
    k.kind = BillKindName::CustomForm;
    k.className = QStringLiteral("TfmCheckDef");
    k.formName = QStringLiteral("fmCheckDef");
    k.table = QStringLiteral("DataDEFTable");
    // derive then fills the zdDX digit boxes, and bankDerivedCodes lists them as derived.
    k.capitalDigitBoxes = true;
    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("zdRemark"), QStringLiteral("zdInBank"),
                   QStringLiteral("zdInBankAcct")};
    k.newClearsAmount = true;
    setTexts(k, false, kCopyUnsaved);
    return k;
}

BankBillKind makeCashSlip()
{
    BankBillKind k;
    k.kind = BillKindName::CashSlip;
    k.className = QStringLiteral("TfmCheckJKD");
    k.formName = QStringLiteral("fmCheckJKD");
    k.table = QStringLiteral("DataJKDTable");
    k.historyCommand = QStringLiteral("mJKDSearch");
    // A single date row and only a payee side, with the one payee circle.
    addDateControls(k, false);
    addControls(k, T::Combo, {u"zdInComp"});
    addControls(k, T::Edit, {u"zdInBankAcct", u"zdInBank"});
    addControls(k, T::Combo, {u"zdInContactor"});
    addAmountControls(k);
    addControls(k, T::Combo, {u"zdYT"});
    addTail(k, false);
    k.controls.push_back({QStringLiteral("shpskr"), T::Circle, QStringLiteral("点击选取收款单位")});

    addCommonColumns(k);
    addColumns(k, {{u"用途", u"zdYT"}, {u"收款人联系人", u"zdInContactor"}, {u"收款人全称", u"zdInComp"},
                   {u"收款人开户行", u"zdInBank"}, {u"收款人账号", u"zdInBankAcct"}});
    k.payeeBoxes = partyBoxes(QStringLiteral("In"), false);
    // No cfgNoPrtOutter, so the empty drawer code list is never used.
    addOptions(k,
               {QStringLiteral("cfgDateChinese"), QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("cfgNoPrtJEXX"),
                QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("cfgMiniYear"), QStringLiteral("cfgNoPrtDate"),
                QStringLiteral("cfgNoPrtSheep")},
               {}, false);
    k.circles = {{QStringLiteral("shpskr"), PersonKind::Counterparty, QStringLiteral("选取收款人"), false, {}}};
    k.dictionaries = {{QStringLiteral("zdYT"), QStringLiteral("用途"), false},
                      {QStringLiteral("zdInContactor"), QStringLiteral("缴款人"), false}};
    addFreeDictionaries(k);
    k.nameLookup = NameLookup::BankAndAccount;
    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("zdRemark"), QStringLiteral("zdYT")};
    k.newClearsAmount = true;
    // The cash slip uses the plain ending.
    setTexts(k, true, kCopyUnsaved);
    return k;
}

BankBillKind makeAcceptanceDraft()
{
    BankBillKind k;
    k.kind = BillKindName::AcceptanceDraft;
    k.className = QStringLiteral("TfmCheckCDHP");
    k.formName = QStringLiteral("fmCheckCDHP");
    k.table = QStringLiteral("DataCDHPTable");
    k.historyCommand = QStringLiteral("mCDHPSearch");
    addDateControls(k, false);
    addControls(k, T::Combo, {u"zdOutComp", u"zdOutBankAcct"});
    addControls(k, T::Edit, {u"zdOutBank", u"zdOutBankNO", u"zdOutBankAddr"});
    addControls(k, T::Combo, {u"zdInComp"});
    addControls(k, T::Edit, {u"zdInBankAcct", u"zdInBank"});
    addAmountControls(k);
    // Due-date box, a list fed from the fixed choices below and read by readDueDate.
    k.controls.push_back({QStringLiteral("zdTimeOutDate"), T::Combo,
                          QStringLiteral("请输入汇票到期日，格式如：2009.12.15 回车；或输入 +30 回车，即出票日期30天后的日期")});
    addControls(k, T::Edit, {u"zdCDXYBH"});
    addTail(k, false);
    k.controls.push_back({QStringLiteral("shpHKR"), T::Circle, QStringLiteral("点击选取出票账户")});
    k.controls.push_back({QStringLiteral("shpskr"), T::Circle, QStringLiteral("点击选取收款单位")});

    addCommonColumns(k);
    addColumns(k, {{u"承兑协议号", u"zdCDXYBH"}, {u"收款人全称", u"zdInComp"}, {u"收款人开户行", u"zdInBank"},
                   {u"收款人账号", u"zdInBankAcct"}, {u"出票人全称", u"zdOutComp"}, {u"出票人账号", u"zdOutBankAcct"},
                   {u"付款行名称", u"zdOutBank"}, {u"付款行行号", u"zdOutBankNO"}, {u"付款行地址", u"zdOutBankAddr"}});
    // Added after addColumns so the due date is the last column. bankColumns stores its plain
    // date, or whatever readDueDate makes of the box text.
    k.columns.push_back({QStringLiteral("汇票到期日"), ColumnSource::DueDate, QStringLiteral("zdTimeOutDate")});
    k.drawerBoxes = partyBoxes(QStringLiteral("Out"), false);
    // The bank number and address join the drawer boxes before codesOf runs at the addOptions
    // call, so cfgNoPrtOutter hides them too.
    k.drawerBoxes << PartyBoxDef{QStringLiteral("zdOutBankNO"), PartyField::BankNo}
                  << PartyBoxDef{QStringLiteral("zdOutBankAddr"), PartyField::BankAddr};
    k.payeeBoxes = partyBoxes(QStringLiteral("In"), false);
    addOptions(k,
               {QStringLiteral("cfgDateChinese"), QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("cfgNoPrtJEXX"),
                QStringLiteral("cfgNoPrtJEDX"), QStringLiteral("cfgNoPrtOutter"), QStringLiteral("cfgNoPrtDate"),
                QStringLiteral("cfgNoPrtSheep")},
               codesOf(k.drawerBoxes, false), false);
    k.circles = {
        {QStringLiteral("shpHKR"), PersonKind::Own, QStringLiteral("选取付款行"), true, {}},
        {QStringLiteral("shpskr"), PersonKind::Counterparty, QStringLiteral("选取收款人"), false, {}},
    };
    addFreeDictionaries(k);
    // Each "N天后" choice is read by readDueDate as N days after the issue date.
    k.fixedLists = {{QStringLiteral("zdTimeOutDate"),
                     {QStringLiteral("15天后"), QStringLiteral("30天后"), QStringLiteral("60天后"), QStringLiteral("90天后"),
                      QStringLiteral("120天后"), QStringLiteral("150天后"), QStringLiteral("180天后")}}};
    // applyDueDate acts only on kinds that name this box.
    k.dueDateCode = QStringLiteral("zdTimeOutDate");
    k.nameLookup = NameLookup::NameThenMnemonic;
    k.newClears = {QStringLiteral("zdInComp"), QStringLiteral("zdRemark")};
    k.writesStatus = true;
    k.batchPrint = true;
    setTexts(k, false, kCopyUnsaved);
    return k;
}

BankBillKind makeRemittance()
{
    BankBillKind k;
    k.kind = BillKindName::OverseasRemittance;
    k.className = QStringLiteral("TfmCheckJWH");
    k.formName = QStringLiteral("fmCheckJWH");
    k.table = QStringLiteral("DataJWHTable");
    k.historyCommand = QStringLiteral("mJWHSearch");
    // No addDateControls here. The remittance has one date text and a picker that also takes the
    // time, and cfgNoPrtDate hides just these two.
    addControls(k, T::Edit, {u"zdNianYueRi"});
    k.controls.push_back({QStringLiteral("SelDate"), T::DateTime, QStringLiteral("点击选择日期")});
    k.dateControls = {QStringLiteral("zdNianYueRi")};
    addControls(k, T::Combo, {u"OuterComp"});
    addControls(k, T::Edit, {u"OUTERCOMPADDR"});
    addControls(k, T::Tick, {u"CKDUIG"});
    addControls(k, T::Edit, {u"DUIGIDENTITY"});
    addControls(k, T::Tick, {u"CKDUIS"});
    addControls(k, T::Edit, {u"DUISIDENTITY"});
    addControls(k, T::Tick, {u"CKJUMIN", u"CKFEIJUMIN"});
    // Outputs of deriveParts, filled from the three summed amounts.
    addControls(k, T::Edit, {u"TOTALJEXX", u"TOTALJEDX"}, QStringLiteral("合计金额自动汇总无需输入"));
    addControls(k, T::Edit, {u"XIANHJE"}, QStringLiteral("输入金额小写+回车"));
    addControls(k, T::Combo, {u"XianHACCT"});
    addControls(k, T::Edit, {u"GOUHJE"}, QStringLiteral("输入金额小写+回车"));
    addControls(k, T::Combo, {u"GouHACCT"});
    addControls(k, T::Edit, {u"QITAJE"}, QStringLiteral("输入金额小写+回车"));
    addControls(k, T::Combo, {u"QitaACCT"});
    addControls(k, T::Edit, {u"INNERAGENTBANK", u"INNERAGENTBANKAddr", u"INNERAGENTBANKAcct", u"InnerBank",
                             u"InnerBankAddr", u"InnerBankAcct"});
    addControls(k, T::Combo, {u"InnerComp"});
    addControls(k, T::Edit, {u"InnerAddr", u"INNERCOUNTRY", u"INNERCOUNTRYCODE"});
    addControls(k, T::Memo, {u"HuiKRRemark"});
    addControls(k, T::Tick, {u"CKFEEOUR", u"CKFEEBEN", u"CKFEESHA", u"CKYUFU", u"CKHUODAO", u"CKTUIK", u"CKQITA"});
    addControls(k, T::Edit, {u"ZUICZYDATE", u"JIAOYCODE1", u"JIAOYJE1", u"JIAOYREMARK1", u"JIAOYCODE2", u"JIAOYJE2",
                             u"JIAOYREMARK2"});
    addControls(k, T::Tick, {u"CKHX", u"CKFEIHX"});
    addControls(k, T::Edit, {u"HETNO", u"FAPNO", u"WAIHJPJBANO", u"BGDJYDWDM", u"BGDNO", u"BGDJE", u"BGDHZJE",
                             u"SHENQRNAME", u"OUTERPHONE", u"zdPJBH"});
    addControls(k, T::Combo, {u"zdDef1", u"zdDef2"});
    addControls(k, T::Edit, {u"zdDef3", u"zdDef4", u"zdDef5"});
    for (int n = 0; n < 6; ++n)
        k.controls.push_back({QStringLiteral("DEFCHECK") + QString::number(n), T::Tick, {}});
    k.controls.push_back({QStringLiteral("SelOutComp"), T::Circle, QStringLiteral("点击选取汇款人")});
    k.controls.push_back({QStringLiteral("SelInComp"), T::Circle, QStringLiteral("点击选取收款人")});

    // No 备注 column, since the remittance has no zdRemark box.
    addCommonColumns(k, false);
    // The three summed amounts are stored as amounts, read from their plain values behind "#".
    k.columns.push_back({QStringLiteral("现汇金额"), ColumnSource::AmountPart, QStringLiteral("XIANHJE")});
    k.columns.push_back({QStringLiteral("购汇金额"), ColumnSource::AmountPart, QStringLiteral("GOUHJE")});
    k.columns.push_back({QStringLiteral("其他金额"), ColumnSource::AmountPart, QStringLiteral("QITAJE")});
    addColumns(k, {{u"现汇账号", u"XianHACCT"}, {u"购汇账号", u"GouHACCT"}, {u"其他账号", u"QitaACCT"},
                   {u"收款人代理行", u"INNERAGENTBANK"}, {u"收款人代理行地址", u"INNERAGENTBANKAddr"},
                   {u"收款人代理行账号", u"INNERAGENTBANKAcct"}, {u"收款人开户行", u"InnerBank"},
                   {u"收款人开户行地址", u"InnerBankAddr"}, {u"收款人地址", u"InnerAddr"},
                   {u"收款人账号", u"InnerBankAcct"}, {u"收款人名称", u"InnerComp"}, {u"汇款附言", u"HuiKRRemark"},
                   {u"汇款人名称", u"OuterComp"}, {u"汇款人地址", u"OUTERCOMPADDR"},
                   {u"收款人国家或地区", u"INNERCOUNTRY"}, {u"收款人区域编码", u"INNERCOUNTRYCODE"},
                   {u"最迟装运日期", u"ZUICZYDATE"}, {u"交易编码1", u"JIAOYCODE1"}, {u"交易编码2", u"JIAOYCODE2"},
                   {u"交易金额1", u"JIAOYJE1"}, {u"交易金额2", u"JIAOYJE2"}, {u"交易附言1", u"JIAOYREMARK1"},
                   {u"交易附言2", u"JIAOYREMARK2"}, {u"报关单号", u"BGDNO"}, {u"报关单币种金额", u"BGDJE"},
                   {u"报关核注金额", u"BGDHZJE"}, {u"合同号", u"HETNO"}, {u"发票号", u"FAPNO"},
                   {u"外汇局批备号", u"WAIHJPJBANO"}, {u"报关单经营单位代码", u"BGDJYDWDM"},
                   {u"申请人姓名", u"SHENQRNAME"}, {u"申请人电话", u"OUTERPHONE"}});
    // Choice order matters. When several boxes of a group are ticked, bankColumns stores the
    // first; loading ticks only the choice whose caption matches.
    k.tickGroups = {
        {QStringLiteral("汇款人类型"),
         {{QStringLiteral("CKDUIG"), QStringLiteral("对公"), QStringLiteral("DUIGIDENTITY")},
          {QStringLiteral("CKDUIS"), QStringLiteral("对私"), QStringLiteral("DUISIDENTITY")}},
         QStringLiteral("汇款人身份编号")},
        {QStringLiteral("费用承担"),
         {{QStringLiteral("CKFEEOUR"), QStringLiteral("汇款人付"), {}},
          {QStringLiteral("CKFEEBEN"), QStringLiteral("收款人付"), {}},
          {QStringLiteral("CKFEESHA"), QStringLiteral("共同付"), {}}},
         {}},
        {QStringLiteral("收款类型"),
         {{QStringLiteral("CKYUFU"), QStringLiteral("预付货款"), {}},
          {QStringLiteral("CKHUODAO"), QStringLiteral("货到付款"), {}},
          {QStringLiteral("CKTUIK"), QStringLiteral("退款"), {}},
          {QStringLiteral("CKQITA"), QStringLiteral("其他"), {}}},
         {}},
        {QStringLiteral("进口核销项下付款"),
         {{QStringLiteral("CKFEIHX"), QStringLiteral("非核销下付款"), {}},
          {QStringLiteral("CKHX"), QStringLiteral("核销下付款"), {}}},
         {}},
    };
    // setAmountPart sums these three into the bill amount, and loadBankColumns recomputes the
    // amount from them.
    k.amountParts = {QStringLiteral("XIANHJE"), QStringLiteral("GOUHJE"), QStringLiteral("QITAJE")};
    k.totalFigures = QStringLiteral("TOTALJEXX");
    k.totalCapitals = QStringLiteral("TOTALJEDX");
    // derive formats zdNianYueRi with remittanceDateText, and bankColumns stores date and time.
    k.formattedDateOnly = true;

    // The payee's agent bank boxes are held in the Def1 to Def3 party fields.
    k.drawerBoxes = {{QStringLiteral("OuterComp"), PartyField::Name}, {QStringLiteral("OUTERCOMPADDR"), PartyField::Address}};
    k.payeeBoxes = {{QStringLiteral("InnerComp"), PartyField::Name},
                    {QStringLiteral("InnerAddr"), PartyField::Address},
                    {QStringLiteral("InnerBank"), PartyField::Bank},
                    {QStringLiteral("InnerBankAcct"), PartyField::BankAcct},
                    {QStringLiteral("InnerBankAddr"), PartyField::BankAddr},
                    {QStringLiteral("INNERCOUNTRY"), PartyField::Country},
                    {QStringLiteral("INNERAGENTBANKAcct"), PartyField::Def1},
                    {QStringLiteral("INNERAGENTBANK"), PartyField::Def2},
                    {QStringLiteral("INNERAGENTBANKAddr"), PartyField::Def3}};
    // The remittance has no figures, capitals, drawer or ¥ options.
    addOptions(k,
               {QStringLiteral("cfgDateChinese"), QStringLiteral("cfgJEDXRMBChecked"), QStringLiteral("cfgMiniYear"),
                QStringLiteral("cfgNoPrtDate")},
               {}, false);
    k.circles = {
        {QStringLiteral("SelOutComp"), PersonKind::Own, QStringLiteral("选择汇款人及地址"), true, {}},
        {QStringLiteral("SelInComp"), PersonKind::Counterparty, QStringLiteral("选取收款人及银行账户"), false, {}},
    };
    // The three account boxes share one 外汇账户 dictionary.
    for (const char16_t *code : {u"XianHACCT", u"GouHACCT", u"QitaACCT"})
        k.dictionaries.push_back({q(code), QStringLiteral("外汇账户"), false});
    addFreeDictionaries(k);
    k.nameLookup = NameLookup::NameThenMnemonic;
    k.newClears = {QStringLiteral("InnerComp"), QStringLiteral("HuiKRRemark")};
    k.newClearsAmount = true;
    k.writesStatus = true;
    setTexts(k, true, QStringLiteral("未保存单据不需要【复制】即为一张新单！"));
    return k;
}

} // namespace

const QStringList &stubDigitBoxCodes()
{
    // Built once, on first call: "zdYY" becomes "cgYY", in digitBoxCodes order.
    static const QStringList codes = [] {
        QStringList out;
        for (const QString &code : digitBoxCodes())
            out << QStringLiteral("cg") + code.mid(2);
        return out;
    }();
    return codes;
}

const QStringList &capitalDigitBoxCodes()
{
    // Built once, on first call: "zdYY" becomes "zdDXYY", in digitBoxCodes order.
    static const QStringList codes = [] {
        QStringList out;
        for (const QString &code : digitBoxCodes())
            out << QStringLiteral("zdDX") + code.mid(2);
        return out;
    }();
    return codes;
}

const BankBillKind &chequeKind()
{
    // Built on first call and kept for the program's life, so the references in attached deriver
    // lambdas stay valid.
    static const BankBillKind kind = makeCheque();
    return kind;
}

const BankBillKind &depositSlipKind()
{
    static const BankBillKind kind = makeDepositSlip();
    return kind;
}

const BankBillKind &wireTransferKind()
{
    static const BankBillKind kind = makeWireTransfer();
    return kind;
}

const BankBillKind &cashSlipKind()
{
    static const BankBillKind kind = makeCashSlip();
    return kind;
}

const BankBillKind &acceptanceDraftKind()
{
    static const BankBillKind kind = makeAcceptanceDraft();
    return kind;
}

const BankBillKind &remittanceKind()
{
    static const BankBillKind kind = makeRemittance();
    return kind;
}

const BankBillKind &customFormKind()
{
    static const BankBillKind kind = makeCustomForm();
    return kind;
}

QList<const BankBillKind *> bankBillKinds()
{
    // The seven kinds in a fixed order. Calling this builds any kind not yet made.
    return {&chequeKind(),          &depositSlipKind(), &wireTransferKind(), &cashSlipKind(),
            &acceptanceDraftKind(), &remittanceKind(),  &customFormKind()};
}

const BankBillKind *findBankBillKind(const QString &kind)
{
    // Matches the kind name exactly, case-sensitive, and returns nullptr when no kind matches.
    for (const BankBillKind *k : bankBillKinds())
        if (k->kind == kind)
            return k;
    return nullptr;
}

} // namespace quillet
