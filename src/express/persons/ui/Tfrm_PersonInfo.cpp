/*
 * A record dialog for one party: a grid of line edits and drop-downs that person() reads into a
 * TPerson and setPerson fills from one, with loadByID fetching a stored record and save writing it
 * through savePerson. The group, country, province, city and town boxes are LazyCombo drop-downs
 * whose lists load from the database only when the box is entered, and leaving the town box puts
 * the town in front of the address. An event filter makes Enter step along m_enterChain to the
 * save button, and a click on the input-code label shows a help message. After a successful save
 * the context's default issuer is reloaded if the saved party is, or was, that issuer, and
 * saved(p) is emitted. FormFaceLoad runs on each showing and FormFaceSave on each close.
 */
#include "Tfrm_PersonInfo.h"

#include "core/AppContext.h"
#include "core/Lookups.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/WindowState.h"
#include "express/persons/DAOPerson.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

// An editable drop-down that fills its list when it is entered and can react to being left.
class LazyCombo : public QComboBox {
public:
    // Editable with NoInsert, so typed text is never added to the list; the list changes only
    // through setItems.
    explicit LazyCombo(QWidget *parent) : QComboBox(parent)
    {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    // Runs when the box gains focus for any reason except a return from its own popup, or when the
    // popup opens while the box is unfocused, as with a click on the arrow.
    std::function<void()> onEnter;
    // Runs after focus has left the box, but not when focus only moved into the box's own popup.
    std::function<void()> onLeave;

    // Replaces the list and keeps the typed text.
    void setItems(const QStringList &items)
    {
        // clear() would empty the edit text, so it is saved first and put back after the new
        // items.
        const QString text = currentText();
        // Blocks currentTextChanged during the swap, so reloading the province list does not also
        // trigger the connected loadCities.
        const QSignalBlocker block(this);
        clear();
        addItems(items);
        setEditText(text);
    }
    void showPopup() override
    {
        // When the box already has focus, focusInEvent has already run onEnter; the check prevents
        // a second load.
        if (onEnter && !hasFocus())
            onEnter();
        QComboBox::showPopup();
    }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        // Focus coming back from the box's own popup is not a new entry, so the list is not
        // reloaded.
        if (onEnter && e->reason() != Qt::PopupFocusReason)
            onEnter();
        QComboBox::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QComboBox::focusOutEvent(e);
        if (onLeave && e->reason() != Qt::PopupFocusReason)
            onLeave();
    }
};

namespace {

// The town box's only list item is this prompt; person() and leaveTown both treat it as an empty
// town.
const QString kTownHint = QStringLiteral("请直接输入");

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false); // Enter moves along the boxes instead of pressing a button
    return b;
}

} // namespace

