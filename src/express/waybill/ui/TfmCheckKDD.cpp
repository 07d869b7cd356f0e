/*
 * Provides the waybill entry window. It fills, saves, reopens and prints one waybill at a time on
 * top of a BillDocument. Widgets are created hidden from kControls, keyed by their upper-cased
 * code. Typed text goes into the document, and the document's valueChanged and shownChanged
 * signals come back to redraw the boxes, with m_syncing stopping the echo. The amount box holds
 * the raw typed number while focused and shows the converted amount otherwise. Extra drop-down
 * lists are laid over province, city, country, goods and remark boxes. Saving goes through
 * WaybillStore, with the document's running number, saved flag and history flag deciding whether a
 * save inserts, updates or is refused.
 */
#include "TfmCheckKDD.h"

#include "express/waybill/WaybillDocument.h"
#include "express/waybill/WaybillStore.h"

#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BillAmount.h"
#include "bills/ui/PartyCircleButton.h"

#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Lookups.h"
#include "core/PartyDialogs.h"
#include "core/ui/Tfm_Main.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

namespace quillet {

namespace {

// Decides which widget buildControls creates for a code. Labels and circles are never bound to the
// document; Date is bound through its date signal rather than text.
enum class Kind { Edit, Combo, Memo, Label, Date, Circle };

struct ControlDef {
    const char *code;
    Kind kind;
};

// Every box of the waybill form (the option boxes DEFCHECKn come from the template).
const ControlDef kControls[] = {
    {"zdHKR", Kind::Combo},         {"shpHKR", Kind::Circle},        {"zdHKRLXR", Kind::Edit},
    {"zdhkrDH", Kind::Edit},        {"hkrHandset", Kind::Edit},      {"zdUserCode", Kind::Edit},
    {"edtCountryFrom", Kind::Edit}, {"zdHKRS", Kind::Edit},          {"zdHKRXS", Kind::Edit},
    {"edtFJRTown", Kind::Edit},     {"zdHkrDZ", Kind::Memo},         {"zdHKRYB", Kind::Edit},
    {"cbFromSite", Kind::Combo},    {"zdJFKHBM", Kind::Edit},        {"zdSKR", Kind::Combo},
    {"shpskr", Kind::Circle},       {"zdSKRLXR", Kind::Edit},        {"zdskrDH", Kind::Edit},
    {"skrHandset", Kind::Edit},     {"cbDestSite", Kind::Combo},     {"edtCountryDest", Kind::Edit},
    {"zdSKRS", Kind::Edit},         {"zdSKRXS", Kind::Edit},         {"edtSJRTown", Kind::Edit},
    {"zdSkrDZ", Kind::Memo},        {"zdSKRYB", Kind::Edit},         {"SelDate", Kind::Date},
    {"zdNian", Kind::Edit},         {"zdYue", Kind::Edit},           {"zdRi", Kind::Edit},
    {"zdTime", Kind::Edit},         {"zdWPNR", Kind::Memo},          {"edtAmount", Kind::Combo},
    {"edtWeight", Kind::Edit},      {"edtMoney", Kind::Edit},        {"zdTiJi", Kind::Edit},
    {"zdDaisJE", Kind::Edit},       {"zdShouxuFee", Kind::Edit},     {"zdBJJE", Kind::Edit},
    {"zdBJFee", Kind::Edit},        {"zdYunFee", Kind::Edit},        {"zdJiaJiFee", Kind::Edit},
    {"zdBaoZFee", Kind::Edit},      {"zdSongHFee", Kind::Edit},      {"zdQiTaFee", Kind::Edit},
    {"zdJEDX1", Kind::Edit},        {"zdBz", Kind::Memo},            {"zdSign", Kind::Combo},
    {"zdTxt1", Kind::Label},        {"zdTxt2", Kind::Label},         {"zdPJBH", Kind::Edit},
    {"zdDef1", Kind::Combo},        {"zdDef2", Kind::Combo},         {"zdDef3", Kind::Edit},
    {"zdDef4", Kind::Edit},         {"zdDef5", Kind::Edit},
};

// Caption of the success alert after a save.
const QString kHint = QStringLiteral("提示");
// Names of the overlaid lists, also their keys in m_popups once upper-cased. The province, city
// and country lists can be typed into; the goods and remark lists can only be picked from.
const QString kPopupProvince = QStringLiteral("Cb_S");
const QString kPopupCity = QStringLiteral("Cb_XS");
const QString kPopupCountry = QStringLiteral("cbCountry");
const QString kPopupGoods = QStringLiteral("cb_zdWPNR");
const QString kPopupRemark = QStringLiteral("cbBZ");

// Codes are compared without regard to case, matching the upper-cased keys of the control, option,
// button and popup maps.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Replaces a drop-down's list and keeps the text the box shows.
void setListKeepingText(QComboBox *box, const QStringList &items)
{
    // Callers pass qobject_cast results, so a missing or non-combo control arrives here as null.
    if (!box)
        return;
    // Blocked so that clearing and refilling the items does not emit editTextChanged, which
    // bindControl would turn into document writes of a blank or first item.
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // No item stays selected; an editable box gets back the text it showed before the list
    // changed.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

// Sets a flag for one scope and restores its previous value, not false, so nested guards on
// m_syncing unwind correctly.
class FlagGuard {
public:
    FlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// Disables buttons for the length of a scope, whatever happens inside.
class DisabledButtons {
public:
    // Each non-null button is disabled on entry and enabled again on leaving, including leaving by
    // an early return.
    explicit DisabledButtons(std::initializer_list<QToolButton *> buttons) : m_buttons(buttons)
    {
        for (QToolButton *b : m_buttons)
            if (b)
                b->setEnabled(false);
    }
    ~DisabledButtons()
    {
        for (QToolButton *b : m_buttons)
            if (b)
                b->setEnabled(true);
    }

private:
    QList<QToolButton *> m_buttons;
};

} // namespace

// The rules are attached before the option bar is built, because its check boxes call m_rules when
// toggled. The document signals are connected only after every widget exists, and refreshControls
// then shows the document's starting values.
TfmCheckKDD::TfmCheckKDD(AppContext &ctx, QWidget *parent)
    : BillFormBase(ctx, kWaybillKind, QStringLiteral("fmCheckKDD"), parent)
{
    BillDocument &doc = document();
    m_rules = WaybillRules::attach(doc);
    buildControls();
    buildPopups();
    buildOptionBar();
    buildCommands();
    connect(&doc, &BillDocument::valueChanged, this, &TfmCheckKDD::showValue);
    connect(&doc, &BillDocument::shownChanged, this, &TfmCheckKDD::showShown);
    refreshControls();
}

TfmCheckKDD::~TfmCheckKDD() = default;

// A form whose default template fails to open is deleted here, and the caller gets null.
TfmCheckKDD *TfmCheckKDD::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckKDD(ctx, parent);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

// ---------------------------------------------------------------------------------------------
// Building the form

void TfmCheckKDD::buildControls()
{
    for (const ControlDef &def : kControls) {
        const QString code = QString::fromLatin1(def.code);
        QWidget *w = nullptr;
        switch (def.kind) {
        case Kind::Edit:
            w = new QLineEdit(panelImgBg);
            break;
        case Kind::Combo: {
            auto *combo = new QComboBox(panelImgBg);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            w = combo;
            break;
        }
        case Kind::Memo:
            w = new QPlainTextEdit(panelImgBg);
            break;
        case Kind::Label:
            w = new QLabel(panelImgBg);
            break;
        case Kind::Date: {
            auto *date = new QDateEdit(panelImgBg);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            w = date;
            break;
        }
        case Kind::Circle: {
            const bool sender = same(code, QStringLiteral("shpHKR"));
            auto *circle = new PartyCircleButton(panelImgBg, sender ? QStringLiteral("点击选取寄件人")
                                                                     : QStringLiteral("点击选取收件人"));
            connect(circle, &PartyCircleButton::clicked, this, [this, sender] { pickParty(sender); });
            w = circle;
            break;
        }
        }
        // The object name is the code, and the map key is its upper-case form, so control() finds
        // it in any case. Each box starts hidden and is shown by the template layout.
        w->setObjectName(code);
        w->hide();
        m_controls.insert(code.toUpper(), w);
        // Labels and circles only display or pick, so they are not bound.
        if (def.kind != Kind::Label && def.kind != Kind::Circle)
            bindControl(w);
    }
    // The prompt is a placeholder only; partyNameEntered, saving and printing treat the same text
    // typed as a value as empty.
    auto *receiver = qobject_cast<QComboBox *>(control(WaybillBox::ReceiverUnit));
    receiver->lineEdit()->setPlaceholderText(kReceiverPrompt);
    // Both unit boxes look up a party on Enter or on choosing an item; the event filter also fills
    // their company list on first focus.
    for (const bool sender : {true, false}) {
        auto *unit = qobject_cast<QComboBox *>(control(sender ? WaybillBox::SenderUnit : WaybillBox::ReceiverUnit));
        unit->lineEdit()->setMaxLength(80);
        unit->installEventFilter(this);
        connect(unit, &QComboBox::textActivated, this, [this, sender](const QString &) { partyNameEntered(sender); });
    }
    // The piece-count list offers 1 to 10, then 20, 30, 50 and 100; the box stays editable for
    // other counts.
    QStringList pieces;
    for (int n = 1; n <= 10; ++n)
        pieces << QString::number(n);
    pieces << QStringLiteral("20") << QStringLiteral("30") << QStringLiteral("50") << QStringLiteral("100");
    setListKeepingText(qobject_cast<QComboBox *>(control(QStringLiteral("edtAmount"))), pieces);
    // Year, month and day are written only by the document from the issue date; rebuildEntryChain
    // takes them out of the focus order.
    for (const char *code : {"zdNian", "zdYue", "zdRi"})
        qobject_cast<QLineEdit *>(control(QString::fromLatin1(code)))->setReadOnly(true);
    QLineEdit *amount = amountBox();
    amount->setToolTip(QStringLiteral("金额大写(只需输入小写),如启用大写，请在设计模式里设定其等宽打印参数"));
    amount->installEventFilter(this);
    // These boxes react on focus-in in eventFilter, by opening a list, filling a first value,
    // loading a list, or notifying the rules.
    for (const QString &code : {WaybillBox::SenderPhone, WaybillBox::ReceiverPhone, WaybillBox::Sign,
                                WaybillBox::FromSite, QStringLiteral("zdDef1"), QStringLiteral("zdDef2"),
                                QStringLiteral("zdHKRS"), QStringLiteral("zdSKRS"), QStringLiteral("zdHKRXS"),
                                QStringLiteral("zdSKRXS"), QStringLiteral("edtCountryFrom"),
                                QStringLiteral("edtCountryDest")})
        control(code)->installEventFilter(this);
    // Double-clicks reach a QPlainTextEdit's viewport, not the widget itself, so both are
    // filtered.
    for (const QString &code : {WaybillBox::SenderAddress, WaybillBox::ReceiverAddress, WaybillBox::Goods, WaybillBox::Remark}) {
        auto *memo = qobject_cast<QPlainTextEdit *>(control(code));
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
    }
    qobject_cast<QComboBox *>(control(WaybillBox::Sign))->lineEdit()->setMaxLength(80);
}

void TfmCheckKDD::buildPopups()
{
    for (const QString &name : {kPopupProvince, kPopupCity, kPopupCountry, kPopupGoods, kPopupRemark}) {
        auto *box = new QComboBox(panelImgBg);
        box->setObjectName(name);
        // Province, city and country lists are typed into and copy each edit to their target.
        // Goods and remark lists only hand over an item when one is chosen.
        const bool typed = name != kPopupGoods && name != kPopupRemark;
        box->setEditable(typed);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->hide();
        m_popups.insert(name.toUpper(), box);
        if (typed) {
            connect(box, &QComboBox::editTextChanged, this, &TfmCheckKDD::popupEdited);
            // Keys typed into an editable combo go to its line edit, so Enter and Tab are caught
            // there.
            box->lineEdit()->installEventFilter(this);
        } else {
            connect(box, &QComboBox::textActivated, this, &TfmCheckKDD::popupEdited);
            box->installEventFilter(this);
        }
    }
}

void TfmCheckKDD::buildOptionBar()
{
    auto *layout = new QHBoxLayout(shortbar);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(6);
    shortbar->setStyleSheet(QStringLiteral("* { font-size: 11px; } QCheckBox { spacing: 1px; }"));
    const auto addOption = [&](const QString &name, const QString &caption) {
        auto *box = new QCheckBox(caption, shortbar);
        box->setObjectName(name);
        box->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(box);
        m_options.insert(name.toUpper(), box);
        return box;
    };
    // The first two options change the waybill rules; the print-date and sender/receiver-only
    // options are only document options read at print time.
    connect(addOption(WaybillOption::DestSiteIsCity, QStringLiteral("目的站=城市")), &QCheckBox::toggled, this,
            [this](bool on) { m_rules->setDestSiteIsCity(on); });
    connect(addOption(WaybillOption::Handset2Phone, QStringLiteral("合并手机到电话")), &QCheckBox::toggled, this,
            [this](bool on) { m_rules->setHandsetMerge(on); });
    connect(addOption(WaybillOption::WantPrintDate, QStringLiteral("打印日期")), &QCheckBox::toggled, this,
            [this](bool on) { document().setOption(WaybillOption::WantPrintDate, on); });
    auto *label = new QLabel(QStringLiteral("金额大写1格式:"), shortbar);
    layout->addWidget(label);
    m_formatBox = new QComboBox(shortbar);
    m_formatBox->setObjectName(WaybillBox::AmountFormat);
    m_formatBox->addItems(waybillAmountFormats());
    m_formatBox->setCurrentText(kPlainAmountFormat);
    m_formatBox->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_formatBox);
    connect(m_formatBox, &QComboBox::currentTextChanged, this, &TfmCheckKDD::setAmountFormat);
    connect(addOption(WaybillOption::SenderOnly, QStringLiteral("仅打印发件人")), &QCheckBox::toggled, this,
            [this](bool on) { document().setOption(WaybillOption::SenderOnly, on); });
    connect(addOption(WaybillOption::ReceiverOnly, QStringLiteral("仅打印收件方")), &QCheckBox::toggled, this,
            [this](bool on) { document().setOption(WaybillOption::ReceiverOnly, on); });
    auto *remember = new QToolButton(shortbar);
    remember->setObjectName(QStringLiteral("btRmember"));
    remember->setText(QStringLiteral("记住选项"));
    remember->setAutoRaise(true);
    remember->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(remember);
    layout->addStretch(1);
    m_buttons.insert(remember->objectName().toUpper(), remember);
    connect(remember, &QToolButton::clicked, this, [this] { btRmemberClick(); });
    // The document starts with the same plain format the box shows, before any template options
    // are applied.
    document().setValue(WaybillBox::AmountFormat, kPlainAmountFormat);
}

// Buttons take no focus, so clicking one leaves the amount box focused with its number
// uncommitted; every command therefore calls commitPendingEntry first.
QToolButton *TfmCheckKDD::addCommand(const QString &name, const QString &caption, const QString &hint,
                                     const std::function<void()> &action)
{
    auto *b = new QToolButton(toolBarCheck);
    b->setObjectName(name);
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    toolBarCheck->addWidget(b);
    m_buttons.insert(name.toUpper(), b);
    connect(b, &QToolButton::clicked, this, action);
    return b;
}

void TfmCheckKDD::buildCommands()
{
    // The main window's template-property command is pointed at this form's template through the
    // shared context before it runs.
    addCommand(QStringLiteral("btMoveXY"), QStringLiteral("整体偏移"), QStringLiteral("打印整体偏移"), [this] {
        context().CurrentCheckTypeId = currentTemplateId();
        runMainCommand(QStringLiteral("mTemplateProperty"));
    });
    // The layout is reloaded only when the main window actually ran design mode.
    addCommand(QStringLiteral("btDesign"), QStringLiteral("设计模式"), QStringLiteral("单据模板的细节项目调整"), [this] {
        if (runMainCommand(QStringLiteral("nDesign")))
            reloadLayout();
    });
    addCommand(QStringLiteral("btPaste"), QStringLiteral("地址串识别(&W)"), QStringLiteral("粘贴地址串，识别收发件人资料"),
               [this] { runHandler(pasteHandler()); });
    addCommand(QStringLiteral("btSaveSKRen"), QStringLiteral("存收件人"), QStringLiteral("把收件人存入地址簿"),
               [this] { btSaveSKRenClick(); });
    addCommand(QStringLiteral("btOpenCheck"), QStringLiteral("打开(&O)"), QStringLiteral("打开历史保存的快递单"),
               [this] { runMainCommand(QStringLiteral("mKDDSearch")); });
    addCommand(QStringLiteral("btMultiPrintS"), QStringLiteral("批量打印"), QStringLiteral("打印固定发件人+ 收件人列表"),
               [this] { runHandler(batchHandler()); });
    addCommand(QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"), QStringLiteral("重填一张新单"),
               [this] { btNewCheckClick(); });
    // Copying needs a saved or reopened waybill, so this starts disabled; save and BrowseOldCheck
    // enable it.
    addCommand(QStringLiteral("btSaveAs"), QStringLiteral("复制(&C)"), QStringLiteral("将保存过的单据复制为一张新单~"),
               [this] { btSaveAsClick(); })
        ->setEnabled(false);
    addCommand(QStringLiteral("btSaveCheck"), QStringLiteral("保存(&S)"), {}, [this] { btSaveCheckClick(); });
    addCommand(QStringLiteral("btPrint1"), QStringLiteral("单张打印(&P)"), QStringLiteral("打印一张当前填写的单子"),
               [this] { btPrint1Click(); });
    addCommand(QStringLiteral("btPrintAndSave"), QStringLiteral("打印并保存"),
               QStringLiteral("打印一张当前填写的单子并保存，再复制为下一张"), [this] { btPrintAndSaveClick(); });
    addCommand(QStringLiteral("btMultiPrintF"), QStringLiteral("重复打印"), QStringLiteral("重复打印多份当前填写的单子"),
               [this] { btMultiPrintFClick(); });
    addCommand(QStringLiteral("btPrintPdf"), QStringLiteral("打印到PDF…"),
               QStringLiteral("不用打印机：把当前快递单按打印位置输出为PDF文件"), [this] { btPrintPdfClick(); });
    addCommand(QStringLiteral("btClose"), QStringLiteral("关闭"), {}, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    setCommandKey(QKeySequence(Qt::CTRL | Qt::Key_S), button(QStringLiteral("btSaveCheck")));
    setCommandKey(QKeySequence(Qt::CTRL | Qt::Key_P), button(QStringLiteral("btPrint1")));
    tbcCheckTypeName->setFocusPolicy(Qt::ClickFocus);
    cbFirstTypeName->setFocusPolicy(Qt::ClickFocus);
}

// ---------------------------------------------------------------------------------------------
// Controls and the document

void TfmCheckKDD::bindControl(QWidget *w)
{
    // Dates write the issue date; text boxes write their code's value on every change. Writes are
    // skipped while m_syncing is set, since those changes come from the document itself.
    bindsItself(w);
    const QString code = w->objectName();
    if (auto *date = qobject_cast<QDateEdit *>(w)) {
        connect(date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (!m_syncing)
                document().setIssueDate(d);
        });
        return;
    }
    const auto changed = [this, w, code] {
        if (m_syncing)
            return;
        if (same(code, WaybillBox::Amount))
            return; // the typed number is taken when the box is left
        // A control whose text cannot be read is stored as empty.
        document().setValue(code, controlText(w).value_or(QString()));
    };
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        connect(edit, &QLineEdit::textChanged, this, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        connect(combo, &QComboBox::editTextChanged, this, changed);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        connect(memo, &QPlainTextEdit::textChanged, this, changed);
}

// Returns null for a code that is not a box of the form or a template option box.
QWidget *TfmCheckKDD::control(const QString &code) const
{
    return m_controls.value(code.toUpper());
}

QString TfmCheckKDD::text(const QString &code) const
{
    return document().value(code);
}

// The displayed amount is derived, so writing it means writing the typed amount and letting the
// document convert it.
void TfmCheckKDD::setText(const QString &code, const QString &value)
{
    if (same(code, WaybillBox::Amount)) {
        document().setValue(WaybillBox::AmountTyped, value);
        return;
    }
    document().setValue(code, value);
}

QCheckBox *TfmCheckKDD::optionBox(const QString &name) const
{
    return m_options.value(name.toUpper());
}

QToolButton *TfmCheckKDD::button(const QString &name) const
{
    return m_buttons.value(name.toUpper());
}

QComboBox *TfmCheckKDD::popupList(const QString &name) const
{
    return m_popups.value(name.toUpper());
}

QLineEdit *TfmCheckKDD::amountBox() const
{
    return qobject_cast<QLineEdit *>(control(WaybillBox::Amount));
}

// A change of year, month or day means the issue date moved. The picker follows it under
// m_syncing, so its dateChanged does not write the date back.
void TfmCheckKDD::showValue(const QString &code)
{
    const BillDocument &doc = document();
    if (same(code, WaybillBox::Year) || same(code, WaybillBox::Month) || same(code, WaybillBox::Day)) {
        auto *picker = qobject_cast<QDateEdit *>(control(WaybillBox::DatePicker));
        FlagGuard syncing(m_syncing, true);
        if (picker->date() != doc.issueDate())
            picker->setDate(doc.issueDate());
    }
    QWidget *w = control(code);
    // Unknown codes, labels and circles have nothing to show here.
    if (!w || qobject_cast<QLabel *>(w) || qobject_cast<PartyCircleButton *>(w))
        return;
    if (same(code, WaybillBox::Amount) && m_amountEditing)
        return; // the clerk is typing the number
    FlagGuard syncing(m_syncing, true);
    setControlText(w, doc.value(code));
    // An open editable list over this box follows the new value. It is skipped when already equal,
    // so the clerk's cursor and selection are not reset.
    if (m_openPopup && m_popupTarget == w && m_openPopup->isEditable() && m_openPopup->currentText() != doc.value(code))
        m_openPopup->setEditText(doc.value(code));
}

// A box hidden by the document is hidden. A shown one is placed again from the template cache
// without re-applying its default value. The entry chain is rebuilt since the set of visible boxes
// changed.
void TfmCheckKDD::showShown(const QString &code)
{
    QWidget *w = control(code);
    if (!w)
        return;
    if (!document().isShown(code))
        w->hide();
    else if (cacheShowsItem(cache(), code))
        setFormCtlPositionFromIni(code, cache(), this, false); // placed again, no default value
    rebuildEntryChain();
}

void TfmCheckKDD::refreshControls()
{
    // Runs over m_controls, which also holds the template's free check boxes once layoutApplied
    // has added them.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it)
        showValue(it.value()->objectName());
}

// Builds the Enter order from visible boxes in reading order. Labels, circles and the date picker
// are left out, and read-only line edits also lose focus entirely. The second list passed names
// the unit, address, goods and remark boxes.
void TfmCheckKDD::rebuildEntryChain()
{
    QList<QWidget *> boxes;
    for (const ControlDef &def : kControls) {
        if (def.kind == Kind::Label || def.kind == Kind::Circle || def.kind == Kind::Date)
            continue;
        QWidget *w = control(QString::fromLatin1(def.code));
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->isReadOnly()) {
            edit->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (!w->isHidden())
            boxes << w;
    }
    setEntryChain(readingOrder(boxes),
                  {control(WaybillBox::SenderUnit), control(WaybillBox::ReceiverUnit), control(WaybillBox::SenderAddress),
                   control(WaybillBox::ReceiverAddress), control(WaybillBox::Goods), control(WaybillBox::Remark)});
}

void TfmCheckKDD::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TfmCheckKDD::templateCaption()
{
    setCaption(kWaybillKind + QStringLiteral("（") + cbFirstTypeName->currentText() + QStringLiteral("）-ID=")
               + QString::number(runningNumber()));
}

int TfmCheckKDD::runningNumber() const
{
    return document().runningNo();
}

bool TfmCheckKDD::isSaved() const
{
    return document().isSaved();
}

bool TfmCheckKDD::isHistory() const
{
    return document().isHistory();
}

// ---------------------------------------------------------------------------------------------
// Opening and laying out

bool TfmCheckKDD::open()
{
    // A new form is an unsaved waybill: running number -1, the default issuer as sender, today's
    // date. It is marked unsaved after the template has loaded, because loading may change values.
    // A false return makes create() delete the form.
    m_messages = true;
    document().setRunningNo(-1);
    setSender(context().DefaultIssuer);
    document().setIssueDate(QDate::currentDate());
    if (!openDefaultTemplate())
        return false;
    document().setSaved(false);
    templateCaption();
    return true;
}

void TfmCheckKDD::applyTemplateOptions(const IniFile *cache)
{
    // Option values come from the template's cached settings, read by name.
    const auto value = [cache](const QString &name) { return TemplateCatalogue::getInifCheckConfigByName(cache, name); };
    BillDocument &doc = document();
    const auto setTick = [&](const QString &name, bool on) {
        QCheckBox *box = optionBox(name);
        // Signals are blocked, so only the document option is set here and the check box's toggled
        // handler, with its rules call, does not run.
        const QSignalBlocker block(box);
        box->setChecked(on);
        doc.setOption(name, on);
    };
    // Destination-is-city and merge-handset are on only for "1". Print-date is on unless "0", so a
    // template without the setting prints the date.
    setTick(WaybillOption::DestSiteIsCity, value(WaybillOption::DestSiteIsCity) == u"1");
    setTick(WaybillOption::Handset2Phone, value(WaybillOption::Handset2Phone) == u"1");
    setTick(WaybillOption::WantPrintDate, value(WaybillOption::WantPrintDate) != u"0");
    // A missing format, or one the box does not list, falls back to the plain format.
    QString format = value(WaybillBox::AmountFormat);
    if (format.isEmpty() || m_formatBox->findText(format) < 0)
        format = kPlainAmountFormat;
    {
        const QSignalBlocker block(m_formatBox);
        m_formatBox->setCurrentText(format);
    }
    doc.setValue(WaybillBox::AmountFormat, format);
}

// Empties every dictionary-backed list but keeps the texts the boxes show.
void TfmCheckKDD::clearDictionaryLists()
{
    for (const QString &code : {WaybillBox::Sign, WaybillBox::FromSite, QStringLiteral("zdDef1"), QStringLiteral("zdDef2")})
        setListKeepingText(qobject_cast<QComboBox *>(control(code)), {});
    for (QComboBox *popup : m_popups)
        setListKeepingText(popup, {});
}

// The signature and origin-site lists load for the current template. A box left empty takes the
// first entry.
void TfmCheckKDD::fillSiteLists()
{
    TemplateCatalogue catalogue(context());
    const int id = currentTemplateId();
    const std::pair<QString, QString> lists[] = {{WaybillBox::Sign, QStringLiteral("发件人签名")},
                                                 {WaybillBox::FromSite, QStringLiteral("始发站")}};
    for (const auto &[code, name] : lists) {
        auto *box = qobject_cast<QComboBox *>(control(code));
        const QStringList values = catalogue.loadDMListByName(name, {0, id});
        setListKeepingText(box, values);
        if (text(code).isEmpty() && !values.isEmpty())
            setText(code, values.first());
    }
}

void TfmCheckKDD::layoutApplied(bool newTemplate)
{
    BillDocument &doc = document();
    // The template's free check boxes join m_controls, so the shown flags, hiding and refresh
    // below cover them too.
    for (QCheckBox *box : freeCheckBoxes())
        m_controls.insert(box->objectName().toUpper(), box);
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        const QString code = it.value()->objectName();
        doc.setTemplateShown(code, cacheShowsItem(cache(), code));
        if (!doc.isShown(code))
            it.value()->hide();
    }
    // Placed again after design mode: the circles sit over their unit boxes.
    for (const char *circle : {"shpHKR", "shpskr"})
        if (QWidget *w = control(QString::fromLatin1(circle)); w && !w->isHidden())
            w->raise();
    // Site lists load only for a new template; a re-layout of the same one keeps them.
    if (newTemplate)
        fillSiteLists();
    // Values are derived before the refresh so the boxes show the derived values. Any open list is
    // hidden because the boxes under it may have moved.
    doc.derive();
    refreshControls();
    hidePopups();
    rebuildEntryChain();
    // Changing template marks the waybill unsaved and shows the new template name in the caption.
    if (newTemplate) {
        doc.setSaved(false);
        templateCaption();
    }
}

bool TfmCheckKDD::switchTemplate(const QString &name)
{
    // A name without a template id above zero is rejected, and the form keeps its template.
    if (TemplateCatalogue(context()).loadCheckTypeIDByFirstAndLastName(kWaybillKind, name) <= 0)
        return false;
    if (cbFirstTypeName->findText(name) < 0)
        cbFirstTypeName->addItem(name);
    return selectTemplate(name);
}

// ---------------------------------------------------------------------------------------------
// Parties

void TfmCheckKDD::setSender(const std::optional<TPerson> &person)
{
    // With no person, the party is filled from an empty TPerson, which blanks its boxes.
    fillWaybillParty(document(), true, person.value_or(TPerson{}));
}

void TfmCheckKDD::setReceiver(const std::optional<TPerson> &person)
{
    fillWaybillParty(document(), false, person.value_or(TPerson{}));
}

// The sender comes from the own-party list and the receiver from the counterparty list; whatever
// comes back replaces that party's boxes.
void TfmCheckKDD::pickParty(bool sender)
{
    const std::optional<TPerson> person =
        context().fetchOnePerson(sender ? PersonKind::Own : PersonKind::Counterparty,
                                 sender ? QStringLiteral("选择发件人资料") : QStringLiteral("选择收件人资料"));
    if (sender)
        setSender(person);
    else
        setReceiver(person);
}

void TfmCheckKDD::partyNameEntered(bool sender)
{
    // Ignored while a stored waybill is being loaded, so loaded names do not trigger a lookup that
    // would overwrite the loaded fields.
    if (document().isLoading())
        return;
    const QString name = text(sender ? WaybillBox::SenderUnit : WaybillBox::ReceiverUnit).trimmed();
    if (name.isEmpty() || name == kReceiverPrompt)
        return;
    QString error;
    // The name is tried as a full name first, then as an input code, but only when the first
    // lookup failed without a database error.
    std::optional<TPerson> person = findPersonByName(context().db(), name, &error);
    if (!person && error.isEmpty())
        person = findPersonByInputCode(context().db(), name, &error);
    if (!error.isEmpty()) {
        context().alert(kDatabaseAccessError + u'\r' + error, QStringLiteral("错误"));
        return;
    }
    // An unknown name is kept as typed and the other party fields stay as they are.
    if (!person)
        return;
    if (sender)
        setSender(person);
    else
        setReceiver(person);
}

void TfmCheckKDD::btSaveSKRenClick()
{
    // Only the receiver is taken from the document, stored as a counterparty. m_personDialog, when
    // set, replaces the address-book dialog.
    TPerson person = waybillPartyFromDocument(document(), false);
    person.AcountType = PersonKind::Counterparty;
    if (m_personDialog)
        m_personDialog(person);
    else
        rememberPartyInDialog(context(), this, &person);
}

// ---------------------------------------------------------------------------------------------
// The amount box

void TfmCheckKDD::amountBoxEntered()
{
    QLineEdit *box = amountBox();
    // Re-entry while editing is ignored so a second focus-in does not replace what the clerk is
    // typing.
    if (m_amountEditing)
        return;
    m_amountEditing = true;
    FlagGuard syncing(m_syncing, true);
    // The box switches from the converted amount to the raw typed number. m_syncing keeps the
    // change from being written back.
    box->setText(document().value(WaybillBox::AmountTyped));
    box->selectAll();
}

void TfmCheckKDD::amountBoxLeft()
{
    // Runs only after amountBoxEntered, so commands calling it through commitPendingEntry do
    // nothing when the box was not being edited.
    if (!m_amountEditing)
        return;
    QLineEdit *box = amountBox();
    const QString typed = box->text();
    const bool changed = typed != document().value(WaybillBox::AmountTyped);
    // The flag is cleared before showValue; otherwise showValue would skip the amount and leave
    // the raw number shown.
    m_amountEditing = false;
    document().setValue(WaybillBox::AmountTyped, typed);
    showValue(WaybillBox::Amount);
    // Alerts for a bad or out-of-range number are raised only when the text changed, so leaving
    // the box again does not repeat them.
    if (!changed)
        return;
    const WaybillAmountText result = waybillAmountText(typed, document().value(WaybillBox::AmountFormat));
    if (result.status == WaybillAmountText::NotANumber)
        context().alert(kWaybillAmountMessage);
    else if (result.status == WaybillAmountText::OutOfRange)
        context().alert(kAmountOutOfRange, kAmountTitle);
}

void TfmCheckKDD::setAmountFormat(const QString &format)
{
    // The typed number is committed first, so the new format is applied to the final text.
    amountBoxLeft();
    document().setValue(WaybillBox::AmountFormat, format); // the box converts again
}

bool TfmCheckKDD::commitPendingEntry()
{
    // Always returns true; callers use it only to flush the amount box.
    amountBoxLeft();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pop-up lists

void TfmCheckKDD::showPopup(const QString &name, QWidget *target)
{
    QComboBox *popup = popupList(name);
    // A list is never opened over a hidden box, and opening one closes any other.
    if (!popup || !target || target->isHidden())
        return;
    hidePopups();
    QStringList items;
    // Boxes whose code starts with zdHKR, and edtCountryFrom, belong to the sender; the city list
    // is filtered by that party's province box.
    const bool sender = target->objectName().startsWith(QStringLiteral("zdHKR"), Qt::CaseInsensitive)
                        || same(target->objectName(), QStringLiteral("edtCountryFrom"));
    if (name == kPopupProvince) {
        items = loadProvinces(context().db());
    } else if (name == kPopupCity) {
        items = loadCitysByProvince(context().db(), text(sender ? QStringLiteral("zdHKRS") : QStringLiteral("zdSKRS")));
    } else if (name == kPopupCountry) {
        items = TemplateCatalogue(context()).loadDMListByName(QStringLiteral("国家"), {0, currentTemplateId()});
    } else if (name == kPopupGoods) {
        items = TemplateCatalogue(context()).loadDMListByName(QStringLiteral("物品内容"), {0, currentTemplateId()});
    } else if (name == kPopupRemark) {
        items = TemplateCatalogue(context()).loadDMListByName(QStringLiteral("备注"), {currentTemplateId(), 0});
    }
    {
        // Filled under a signal blocker so popupEdited does not copy a blank or first item into
        // the target while the list is rebuilt.
        const QSignalBlocker block(popup);
        popup->clear();
        popup->addItems(items);
        popup->setCurrentIndex(-1);
        if (popup->isEditable())
            popup->setEditText(text(target->objectName()));
    }
    // Remembered so showValue keeps the list in step and the event filter knows which box to move
    // on from.
    m_openPopup = popup;
    m_popupTarget = target;
    QRect r = target->geometry();
    // The list covers its target box and is at least its own hint height tall. A pick-only list is
    // exactly its hint height, so it does not stretch over a tall memo.
    r.setHeight(std::max(r.height(), popup->sizeHint().height()));
    if (!popup->isEditable())
        r.setHeight(popup->sizeHint().height());
    popup->setGeometry(r);
    popup->show();
    popup->raise();
    // Focus moves into the list so Enter, Tab and focus-out reach the event filter.
    popup->setFocus(Qt::OtherFocusReason);
    if (popup->isEditable())
        popup->lineEdit()->selectAll();
}

void TfmCheckKDD::hidePopups()
{
    for (QComboBox *popup : m_popups)
        popup->hide();
    m_openPopup = nullptr;
    m_popupTarget = nullptr;
}

void TfmCheckKDD::popupEdited(const QString &value)
{
    // Ignored without a target, and while the document is being shown, so redrawing does not write
    // values back.
    if (!m_popupTarget || m_syncing)
        return;
    const QString code = m_popupTarget->objectName();
    if (same(code, WaybillBox::Goods) || same(code, WaybillBox::Remark)) {
        // A chosen line goes into the memo; what the clerk typed there stays when nothing was chosen.
        if (!value.isEmpty())
            setText(code, value);
        return;
    }
    // Province, city and country boxes take every edit, an empty one included.
    setText(code, value);
}

void TfmCheckKDD::adjustAddressFont(QWidget *w)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(w);
    if (!memo)
        return;
    QFont f = memo->font();
    // The point size comes from the memo's line count and height, so more lines get a smaller
    // font.
    f.setPointSize(waybillAddressFontSize(memo->document()->blockCount(), memo->height()));
    memo->setFont(f);
}

// ---------------------------------------------------------------------------------------------
// Saving

TfmCheckKDD::SaveResult TfmCheckKDD::btSaveCheckClick()
{
    // A reopened waybill must be copied before saving, and a saved one has nothing to store.
    // Copying is enabled only after a real save.
    commitPendingEntry();
    if (isHistory()) {
        context().alert(QStringLiteral("历史单据不能保存，请点击【复制】后,再保存为新单据！"));
        return SaveResult::Refused;
    }
    if (isSaved()) {
        context().alert(QStringLiteral("没有改动,无需保存~"));
        return SaveResult::Unchanged;
    }
    const SaveResult r = save(false);
    if (r == SaveResult::Saved)
        button(QStringLiteral("btSaveAs"))->setEnabled(true);
    return r;
}

// Also reached from closeEvent. A reopened waybill is refused from the toolbar; on close the clerk
// may store it as a new row. Its running number is reset to -1 so the save inserts, and the date
// may be moved to today.
TfmCheckKDD::SaveResult TfmCheckKDD::save(bool fromClose)
{
    commitPendingEntry();
    AppContext &ctx = context();
    BillDocument &doc = document();
    if (doc.isHistory()) {
        if (!fromClose)
            return SaveResult::Refused;
        if (!ctx.alert(QStringLiteral("该单据来自历史单据，历史单据不能修改！\r另存为新单据吗？"), QStringLiteral("单据保存"),
                       true))
            return SaveResult::Declined;
        doc.setRunningNo(-1);
        const QDate today = QDate::currentDate();
        if (doc.issueDate() != today
            && ctx.alert(QStringLiteral("票据的日期与当前日期不符！\r修正为当前日期吗？(修正后日期：")
                             + today.toString(QStringLiteral("yyyy-MM-dd")) + u')',
                         QStringLiteral("单据保存"), true))
            doc.setIssueDate(today);
        doc.setSaved(false);
    }
    if (doc.isSaved()) {
        ctx.alert(QStringLiteral("已经保存过了！"));
        return SaveResult::Refused;
    }
    // A running number of -1 inserts a new row; a stored one updates that row.
    const WaybillSaveResult r = saveWaybill(ctx.db(), doc.runningNo(), waybillRowValues(doc));
    if (r.outcome == WaybillSaveResult::Failed) {
        // The row is not stored and the waybill stays unsaved.
        ctx.DebugOutN(QStringLiteral("save"), r.error);
        ctx.alert(QStringLiteral("保存失败：") + r.error, QStringLiteral("错误"));
        return SaveResult::Failed;
    }
    // The document takes the number the store returned, the new one after an insert, so the next
    // save updates the same row.
    doc.setRunningNo(r.runningNo);
    // Print-and-save turns m_messages off, so the success alert is not shown there.
    if (m_messages) {
        ctx.alert(r.outcome == WaybillSaveResult::Edited
                      ? QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击【复制】按钮）！ ")
                      : QStringLiteral("新快递单保存成功！ "),
                  kHint);
        doc.setHistory(false);
    }
    doc.setSaved(true);
    setCaption(kWaybillKind + u'(' + cbFirstTypeName->currentText() + QStringLiteral(")-ID=") + QString::number(r.runningNo));
    return SaveResult::Saved;
}

void TfmCheckKDD::btSaveAsClick()
{
    commitPendingEntry();
    BillDocument &doc = document();
    // -1 means the waybill was never stored, so it is already new.
    if (doc.runningNo() == -1) {
        context().alert(QStringLiteral("未保存单据不需要复制即为一张新单！"));
        return;
    }
    // The waybill keeps its content but loses its running number and becomes unsaved and editable,
    // so the next save inserts a new row.
    doc.setHistory(false);
    doc.setRunningNo(-1);
    doc.setSaved(false);
    setCaption(QStringLiteral("已复制保存过的单据为一张新单~"));
}

void TfmCheckKDD::btNewCheckClick()
{
    commitPendingEntry();
    BillDocument &doc = document();
    // The sender stays, while the receiver and the codes listed by waybillNewClears are emptied
    // for the next waybill.
    doc.setRunningNo(-1);
    setReceiver(std::nullopt);
    for (const QString &code : waybillNewClears())
        setText(code, {});
    doc.setIssueDate(QDate::currentDate());
    doc.setSaved(false);
    doc.setHistory(false);
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
    setCaption(QStringLiteral("新快递单-ID=-1"));
}

void TfmCheckKDD::BrowseOldCheck(const QString &templateName, int number)
{
    BillDocument &doc = document();
    hidePopups();
    m_amountEditing = false;
    bool loaded = false;
    {
        // The template switch and the loaded values run inside a Loading scope, so party lookups
        // and other load-time reactions are held back.
        BillDocument::Loading loading(doc);
        doc.setHistory(false);
        if (!templateName.isEmpty() && templateName != cbFirstTypeName->currentText())
            switchTemplate(templateName);
        QString error;
        const auto row = loadWaybill(context().db(), number, &error);
        if (!row) {
            // Nothing of the stored waybill is on screen: it must not be saved over.
            doc.setRunningNo(-1);
            context().alert(QStringLiteral("调出历史数据失败！"));
        } else {
            doc.setRunningNo(number);
            loadWaybillIntoDocument(doc, *row);
            loaded = true;
        }
    }
    // Refreshed after the scope ends so the boxes show whatever the document holds, whether or not
    // the row loaded.
    refreshControls();
    if (!loaded)
        return;
    // A loaded waybill counts as saved and as history: editing it is refused until it is copied.
    doc.setSaved(true);
    doc.setHistory(true);
    setCaption(QStringLiteral("历史快递单查看（流水号为：") + QString::number(number) + u')');
    button(QStringLiteral("btSaveAs"))->setEnabled(true);
    // Inside an MDI area the sub-window is shown and activated, bringing the reopened waybill to
    // the front.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    show();
    raise();
}

// ---------------------------------------------------------------------------------------------
// Options

bool TfmCheckKDD::btRmemberClick()
{
    AppContext &ctx = context();
    TemplateCatalogue catalogue(ctx);
    const int id = currentTemplateId();
    const BillDocument &doc = document();
    QString error;
    // The destination-is-city flag, the print-date flag (on when unset) and the amount format are
    // written in one transaction, so either all three are stored or none is.
    const bool stored = ctx.db().transaction(
        [&](QString *) {
            return catalogue.setCheckConfigByName(id, WaybillOption::DestSiteIsCity,
                                                  doc.option(WaybillOption::DestSiteIsCity) ? QStringLiteral("1")
                                                                                            : QStringLiteral("0"))
                   && catalogue.setCheckConfigByName(id, WaybillOption::WantPrintDate,
                                                     doc.option(WaybillOption::WantPrintDate, true) ? QStringLiteral("1")
                                                                                                     : QStringLiteral("0"))
                   && catalogue.setCheckConfigByName(id, WaybillBox::AmountFormat, m_formatBox->currentText());
        },
        &error);
    if (!stored) {
        // A failure without error text returns false silently.
        if (!error.isEmpty())
            ctx.alert(QStringLiteral("记住选项失败：") + error, QStringLiteral("错误"));
        return false;
    }
    // The template's cached settings file is rebuilt from the stored values, since
    // applyTemplateOptions reads options from that cache.
    if (!catalogue.buildCheckIniFile(id, &error)) {
        ctx.alert(QStringLiteral("选项已保存，但模板缓存文件生成失败：") + error, QStringLiteral("错误"));
        return false;
    }
    ctx.alert(QStringLiteral("打印勾选及选项已记住！"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printing

void TfmCheckKDD::setPrintSurface(PrintSurface *surface)
{
    // A surface given from outside is used for printing, and ensurePrinter then leaves it in
    // place.
    m_givenSurface = surface;
    if (surface)
        BillFormBase::setPrintSurface(surface);
}

void TfmCheckKDD::ensurePrinter()
{
    if (m_givenSurface)
        return;
    const QString name = context().CurrentPrinterName;
    // The printer surface is recreated only when the selected printer name changed since the last
    // print.
    if (!m_printer || name != m_printerName) {
        m_printer = std::make_unique<PrinterSurface>(name);
        m_printerName = name;
    }
    BillFormBase::setPrintSurface(m_printer.get());
}

BillValues TfmCheckKDD::printValues() const
{
    BillValues values = BillFormBase::printValues();
    const BillDocument *doc = &document();
    // The document is captured by pointer, so values are read at print time, after the print
    // options have been applied.
    values.valueOf = [doc](const QString &code) {
        const QString v = doc->printValue(code);
        // The receiver prompt is never printed.
        if (same(code, WaybillBox::ReceiverUnit) && v == kReceiverPrompt)
            return QString();
        return v;
    };
    // The money code is cleared so the base form's money handling is not applied to the waybill
    // values.
    values.moneyCode.clear();
    return values;
}

bool TfmCheckKDD::printOnce(int copies)
{
    commitPendingEntry();
    ensurePrinter();
    BillPrintRequest request;
    request.kind = kWaybillKind;
    request.templateId = currentTemplateId();
    request.templateName = cbFirstTypeName->currentText();
    request.copies = copies;
    request.values = printValues();
    const BillPrintOutcome outcome = printBill(context(), printEngine(), request);
    // Printing refused with no template name shows the template box so one can be chosen.
    if (outcome == BillPrintOutcome::Refused && request.templateName.trimmed().isEmpty())
        cbFirstTypeName->show();
    return outcome == BillPrintOutcome::Printed;
}

bool TfmCheckKDD::btPrint1Click()
{
    // The button stays disabled until printing returns, so a second click cannot start another
    // print.
    DisabledButtons busy{button(QStringLiteral("btPrint1"))};
    return printOnce(1);
}

void TfmCheckKDD::btMultiPrintFClick()
{
    commitPendingEntry();
    const QString answer =
        context().giveMeAnValue(QStringLiteral("输入重复打印的张数"), QStringLiteral("1"), QStringLiteral("INTEGER"));
    // An empty answer is taken as cancelling. A non-number or a count below one is rejected, and a
    // count above kMaxCopies is cut down to it after telling the clerk.
    if (answer.trimmed().isEmpty())
        return;
    bool ok = false;
    int copies = answer.trimmed().toInt(&ok);
    if (!ok || copies < 1) {
        context().alert(QStringLiteral("输入错误的数字！"));
        return;
    }
    if (copies > kMaxCopies) {
        context().alert(QStringLiteral("一次最多重复打印") + QString::number(kMaxCopies) + QStringLiteral("张，将打印")
                        + QString::number(kMaxCopies) + QStringLiteral("张。"));
        copies = kMaxCopies;
    }
    DisabledButtons busy{button(QStringLiteral("btPrint1")), button(QStringLiteral("btPrintAndSave")),
                         button(QStringLiteral("btMultiPrintF"))};
    printOnce(copies);
}

void TfmCheckKDD::btPrintAndSaveClick()
{
    commitPendingEntry();
    // Messages are silenced for the whole sequence and restored on any return.
    FlagGuard quiet(m_messages, false);
    DisabledButtons busy{button(QStringLiteral("btPrintAndSave"))};
    // Only a waybill that went to the printer is stored and turned into the next one.
    if (!btPrint1Click())
        return;
    const SaveResult saved = btSaveCheckClick();
    // Unchanged also counts as stored, since the waybill was already saved before printing.
    if (saved != SaveResult::Saved && saved != SaveResult::Unchanged) {
        context().alert(QStringLiteral("快递单已经打印，但没有保存成功，该快递单没有记录到历史中！\r请检查后再点击【保存】。"),
                        QStringLiteral("错误"));
        return;
    }
    // The number is cleared before copying, so the next waybill starts without the previous one's
    // number. Copying is then disabled because the new waybill is unsaved.
    setText(WaybillBox::Number, {});
    btSaveAsClick();
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

bool TfmCheckKDD::runMainCommand(const QString &name)
{
    // Commands of the main window are reachable only when the form sits inside it; otherwise the
    // clerk is told and false is returned.
    if (Tfm_Main *main = Tfm_Main::of(this)) {
        main->runCommand(name);
        return true;
    }
    context().alert(Tfm_Main::notAvailableMessage());
    return false;
}

// ---------------------------------------------------------------------------------------------
// Closing and events

void TfmCheckKDD::closeEvent(QCloseEvent *event)
{
    commitPendingEntry();
    const QString receiver = text(WaybillBox::ReceiverUnit).trimmed();
    // The question is asked only for an unsaved waybill with a real receiver unit and a receiver
    // contact. A declined question or a declined history save still closes the form.
    if (!isSaved() && !receiver.isEmpty() && receiver != kReceiverPrompt && !text(QStringLiteral("zdSKRLXR")).trimmed().isEmpty()
        && context().alert(QStringLiteral("是否保存该快递单？"), QStringLiteral("关闭快递单"), true)
        && save(true) == SaveResult::Failed) {
        // The clerk asked for the waybill to be kept and it could not be: the form stays open.
        event->ignore();
        return;
    }
    BillFormBase::closeEvent(event);
}

bool TfmCheckKDD::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Focus lost to a combo's own drop-down is not leaving, so opening a list neither commits the
    // amount nor hides an overlay list.
    const bool left = type == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
    const auto key = [event] { return static_cast<QKeyEvent *>(event)->key(); };
    const bool enter = type == QEvent::KeyPress && (key() == Qt::Key_Return || key() == Qt::Key_Enter);

    // The pop-up lists: Enter or Tab goes on from the box they cover; leaving hides them.
    for (QComboBox *popup : m_popups) {
        // Events of each overlay list and of its line edit are handled here, and not by the box
        // rules below.
        if (watched != popup && watched != popup->lineEdit())
            continue;
        if (type == QEvent::KeyPress && (enter || key() == Qt::Key_Tab) && m_popupTarget) {
            QWidget *target = m_popupTarget;
            // A pick-only list hands over its chosen item on Enter or Tab; an editable one has
            // already copied every edit.
            if (!popup->isEditable() && popup->currentIndex() >= 0)
                popupEdited(popup->currentText());
            hidePopups();
            focusNextEntry(target);
            return true;
        }
        // Every change was copied into the box already; leaving only hides the list.
        if (left && popup->isVisible() && !(popup->view() && popup->view()->isVisible()))
            hidePopups();
        return false;
    }

    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    // Entering and leaving the amount box switch between the typed number and the converted
    // amount.
    if (w == amountBox()) {
        if (type == QEvent::FocusIn)
            amountBoxEntered();
        else if (left)
            amountBoxLeft();
        return false;
    }
    for (const bool sender : {true, false}) {
        QWidget *unit = control(sender ? WaybillBox::SenderUnit : WaybillBox::ReceiverUnit);
        if (w != unit)
            continue;
        if (enter) {
            partyNameEntered(sender);
            focusNextEntry(unit);
            return true;
        }
        // Each side's company list is loaded once, on first focus; index 0 is the sender and 1 the
        // receiver.
        if (type == QEvent::FocusIn && !m_partyListsFilled[sender ? 0 : 1]) {
            m_partyListsFilled[sender ? 0 : 1] = true;
            setListKeepingText(qobject_cast<QComboBox *>(unit),
                               loadCompanyList(context().db(), sender ? PersonKind::Own : PersonKind::Counterparty));
        }
        return false;
    }
    const QString code = w->objectName();
    if (type == QEvent::FocusIn) {
        if (same(code, WaybillBox::SenderPhone))
            m_rules->telephoneEntered(true);
        else if (same(code, WaybillBox::ReceiverPhone))
            m_rules->telephoneEntered(false);
        else if (same(code, QStringLiteral("zdHKRS")) || same(code, QStringLiteral("zdSKRS")))
            showPopup(kPopupProvince, w);
        else if (same(code, QStringLiteral("zdHKRXS")) || same(code, QStringLiteral("zdSKRXS")))
            showPopup(kPopupCity, w);
        else if (same(code, QStringLiteral("edtCountryFrom")) || same(code, QStringLiteral("edtCountryDest")))
            showPopup(kPopupCountry, w);
        else if (same(code, WaybillBox::Sign) || same(code, WaybillBox::FromSite)) {
            auto *box = qobject_cast<QComboBox *>(w);
            // Signature and origin site take their first list entry when focused empty.
            if (box->count() > 0 && text(code).isEmpty())
                setText(code, box->itemText(0));
        } else if (same(code, QStringLiteral("zdDef1")) || same(code, QStringLiteral("zdDef2"))) {
            auto *box = qobject_cast<QComboBox *>(w);
            // The custom lists load on first focus from the current template, falling back to the
            // shared entries under id 0 when the template has none.
            if (box->count() == 0) {
                const QString name = same(code, QStringLiteral("zdDef1")) ? QStringLiteral("自定义1") : QStringLiteral("自定义2");
                TemplateCatalogue catalogue(context());
                QStringList values = catalogue.loadDMListByName(name, {currentTemplateId()});
                if (values.isEmpty())
                    values = catalogue.loadDMListByName(name, {0});
                setListKeepingText(box, values);
            }
        }
        return false;
    }
    // The memos: double-click opens the goods and remark lists; the address boxes size their font.
    QWidget *memo = qobject_cast<QPlainTextEdit *>(w) ? w : w->parentWidget();
    if (memo && qobject_cast<QPlainTextEdit *>(memo)) {
        const QString memoCode = memo->objectName();
        if (type == QEvent::MouseButtonDblClick) {
            if (same(memoCode, WaybillBox::Goods)) {
                showPopup(kPopupGoods, memo);
                return true;
            }
            if (same(memoCode, WaybillBox::Remark)) {
                showPopup(kPopupRemark, memo);
                return true;
            }
        }
        if (type == QEvent::KeyRelease
            && (same(memoCode, WaybillBox::SenderAddress) || same(memoCode, WaybillBox::ReceiverAddress))) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            // These keys can change the line count of an address, so the font is sized again.
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Backspace || k == Qt::Key_Delete)
                adjustAddressFont(memo);
        }
    }
    return false;
}

std::function<void(TfmCheckKDD &)> &TfmCheckKDD::pasteHandler()
{
    // A function-local static, so every form shares one handler; runHandler alerts when it is
    // empty.
    static std::function<void(TfmCheckKDD &)> handler;
    return handler;
}

std::function<void(TfmCheckKDD &)> &TfmCheckKDD::batchHandler()
{
    static std::function<void(TfmCheckKDD &)> handler;
    return handler;
}

void TfmCheckKDD::runHandler(const std::function<void(TfmCheckKDD &)> &handler)
{
    // An empty handler gives the not-available alert instead of a call.
    if (handler)
        handler(*this);
    else
        context().alert(Tfm_Main::notAvailableMessage());
}

} // namespace quillet
