/*
 * A window for filling, storing and printing one kind of bank bill, built entirely from a
 * BankBillKind definition. The constructor creates the template controls, the option bar and the
 * command buttons, then binds each control to the BillDocument. Values move one way at a time: a
 * control's change is written into the document, and the document's valueChanged and shownChanged
 * signals come back through showValue and showShown, which set m_syncing so that writing a control
 * does not echo back. The amount is typed in one overlay line edit, m_entry, and commitAmount runs
 * before saving, printing, copying, transferring and closing. Saving goes through saveBankBill,
 * reopening through BrowseOldCheck, and party boxes consult the address book.
 */
#include "BankBillForm.h"

#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BillAmount.h"
#include "bills/forms/ui/TfmCheckJZD.h"

#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Lookups.h"
#include "core/ui/Tfm_Main.h"
#include "core/PartyDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlRecord>
#include <QToolBar>
#include <QToolButton>

namespace quillet {

namespace {

// Codes of template controls; control() upper-cases them, so they match case-insensitively.
const QString kPayeeBox = QStringLiteral("zdInComp");
const QString kPayeeStub = QStringLiteral("cgInComp");
const QString kDrawerBox = QStringLiteral("zdOutComp");
const QString kBankBox = QStringLiteral("zdOutBank");
const QString kAccountBox = QStringLiteral("zdOutBankAcct");
const QString kPurposeBox = QStringLiteral("zdYT");
const QString kNumberBox = QStringLiteral("zdPJBH");
const QString kCapitalsBox = QStringLiteral("zdJEDX");
const QString kFiguresBox = QStringLiteral("zdJEXX");
const QString kStubFiguresBox = QStringLiteral("cgJEXX");
const QString kDatePicker = QStringLiteral("SelDate");
const QString kRenminbi = QStringLiteral("人民币");
const QString kHint = QStringLiteral("提示");

// The click targets that open the address-book picker: a red circle, hatched while the
// pointer is well inside it.
class RedCircle : public QWidget {
public:
    // Mouse tracking is switched on so that mouseMoveEvent arrives without a button held, which
    // the hatching depends on.
    RedCircle(QWidget *parent, std::function<void()> onClick) : QWidget(parent), m_onClick(std::move(onClick))
    {
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(m_hot ? QBrush(Qt::red, Qt::DiagCrossPattern) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The hot area is the widget inset by 5 pixels on each side, so the hatching starts only
        // once the pointer is inside the ring.
        const bool hot = rect().adjusted(5, 5, -5, -5).contains(event->position().toPoint());
        if (hot != m_hot) {
            m_hot = hot;
            update();
        }
    }
    void leaveEvent(QEvent *) override
    {
        m_hot = false;
        update();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button fires, and an empty callback is skipped.
        if (event->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    bool m_hot = false;
};

// Replaces a drop-down's list and keeps the text the box shows.
void setListKeepingText(QComboBox *box, const QStringList &items)
{
    if (!box)
        return;
    // The blocker keeps clear() and setEditText from sending change signals, so the document never
    // sees the box go momentarily empty.
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // Index -1 leaves no item selected, and the saved text is then put back as the edit text.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Calls `changed` whenever the control's value changes.
void onChange(QWidget *w, QObject *context, const std::function<void()> &changed)
{
    // Each widget type is hooked to its own change signal; a widget of any other type gets no
    // connection. Passing context ties the connection's lifetime to that object.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        QObject::connect(edit, &QLineEdit::textChanged, context, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        QObject::connect(combo, &QComboBox::editTextChanged, context, changed);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        QObject::connect(memo, &QPlainTextEdit::textChanged, context, changed);
    else if (auto *date = qobject_cast<QDateTimeEdit *>(w))
        QObject::connect(date, &QDateTimeEdit::dateTimeChanged, context, changed);
    else if (auto *box = qobject_cast<QCheckBox *>(w))
        QObject::connect(box, &QCheckBox::toggled, context, changed);
}

// Sets a flag for the length of a scope.
class FlagGuard {
public:
    // The old value is restored on destruction, so nested guards on the same flag unwind
    // correctly: a flag set true inside a guard that found it true stays true afterwards.
    FlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// Disables buttons for the length of a scope.
class DisabledButtons {
public:
    // Null buttons are skipped; the destructor enables every listed button again, whatever its
    // state was before.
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

// The bank rules are attached before the controls are built and bound, and the document signals
// are connected before refreshControls, which then pulls every current value into the controls.
BankBillForm::BankBillForm(AppContext &ctx, const BankBillKind &kind, QWidget *parent)
    : BillFormBase(ctx, kind.kind, kind.formName, parent), m_def(kind)
{
    BillDocument &doc = document();
    attachBankRules(m_def, doc);
    buildControls();
    buildOptionBar();
    buildCommands();
    wireControls();
    connect(&doc, &BillDocument::valueChanged, this, &BankBillForm::showValue);
    connect(&doc, &BillDocument::shownChanged, this, &BankBillForm::showShown);
    connect(&doc, &BillDocument::stateChanged, this, &BankBillForm::refreshCaption);
    refreshControls();
}

BankBillForm::~BankBillForm() = default;

// ---------------------------------------------------------------------------------------------
// Building the form

void BankBillForm::buildControls()
{
    // One hidden widget per control definition, parented to panelImgBg; a template layout later
    // places and shows them.
    for (const BillControlDef &def : m_def.controls) {
        QWidget *w = nullptr;
        switch (def.type) {
        case BillControlType::Edit:
            w = new QLineEdit(panelImgBg);
            break;
        case BillControlType::Combo: {
            auto *combo = new QComboBox(panelImgBg);
            combo->setEditable(true);
            // NoInsert keeps typed text out of the drop-down list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            w = combo;
            break;
        }
        case BillControlType::Memo:
            w = new QPlainTextEdit(panelImgBg);
            break;
        case BillControlType::Date: {
            auto *date = new QDateEdit(panelImgBg);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            w = date;
            break;
        }
        case BillControlType::DateTime: {
            auto *date = new QDateTimeEdit(panelImgBg);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
            w = date;
            break;
        }
        case BillControlType::Tick:
            w = new QCheckBox(panelImgBg);
            break;
        case BillControlType::Circle: {
            // The circle is matched by code, ignoring case; when several match, the last one wins,
            // and with none the click does nothing.
            const PartyCircleDef *circle = nullptr;
            for (const PartyCircleDef &c : m_def.circles)
                if (c.circle.compare(def.code, Qt::CaseInsensitive) == 0)
                    circle = &c;
            w = new RedCircle(panelImgBg, [this, circle] {
                if (circle)
                    pickParty(*circle);
            });
            break;
        }
        }
        w->setObjectName(def.code);
        if (!def.hint.isEmpty())
            w->setToolTip(def.hint);
        w->hide();
        // Keys are upper-cased so that control() finds them whatever case the caller uses.
        m_controls.insert(def.code.toUpper(), w);
    }
    if (auto *payee = qobject_cast<QComboBox *>(control(kPayeeBox)))
        payee->lineEdit()->setPlaceholderText(m_def.payeePlaceholder);
    // The number of visible drop-down lines comes from the primary screen's height, applied to
    // both parties' name boxes.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int lines = partyDropDownLines(screen->geometry().height());
        for (const QString &code : {partyBox(false, PartyField::Name), partyBox(true, PartyField::Name)})
            if (auto *box = qobject_cast<QComboBox *>(control(code)))
                box->setMaxVisibleItems(lines);
    }
    // Fixed lists fill their combo boxes once, keeping any text already shown.
    for (const FixedListDef &list : m_def.fixedLists)
        setListKeepingText(qobject_cast<QComboBox *>(control(list.code)), list.items);

    // The amount entry: laid over the capitals or the figures while the clerk types.
    m_entry = new QLineEdit(panelImgBg);
    m_entry->setObjectName(QStringLiteral("inputJEXX"));
    m_entry->setToolTip(QStringLiteral("金额大写(只需输入小写,回车自动转换大写),"));
    m_entry->hide();
}

void BankBillForm::buildOptionBar()
{
    // The option bar is laid out inside shortbar: the currency box first, then one tick box per
    // option, the date format box, and the remember button.
    auto *layout = new QHBoxLayout(shortbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Eleven options, the currency and the remember button share one bar as wide as the
    // picture: a small font, tick boxes close to their captions.
    shortbar->setStyleSheet(QStringLiteral("* { font-size: 10px; } QCheckBox { spacing: 0px; }"));

    m_moneyBox = new QComboBox(shortbar);
    m_moneyBox->setObjectName(QStringLiteral("cfgMoneyType"));
    m_moneyBox->setFixedWidth(56);
    m_moneyBox->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_moneyBox);
    for (const BillOptionDef &option : m_def.options) {
        auto *box = new QCheckBox(option.caption, shortbar);
        box->setObjectName(option.name);
        box->setFocusPolicy(Qt::ClickFocus); // options stay out of the typing chain
        if (!option.hint.isEmpty())
            box->setToolTip(option.hint);
        layout->addWidget(box);
        m_options.insert(option.name.toUpper(), box);
        // Each tick box reports its toggling through optionToggled with its own definition.
        connect(box, &QCheckBox::toggled, this, [this, &option](bool on) { optionToggled(option, on); });
    }
    // The date format box writes its default into the document at once, so the derived date text
    // uses that format before the clerk touches the box.
    if (m_def.formattedDateOnly) {
        auto *format = new QComboBox(shortbar);
        format->setObjectName(kDateFormatCode);
        format->addItems(remittanceDateFormats());
        format->setCurrentText(kDefaultRemittanceDateFormat);
        format->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(format);
        document().setValue(kDateFormatCode, kDefaultRemittanceDateFormat);
        connect(format, &QComboBox::currentTextChanged, this,
                [this](const QString &text) { document().setValue(kDateFormatCode, text); });
    }
    auto *remember = new QToolButton(shortbar);
    remember->setObjectName(QStringLiteral("btRmember"));
    remember->setText(m_def.rememberCaption);
    remember->setAutoRaise(true);
    remember->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(remember);
    layout->addStretch(1);
    // Registering the remember button in m_buttons lets button() find it like the toolbar
    // commands.
    m_buttons.insert(remember->objectName().toUpper(), remember);
    connect(remember, &QToolButton::clicked, this, [this] { btRmemberClick(); });
    // Currency changes are connected last; setMoneyName blocks this box's signals when it sets the
    // box itself, so the two do not call each other.
    connect(m_moneyBox, &QComboBox::currentTextChanged, this, &BankBillForm::moneyBoxChanged);
}

// Every command becomes a toolbar button registered under its upper-cased name, and the button is
// returned so a caller can disable or hide it.
QToolButton *BankBillForm::addCommand(const QString &name, const QString &caption, const QString &hint,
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

void BankBillForm::buildCommands()
{
    addCommand(QStringLiteral("btMoveXY"), QStringLiteral("整体偏移"), QStringLiteral("打印整体偏移"), [this] {
        context().CurrentCheckTypeId = currentTemplateId();
        runMainCommand(QStringLiteral("mTemplateProperty"));
    });
    addCommand(QStringLiteral("btDesign"), QStringLiteral("设计模式"), QStringLiteral("单据模板的细节项目调整"), [this] {
        // The layout is reloaded only when a main window was found to run the design command.
        if (runMainCommand(QStringLiteral("nDesign")))
            reloadLayout();
    });
    addCommand(QStringLiteral("btSaveSKRen"), QStringLiteral("存收款人"), {}, [this] { btSaveSKRenClick(); });
    if (m_def.depositSlipTransfer)
        addCommand(QStringLiteral("bt2CheckJZD"), QStringLiteral("转进账单(&T)"), {}, [this] { transferToDepositSlip(); });
    // A widget added to a toolbar is hidden through its QAction, so the action belonging to this
    // button is searched for and made invisible.
    QToolButton *openHistory =
        addCommand(QStringLiteral("btOpenCheck"), QStringLiteral("打开(&O)"), QStringLiteral("打开历史保存的单据"),
                   [this] { runMainCommand(m_def.historyCommand); });
    // A kind without a history window has nothing to open.
    if (m_def.historyCommand.isEmpty())
        for (QAction *action : toolBarCheck->actions())
            if (toolBarCheck->widgetForAction(action) == openHistory)
                action->setVisible(false);
    // The batch handler is one static function shared by all forms; while it is unset the button
    // only shows the main window's not-available message.
    if (m_def.batchPrint)
        addCommand(QStringLiteral("btMultiPrint"), QStringLiteral("批量打印"), {}, [this] {
            if (batchHandler())
                batchHandler()(*this);
            else
                context().alert(Tfm_Main::notAvailableMessage());
        });
    addCommand(QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"), QStringLiteral("重填一张新单"),
               [this] { btNewCheckClick(); });
    // The copy button starts disabled unless the kind has a message for copying an unstored bill;
    // refreshCopyButton keeps it up to date after that.
    addCommand(QStringLiteral("btSaveAs"), QStringLiteral("复制(&C)"), QStringLiteral("将保存过的单据复制为一张新单~"),
               [this] { btSaveAsClick(); })
        ->setEnabled(!m_def.copyUnsavedMessage.isEmpty());
    addCommand(QStringLiteral("btSaveCheck"), QStringLiteral("保存(&S)"), {}, [this] { btSaveCheckClick(); });
    addCommand(QStringLiteral("btPrint1"), QStringLiteral("单张打印(&P)"), QStringLiteral("打印一张当前填写的单子"),
               [this] { btPrint1Click(); });
    addCommand(QStringLiteral("btPrintAndSave"), QStringLiteral("打印并保存"),
               QStringLiteral("打印一张当前填写的单子并保存"), [this] { btPrintAndSaveClick(); });
    addCommand(QStringLiteral("btMultiPrintF"), QStringLiteral("重复打印"), QStringLiteral("重复打印多份当前填写的票据"),
               [this] { btMultiPrintFClick(); });
    addCommand(QStringLiteral("btPrintPdf"), QStringLiteral("打印到PDF…"),
               QStringLiteral("不用打印机：把当前票据按打印位置输出为PDF文件"), [this] { btPrintPdfClick(); });
    addCommand(QStringLiteral("btClose"), QStringLiteral("关闭&C"), {}, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Ctrl+S and Ctrl+P are bound to the save and single-print buttons.
    setCommandKey(QKeySequence(Qt::CTRL | Qt::Key_S), button(QStringLiteral("btSaveCheck")));
    setCommandKey(QKeySequence(Qt::CTRL | Qt::Key_P), button(QStringLiteral("btPrint1")));
    tbcCheckTypeName->setFocusPolicy(Qt::ClickFocus);
    cbFirstTypeName->setFocusPolicy(Qt::ClickFocus);
}

// Binds every control to the document, sends the current tick of every option into it, and
// installs this form as event filter on the boxes whose focus, keys or clicks need handling;
// eventFilter tells them apart by widget.
void BankBillForm::wireControls()
{
    // Every control writes into the document as it changes; derived ones are read-only.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it)
        bindControl(it.value()->objectName(), it.value());
    for (auto it = m_options.constBegin(); it != m_options.constEnd(); ++it)
        document().setOption(it.value()->objectName(), it.value()->isChecked());

    m_entry->installEventFilter(this);
    // Both the capitals and the figures box, each amount part and the totals open the amount entry
    // when clicked or focused.
    QStringList amountBoxes{kCapitalsBox, kFiguresBox};
    amountBoxes << m_def.amountParts;
    if (!m_def.totalFigures.isEmpty())
        amountBoxes << m_def.totalFigures;
    if (!m_def.totalCapitals.isEmpty())
        amountBoxes << m_def.totalCapitals;
    for (const QString &code : amountBoxes)
        if (QWidget *box = control(code))
            box->installEventFilter(this);
    bgImage->installEventFilter(this);

    for (const bool drawer : {false, true}) {
        auto *name = qobject_cast<QComboBox *>(control(partyBox(drawer, PartyField::Name)));
        if (!name)
            continue;
        // textActivated fires only when the clerk picks an item, not when text is set from code.
        connect(name, &QComboBox::textActivated, this,
                [this, drawer](const QString &text) { partyNameChosen(drawer, text); });
        name->installEventFilter(this);
    }
    if (QWidget *due = control(m_def.dueDateCode))
        due->installEventFilter(this);
    for (const ProvinceCityDef &pair : m_def.provinceBoxes) {
        for (const QString &code : {pair.province, pair.city})
            if (QWidget *box = control(code))
                box->installEventFilter(this);
    }
    if (auto *number = qobject_cast<QComboBox *>(control(kNumberBox)))
        connect(number, &QComboBox::textActivated, this, &BankBillForm::recordedNumberChosen);
    for (const BillDictionaryDef &d : m_def.dictionaries)
        if (QWidget *box = control(d.code))
            box->installEventFilter(this);
    // A double click selects the whole text of the party, account and purpose boxes.
    for (const QString &code : {partyBox(true, PartyField::Name), partyBox(false, PartyField::Name),
                                partyBox(true, PartyField::BankAcct), kPurposeBox})
        if (auto *combo = qobject_cast<QComboBox *>(control(code)))
            combo->lineEdit()->installEventFilter(this);
}

// Derived line edits become read-only, except the capitals, the figures and the amount parts,
// whose clicks open the amount entry. Date controls write the issue date, and a date-time control
// also writes its hh:mm time. Every other non-derived control writes its text on each change and
// may trigger party, account or city lookups.
void BankBillForm::bindControl(const QString &code, QWidget *w)
{
    bindsItself(w);
    BillDocument &doc = document();
    if (doc.isDerived(code)) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setReadOnly(code.compare(kCapitalsBox, Qt::CaseInsensitive) != 0
                              && code.compare(kFiguresBox, Qt::CaseInsensitive) != 0 && !isAmountBox(code));
    }
    if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        // QDateEdit derives from QDateTimeEdit, so a control carries a time only when it is not a
        // QDateEdit.
        const bool withTime = !qobject_cast<QDateEdit *>(w);
        connect(date, &QDateTimeEdit::dateTimeChanged, this, [this, withTime](const QDateTime &when) {
            // m_syncing is set while showValue writes the control, so a value coming from the
            // document is not written back into it.
            if (m_syncing)
                return;
            if (withTime)
                document().setValue(kIssueTimeCode, when.time().toString(QStringLiteral("hh:mm")));
            document().setIssueDate(when.date());
        });
        return;
    }
    // Derived controls other than dates stop here: the program writes them and nothing they show
    // goes back to the document.
    if (doc.isDerived(code))
        return;
    // What the clerk changes in a party's name or account box may look the party up.
    const bool drawerName = code.compare(partyBox(true, PartyField::Name), Qt::CaseInsensitive) == 0;
    const bool payeeName = code.compare(partyBox(false, PartyField::Name), Qt::CaseInsensitive) == 0;
    const bool drawerAccount = code.compare(partyBox(true, PartyField::BankAcct), Qt::CaseInsensitive) == 0;
    const bool payeeAccount = code.compare(partyBox(false, PartyField::BankAcct), Qt::CaseInsensitive) == 0;
    const bool dueDate = code.compare(m_def.dueDateCode, Qt::CaseInsensitive) == 0;
    const ProvinceCityDef *province = nullptr;
    for (const ProvinceCityDef &pair : m_def.provinceBoxes)
        if (pair.province.compare(code, Qt::CaseInsensitive) == 0)
            province = &pair;
    // Everything the lambda needs is captured by value, so the flags worked out above are fixed
    // once at bind time.
    onChange(w, this, [=, this] {
        if (m_syncing)
            return;
        if (dueDate) // typed over: the date kept behind the box no longer holds
            document().setValue(plainValueCode(code), {});
        document().setValue(code, controlText(w).value_or(QString()));
        if (drawerName || payeeName) {
            // A name typed over a party's own no longer stands for that record.
            TPerson &party = drawerName ? m_drawer : m_payee;
            // The party record is reset to a bare name only when the text really differs from the
            // record's name.
            if (party.Name != document().value(code)) {
                party = TPerson{};
                party.Name = document().value(code);
            }
            partyNameEdited(drawerName);
        }
        if (drawerAccount || payeeAccount)
            accountEdited(drawerAccount);
        // Editing a province box refills the list of its paired city box.
        if (province)
            fillCities(*province);
    });
}

// Writes one document value into its control; codes without a control are ignored.
void BankBillForm::showValue(const QString &code)
{
    QWidget *w = control(code);
    if (!w)
        return;
    FlagGuard syncing(m_syncing, true);
    setControlText(w, document().value(code));
    // The remittance's issue date carries its time of day beside it.
    if (auto *date = qobject_cast<QDateTimeEdit *>(w); date && !qobject_cast<QDateEdit *>(w)) {
        // An empty or unreadable stored time leaves the control's time as it is.
        const QTime t = QTime::fromString(document().value(kIssueTimeCode), QStringLiteral("hh:mm"));
        if (t.isValid() && date->time() != t)
            date->setTime(t);
    }
}

// A code the document hides is hidden; a shown one is placed from the template cache only when the
// cache lists it. Either way the set of visible boxes changed, so the Enter chain is rebuilt.
void BankBillForm::showShown(const QString &code)
{
    QWidget *w = control(code);
    if (!w)
        return;
    if (!document().isShown(code))
        w->hide();
    else if (cacheShowsItem(cache(), code))
        setFormCtlPositionFromIni(code, cache(), this, false); // place only: no default value
    rebuildEntryChain();
}

void BankBillForm::refreshControls()
{
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it)
        showValue(it.value()->objectName());
    refreshCaption();
}

// Runs after a template layout has been applied. Free tick boxes join and are bound, the document
// learns which codes the template shows, an open amount entry follows its box, empty province
// lists are filled, and the document re-derives before the controls are refreshed, so they show
// the derived values.
void BankBillForm::layoutApplied(bool newTemplate)
{
    BillDocument &doc = document();
    // Free tick boxes of the template join the controls.
    for (QCheckBox *box : freeCheckBoxes())
        if (!m_controls.contains(box->objectName().toUpper())) {
            m_controls.insert(box->objectName().toUpper(), box);
            bindControl(box->objectName(), box);
        }
    // The template's defaults went into the controls and so into the document; what the
    // template shows is taken from its cache file, what the options hide stays hidden.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        const QString code = it.value()->objectName();
        doc.setTemplateShown(code, cacheShowsItem(cache(), code));
        if (!doc.isShown(code))
            it.value()->hide();
    }
    // An open entry is moved to its box's new geometry; with no target yet it goes over the
    // capitals.
    if (m_entry->isVisible()) {
        if (QWidget *box = control(m_entryTarget.isEmpty() ? kCapitalsBox : m_entryTarget))
            m_entry->setGeometry(box->geometry());
    }
    for (const ProvinceCityDef &pair : m_def.provinceBoxes)
        if (auto *box = qobject_cast<QComboBox *>(control(pair.province)); box && box->count() == 0)
            setListKeepingText(box, loadProvinces(context().db()));
    doc.derive();
    if (newTemplate)
        m_captionOverride.clear();
    refreshControls();
    rebuildEntryChain();
    // Switching to a new template marks the bill unsaved and clears the caption override.
    if (newTemplate)
        doc.setSaved(false);
}

// Matching ignores case; a kind without amount parts always gives false.
bool BankBillForm::isAmountBox(const QString &code) const
{
    for (const QString &part : m_def.amountParts)
        if (part.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns the first visible box among the amount parts, or, when the kind has none, among capitals
// and figures; nullptr when all are hidden.
QWidget *BankBillForm::amountBox() const
{
    QStringList codes{kCapitalsBox, kFiguresBox};
    if (!m_def.amountParts.isEmpty())
        codes = m_def.amountParts;
    for (const QString &code : codes)
        if (QWidget *w = control(code); w && !w->isHidden())
            return w;
    return nullptr;
}

// Rebuilds the order in which Enter moves through the boxes. Tick boxes and circles are left out.
// Derived boxes drop out too, unless they are the amount box, an amount part or a date; of these,
// only the figures box keeps click focus. The payee name, the due date and, for two lookup kinds,
// the drawer name are listed as handling Enter themselves, as eventFilter does for them.
void BankBillForm::rebuildEntryChain()
{
    const BillDocument &doc = document();
    QWidget *amount = amountBox();
    QList<QWidget *> boxes;
    for (const BillControlDef &def : m_def.controls) {
        if (def.type == BillControlType::Tick || def.type == BillControlType::Circle)
            continue;
        QWidget *w = control(def.code);
        if (!w)
            continue;
        if (doc.isDerived(def.code) && w != amount && !isAmountBox(def.code) && def.type != BillControlType::Date
            && def.type != BillControlType::DateTime) {
            // Derived boxes are written by the program; the other amount box opens the entry on a click.
            w->setFocusPolicy(def.code.compare(kFiguresBox, Qt::CaseInsensitive) == 0 ? Qt::ClickFocus : Qt::NoFocus);
            continue;
        }
        if (!w->isHidden())
            boxes << w;
    }
    QList<QWidget *> ownEnter;
    QStringList enterCodes{partyBox(false, PartyField::Name), m_def.dueDateCode};
    if (m_def.nameLookup == NameLookup::WholeParty || m_def.nameLookup == NameLookup::NameThenMnemonic)
        enterCodes << partyBox(true, PartyField::Name);
    for (const QString &code : enterCodes)
        if (QWidget *w = control(code))
            ownEnter << w;
    setEntryChain(readingOrder(boxes), ownEnter);
}

// ---------------------------------------------------------------------------------------------
// Opening

bool BankBillForm::open()
{
    {
        // Signals are blocked while the currency list is refilled, so moneyBoxChanged does not
        // fire for each new item.
        const QSignalBlocker block(m_moneyBox);
        m_moneyBox->clear();
        m_moneyBox->addItems(loadMoneyTypeList(context().db()));
    }
    // For kinds with recorded numbers, the number box lists the bill numbers still marked unused.
    if (m_def.recordedNumbers)
        setListKeepingText(qobject_cast<QComboBox *>(control(kNumberBox)),
                           TemplateCatalogue(context()).loadCheckNOList(m_def.table, kStatusUnused,
                                                                        QStringLiteral("票据编号")));
    // Messages are on by default; btPrintAndSaveClick turns them off for the length of its call.
    m_messages = true;
    // A running number of -1 means the bill has no stored row, so the first save inserts one.
    document().setRunningNo(-1);
    setSender(context().DefaultIssuer);
    setIssueDate(QDate::currentDate());
    // When no default template opens, the form reports failure before the bill is marked unsaved.
    if (!openDefaultTemplate())
        return false;
    document().setSaved(false);
    refreshCaption();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controls

QWidget *BankBillForm::control(const QString &code) const
{
    // Unknown codes, including an empty one, give nullptr.
    return m_controls.value(code.toUpper());
}

QString BankBillForm::text(const QString &code) const
{
    return document().value(code);
}

void BankBillForm::setText(const QString &code, const QString &value)
{
    // A code that is neither a control here nor a value the document holds is ignored, so kinds
    // lacking a box skip the write.
    if (!control(code) && !document().hasValue(code))
        return;
    document().setValue(code, value);
}

QCheckBox *BankBillForm::optionBox(const QString &name) const
{
    return m_options.value(name.toUpper());
}

QToolButton *BankBillForm::button(const QString &name) const
{
    return m_buttons.value(name.toUpper());
}

bool BankBillForm::isTicked(const QString &option, bool whenAbsent) const
{
    return document().option(option, whenAbsent);
}

int BankBillForm::runningNumber() const
{
    return document().runningNo();
}

bool BankBillForm::isSaved() const
{
    return document().isSaved();
}

bool BankBillForm::isHistory() const
{
    return document().isHistory();
}

const QString &BankBillForm::moneyName() const
{
    return document().moneyName();
}

Cents BankBillForm::amountCents() const
{
    return document().amount();
}

// ---------------------------------------------------------------------------------------------
// Amount

void BankBillForm::showAmountEntry(QWidget *box)
{
    // m_committing guards against re-entry: a refusal alert during a commit can move focus, and a
    // FocusIn on an amount box would otherwise land back here.
    if (!box || m_committing)
        return;
    // With amount parts, a total box only hands the typing on to the first part; the recursive
    // call ends there, because that box is itself a part.
    if (!m_def.amountParts.isEmpty() && !isAmountBox(box->objectName())) {
        // The totals are summed, never typed: the first amount takes the typing.
        if (QWidget *first = control(m_def.amountParts.first()); first && first != box) {
            commitAmount();
            showAmountEntry(first);
        }
        return;
    }
    // Moving between two amount parts commits the open one first; when that amount is refused, the
    // entry stays where it is.
    if (!m_entry->isHidden() && m_entryTarget.compare(box->objectName(), Qt::CaseInsensitive) != 0
        && !m_def.amountParts.isEmpty() && !commitAmount())
        return; // the amount typed in the other box is refused: it stays open
    // The text is loaded only when the entry opens; an entry already open keeps what the clerk has
    // typed.
    if (m_entry->isHidden()) {
        m_entryTarget = box->objectName();
        const Cents cents = isAmountBox(m_entryTarget) ? amountPart(document(), m_entryTarget) : document().amount();
        // An amount of zero shows as an empty entry rather than "0.00".
        m_entry->setText(cents == 0 ? QString() : formatAmount(cents, false));
    }
    m_entry->setGeometry(box->geometry());
    m_entry->show();
    m_entry->raise();
    m_entry->selectAll();
    m_entry->setFocus();
}

bool BankBillForm::commitAmount()
{
    // Nothing open, or a commit already under way, counts as success, so callers can always call
    // this before acting.
    if (m_committing || m_entry->isHidden())
        return true;
    FlagGuard committing(m_committing, true);
    const BillAmountCheck check = checkBillAmount(m_entry->text());
    const bool part = isAmountBox(m_entryTarget);
    if (check.status != BillAmountCheck::Ok) {
        // The entry stays open with what was typed; the bill keeps its last good amount.
        context().alert(check.status == BillAmountCheck::NotANumber ? kAmountNotANumber : kAmountOutOfRange,
                        part ? QStringLiteral("金额输入错误") : kAmountTitle);
        return false;
    }
    if (part) {
        // One of several amounts: the total of all must stay within the limit.
        if (!setAmountPart(m_def, document(), m_entryTarget, check.cents)) {
            context().alert(kAmountOutOfRange, kAmountTitle);
            return false;
        }
    } else {
        document().setAmount(check.cents);
    }
    // The entry is hidden only once the amount is accepted.
    m_entry->hide();
    return true;
}

// Sets the amount from text given by other code, with the same checks as typing. On a kind with
// parts A and B, "100" clears both and sets A to 10000 cents.
bool BankBillForm::setJEXX(const QString &text)
{
    const BillAmountCheck check = checkBillAmount(text);
    if (check.status != BillAmountCheck::Ok) {
        context().alert(check.status == BillAmountCheck::NotANumber ? kAmountNotANumber : kAmountOutOfRange,
                        kAmountTitle);
        return false;
    }
    if (!m_def.amountParts.isEmpty()) {
        // A bill of several amounts takes a given amount as its first one alone.
        for (const QString &part : m_def.amountParts)
            document().setValue(plainValueCode(part), {});
        setAmountPart(m_def, document(), m_def.amountParts.first(), check.cents);
    } else {
        document().setAmount(check.cents);
    }
    // An entry still open would otherwise put its old text back on the next commit.
    m_entry->hide();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Date and currency

void BankBillForm::setIssueDate(const QDate &date)
{
    document().setIssueDate(date);
}

QDate BankBillForm::issueDate() const
{
    return document().issueDate();
}

void BankBillForm::setMoneyName(const QString &name)
{
    // An empty name falls back to 人民币.
    const QString money = name.isEmpty() ? kRenminbi : name;
    const int index = m_moneyBox->findText(money);
    // A name missing from the list leaves the box unchanged, but the document still takes the name
    // and its code.
    if (index >= 0) {
        const QSignalBlocker block(m_moneyBox);
        m_moneyBox->setCurrentIndex(index);
    }
    document().setMoney(money, getMoneyCodeByName(context().db(), money));
}

QString BankBillForm::getMoneyCode()
{
    return document().moneyCode();
}

void BankBillForm::moneyBoxChanged(const QString &text)
{
    // The empty text the box reports while it is being cleared is ignored.
    if (!text.isEmpty())
        setMoneyName(text);
}

// ---------------------------------------------------------------------------------------------
// Parties

namespace {

// Maps a party field to its TPerson member, so the boxes of either party can be read and written
// through one loop.
QString TPerson::*personField(PartyField field)
{
    switch (field) {
    case PartyField::Name: return &TPerson::Name;
    case PartyField::Bank: return &TPerson::Bank;
    case PartyField::BankAcct: return &TPerson::BankAcct;
    case PartyField::BankAddr: return &TPerson::BankAddr;
    case PartyField::BankNo: return &TPerson::BankNo;
    case PartyField::Province: return &TPerson::Province;
    case PartyField::City: return &TPerson::City;
    case PartyField::Address: return &TPerson::Address;
    case PartyField::Country: return &TPerson::Country;
    case PartyField::Def1: return &TPerson::Def1;
    case PartyField::Def2: return &TPerson::Def2;
    case PartyField::Def3: return &TPerson::Def3;
    }
    return &TPerson::Name;
}

} // namespace

// Returns the code of the first box of that party bound to the field, or an empty code when the
// kind has none, for which control() then gives nullptr.
QString BankBillForm::partyBox(bool drawer, PartyField field) const
{
    for (const PartyBoxDef &box : drawer ? m_def.drawerBoxes : m_def.payeeBoxes)
        if (box.field == field)
            return box.code;
    return {};
}

// The record is stored first, then every box of that side is written from it, and the city list
// behind that side's province box is refilled.
void BankBillForm::fillParty(bool drawer, const TPerson &person)
{
    (drawer ? m_drawer : m_payee) = person;
    for (const PartyBoxDef &box : drawer ? m_def.drawerBoxes : m_def.payeeBoxes)
        setText(box.code, person.*personField(box.field));
    for (const ProvinceCityDef &pair : m_def.provinceBoxes)
        if (partyBox(drawer, PartyField::Province) == pair.province)
            fillCities(pair);
}

void BankBillForm::setSender(const std::optional<TPerson> &person)
{
    // nullopt fills an empty record, which clears all of the drawer's boxes.
    fillParty(true, person.value_or(TPerson{}));
}

void BankBillForm::setReceiver(const std::optional<TPerson> &person)
{
    fillParty(false, person.value_or(TPerson{}));
}

void BankBillForm::setInComp(const QString &name)
{
    // Only the name of the held payee record changes; its other fields stay as they were.
    m_payee.Name = name;
    setText(partyBox(false, PartyField::Name), name);
}

void BankBillForm::setYongTu(const QString &text)
{
    setText(kPurposeBox, text);
}

void BankBillForm::pickParty(const PartyCircleDef &circle)
{
    // The picker's answer goes straight to that side, so a nullopt answer clears the side's boxes.
    const std::optional<TPerson> person = context().fetchOnePerson(circle.partyType, circle.title);
    if (circle.drawer)
        setSender(person);
    else
        setReceiver(person);
}

void BankBillForm::drawerBoxLeft()
{
    partyNameLeft(true);
}

void BankBillForm::partyNameLeft(bool drawer)
{
    // Lookups are skipped while a bill is loading or while another form is filling this one, so
    // they do not overwrite the values given.
    if (document().isLoading() || m_outside)
        return;
    const QString name = text(partyBox(drawer, PartyField::Name)).trimmed();
    if (m_def.accountLookups) {
        // The party's accounts become the account box's list.
        QString error;
        const QStringList accounts = loadAccountsByCompany(context().db(), name, &error);
        // On a query error the account list is left as it was.
        if (error.isEmpty())
            setListKeepingText(qobject_cast<QComboBox *>(control(partyBox(drawer, PartyField::BankAcct))), accounts);
    }
    // Only the drawer, and only for the DrawerOnLeave lookup, is looked up on leaving its box.
    if (!drawer || m_def.nameLookup != NameLookup::DrawerOnLeave || name.isEmpty())
        return;
    QString error;
    const auto account = findDrawerAccount(context().db(), name, &error);
    if (!error.isEmpty()) {
        context().alert(QStringLiteral("查询出票人账户失败：") + error, QStringLiteral("错误"));
        return;
    }
    if (!account)
        return;
    setText(partyBox(true, PartyField::Bank), account->first);
    setText(partyBox(true, PartyField::BankAcct), account->second);
}

void BankBillForm::partyNameEdited(bool drawer)
{
    if (document().isLoading() || m_outside)
        return;
    const QString name = text(partyBox(drawer, PartyField::Name)).trimmed();
    if (name.isEmpty())
        return;
    // BankAndAccount fills bank and account from the name and passes no error pointer, so a failed
    // query simply fills nothing.
    if (m_def.nameLookup == NameLookup::BankAndAccount) {
        const auto account = findDrawerAccount(context().db(), name);
        if (!account)
            return;
        setText(partyBox(drawer, PartyField::Bank), account->first);
        setText(partyBox(drawer, PartyField::BankAcct), account->second);
    } else if (m_def.nameLookup == NameLookup::WholeParty) {
        QString error;
        const QStringList accounts = loadAccountsByCompany(context().db(), name, &error);
        if (error.isEmpty())
            setListKeepingText(qobject_cast<QComboBox *>(control(partyBox(drawer, PartyField::BankAcct))), accounts);
        // WholeParty also replaces the whole party with the address book's record of that exact
        // name.
        if (const auto person = findPersonByName(context().db(), name))
            fillParty(drawer, *person);
    }
}

void BankBillForm::accountEdited(bool drawer)
{
    if (!m_def.accountLookups || document().isLoading() || m_outside)
        return;
    const QString account = text(partyBox(drawer, PartyField::BankAcct)).trimmed();
    QString error;
    const QStringList banks = loadBankNamesByAccount(context().db(), account, &error);
    // An empty account yields an empty bank list without a query, and nothing changes.
    if (!error.isEmpty() || banks.isEmpty())
        return;
    if (banks.size() > 1) {
        // One account under two banks in the address book: which one is meant is unknown.
        context().alert(duplicateBankMessage(banks));
        return;
    }
    setText(partyBox(drawer, PartyField::Bank), banks.first());
}

void BankBillForm::partyNameChosen(bool drawer, const QString &name)
{
    if (document().isLoading() || m_outside)
        return;
    // On the DrawerOnLeave kind, picking a payee fills the whole receiver from the address book.
    if (!drawer && m_def.nameLookup == NameLookup::DrawerOnLeave) {
        payeeChosen(name);
        return;
    }
    if (m_def.nameLookup == NameLookup::NameThenMnemonic || m_def.nameLookup == NameLookup::WholeParty)
        if (const auto person = findPersonByName(context().db(), name))
            fillParty(drawer, *person);
}

void BankBillForm::partyNameEntered(bool drawer)
{
    const QString text = this->text(partyBox(drawer, PartyField::Name)).trimmed();
    if (text.isEmpty())
        return;
    std::optional<TPerson> person;
    // NameThenMnemonic tries the full name, then the input code; WholeParty looks the drawer up by
    // name and the payee by code; the other kinds look up only the payee, by code.
    switch (m_def.nameLookup) {
    case NameLookup::NameThenMnemonic:
        person = findPersonByName(context().db(), text);
        if (!person)
            person = findPersonByInputCode(context().db(), text);
        break;
    case NameLookup::WholeParty:
        person = drawer ? findPersonByName(context().db(), text) : findPersonByInputCode(context().db(), text);
        break;
    default:
        if (!drawer)
            person = findPersonByInputCode(context().db(), text);
        break;
    }
    if (person)
        fillParty(drawer, *person);
}

void BankBillForm::payeeChosen(const QString &name)
{
    // Unlike the other lookups, this one runs while m_outside is set; only loading stops it.
    if (document().isLoading())
        return;
    if (const auto person = findPersonByName(context().db(), name))
        setReceiver(person);
}

void BankBillForm::payeeEntered()
{
    partyNameEntered(false);
}

void BankBillForm::swapParties()
{
    // Both records are copied first, because setSender overwrites m_drawer before setReceiver
    // reads it.
    const TPerson drawer = m_drawer;
    const TPerson payee = m_payee;
    setSender(payee);
    setReceiver(drawer);
}

void BankBillForm::fillCities(const ProvinceCityDef &pair)
{
    setListKeepingText(qobject_cast<QComboBox *>(control(pair.city)),
                       loadCitysByProvince(context().db(), text(pair.province)));
}

void BankBillForm::fillPartyList(QComboBox *box, const QString &partyType)
{
    // The list is loaded only while empty, so later focus-ins keep it.
    if (box && box->count() == 0)
        setListKeepingText(box, loadCompanyList(context().db(), partyType));
}

void BankBillForm::btSaveSKRenClick()
{
    TPerson person;
    person.Name = text(partyBox(false, PartyField::Name));
    // Text equal to the payee placeholder is not taken as a name.
    if (person.Name == m_def.payeePlaceholder)
        person.Name.clear();
    person.AcountType = PersonKind::Counterparty;
    // An injected dialog, when set, replaces the default remember dialog.
    if (m_personDialog)
        m_personDialog(person);
    else
        rememberPartyInDialog(context(), this, &person);
}

void BankBillForm::setRememberPersonDialog(std::function<void(const TPerson &)> dialog)
{
    m_personDialog = std::move(dialog);
}

BankBillForm *BankBillForm::openDepositSlip()
{
    if (m_slipOpener)
        return m_slipOpener();
    // In the main window: the slip already open, else a new one beside this form.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *main = qobject_cast<Tfm_Main *>(w)) {
            if (QMdiArea *area = main->findChild<QMdiArea *>())
                for (QMdiSubWindow *sub : area->subWindowList())
                    if (auto *slip = qobject_cast<TfmCheckJZD *>(sub->widget()))
                        return slip;
            TfmCheckJZD *slip = TfmCheckJZD::create(context());
            if (slip)
                main->openChild(slip);
            return slip;
        }
    // Without a main window the slip opens as its own window and is deleted when closed.
    TfmCheckJZD *slip = TfmCheckJZD::create(context());
    if (slip) {
        slip->setAttribute(Qt::WA_DeleteOnClose);
        slip->show();
    }
    return slip;
}

BankBillForm *BankBillForm::transferToDepositSlip()
{
    // Refuses when the typed amount is refused. The slip gets the payee as receiver (held record,
    // address-book record, or bare name) with this form's bank and account on top, and the drawer
    // as sender, replaced by the address book's record of its account when there is one. Lookups
    // on the slip stay off until both parties are set; then currency, amount, date and, for
    // cheques, kind and number follow.
    if (!commitAmount())
        return nullptr;
    BankBillForm *slip = openDepositSlip();
    if (!slip)
        return nullptr;
    AppContext &ctx = context();
    slip->setOutsideFilling(true);

    // The payee: the record this form holds, else the address book's of that name.
    const QString payeeCode = partyBox(false, PartyField::Name);
    QString payeeName = text(payeeCode).trimmed();
    if (payeeName == m_def.payeePlaceholder)
        payeeName.clear();
    if (payeeName.isEmpty()) {
        slip->setReceiver(std::nullopt);
    } else {
        // The trimmed payee name is written back into this form's box.
        setText(payeeCode, payeeName);
        TPerson payee = m_payee;
        // When the held record belongs to another name, the address book's record of this name
        // replaces it here too; without one, the bare name is sent.
        if (payee.Name != payeeName) {
            if (const auto found = findPersonByName(ctx.db(), payeeName)) {
                payee = *found;
                m_payee = payee;
            } else {
                payee = TPerson{};
                payee.Name = payeeName;
            }
        }
        // What this form shows of the payee's bank goes over the record's.
        for (const PartyField f : {PartyField::Bank, PartyField::BankAcct})
            if (const QString code = partyBox(false, f); !code.isEmpty())
                payee.*personField(f) = text(code);
        slip->setReceiver(payee);
    }

    // The drawer: this form's, then the address book's record of its account.
    const QString bank = text(partyBox(true, PartyField::Bank)).trimmed();
    const QString account = text(partyBox(true, PartyField::BankAcct)).trimmed();
    TPerson drawer;
    drawer.Name = text(partyBox(true, PartyField::Name)).trimmed();
    drawer.Bank = bank;
    drawer.BankAcct = account;
    drawer.AcountType = PersonKind::Own;
    // The drawer is set from this form first; a record found by account then replaces it.
    slip->setSender(drawer);
    if (!account.isEmpty()) {
        if (const auto found = findPersonByAcct(ctx.db(), account)) {
            slip->setSender(*found);
            // A record whose bank differs from the typed one is still used, and both banks are
            // shown for checking.
            if (!bank.isEmpty() && bank != found->Bank)
                ctx.alert(QStringLiteral("账号(") + account
                          + QStringLiteral(")的银行信息与填写的不一致，请核对单位账户相应资料.") + u'\r' + found->Bank
                          + u'\r' + bank);
        } else if (ctx.alert(QStringLiteral("账号(") + account + QStringLiteral(")没有单位账户的保存记录，是否要添加"), kHint,
                             true)) {
            // After the clerk stores the account, it is looked up again and, when found, becomes
            // the slip's sender.
            if (m_personDialog)
                m_personDialog(drawer);
            else
                rememberPartyInDialog(ctx, this, &drawer);
            if (const auto stored = findPersonByAcct(ctx.db(), account))
                slip->setSender(*stored);
        }
    }

    slip->setOutsideFilling(false);
    slip->setMoneyName(moneyName());
    // Zero goes over as empty text, as the entry shows it.
    slip->setJEXX(amountCents() == 0 ? QString() : formatAmount(amountCents(), false));
    if (m_def.kind == BillKindName::Cheque) {
        slip->setText(QStringLiteral("zdPJZL"), m_def.kind);
        slip->setText(QStringLiteral("zdPJHM"), text(kNumberBox));
    }
    // The slip carries one enclosed bill.
    slip->setText(QStringLiteral("zdPJZS"), QStringLiteral("1"));
    slip->setIssueDate(issueDate());
    slip->show();
    slip->raise();
    return slip;
}

// ---------------------------------------------------------------------------------------------
// Dictionaries and recorded numbers

void BankBillForm::fillDictionary(const BillDictionaryDef &dictionary)
{
    // The list for the current template is tried first unless the dictionary is shared only; an
    // empty result falls back to the list stored under template id 0.
    TemplateCatalogue catalogue(context());
    QStringList values;
    if (!dictionary.sharedOnly)
        values = catalogue.loadDMListByName(dictionary.name, {currentTemplateId()});
    if (values.isEmpty())
        values = catalogue.loadDMListByName(dictionary.name, {0});
    setListKeepingText(qobject_cast<QComboBox *>(control(dictionary.code)), values);
    // The filled flag keeps eventFilter from reloading the list on every focus.
    m_dictionaryFilled.insert(dictionary.code.toUpper(), true);
}

void BankBillForm::clearDictionaryLists()
{
    for (const BillDictionaryDef &d : m_def.dictionaries) {
        // Lists are emptied and flags reset, so each dictionary reloads on its next focus.
        setListKeepingText(qobject_cast<QComboBox *>(control(d.code)), {});
        m_dictionaryFilled.insert(d.code.toUpper(), false);
    }
}

void BankBillForm::removeRecordedNumber(const QString &number)
{
    // Removes every item equal to the number, walking from the end so indices stay valid, and
    // keeps the text shown.
    auto *box = qobject_cast<QComboBox *>(control(kNumberBox));
    if (!box || number.isEmpty())
        return;
    const QSignalBlocker block(box);
    const QString shown = box->currentText();
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemText(i) == number)
            box->removeItem(i);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

// Copies the recorded row's fields into the boxes and takes its running number, so the next save
// edits that row instead of adding one; a different stored template is switched to when it exists.
void BankBillForm::recordedNumberChosen(const QString &number)
{
    if (document().isLoading())
        return;
    const auto row = findRecordedNumber(context().db(), m_def, number);
    if (!row)
        return;
    for (const auto &[column, code] : m_def.recordedNumberFields)
        setText(code, row->value(column).toString());
    document().setRunningNo(row->value(QStringLiteral("流水号")).toInt());
    const QString name = row->value(QStringLiteral("模板种类")).toString();
    // When the template switch succeeds, the caption is not refreshed here.
    if (!name.isEmpty() && name != cbFirstTypeName->currentText() && switchTemplate(name))
        return;
    refreshCaption();
}

// A name with no template id above 0 for this kind is refused; a known one is added to the
// template box if missing and then selected.
bool BankBillForm::switchTemplate(const QString &name)
{
    if (TemplateCatalogue(context()).loadCheckTypeIDByFirstAndLastName(m_def.kind, name) <= 0)
        return false;
    if (cbFirstTypeName->findText(name) < 0)
        cbFirstTypeName->addItem(name);
    return selectTemplate(name);
}

// ---------------------------------------------------------------------------------------------
// Options

void BankBillForm::optionToggled(const BillOptionDef &option, bool on)
{
    // The document re-derives what the option changes and hides or shows what it hides;
    // no value changes.
    document().setOption(option.name, on);
    // Each toggling of the swap option swaps drawer and payee again.
    if (!m_def.swapOption.isEmpty() && option.name == m_def.swapOption)
        swapParties();
}

// A TickedOnlyForOne option is ticked only for a stored "1"; the others are ticked unless the
// stored value is "0", so a missing value ticks them. Signals are blocked, so optionToggled does
// not run and the swap option swaps nothing; the document is told directly. The stored default
// currency is applied last, an empty one meaning 人民币.
void BankBillForm::applyTemplateOptions(const IniFile *cache)
{
    for (const BillOptionDef &option : m_def.options) {
        if (option.remember == OptionRemember::No)
            continue;
        QCheckBox *box = optionBox(option.name);
        const QString value = TemplateCatalogue::getInifCheckConfigByName(cache, option.name);
        const QSignalBlocker block(box);
        box->setChecked(option.remember == OptionRemember::TickedOnlyForOne ? value == u"1" : value != u"0");
        document().setOption(option.name, box->isChecked());
    }
    setMoneyName(TemplateCatalogue::getInifCheckConfigByName(cache, QStringLiteral("cfgDefaultMoney")));
}

// Stores every remembered option as "1" or "0", plus the current currency, in one transaction, so
// a failure stores none of them; the template cache file is rebuilt afterwards.
bool BankBillForm::btRmemberClick()
{
    AppContext &ctx = context();
    TemplateCatalogue catalogue(ctx);
    const int id = currentTemplateId();
    QString error;
    const bool stored = ctx.db().transaction(
        [&](QString *) {
            for (const BillOptionDef &option : m_def.options) {
                if (option.remember == OptionRemember::No)
                    continue;
                if (!catalogue.setCheckConfigByName(id, option.name,
                                                    isTicked(option.name, false) ? QStringLiteral("1")
                                                                                 : QStringLiteral("0")))
                    return false; // the failure has been shown
            }
            const QString money = m_moneyBox->currentText();
            // An empty currency is not stored, and that does not fail the transaction.
            return money.isEmpty() || catalogue.setCheckConfigByName(id, QStringLiteral("cfgDefaultMoney"), money);
        },
        &error);
    if (!stored) {
        // An empty error means the failure was already shown inside the transaction.
        if (!error.isEmpty())
            ctx.alert(QStringLiteral("记住选项失败：") + error, QStringLiteral("错误"));
        return false;
    }
    if (!catalogue.buildCheckIniFile(id, &error)) {
        ctx.alert(QStringLiteral("选项已保存，但模板缓存文件生成失败：") + error, QStringLiteral("错误"));
        return false;
    }
    ctx.alert(QStringLiteral("打印勾选及选项已记住！"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Caption

void BankBillForm::refreshCaption()
{
    // With kindCaption, the override or "kind（template）-ID=n" is shown and the note is left out;
    // otherwise the note follows in brackets, for example "kind(template)-ID=-1[note]".
    if (m_def.kindCaption) {
        setWindowTitle(!m_captionOverride.isEmpty() ? m_captionOverride
                                                    : m_def.kind + QStringLiteral("（") + cbFirstTypeName->currentText()
                                                          + QStringLiteral("）-ID=")
                                                          + QString::number(document().runningNo()));
        return;
    }
    QString caption = m_def.kind + u'(' + cbFirstTypeName->currentText() + QStringLiteral(")-ID=")
                      + QString::number(document().runningNo());
    if (!m_note.isEmpty())
        caption += u'[' + m_note + u']';
    setWindowTitle(caption);
}

void BankBillForm::refreshCopyButton()
{
    // Kinds that answer "复制" on a bill never stored keep the button on to say so.
    button(QStringLiteral("btSaveAs"))->setEnabled(isSaved() || !m_def.copyUnsavedMessage.isEmpty());
}

void BankBillForm::setNote(const QString &note)
{
    m_note = note;
    refreshCaption();
}

// ---------------------------------------------------------------------------------------------
// Saving and reopening

BankBillForm::SaveResult BankBillForm::Save()
{
    // Stores the bill. A history bill is offered as a new one, with the date offered up to today.
    // A bill already saved is refused; an unreadable due date stops the save. The outcome of
    // saveBankBill maps onto SaveResult, and on success the running number, flags, number list and
    // caption are updated.
    AppContext &ctx = context();
    BillDocument &doc = document();
    if (doc.isHistory()) {
        if (!ctx.alert(QStringLiteral("该单据来自历史单据，历史单据不能修改！\r另存为新单据吗？"),
                       QStringLiteral("单据保存"), true))
            return SaveResult::Declined;
        // -1 matches no stored row, so saveBankBill inserts a new one and leaves the history row
        // as it is.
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
    // The check runs only when the due box has text, its stored plain date does not read as
    // yyyy-MM-dd, and readDueDate cannot read the text against the issue date either.
    if (!m_def.dueDateCode.isEmpty() && !text(m_def.dueDateCode).trimmed().isEmpty()
        && !QDate::fromString(text(plainValueCode(m_def.dueDateCode)), QStringLiteral("yyyy-MM-dd")).isValid()
        && !readDueDate(text(m_def.dueDateCode), doc.issueDate())) {
        // A due date that reads as no date would be stored as none: the clerk mends it first.
        ctx.alert(kDueDateMessage);
        if (QWidget *box = control(m_def.dueDateCode); box && !box->isHidden())
            box->setFocus();
        return SaveResult::Failed;
    }
    const BillSaveResult r = saveBankBill(ctx.db(), m_def, doc.runningNo(), bankColumns(m_def, doc));
    if (r.outcome == BillSaveResult::Voided) {
        ctx.alert(m_def.voidedMessage, kHint);
        return SaveResult::Refused;
    }
    if (r.outcome == BillSaveResult::Failed) {
        ctx.alert(QStringLiteral("保存失败：") + r.error, QStringLiteral("错误"));
        ctx.DebugOutN(QStringLiteral("Save"), r.error);
        return SaveResult::Failed;
    }
    doc.setRunningNo(r.runningNo);
    // While messages are off the success alert is skipped, and with it the clearing of the history
    // flag.
    if (m_messages) {
        ctx.alert(r.outcome == BillSaveResult::Edited ? m_def.savedEditMessage : m_def.savedNewMessage, kHint);
        doc.setHistory(false);
    }
    // The number just stored leaves the list of unused recorded numbers.
    removeRecordedNumber(text(kNumberBox));
    doc.setSaved(true);
    m_captionOverride.clear();
    refreshCaption();
    return SaveResult::Saved;
}

BankBillForm::SaveResult BankBillForm::btSaveCheckClick()
{
    // A refused amount, a history bill and an already-saved bill all stop before Save; Unchanged
    // means there was nothing to store.
    if (!commitAmount())
        return SaveResult::Refused;
    if (isHistory()) {
        context().alert(QStringLiteral("历史单据不能保存，请点击[复制]后,再保存为新单据！"));
        return SaveResult::Refused;
    }
    if (isSaved()) {
        context().alert(QStringLiteral("没有改动,无需保存~"));
        return SaveResult::Unchanged;
    }
    const SaveResult r = Save();
    refreshCopyButton();
    // Messages are switched back on after every save; a surrounding FlagGuard still restores its
    // own value when it ends.
    m_messages = true;
    return r;
}

// Shows a stored bill, or an empty one when number is 0 or less. Values are written under a
// Loading guard, so party and number lookups stay quiet.
void BankBillForm::BrowseOldCheck(const QString &templateName, int number)
{
    BillDocument &doc = document();
    m_entry->hide();
    {
        BillDocument::Loading loading(doc);
        doc.setRunningNo(number);
        doc.setHistory(false);
        doc.setVoided(false);
        if (!templateName.isEmpty() && templateName != cbFirstTypeName->currentText())
            switchTemplate(templateName);
        if (number > 0) {
            QString error;
            const auto row = loadBankBill(context().db(), m_def, number, &error);
            // A failed read leaves the running number at -1, so a later save cannot overwrite the
            // stored bill with what is on screen.
            if (!error.isEmpty()) {
                // Nothing of the stored bill is on screen: it must not be saved over.
                doc.setRunningNo(-1);
                context().alert(QStringLiteral("调出历史数据失败！"));
            } else if (row) {
                // The currency first, so that the amount renders in it.
                for (const BillColumnDef &c : m_def.columns)
                    if (c.source == ColumnSource::Currency)
                        setMoneyName(row->value(c.column).toString());
                loadBankColumns(m_def, doc, *row);
            }
        }
    }
    // The bill counts as saved exactly when the document marks it as history.
    doc.setSaved(doc.isHistory());
    m_captionOverride.clear();
    setNote(isHistory() ? QStringLiteral("历史") : m_def.reopenedNewNote);
    refreshCopyButton();
    // Inside an MDI area the sub-window is shown and made active before the form is raised.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    show();
    raise();
}

// ---------------------------------------------------------------------------------------------
// New and copy

void BankBillForm::btNewCheckClick()
{
    // Clears the codes the kind lists; clearing the payee name also drops the held payee record.
    // The amount and date are reset when the kind asks, and the caption reads "新<kind>-ID=-1" on
    // kinds with kindCaption.
    BillDocument &doc = document();
    m_entry->hide(); // a new bill starts from its own amount
    doc.setRunningNo(-1);
    const QString payeeName = partyBox(false, PartyField::Name);
    for (const QString &code : m_def.newClears) {
        if (code == payeeName)
            m_payee = TPerson{};
        setText(code, {});
    }
    if (m_def.newClearsAmount) {
        for (const QString &part : m_def.amountParts)
            setText(plainValueCode(part), {});
        doc.setAmount(0);
    }
    if (m_def.newResetsDate)
        doc.setIssueDate(QDate::currentDate());
    doc.setSaved(false);
    doc.setHistory(false);
    doc.setVoided(false);
    refreshCopyButton();
    m_captionOverride = m_def.kindCaption ? u'新' + m_def.kind + QStringLiteral("-ID=-1") : QString();
    setNote(m_def.newNote);
}

// Only a stored bill can be copied: the copy drops its running number and bill number, so the next
// save inserts a new row.
void BankBillForm::btSaveAsClick()
{
    if (!commitAmount())
        return;
    BillDocument &doc = document();
    if (doc.runningNo() == -1) {
        if (!m_def.copyUnsavedMessage.isEmpty())
            context().alert(m_def.copyUnsavedMessage);
        return;
    }
    doc.setHistory(false);
    doc.setVoided(false);
    doc.setRunningNo(-1);
    setText(kNumberBox, {});
    doc.setSaved(false);
    m_captionOverride = m_def.kindCaption ? m_def.copyNote : QString();
    setNote(m_def.copyNote);
}

// ---------------------------------------------------------------------------------------------
// Printing

void BankBillForm::setPrintSurface(PrintSurface *surface)
{
    // A given surface replaces the printer; ensurePrinter then leaves it in place.
    m_givenSurface = surface;
    if (surface)
        BillFormBase::setPrintSurface(surface);
}

// The printer surface is rebuilt only when the chosen printer name changed since it was last made.
void BankBillForm::ensurePrinter()
{
    if (m_givenSurface)
        return;
    const QString name = context().CurrentPrinterName;
    if (!m_printer || name != m_printerName) {
        m_printer = std::make_unique<PrinterSurface>(name);
        m_printerName = name;
    }
    BillFormBase::setPrintSurface(m_printer.get());
}

BillValues BankBillForm::printValues() const
{
    return bankPrintValues(m_def, document());
}

// With no printer and no missing printer name, only PDF output is offered and false is returned.
// When the print is refused and the template name is blank, the template box is shown so one can
// be chosen. True only when the bill was printed.
bool BankBillForm::printOnce(int copies)
{
    if (!commitAmount())
        return false;
    ensurePrinter();
    PrintSurface &surface = printEngine().surface();
    if (!surface.hasPrinter() && surface.missingPrinterName().isEmpty()) {
        // No printer at all: the bill can still be tried, archived or mailed as a PDF. It does
        // not count as printed, so nothing is recorded as issued.
        if (context().alert(QStringLiteral("你需要安装打印机才能打印！\r要把这张票据打印到PDF文件吗？"),
                            QStringLiteral("没有打印机"), true))
            btPrintPdfClick();
        return false;
    }
    BillPrintRequest request;
    request.kind = m_def.kind;
    request.templateId = currentTemplateId();
    request.templateName = cbFirstTypeName->currentText();
    request.copies = copies;
    request.values = printValues();
    const BillPrintOutcome outcome = printBill(context(), printEngine(), request);
    if (outcome == BillPrintOutcome::Refused && request.templateName.trimmed().isEmpty())
        cbFirstTypeName->show();
    return outcome == BillPrintOutcome::Printed;
}

bool BankBillForm::btPrint1Click()
{
    // The button stays disabled while the print runs, so a second click cannot start another.
    DisabledButtons busy{button(QStringLiteral("btPrint1"))};
    return printOnce(1);
}

// Prints with messages off, saves only what was printed, then clears the number list and turns the
// bill into an unsaved copy ready for the next one. refreshCopyButton recomputes the copy button
// after it was disabled.
void BankBillForm::btPrintAndSaveClick()
{
    if (!commitAmount())
        return;
    FlagGuard quiet(m_messages, false);
    DisabledButtons busy{button(QStringLiteral("btPrintAndSave"))};
    // Only a bill that went to the printer is stored and turned into the next one.
    if (!btPrint1Click())
        return;
    const SaveResult saved = btSaveCheckClick();
    // Unchanged means the printed bill was already stored, which counts as success.
    if (saved != SaveResult::Saved && saved != SaveResult::Unchanged) {
        // The paper is printed but the bill is not in the history: keep it on screen as it is.
        context().alert(QStringLiteral("票据已经打印，但没有保存成功，该票据没有记录到历史中！\r请检查后再点击【保存】。"),
                        QStringLiteral("错误"));
        return;
    }
    if (auto *number = qobject_cast<QComboBox *>(control(kNumberBox))) {
        const QSignalBlocker block(number);
        number->clear();
        number->clearEditText();
    }
    btSaveAsClick();
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
    refreshCopyButton();
}

// Asks for a count: blank cancels, non-numbers and counts below 1 are refused, counts above
// kMaxCopies are cut to it, and more than 10 needs a confirmation. All three print buttons stay
// disabled while printing.
void BankBillForm::btMultiPrintFClick()
{
    if (!commitAmount())
        return;
    const QString answer =
        context().giveMeAnValue(QStringLiteral("输入重复打印的张数"), QStringLiteral("1"), QStringLiteral("INTEGER"));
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
    if (copies > 10
        && !context().alert(QStringLiteral("确定要重复打印") + QString::number(copies) + QStringLiteral("张吗？"),
                            QStringLiteral("重复打印"), true))
        return;
    DisabledButtons busy{button(QStringLiteral("btPrint1")), button(QStringLiteral("btPrintAndSave")),
                         button(QStringLiteral("btMultiPrintF"))};
    printOnce(copies);
}

// ---------------------------------------------------------------------------------------------
// Events

void BankBillForm::pictureClicked()
{
    // Focus moves to the date, else the template box, else the print button, and only then is the
    // amount committed.
    QWidget *date = control(kDatePicker);
    if (date && !date->isHidden())
        date->setFocus();
    else if (!cbFirstTypeName->isHidden())
        cbFirstTypeName->setFocus();
    else if (QToolButton *print = button(QStringLiteral("btPrint1")))
        print->setFocus();
    commitAmount();
}

// Runs the command through the first Tfm_Main among the parent widgets; without one it shows the
// not-available message and returns false.
bool BankBillForm::runMainCommand(const QString &name)
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *main = qobject_cast<Tfm_Main *>(w)) {
            main->runCommand(name);
            return true;
        }
    context().alert(Tfm_Main::notAvailableMessage());
    return false;
}

void BankBillForm::closeEvent(QCloseEvent *event)
{
    if (!commitAmount()) {
        event->ignore(); // the amount typed is refused: the clerk mends it first
        return;
    }
    // Only an unsaved bill with a non-zero amount is asked about. Declining closes it; only a
    // Failed save keeps the form open, while Refused or Declined still closes.
    if (!isSaved() && document().amount() != 0
        && context().alert(m_def.closeQuestion, QStringLiteral("关闭票据"), true) && Save() == SaveResult::Failed) {
        // The clerk asked for the bill to be kept and it could not be: the form stays open.
        event->ignore();
        return;
    }
    BillFormBase::closeEvent(event);
}

// The amount entry is handled first, then the picture, the amount boxes, double clicks, the due
// date, the party names, and finally lazy list filling on focus.
bool BankBillForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_entry) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter and Tab commit and move on from the box just typed into; the key is consumed
            // even when the amount is refused, so the entry keeps focus.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) {
                if (commitAmount()) {
                    QWidget *from = isAmountBox(m_entryTarget) ? control(m_entryTarget) : amountBox();
                    focusNextEntry(from);
                }
                return true;
            }
            const QString typed = key->text();
            const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            // Only printable characters typed without Ctrl, Alt or Meta are tested: "A" or "-" is
            // refused, "5" passes, and Ctrl+A passes untested.
            if (!command && !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7f
                && amountKeyRefused(typed.at(0))) {
                context().alert(kAmountKeyRefused);
                return true;
            }
        } else if (type == QEvent::FocusOut && !m_entry->isHidden()) {
            // Leaving the entry commits; a refused amount keeps it open.
            commitAmount();
        }
        return false;
    }
    if (watched == bgImage) {
        if (type == QEvent::MouseButtonPress)
            pictureClicked();
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    const QString code = widget ? widget->objectName() : QString();
    // The amount boxes open the entry on focus or mouse press, and the event still goes on to the
    // box.
    if (widget && (widget == control(kCapitalsBox) || widget == control(kFiguresBox) || isAmountBox(code)
                   || (!code.isEmpty() && (code == m_def.totalFigures || code == m_def.totalCapitals)))) {
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress)
            showAmountEntry(widget);
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        // Double clicks reach this filter only from the party, account and purpose line edits,
        // which then select all their text.
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            edit->selectAll();
            return true;
        }
    }
    const bool enter = type == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                                                    || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
    // Losing focus to a popup, such as the box's own drop-down list, does not count as leaving.
    const bool left = type == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
    if (widget && widget == control(m_def.dueDateCode)) {
        if (enter) {
            // Enter moves on only when the due date was accepted; either way the key is consumed.
            if (dueDateEntered())
                focusNextEntry(widget);
            return true;
        }
        if (left)
            dueDateEntered();
        return false;
    }
    for (const bool drawer : {false, true}) {
        if (!widget || widget != control(partyBox(drawer, PartyField::Name)))
            continue;
        // Enter on the payee name is always handled here, on the drawer name only for the two
        // lookups listed among the boxes handling Enter themselves in rebuildEntryChain.
        if (enter && (!drawer || m_def.nameLookup == NameLookup::WholeParty
                      || m_def.nameLookup == NameLookup::NameThenMnemonic)) {
            partyNameEntered(drawer);
            focusNextEntry(widget);
            return true;
        }
        if (type == QEvent::FocusIn)
            fillPartyList(qobject_cast<QComboBox *>(widget), drawer ? PersonKind::Own : PersonKind::Counterparty);
        else if (left)
            partyNameLeft(drawer);
        return false;
    }
    if (type == QEvent::FocusIn) {
        // Each dictionary is loaded on its first focus only.
        for (const BillDictionaryDef &d : m_def.dictionaries)
            if (widget == control(d.code) && !m_dictionaryFilled.value(d.code.toUpper()))
                fillDictionary(d);
        for (const ProvinceCityDef &pair : m_def.provinceBoxes) {
            if (widget == control(pair.province)) {
                if (auto *box = qobject_cast<QComboBox *>(widget); box && box->count() == 0)
                    setListKeepingText(box, loadProvinces(context().db()));
            } else if (widget == control(pair.city)) {
                // The city list is refilled on every focus, from whatever the province box holds.
                fillCities(pair);
            }
        }
    }
    return false;
}

bool BankBillForm::dueDateEntered()
{
    // The guard stops re-entry when the alert or the focus change below fires another FocusOut; a
    // kind without a due date always passes.
    if (m_checkingDueDate || m_def.dueDateCode.isEmpty())
        return true;
    FlagGuard checking(m_checkingDueDate, true);
    if (applyDueDate(m_def, document()))
        return true;
    // The box keeps the text; the clerk mends it.
    context().alert(kDueDateMessage);
    if (QWidget *box = control(m_def.dueDateCode); box && !box->isHidden())
        box->setFocus();
    return false;
}

std::function<void(BankBillForm &)> &BankBillForm::batchHandler()
{
    // One function-local handler is shared by every form; it stays empty until some code assigns
    // it.
    static std::function<void(BankBillForm &)> handler;
    return handler;
}

} // namespace quillet