Tfrm_PersonInfo::Tfrm_PersonInfo(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Tfrm_PersonInfo"));
    setWindowTitle(QStringLiteral("单位详细资料"));

    m_name = lineEdit(this, "edtName");
    m_inputCode = lineEdit(this, "edtInputCode");
    m_identity = lineEdit(this, "edtIdentity");
    m_bank = lineEdit(this, "edtBank");
    m_bankAcct = lineEdit(this, "edtBankAcct");
    m_bankAddr = lineEdit(this, "edtBankAddr");
    m_bankNo = lineEdit(this, "edtBankNo");
    m_contactor = lineEdit(this, "edtContactor");
    m_phone = lineEdit(this, "edtPhone");
    m_handset = lineEdit(this, "edtHandset");
    m_zipcode = lineEdit(this, "edtZipcode");
    m_remark = lineEdit(this, "edtRemark");
    m_def1 = lineEdit(this, "edtDef1");
    m_def2 = lineEdit(this, "edtDef2");
    m_def3 = lineEdit(this, "edtDef3");
    // The items are in the order Own, Counterparty. setPerson, save and refill rely on index 0
    // meaning Own and index 1 meaning Counterparty.
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbAcountType"));
    m_type->addItems({PersonKind::Own, PersonKind::Counterparty});
    auto combo = [this](const char *name) {
        auto *c = new LazyCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_group = combo("edtGroup");
    m_country = combo("edtCountry");
    m_province = combo("edtProvince");
    m_city = combo("edtCity");
    m_town = combo("edtTown");
    // The prompt goes into the list while the edit text is cleared, so the box starts blank and
    // the prompt appears only in the drop-down.
    m_town->addItem(kTownHint);
    m_town->setEditText({});
    m_address = new QPlainTextEdit(this);
    m_address->setObjectName(QStringLiteral("edtAddress"));
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(52);
    m_id = new QLabel(this);
    m_id->setObjectName(QStringLiteral("edtID"));
    // The default country; setPerson replaces it with the record's country.
    m_country->setEditText(QStringLiteral("中国"));

    // The group, country and city lists reload on every entry. Provinces load once per dialog (see
    // loadProvinces). The town box has no list loader.
    m_group->onEnter = [this] { loadGroups(); };
    m_country->onEnter = [this] { loadCountries(); };
    m_province->onEnter = [this] { loadProvinces(); };
    m_city->onEnter = [this] { loadCities(); };
    m_town->onLeave = [this] { leaveTown(); };
    // The city list depends on the province, so a change of province or country reloads it;
    // loadCities does nothing while the province is empty.
    connect(m_province, &QComboBox::currentTextChanged, this, [this] { loadCities(); });
    connect(m_country, &QComboBox::currentTextChanged, this, [this] { loadCities(); });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    int row = 0;
    // Puts a caption in the given column and the box in the next column on the current row. It
    // captures row by reference and never advances it, so each caller moves to the next row
    // itself.
    auto pair = [&](int column, const QString &caption, QWidget *box, int span = 1) {
        grid->addWidget(label(this, caption), row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    auto *nameLabel = label(this, QStringLiteral("*单位全称："));
    nameLabel->setStyleSheet(QStringLiteral("color:#b00000"));
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(m_name, row++, 1, 1, 3);
    m_inputCodeLabel = label(this, QStringLiteral("输入助记码："));
    m_inputCodeLabel->setObjectName(QStringLiteral("lbInputCode"));
    m_inputCodeLabel->setCursor(Qt::WhatsThisCursor);
    // Lets eventFilter catch a click on this label and show the input-code help.
    m_inputCodeLabel->installEventFilter(this);
    grid->addWidget(m_inputCodeLabel, row, 0);
    grid->addWidget(m_inputCode, row, 1);
    pair(2, QStringLiteral("单位类型："), m_type);
    ++row;
    pair(0, QStringLiteral("识别号："), m_identity);
    grid->addWidget(new QLabel(QStringLiteral("（企业纳税识别号或者个人身份证号）"), this), row++, 2, 1, 2);
    pair(0, QStringLiteral("开户银行："), m_bank);
    pair(2, QStringLiteral("银行账号："), m_bankAcct);
    ++row;
    pair(0, QStringLiteral("开户行地址："), m_bankAddr);
    pair(2, QStringLiteral("开户行行号："), m_bankNo);
    ++row;
    pair(0, QStringLiteral("国家："), m_country);
    pair(2, QStringLiteral("省份："), m_province);
    ++row;
    pair(0, QStringLiteral("市/县："), m_city);
    pair(2, QStringLiteral("镇区："), m_town);
    ++row;
    // Top-aligned to sit beside the first line of the multi-line address box.
    grid->addWidget(label(this, QStringLiteral("地址：")), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_address, row, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(建议包含镇区)"), this), row++, 3, Qt::AlignTop);
    pair(0, QStringLiteral("邮编："), m_zipcode);
    pair(2, QStringLiteral("联系人："), m_contactor);
    ++row;
    pair(0, QStringLiteral("电话："), m_phone);
    pair(2, QStringLiteral("手机："), m_handset);
    ++row;
    pair(0, QStringLiteral("分组："), m_group);
    grid->addWidget(new QLabel(QStringLiteral("(可直接输入新分组名)"), this), row++, 2, 1, 2);
    pair(0, QStringLiteral("自定义1："), m_def1);
    pair(2, QStringLiteral("自定义2："), m_def2);
    ++row;
    pair(0, QStringLiteral("自定义3："), m_def3, 3);
    ++row;
    m_defTip = new QLabel(QStringLiteral("自定义1:代理行账号           自定义2:代理银行              自定义3:代理行地址"), this);
    m_defTip->setObjectName(QStringLiteral("lbDefTip"));
    m_defTip->setStyleSheet(QStringLiteral("color:#0050a0"));
    // showEvent shows this tip only while the main window's overseas action is enabled and
    // visible.
    m_defTip->hide();
    grid->addWidget(m_defTip, row++, 1, 1, 3);
    pair(0, QStringLiteral("其他备注："), m_remark, 3);
    ++row;
    grid->addWidget(label(this, QStringLiteral("ID：")), row, 0);
    grid->addWidget(m_id, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_next = new QCheckBox(QStringLiteral("单位保存后立即添加下一条"), this);
    m_next->setObjectName(QStringLiteral("ckNext"));
    m_save = button(this, "btSave", QStringLiteral("保  存(&S)"));
    auto *saveClose = button(this, "btSaveClose", QStringLiteral("保存并关闭(&M)"));
    auto *clear = button(this, "btClear", QStringLiteral("重 填 (&N)"));
    m_copy = button(this, "btCopy", QStringLiteral("多头单位(&C)"));
    m_copy->setToolTip(QStringLiteral("副本保存需修改银行账号"));
    auto *close = button(this, "btClose", QStringLiteral("关  闭"));
    auto *loadByIdButton = button(this, "btLoadByID", QStringLiteral("调入"));
    // Stays hidden and is not added to the button row. When clicked, it reloads the record whose
    // ID is currently shown.
    loadByIdButton->hide();
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(saveClose, &QPushButton::clicked, this, [this] { saveAndClose(); });
    connect(clear, &QPushButton::clicked, this, [this] { refill(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { copyParty(); });
    // Closing goes through reject, which still passes through done(), so FormFaceSave runs on this
    // path too.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(loadByIdButton, &QPushButton::clicked, this, [this] { loadByID(id()); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_next);
    buttons->addStretch();
    for (QPushButton *b : {m_save, saveClose, clear, m_copy, close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Enter walks the boxes in this order and ends on the save button.
    m_enterChain = {m_name, m_inputCode, m_identity, m_bank, m_bankAcct, m_bankAddr, m_bankNo, m_province,
                    m_city, m_town, m_address, m_zipcode, m_contactor, m_phone, m_handset, m_group, m_save};
    // Key presses in an editable drop-down reach its inner line edit, so the filter goes on both
    // widgets; eventFilter maps the line edit back to its combo. Country, type, the three free
    // fields and the remark are outside the chain and get no Enter handling here.
    for (QWidget *w : m_enterChain) {
        w->installEventFilter(this);
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
    resize(640, sizeHint().height());
}

// Only the input code, bank and bank account are trimmed. The ID comes from the label and is 0
// when blank. The town prompt becomes an empty town.
TPerson Tfrm_PersonInfo::person() const
{
    TPerson p;
    p.ID = id();
    p.Name = m_name->text();
    p.Identity = m_identity->text();
    p.InputCode = m_inputCode->text().trimmed();
    p.Contactor = m_contactor->text();
    p.Bank = m_bank->text().trimmed();
    p.BankAcct = m_bankAcct->text().trimmed();
    p.BankAddr = m_bankAddr->text();
    p.BankNo = m_bankNo->text();
    p.Phone = m_phone->text();
    p.Handset = m_handset->text();
    p.Zipcode = m_zipcode->text();
    p.Country = m_country->currentText();
    p.Address = m_address->toPlainText();
    p.Province = m_province->currentText();
    p.City = m_city->currentText();
    p.Town = m_town->currentText() == kTownHint ? QString() : m_town->currentText();
    p.Group = m_group->currentText();
    // Any type text other than Own is stored as Counterparty.
    p.AcountType = m_type->currentText() == PersonKind::Own ? PersonKind::Own : PersonKind::Counterparty;
    p.Def1 = m_def1->text();
    p.Def2 = m_def2->text();
    p.Def3 = m_def3->text();
    p.Remark = m_remark->text();
    return p;
}

void Tfrm_PersonInfo::setPerson(const TPerson &p)
{
    // An ID of zero or below leaves the label blank, so id() returns 0 and save counts the record
    // as new.
    m_id->setText(p.ID > 0 ? QString::number(p.ID) : QString());
    m_name->setText(p.Name);
    m_identity->setText(p.Identity);
    m_inputCode->setText(p.InputCode);
    m_contactor->setText(p.Contactor);
    m_bank->setText(p.Bank);
    m_bankAcct->setText(p.BankAcct);
    m_bankAddr->setText(p.BankAddr);
    m_bankNo->setText(p.BankNo);
    m_phone->setText(p.Phone);
    m_handset->setText(p.Handset);
    m_zipcode->setText(p.Zipcode);
    m_country->setEditText(p.Country);
    m_address->setPlainText(p.Address);
    m_province->setEditText(p.Province);
    m_city->setEditText(p.City);
    m_town->setEditText(p.Town);
    m_group->setEditText(p.Group);
    // Index 0 (Own) is chosen only on an exact match of the first item; any other value, including
    // empty, selects Counterparty.
    m_type->setCurrentIndex(p.AcountType == m_type->itemText(0) ? 0 : 1);
    m_def1->setText(p.Def1);
    m_def2->setText(p.Def2);
    m_def3->setText(p.Def3);
    m_remark->setText(p.Remark);
}

// Fails and leaves the form untouched unless exactly one record is loaded. A failure is reported
// only when an error text came back, so an ID with no record fails silently.
bool Tfrm_PersonInfo::loadByID(int id)
{
    TPerson p;
    p.ID = id;
    QString error;
    if (loadPersonByID(m_ctx.db(), p, &error) != 1) {
        if (!error.isEmpty())
            reportLookupError(m_ctx, QStringLiteral("Tfrm_PersonInfo"), kDatabaseAccessError, error);
        return false;
    }
    setPerson(p);
    return true;
}

int Tfrm_PersonInfo::id() const
{
    // toInt gives 0 for a blank or non-numeric label.
    return m_id->text().trimmed().toInt();
}

bool Tfrm_PersonInfo::save()
{
    TPerson p = person();
    // Read from the label before the save, so the message can tell an update from a new addition.
    const bool hadId = !m_id->text().trimmed().isEmpty();
    // Copied before the save, so a party that was the default issuer and has just left the issuer
    // group still triggers the reload below.
    const std::optional<TPerson> issuerBefore = m_ctx.DefaultIssuer;
    QString error;
    if (!savePerson(m_ctx.db(), p, &error)) {
        m_ctx.alert(QStringLiteral("添加更新失败，Error=") + error);
        return false;
    }
    m_ctx.alert(hadId ? QStringLiteral("历史单位资料资料更新成功！") : QStringLiteral("新增单位资料添加成功！"));
    // Shows the ID left in p by savePerson; a new record then keeps its ID, so the next save
    // updates it.
    m_id->setText(QString::number(p.ID));
    m_type->setCurrentIndex(p.AcountType == PersonKind::Own ? 0 : 1);
    // Bills are pre-filled from the default issuer: keep it in step with what is stored.
    if (p.Group == kDefaultIssuerGroup || (issuerBefore && issuerBefore->ID == p.ID)) {
        m_ctx.DefaultIssuer = loadDefaultIssuer(m_ctx.db(), &error);
        if (!error.isEmpty())
            reportLookupError(m_ctx, QStringLiteral("Tfrm_PersonInfo"), kDatabaseAccessError, error);
    }
    // Emitted before any refill, so listeners receive the record that was just saved.
    emit saved(p);
    // Moves focus to the copy button, since copying the party for another account is a likely next
    // step.
    m_copy->setFocus();
    // With "add next" checked the form is emptied, including the ID, so the next save adds a new
    // party.
    if (m_next->isChecked())
        refill();
    return true;
}

void Tfrm_PersonInfo::saveAndClose()
{
    // A failed save keeps the dialog open, so nothing typed is lost.
    if (save())
        accept();
}

void Tfrm_PersonInfo::refill()
{
    // Everything else, including the ID, is reset by setPerson with a blank record, but the chosen
    // type is kept for the next entry.
    const int type = m_type->currentIndex();
    setPerson(TPerson{});
    m_type->setCurrentIndex(type);
}

void Tfrm_PersonInfo::copyParty()
{
    // Clearing the ID makes the next save store a new record with the same details. The tooltip
    // asks the user to change the bank account first.
    m_id->clear();
    m_contactor->setFocus();
    m_contactor->selectAll();
}

void Tfrm_PersonInfo::listFailed(const QString &error)
{
    // The lists load when a box is entered: tell a failure once a showing, so that closing
    // the message (which enters the box again) does not bring it back.
    if (m_listErrorShown)
        return;
    // Cleared again in showEvent, so each showing reports at most one list failure.
    m_listErrorShown = true;
    reportLookupError(m_ctx, QStringLiteral("Tfrm_PersonInfo"), kDatabaseAccessError, error);
}

void Tfrm_PersonInfo::loadCountries()
{
    QString error;
    const QStringList countries =
        loadDictionaryValues(m_ctx.db(), QStringLiteral("国家"), m_ctx.CurrentCheckTypeId, &error);
    // On a failure the country list stays as it was.
    if (!error.isEmpty())
        return listFailed(error);
    m_country->setItems(countries);
}

void Tfrm_PersonInfo::loadProvinces()
{
    // The province list loads once per dialog. A failed load leaves the flag unset, so the next
    // entry tries again.
    if (m_provincesLoaded)
        return;
    QString error;
    const QStringList provinces = quillet::loadProvinces(m_ctx.db(), &error);
    if (!error.isEmpty())
        return listFailed(error);
    m_provincesLoaded = true;
    m_province->setItems(provinces);
}

void Tfrm_PersonInfo::loadCities()
{
    const QString province = m_province->currentText().trimmed();
    // With no province the city list is left as it was.
    if (province.isEmpty())
        return;
    QString error;
    const QStringList cities = loadCitysByProvince(m_ctx.db(), province, &error);
    if (!error.isEmpty())
        return listFailed(error);
    m_city->setItems(cities);
}

void Tfrm_PersonInfo::loadGroups()
{
    QString error;
    QStringList groups = loadPersonTableGroupList(m_ctx.db(), &error);
    if (!error.isEmpty())
        return listFailed(error);
    // The default issuer group is added after the stored groups, so it is always offered.
    groups << kDefaultIssuerGroup;
    m_group->setItems(groups);
}

void Tfrm_PersonInfo::leaveTown()
{
    if (m_town->currentText() == kTownHint)
        m_town->setEditText({});
    const QString town = m_town->currentText();
    const QString address = m_address->toPlainText();
    // For example, town "T" with address "A" becomes "TA". An address that already contains the
    // town is left unchanged, so leaving the box again adds nothing.
    if (!town.isEmpty() && !address.contains(town))
        m_address->setPlainText(town + address);
}

bool Tfrm_PersonInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inputCodeLabel && event->type() == QEvent::MouseButtonRelease) {
        m_ctx.alert(QStringLiteral("助记码可以不填。\n在单据的单位名称框中输入助记码，或者助记码的一部分再加上“%”或“*”，"
                                   "按回车键即可调出第一个匹配的单位资料。"));
        // Consumes the click so the label does nothing else with it.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Enter and Ctrl+Enter are not intercepted and pass on to the focused widget, such
        // as the address box.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        if (enter) {
            QWidget *w = qobject_cast<QWidget *>(watched);
            if (w && qobject_cast<QComboBox *>(w->parentWidget()))
                w = w->parentWidget(); // the line edit inside a drop-down
            const qsizetype at = m_enterChain.indexOf(w);
            // Enter on the save button saves without closing the dialog.
            if (w == m_save) {
                save();
                return true;
            }
            // Widgets outside the chain (at is -1) fall through to normal handling. Save is the
            // last link and is handled above.
            if (at >= 0 && at + 1 < m_enterChain.size()) {
                m_enterChain[at + 1]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_PersonInfo::showEvent(QShowEvent *event)
{
    m_listErrorShown = false;
    FormFaceLoad(m_ctx, this);
    // The free fields carry the correspondent bank on overseas remittances.
    const Tfm_Main *main = Tfm_Main::of(parentWidget());
    // The action is looked up by object name; without a main window above this dialog the tip
    // stays hidden.
    const QAction *overseas = main ? main->action(QStringLiteral("m_new_JWH")) : nullptr;
    m_defTip->setVisible(overseas && overseas->isEnabled() && overseas->isVisible());
    QDialog::showEvent(event);
}

void Tfrm_PersonInfo::done(int result)
{
    // done() handles both accept and reject, so this runs on every way the dialog closes.
    FormFaceSave(m_ctx, this);
    QDialog::done(result);
}

} // namespace quillet
