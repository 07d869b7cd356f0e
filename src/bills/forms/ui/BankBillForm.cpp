#include "BankBillForm.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BillAmount.h"

#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Lookups.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"
#include "express/persons/ui/AddressBook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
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
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Calls `changed` whenever the control's value changes.
void onChange(QWidget *w, QObject *context, const std::function<void()> &changed)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        QObject::connect(edit, &QLineEdit::textChanged, context, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        QObject::connect(combo, &QComboBox::editTextChanged, context, changed);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        QObject::connect(memo, &QPlainTextEdit::textChanged, context, changed);
    else if (auto *date = qobject_cast<QDateEdit *>(w))
        QObject::connect(date, &QDateEdit::dateChanged, context, changed);
    else if (auto *box = qobject_cast<QCheckBox *>(w))
        QObject::connect(box, &QCheckBox::toggled, context, changed);
}

// Sets a flag for the length of a scope.
class FlagGuard {
public:
    FlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// Disables buttons for the length of a scope.
class DisabledButtons {
public:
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

BankBillForm::BankBillForm(AppContext &ctx, const BankBillKind &kind, QWidget *parent)
    : BillFormBase(ctx, kind.kind, kind.formName, parent), m_def(kind)
{
    buildControls();
    buildOptionBar();
    buildCommands();
    wireControls();
    connect(this, &BillFormBase::templateLaidOut, this, [this] {
        for (QCheckBox *box : freeCheckBoxes())
            if (!m_controls.contains(box->objectName().toUpper())) {
                m_controls.insert(box->objectName().toUpper(), box);
                connect(box, &QCheckBox::toggled, this, [this] { markChanged(); });
            }
        markChanged();
        refreshCaption();
    });
}

BankBillForm::~BankBillForm() = default;

// ---------------------------------------------------------------------------------------------
// Building the form

void BankBillForm::buildControls()
{
    for (const BillControlDef &def : m_def.controls) {
        QWidget *w = nullptr;
        switch (def.type) {
        case BillControlType::Edit:
            w = new QLineEdit(panelImgBg);
            break;
        case BillControlType::Combo: {
            auto *combo = new QComboBox(panelImgBg);
            combo->setEditable(true);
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
        case BillControlType::Tick:
            w = new QCheckBox(panelImgBg);
            break;
        case BillControlType::Circle: {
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
        m_controls.insert(def.code.toUpper(), w);
    }
    if (auto *payee = qobject_cast<QComboBox *>(control(kPayeeBox)))
        payee->lineEdit()->setPlaceholderText(m_def.payeePlaceholder);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int lines = partyDropDownLines(screen->geometry().height());
        for (const QString &code : {kPayeeBox, kDrawerBox})
            if (auto *box = qobject_cast<QComboBox *>(control(code)))
                box->setMaxVisibleItems(lines);
    }

    // The amount entry: laid over the capitals or the figures while the clerk types.
    m_entry = new QLineEdit(panelImgBg);
    m_entry->setObjectName(QStringLiteral("inputJEXX"));
    m_entry->setToolTip(QStringLiteral("金额大写(只需输入小写,回车自动转换大写),"));
    m_entry->hide();
}

void BankBillForm::buildOptionBar()
{
    auto *layout = new QHBoxLayout(shortbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Eleven options, the currency and the remember button share one bar as wide as the
    // picture: a small font, tick boxes close to their captions.
    shortbar->setStyleSheet(QStringLiteral("* { font-size: 10px; } QCheckBox { spacing: 0px; }"));

    m_moneyBox = new QComboBox(shortbar);
    m_moneyBox->setObjectName(QStringLiteral("cfgMoneyType"));
    m_moneyBox->setFixedWidth(56);
    layout->addWidget(m_moneyBox);
    for (const BillOptionDef &option : m_def.options) {
        auto *box = new QCheckBox(option.caption, shortbar);
        box->setObjectName(option.name);
        if (!option.hint.isEmpty())
            box->setToolTip(option.hint);
        layout->addWidget(box);
        m_options.insert(option.name.toUpper(), box);
        connect(box, &QCheckBox::toggled, this, [this, &option](bool on) { optionToggled(option, on); });
    }
    auto *remember = new QToolButton(shortbar);
    remember->setObjectName(QStringLiteral("btRmember"));
    remember->setText(m_def.rememberCaption);
    remember->setAutoRaise(true);
    layout->addWidget(remember);
    layout->addStretch(1);
    m_buttons.insert(remember->objectName().toUpper(), remember);
    connect(remember, &QToolButton::clicked, this, [this] { btRmemberClick(); });
    connect(m_moneyBox, &QComboBox::currentTextChanged, this, &BankBillForm::moneyBoxChanged);
}

QToolButton *BankBillForm::addCommand(const QString &name, const QString &caption, const QString &hint,
                                      const std::function<void()> &action)
{
    auto *b = new QToolButton(toolBarCheck);
    b->setObjectName(name);
    b->setText(caption);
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
        if (runMainCommand(QStringLiteral("nDesign")))
            reloadLayout();
    });
    addCommand(QStringLiteral("btSaveSKRen"), QStringLiteral("存收款人"), {}, [this] { btSaveSKRenClick(); });
    if (m_def.depositSlipTransfer)
        addCommand(QStringLiteral("bt2CheckJZD"), QStringLiteral("转进账单(&T)"), {}, [this] { transferToDepositSlip(); });
    addCommand(QStringLiteral("btOpenCheck"), QStringLiteral("打开(&O)"), QStringLiteral("打开历史保存的单据"),
               [this] { runMainCommand(m_def.historyCommand); });
    addCommand(QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"), QStringLiteral("重填一张新单"),
               [this] { btNewCheckClick(); });
    addCommand(QStringLiteral("btSaveAs"), QStringLiteral("复制(&C)"), QStringLiteral("将保存过的单据复制为一张新单~"),
               [this] { btSaveAsClick(); })
        ->setEnabled(false);
    addCommand(QStringLiteral("btSaveCheck"), QStringLiteral("保存(&S)"), {}, [this] { btSaveCheckClick(); });
    addCommand(QStringLiteral("btPrint1"), QStringLiteral("单张打印(&P)"), QStringLiteral("打印一张当前填写的单子"),
               [this] { btPrint1Click(); });
    addCommand(QStringLiteral("btPrintAndSave"), QStringLiteral("打印并保存"),
               QStringLiteral("打印一张当前填写的单子并保存"), [this] { btPrintAndSaveClick(); });
    addCommand(QStringLiteral("btMultiPrintF"), QStringLiteral("重复打印"), QStringLiteral("重复打印多份当前填写的票据"),
               [this] { btMultiPrintFClick(); });
    addCommand(QStringLiteral("btClose"), QStringLiteral("关闭&C"), {}, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
}

void BankBillForm::wireControls()
{
    // Every stored field: a change makes the bill unsaved.
    for (const BillColumnDef &column : m_def.columns)
        if (column.source == ColumnSource::Control)
            onChange(control(column.code), this, [this] { markChanged(); });
    for (const BillControlDef &def : m_def.controls)
        if (def.type == BillControlType::Tick)
            onChange(control(def.code), this, [this] { markChanged(); });
    for (const StubCopyDef &copy : m_def.stubCopies) {
        const QString to = copy.to;
        QWidget *from = control(copy.from);
        onChange(from, this, [this, from, to] { setText(to, text(from->objectName())); });
    }
    if (auto *date = qobject_cast<QDateEdit *>(control(kDatePicker)))
        connect(date, &QDateEdit::dateChanged, this, [this] {
            renderDate();
            markChanged();
        });

    connect(m_entry, &QLineEdit::textChanged, this, [this](const QString &raw) {
        if (!m_committing)
            setText(kFiguresBox, raw);
    });
    m_entry->installEventFilter(this);
    for (const QString &code : {kCapitalsBox, kFiguresBox})
        if (QWidget *box = control(code))
            box->installEventFilter(this);
    bgImage->installEventFilter(this);

    if (auto *payee = qobject_cast<QComboBox *>(control(kPayeeBox))) {
        connect(payee, &QComboBox::editTextChanged, this, &BankBillForm::setInComp);
        connect(payee, &QComboBox::textActivated, this, &BankBillForm::payeeChosen);
        payee->installEventFilter(this);
    }
    if (QWidget *drawer = control(kDrawerBox))
        drawer->installEventFilter(this);
    if (auto *number = qobject_cast<QComboBox *>(control(kNumberBox)))
        connect(number, &QComboBox::textActivated, this, &BankBillForm::recordedNumberChosen);
    for (const BillDictionaryDef &d : m_def.dictionaries)
        if (QWidget *box = control(d.code))
            box->installEventFilter(this);
    // A double click selects the whole text of the party, account and purpose boxes.
    for (const QString &code : {kDrawerBox, kPayeeBox, kAccountBox, kPurposeBox})
        if (auto *combo = qobject_cast<QComboBox *>(control(code)))
            combo->lineEdit()->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Opening

bool BankBillForm::open()
{
    {
        const QSignalBlocker block(m_moneyBox);
        m_moneyBox->clear();
        m_moneyBox->addItems(loadMoneyTypeList(context().db()));
    }
    if (m_def.recordedNumbers)
        setListKeepingText(qobject_cast<QComboBox *>(control(kNumberBox)),
                           TemplateCatalogue(context()).loadCheckNOList(m_def.table, kStatusUnused,
                                                                        QStringLiteral("票据编号")));
    m_messages = true;
    m_runningNo = -1;
    setSender(context().DefaultIssuer);
    setIssueDate(QDate::currentDate());
    if (!openDefaultTemplate())
        return false;
    m_saved = false;
    refreshCaption();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controls

QWidget *BankBillForm::control(const QString &code) const
{
    return m_controls.value(code.toUpper());
}

QString BankBillForm::text(const QString &code) const
{
    QWidget *w = control(code);
    if (auto *date = qobject_cast<QDateEdit *>(w))
        return date->date().toString(QStringLiteral("yyyy-MM-dd"));
    return controlText(w).value_or(QString());
}

void BankBillForm::setText(const QString &code, const QString &value)
{
    QWidget *w = control(code);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->currentText() != value)
            combo->setEditText(value);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        if (memo->toPlainText() != value)
            memo->setPlainText(value);
    } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
        const QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            date->setDate(d);
    }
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
    const QCheckBox *box = optionBox(option);
    return box ? box->isChecked() : whenAbsent;
}

void BankBillForm::markChanged()
{
    if (!m_loading)
        m_saved = false;
}

// ---------------------------------------------------------------------------------------------
// Amount

void BankBillForm::showAmountEntry(QWidget *box)
{
    if (!box || m_committing)
        return;
    m_entry->setGeometry(box->geometry());
    m_entry->show();
    m_entry->raise();
    m_entry->selectAll();
    m_entry->setFocus();
}

void BankBillForm::commitAmount()
{
    if (m_committing)
        return;
    FlagGuard committing(m_committing, true);
    const QString cleaned = normalizeAmountText(m_entry->text());
    m_entry->setText(cleaned);
    setJEXX(cleaned);
    m_entry->hide();
}

void BankBillForm::setJEXX(const QString &text)
{
    const BillAmountCheck check = checkBillAmount(text);
    if (check.status != BillAmountCheck::Ok) {
        context().alert(check.status == BillAmountCheck::NotANumber ? kAmountNotANumber : kAmountOutOfRange,
                        kAmountTitle);
        renderAmount(); // what was shown stays
        return;
    }
    if (check.cents != m_cents) {
        m_cents = check.cents;
        markChanged();
    }
    renderAmount();
}

void BankBillForm::renderAmount()
{
    const QStringList &boxes = digitBoxCodes();
    if (m_cents == 0) {
        {
            FlagGuard committing(m_committing, true);
            m_entry->clear();
        }
        for (const QString &code : {kCapitalsBox, kFiguresBox, kStubFiguresBox})
            setText(code, {});
        for (const QString &code : boxes)
            setText(code, {});
        return;
    }
    const QString code = getMoneyCode();
    const QString figures =
        amountFigures(m_cents, code, isTicked(QStringLiteral("cfgJEXXWithMoneyCode"), true));
    setText(kFiguresBox, figures);
    setText(kStubFiguresBox, figures);
    const QStringList digits =
        amountDigitBoxes(m_cents, isTicked(QStringLiteral("cfgNoPrtSheep"), false) ? QString() : code);
    for (int i = 0; i < boxes.size(); ++i)
        setText(boxes[i], digits[i]);
    setText(kCapitalsBox, amountCapitals(m_cents, m_moneyName, isTicked(QStringLiteral("cfgJEDXWithMoneyName"), true),
                                         isTicked(QStringLiteral("cfgJEDXRMBChecked"), false)));
}

// ---------------------------------------------------------------------------------------------
// Date and currency

void BankBillForm::setIssueDate(const QDate &date)
{
    if (auto *picker = qobject_cast<QDateEdit *>(control(kDatePicker))) {
        if (picker->date() != date)
            picker->setDate(date); // renders through dateChanged
        else
            renderDate();
    }
}

QDate BankBillForm::issueDate() const
{
    if (auto *picker = qobject_cast<QDateEdit *>(control(kDatePicker)))
        return picker->date();
    return QDate::currentDate();
}

void BankBillForm::renderDate()
{
    const BillDateTexts t = billDateTexts(issueDate(), isTicked(QStringLiteral("cfgDateChinese"), false),
                                          isTicked(QStringLiteral("cfgMiniYear"), false));
    setText(QStringLiteral("zdNian"), t.year);
    setText(QStringLiteral("zdYue"), t.month);
    setText(QStringLiteral("zdRi"), t.day);
    setText(QStringLiteral("cgNian"), t.stubYear);
    setText(QStringLiteral("cgYue"), t.stubMonth);
    setText(QStringLiteral("cgRi"), t.stubDay);
    setText(QStringLiteral("zdNianYueRi"), t.iso);
}

void BankBillForm::setMoneyName(const QString &name)
{
    m_moneyName = name.isEmpty() ? kRenminbi : name;
    m_moneyCode.clear();
    const int index = m_moneyBox->findText(m_moneyName);
    if (index >= 0) {
        const QSignalBlocker block(m_moneyBox);
        m_moneyBox->setCurrentIndex(index);
    }
}

QString BankBillForm::getMoneyCode()
{
    if (m_moneyCode.isEmpty()) {
        const int index = m_moneyBox->findText(m_moneyName);
        if (index >= 0) {
            const QSignalBlocker block(m_moneyBox);
            m_moneyBox->setCurrentIndex(index);
        }
        m_moneyCode = getMoneyCodeByName(context().db(), m_moneyName);
    }
    return m_moneyCode;
}

void BankBillForm::moneyBoxChanged(const QString &text)
{
    if (text != m_moneyName) {
        m_moneyName = text;
        m_moneyCode.clear();
        markChanged();
    }
    commitAmount();
}

// ---------------------------------------------------------------------------------------------
// Parties

void BankBillForm::setSender(const std::optional<TPerson> &person)
{
    m_drawer = person.value_or(TPerson{});
    setText(kDrawerBox, m_drawer.Name);
    setText(kBankBox, m_drawer.Bank);
    setText(kAccountBox, m_drawer.BankAcct);
}

void BankBillForm::setReceiver(const std::optional<TPerson> &person)
{
    m_payee = person.value_or(TPerson{});
    const QString name = m_payee.Name;
    setText(kPayeeBox, name);
    setText(kPayeeStub, name);
}

void BankBillForm::setInComp(const QString &name)
{
    m_payee.Name = name;
    setText(kPayeeStub, name);
}

void BankBillForm::setYongTu(const QString &text)
{
    setText(kPurposeBox, text);
}

void BankBillForm::pickParty(const PartyCircleDef &circle)
{
    const std::optional<TPerson> person = context().fetchOnePerson(circle.partyType, circle.title);
    if (circle.drawer)
        setSender(person);
    else
        setReceiver(person);
}

void BankBillForm::drawerBoxLeft()
{
    if (m_loading)
        return;
    markChanged();
    const QString name = text(kDrawerBox).trimmed();
    if (name.isEmpty())
        return;
    const auto rows = context().db().records(
        QStringLiteral("select 开户银行,开户行账号 from CKPersonalInfoTable where trim(全称)=? order by 全称,ID limit 1"),
        {name});
    if (rows.isEmpty())
        return;
    setText(kBankBox, rows.first().value(0).toString());
    setText(kAccountBox, rows.first().value(1).toString());
}

void BankBillForm::payeeChosen(const QString &name)
{
    if (m_loading)
        return;
    if (const auto person = findPersonByName(context().db(), name))
        setReceiver(person);
}

void BankBillForm::payeeEntered()
{
    const QString code = text(kPayeeBox).trimmed();
    if (code.isEmpty())
        return;
    if (const auto person = findPersonByInputCode(context().db(), code))
        setReceiver(person);
}

void BankBillForm::fillPartyList(QComboBox *box, const QString &partyType)
{
    if (box && box->count() == 0)
        setListKeepingText(box, loadCompanyList(context().db(), partyType));
}

void BankBillForm::btSaveSKRenClick()
{
    TPerson person;
    person.Name = text(kPayeeBox);
    if (person.Name == m_def.payeePlaceholder)
        person.Name.clear();
    person.AcountType = PersonKind::Counterparty;
    if (m_personDialog)
        rememberPerson(context(), &person, m_personDialog);
    else
        rememberPersonInDialog(context(), this, &person);
}

void BankBillForm::setRememberPersonDialog(std::function<void(const TPerson &)> dialog)
{
    m_personDialog = std::move(dialog);
}

void BankBillForm::transferToDepositSlip()
{
    context().alert(Tfm_Main::notAvailableMessage());
}

// ---------------------------------------------------------------------------------------------
// Dictionaries and recorded numbers

void BankBillForm::fillDictionary(const BillDictionaryDef &dictionary)
{
    TemplateCatalogue catalogue(context());
    QStringList values;
    if (!dictionary.sharedOnly)
        values = catalogue.loadDMListByName(dictionary.name, {currentTemplateId()});
    if (values.isEmpty())
        values = catalogue.loadDMListByName(dictionary.name, {0});
    setListKeepingText(qobject_cast<QComboBox *>(control(dictionary.code)), values);
    m_dictionaryFilled.insert(dictionary.code.toUpper(), true);
}

void BankBillForm::clearDictionaryLists()
{
    for (const BillDictionaryDef &d : m_def.dictionaries) {
        setListKeepingText(qobject_cast<QComboBox *>(control(d.code)), {});
        m_dictionaryFilled.insert(d.code.toUpper(), false);
    }
}

void BankBillForm::removeRecordedNumber(const QString &number)
{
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

void BankBillForm::recordedNumberChosen(const QString &number)
{
    if (m_loading)
        return;
    const auto row = findRecordedNumber(context().db(), m_def, number);
    if (!row)
        return;
    setText(kBankBox, row->value(QStringLiteral("付款行名称")).toString());
    setText(kAccountBox, row->value(QStringLiteral("出票人账号")).toString());
    m_runningNo = row->value(QStringLiteral("流水号")).toInt();
    const QString name = row->value(QStringLiteral("模板种类")).toString();
    if (!name.isEmpty() && name != cbFirstTypeName->currentText() && switchTemplate(name))
        return;
    refreshCaption();
}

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
    switch (option.effect) {
    case OptionEffect::None:
        break;
    case OptionEffect::Amount:
        commitAmount();
        break;
    case OptionEffect::Date:
        renderDate();
        break;
    case OptionEffect::Hide:
        for (const QString &code : option.hides) {
            if (on) {
                if (QWidget *w = control(code))
                    w->hide();
            } else {
                setFormCtlPositionFromIni(code, cache(), this);
            }
        }
        break;
    }
}

void BankBillForm::applyTemplateOptions(const IniFile *cache)
{
    for (const BillOptionDef &option : m_def.options) {
        if (option.remember == OptionRemember::No)
            continue;
        QCheckBox *box = optionBox(option.name);
        const QString value = TemplateCatalogue::getInifCheckConfigByName(cache, option.name);
        const QSignalBlocker block(box);
        box->setChecked(option.remember == OptionRemember::TickedOnlyForOne ? value == u"1" : value != u"0");
    }
    setMoneyName(TemplateCatalogue::getInifCheckConfigByName(cache, QStringLiteral("cfgDefaultMoney")));
    renderDate();
    commitAmount();
}

void BankBillForm::btRmemberClick()
{
    TemplateCatalogue catalogue(context());
    const int id = currentTemplateId();
    for (const BillOptionDef &option : m_def.options) {
        if (option.remember == OptionRemember::No)
            continue;
        if (!catalogue.setCheckConfigByName(id, option.name, isTicked(option.name, false) ? QStringLiteral("1")
                                                                                          : QStringLiteral("0")))
            return; // the failure has been shown
    }
    const QString money = m_moneyBox->currentText();
    if (!money.isEmpty() && !catalogue.setCheckConfigByName(id, QStringLiteral("cfgDefaultMoney"), money))
        return;
    context().alert(QStringLiteral("打印勾选及选项已记住！"));
    catalogue.buildCheckIniFile(id);
}

// ---------------------------------------------------------------------------------------------
// Caption

void BankBillForm::refreshCaption()
{
    QString caption = m_def.kind + u'(' + cbFirstTypeName->currentText() + QStringLiteral(")-ID=")
                      + QString::number(m_runningNo);
    if (!m_note.isEmpty())
        caption += u'[' + m_note + u']';
    setWindowTitle(caption);
}

void BankBillForm::setNote(const QString &note)
{
    m_note = note;
    refreshCaption();
}

// ---------------------------------------------------------------------------------------------
// Saving and reopening

BillColumnValues BankBillForm::collectColumns() const
{
    BillColumnValues values;
    for (const BillColumnDef &c : m_def.columns) {
        switch (c.source) {
        case ColumnSource::TemplateName:
            values.append({c.column, cbFirstTypeName->currentText()});
            break;
        case ColumnSource::Amount:
            values.append({c.column, formatAmount(m_cents, false)});
            break;
        case ColumnSource::Currency:
            values.append({c.column, m_moneyName});
            break;
        case ColumnSource::IssueDate:
            values.append({c.column, toDbDate(issueDate())});
            break;
        case ColumnSource::FreeTicks:
            values.append({c.column, getItemCheckTitle()});
            break;
        case ColumnSource::Control: {
            const QWidget *w = control(c.code);
            if (c.onlyWhenShown && (!w || w->isHidden()))
                break;
            QString value = text(c.code);
            if (!m_def.payeePlaceholder.isEmpty() && value == m_def.payeePlaceholder)
                value.clear();
            values.append({c.column, value});
            break;
        }
        }
    }
    if (m_def.writesStatus)
        values.append({QStringLiteral("票据状态"), kStatusUsed});
    return values;
}

BankBillForm::SaveResult BankBillForm::Save()
{
    AppContext &ctx = context();
    if (m_history) {
        if (!ctx.alert(QStringLiteral("该单据来自历史单据，历史单据不能修改！\r另存为新单据吗？"),
                       QStringLiteral("单据保存"), true))
            return SaveResult::Declined;
        m_runningNo = -1;
        const QDate today = QDate::currentDate();
        if (issueDate() != today
            && ctx.alert(QStringLiteral("票据的日期与当前日期不符！\r修正为当前日期吗？(修正后日期：")
                             + today.toString(QStringLiteral("yyyy-MM-dd")) + u')',
                         QStringLiteral("单据保存"), true))
            setIssueDate(today);
        m_saved = false;
    }
    if (m_saved) {
        ctx.alert(QStringLiteral("已经保存过了！"));
        return SaveResult::Refused;
    }
    const BillSaveResult r = saveBankBill(ctx.db(), m_def, m_runningNo, collectColumns());
    if (r.outcome == BillSaveResult::Voided) {
        ctx.alert(m_def.voidedMessage, kHint);
        return SaveResult::Refused;
    }
    if (r.outcome == BillSaveResult::Failed) {
        ctx.alert(QStringLiteral("保存失败：") + r.error, QStringLiteral("错误"));
        ctx.DebugOutN(QStringLiteral("Save"), r.error);
        return SaveResult::Failed;
    }
    m_runningNo = r.runningNo;
    if (m_messages) {
        ctx.alert(r.outcome == BillSaveResult::Edited ? m_def.savedEditMessage : m_def.savedNewMessage, kHint);
        m_history = false;
    }
    removeRecordedNumber(text(kNumberBox));
    m_saved = true;
    refreshCaption();
    return SaveResult::Saved;
}

void BankBillForm::btSaveCheckClick()
{
    if (m_history) {
        context().alert(QStringLiteral("历史单据不能保存，请点击[复制]后,再保存为新单据！"));
        return;
    }
    if (m_saved) {
        context().alert(QStringLiteral("没有改动,无需保存~"));
        return;
    }
    Save();
    button(QStringLiteral("btSaveAs"))->setEnabled(true);
    m_messages = true;
}

void BankBillForm::BrowseOldCheck(const QString &templateName, int number)
{
    m_runningNo = number;
    if (!templateName.isEmpty() && templateName != cbFirstTypeName->currentText())
        switchTemplate(templateName);
    QString status;
    if (m_runningNo > 0) {
        FlagGuard loading(m_loading, true);
        QString error;
        const auto row = loadBankBill(context().db(), m_def, m_runningNo, &error);
        if (!error.isEmpty()) {
            // Nothing of the stored bill is on screen: it must not be saved over.
            m_runningNo = -1;
            context().alert(QStringLiteral("调出历史数据失败！"));
        } else if (row) {
            status = row->value(QStringLiteral("票据状态")).toString();
            // The currency first, so that the amount renders in it.
            for (const BillColumnDef &c : m_def.columns)
                if (c.source == ColumnSource::Currency)
                    setMoneyName(row->value(c.column).toString());
            for (const BillColumnDef &c : m_def.columns) {
                const QVariant value = row->value(c.column);
                switch (c.source) {
                case ColumnSource::TemplateName:
                case ColumnSource::Currency:
                    break;
                case ColumnSource::Amount:
                    m_entry->setText(value.toString());
                    commitAmount();
                    break;
                case ColumnSource::IssueDate: {
                    const QDateTime when = fromDbDateTime(value);
                    if (when.isValid())
                        setIssueDate(when.date());
                    renderDate();
                    break;
                }
                case ColumnSource::FreeTicks:
                    // Ticks of the bill shown before never carry over.
                    setItemCheckTitle(QString());
                    setItemCheckTitle(value.toString());
                    break;
                case ColumnSource::Control:
                    setText(c.code, value.toString());
                    break;
                }
            }
        }
    }
    const bool history = !status.isEmpty() && status != kStatusUnused;
    m_saved = history;
    m_history = history;
    setNote(history ? QStringLiteral("历史") : QStringLiteral("新"));
    button(QStringLiteral("btSaveAs"))->setEnabled(m_saved);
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
    m_runningNo = -1;
    for (const QString &code : m_def.newClears)
        setText(code, {});
    if (m_def.newClears.contains(kPayeeBox))
        setReceiver(std::nullopt);
    if (m_def.newClearsAmount) {
        m_entry->clear();
        setJEXX(QString());
    }
    if (m_def.newResetsDate)
        setIssueDate(QDate::currentDate());
    m_saved = false;
    m_history = false;
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
    setNote(QStringLiteral("新建"));
}

void BankBillForm::btSaveAsClick()
{
    if (m_runningNo == -1) {
        if (!m_def.copyUnsavedMessage.isEmpty())
            context().alert(m_def.copyUnsavedMessage);
        return;
    }
    m_history = false;
    m_runningNo = -1;
    setText(kNumberBox, {});
    m_saved = false;
    setNote(m_def.copyNote);
}

// ---------------------------------------------------------------------------------------------
// Printing

void BankBillForm::setPrintSurface(PrintSurface *surface)
{
    m_givenSurface = surface;
    if (surface)
        BillFormBase::setPrintSurface(surface);
}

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

bool BankBillForm::printOnce(int copies)
{
    ensurePrinter();
    if (PrintPrepare() != PrepareResult::Ready)
        return false;
    if (!PrinterTransBegin(copies))
        return false;
    SendCheckToPrinter();
    return PrinterTransEnd();
}

bool BankBillForm::btPrint1Click()
{
    DisabledButtons busy{button(QStringLiteral("btPrint1"))};
    return printOnce(1);
}

void BankBillForm::btPrintAndSaveClick()
{
    FlagGuard quiet(m_messages, false);
    DisabledButtons busy{button(QStringLiteral("btPrintAndSave"))};
    // Only a bill that went to the printer is stored and turned into the next one.
    if (!btPrint1Click())
        return;
    btSaveCheckClick();
    if (auto *number = qobject_cast<QComboBox *>(control(kNumberBox))) {
        const QSignalBlocker block(number);
        number->clear();
        number->clearEditText();
    }
    btSaveAsClick();
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

void BankBillForm::btMultiPrintFClick()
{
    const QString answer =
        context().giveMeAnValue(QStringLiteral("输入重复打印的张数"), QStringLiteral("1"), QStringLiteral("INTEGER"));
    if (answer.trimmed().isEmpty())
        return;
    bool ok = false;
    const int copies = answer.trimmed().toInt(&ok);
    if (!ok) {
        context().alert(QStringLiteral("输入错误的数字！"));
        return;
    }
    DisabledButtons busy{button(QStringLiteral("btPrint1")), button(QStringLiteral("btPrintAndSave")),
                         button(QStringLiteral("btMultiPrintF"))};
    printOnce(copies);
}

bool BankBillForm::skipPrintItem(const QString &code) const
{
    for (const PrintSkipDef &skip : m_def.printSkips)
        if (skip.code.compare(code, Qt::CaseInsensitive) == 0 && !isTicked(skip.option, true))
            return true;
    return false;
}

QString BankBillForm::moneyCodeForPrint() const
{
    return const_cast<BankBillForm *>(this)->getMoneyCode();
}

void BankBillForm::clearPlaceholders()
{
    if (!m_def.payeePlaceholder.isEmpty() && text(kPayeeBox) == m_def.payeePlaceholder)
        setText(kPayeeBox, {});
}

// ---------------------------------------------------------------------------------------------
// Events

void BankBillForm::pictureClicked()
{
    QWidget *date = control(kDatePicker);
    if (date && !date->isHidden())
        date->setFocus();
    else if (!cbFirstTypeName->isHidden())
        cbFirstTypeName->setFocus();
    else if (QToolButton *print = button(QStringLiteral("btPrint1")))
        print->setFocus();
    commitAmount();
}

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
    if (!m_saved && !text(kCapitalsBox).isEmpty()
        && context().alert(m_def.closeQuestion, QStringLiteral("关闭票据"), true) && Save() == SaveResult::Failed) {
        // The clerk asked for the bill to be kept and it could not be: the form stays open.
        event->ignore();
        return;
    }
    BillFormBase::closeEvent(event);
}

bool BankBillForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_entry) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                commitAmount();
                return true;
            }
            const QString typed = key->text();
            const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!command && !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7f
                && amountKeyRefused(typed.at(0))) {
                context().alert(kAmountKeyRefused);
                return true;
            }
        } else if (type == QEvent::FocusOut && !m_entry->isHidden()) {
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
    if (widget == control(kCapitalsBox) || widget == control(kFiguresBox)) {
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress)
            showAmountEntry(widget);
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            edit->selectAll();
            return true;
        }
    }
    if (widget == control(kPayeeBox)) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                payeeEntered();
                return true;
            }
        } else if (type == QEvent::FocusIn) {
            fillPartyList(qobject_cast<QComboBox *>(widget), PersonKind::Counterparty);
        }
        return false;
    }
    if (widget == control(kDrawerBox)) {
        if (type == QEvent::FocusIn)
            fillPartyList(qobject_cast<QComboBox *>(widget), PersonKind::Own);
        else if (type == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            drawerBoxLeft();
        return false;
    }
    if (type == QEvent::FocusIn)
        for (const BillDictionaryDef &d : m_def.dictionaries)
            if (widget == control(d.code) && !m_dictionaryFilled.value(d.code.toUpper()))
                fillDictionary(d);
    return false;
}

} // namespace quillet
