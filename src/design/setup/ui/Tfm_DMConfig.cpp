/*
 * Manages drop-down dictionaries: named lists of values, each value tied to a template id, where
 * id 0 is the common dictionary. Choosing a template sets m_id, reloads the names, and then loads
 * the current name's values into a four-column grid whose id and name columns are hidden. Only the
 * value column is editable. An edit marks its row in m_pendingRow, and that row is written to the
 * store when the current cell leaves it, before a new row is added, or on save-and-refresh.
 * m_filling silences both grid handlers while the code itself fills or changes cells.
 */
#include "Tfm_DMConfig.h"

#include "core/AppContext.h"
#include "core/ui/WindowState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Grid column order; the header labels and every item lookup depend on it.
enum Column { ColId, ColName, ColValue, ColTemplate };

// Primary screen height, or 768 when no screen is reported; above 1000 pixels the template
// drop-down shows 25 entries, otherwise 20.
int screenHeight()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->size().height() : 768;
}

} // namespace

Tfm_DMConfig::Tfm_DMConfig(AppContext &ctx, int templateId, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_store(ctx.db())
{
    setObjectName(QStringLiteral("fm_DMConfig"));
    setWindowTitle(QStringLiteral("Tarnvik软件-字典管理"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("下拉列表字典管理"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("1、选择适用单据类型："), this), 0, 0);
    Co_CheckType = new QComboBox(this);
    Co_CheckType->setObjectName(QStringLiteral("Co_CheckType"));
    Co_CheckType->setMinimumWidth(300);
    top->addWidget(Co_CheckType, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("(若用于所有单据，请选择[适用所有单据])"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("2、选择字典名称："), this), 1, 0);
    edtNewName = new QComboBox(this);
    edtNewName->setObjectName(QStringLiteral("edtNewName"));
    edtNewName->setEditable(true);
    // Suggested names only; the field stays editable and starts empty, and loadValues later puts
    // the current name into it.
    edtNewName->addItems({QStringLiteral("计量单位"), QStringLiteral("收费内容"), QStringLiteral("开票人"),
                          QStringLiteral("收款人"), QStringLiteral("始发站"), QStringLiteral("发件人签名"),
                          QStringLiteral("国家"), QStringLiteral("备注"), QStringLiteral("物品内容"),
                          QStringLiteral("自定义1"), QStringLiteral("自定义2")});
    edtNewName->setEditText(QString());
    top->addWidget(edtNewName, 1, 1);
    btAdd = new QPushButton(QStringLiteral("2.1增加"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    top->addWidget(btAdd, 1, 2, Qt::AlignLeft);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    listBoxNames = new QListWidget(this);
    listBoxNames->setObjectName(QStringLiteral("listBoxNames"));
    listBoxNames->setFixedWidth(160);
    left->addWidget(listBoxNames);
    btLoadValues = new QToolButton(this);
    btLoadValues->setObjectName(QStringLiteral("btLoadValues"));
    btLoadValues->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btLoadValues->setToolTip(QStringLiteral("调入所选字典的内容"));
    left->addWidget(btLoadValues, 0, Qt::AlignRight);
    middle->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *valueHead = new QHBoxLayout;
    lbValueHave = new QLabel(this);
    lbValueHave->setObjectName(QStringLiteral("lbValueHave"));
    valueHead->addWidget(lbValueHave, 1);
    ckCommon = new QCheckBox(QStringLiteral("显示公共字典内容"), this);
    ckCommon->setObjectName(QStringLiteral("ckCommon"));
    ckCommon->setChecked(true);
    valueHead->addWidget(ckCommon);
    right->addLayout(valueHead);
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("DMName"), QStringLiteral("字典内容"),
                                        QStringLiteral("单据号")});
    DBGrid1->setColumnHidden(ColId, true);
    DBGrid1->setColumnHidden(ColName, true);
    DBGrid1->setColumnWidth(ColValue, 290);
    DBGrid1->setColumnWidth(ColTemplate, 50);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a selected cell or any key opens an editor; only the value column accepts edits
    // because the other three items lose their editable flag.
    DBGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setMinimumSize(380, 300);
    right->addWidget(DBGrid1, 1);
    auto *buttons = new QHBoxLayout;
    btNewContent = new QPushButton(QStringLiteral("+添加"), this);
    btNewContent->setObjectName(QStringLiteral("btNewContent"));
    Button3 = new QPushButton(QStringLiteral("- 删除"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(QStringLiteral("E 修改"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button4 = new QPushButton(QStringLiteral("保存并刷新"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton *b : {btNewContent, Button3, Button2, Button4})
        buttons->addWidget(b);
    right->addLayout(buttons);
    middle->addLayout(right, 1);
    layout->addLayout(middle, 1);

    btClose = new QPushButton(QStringLiteral("4、关  闭 (&X)"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(btClose, 0, Qt::AlignRight);

    QString err;
    // A load error arrives as text and is shown, but the window still opens with whatever choices
    // came back.
    Co_CheckType->addItems(m_store.templateChoices(&err));
    Co_CheckType->setMaxVisibleItems(screenHeight() > 1000 ? 25 : 20);
    if (!err.isEmpty())
        m_ctx.alert(QStringLiteral("错误,sql=") + err);

    connect(Co_CheckType, &QComboBox::activated, this, [this] { chooseTemplate(Co_CheckType->currentText()); });
    connect(btAdd, &QPushButton::clicked, this, &Tfm_DMConfig::btAddClick);
    connect(listBoxNames, &QListWidget::itemClicked, this, [this] { loadValues(); });
    connect(btLoadValues, &QToolButton::clicked, this, &Tfm_DMConfig::loadValues);
    connect(ckCommon, &QCheckBox::toggled, this, [this] { loadValues(); });
    connect(btNewContent, &QPushButton::clicked, this, &Tfm_DMConfig::btNewContentClick);
    connect(Button3, &QPushButton::clicked, this, &Tfm_DMConfig::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tfm_DMConfig::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &Tfm_DMConfig::Button4Click);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    // Records the row of an edit made by the clerk; fills by the code are ignored through
    // m_filling, and so are changes to columns other than the value.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == ColValue)
            m_pendingRow = item->row();
    });
    // Posts the pending row once the current cell moves to another row. For example, after editing
    // row 2 and clicking row 5, previousRow 2 equals m_pendingRow, so row 2 is written. Moving
    // within one row posts nothing.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!m_filling && row != previousRow && m_pendingRow >= 0 && m_pendingRow == previousRow)
            postPending();
    });

    resize(640, 520);
    FormFaceLoad(m_ctx, this);
    // Centered horizontally, 100 pixels below the top of the available area, after FormFaceLoad
    // has run.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().left() + (s->availableGeometry().width() - width()) / 2,
             s->availableGeometry().top() + 100);

    Co_CheckType->setCurrentIndex(0);
    // The all-templates list is always loaded first, so an id that is not positive or not found
    // leaves the window on it.
    chooseTemplate(kAllTemplates);
    if (templateId > 0) {
        const int index = Co_CheckType->findText(m_store.templateNameById(templateId));
        // index > 0 rules out both a name findText did not find (-1) and the first entry, which is
        // already loaded.
        if (index > 0) {
            Co_CheckType->setCurrentIndex(index);
            chooseTemplate(Co_CheckType->currentText());
        }
    }
}

Tfm_DMConfig::~Tfm_DMConfig() = default;

void Tfm_DMConfig::chooseTemplate(const QString &typeName)
{
    m_pendingRow = -1; // an edit of the previous template's list is dropped
    // kAllTemplates maps to id 0; any other name is looked up in the store.
    m_id = typeName == kAllTemplates ? 0 : m_store.templateIdByName(typeName);
    // The combo is moved only when it shows something else, so a call from its own activated
    // signal does not reselect.
    const int index = Co_CheckType->findText(typeName);
    if (index >= 0 && index != Co_CheckType->currentIndex())
        Co_CheckType->setCurrentIndex(index);
    setWindowTitle(QStringLiteral("字典设置-") + typeName + QStringLiteral("(单据号=") + QString::number(m_id)
                   + QStringLiteral(")"));
    // Names come first: loadNames makes row 0 current, and loadValues reads that row.
    loadNames();
    loadValues();
}

void Tfm_DMConfig::loadNames()
{
    QString err;
    const QStringList names = m_store.names(m_id, nullptr, &err);
    if (!err.isEmpty())
        m_ctx.alert(QStringLiteral("错误,sql=") + err);
    listBoxNames->clear();
    listBoxNames->addItems(names);
    if (!names.isEmpty())
        listBoxNames->setCurrentRow(0);
}

void Tfm_DMConfig::loadValues()
{
    // Any unposted edit is dropped because the grid is about to be refilled; Button4Click posts
    // before calling here.
    m_pendingRow = -1;
    QListWidgetItem *item = listBoxNames->currentItem();
    // With no current item the first name is used; with no names at all m_name is empty and the
    // grid shows whatever the store returns for an empty name.
    if (!item && listBoxNames->count() > 0)
        item = listBoxNames->item(0);
    m_name = item ? item->text() : QString();
    edtNewName->setEditText(m_name);
    lbValueHave->setText(QStringLiteral("3、[") + m_name + QStringLiteral("]已有字典内容（单据号为0的是公共字典）"));
    QString err;
    // ckCommon's state is passed so the store can include or leave out the common (id 0) values.
    const auto values = m_store.values(m_name, m_id, ckCommon->isChecked(), &err);
    if (!err.isEmpty())
        m_ctx.alert(QStringLiteral("错误,sql=") + err);
    fillGrid(values);
}

void Tfm_DMConfig::fillGrid(const QList<DictionaryValue> &values)
{
    // Keeps itemChanged from marking rows and currentCellChanged from posting while items are
    // created.
    m_filling = true;
    // Setting zero first drops every old item before the new row count is applied.
    DBGrid1->setRowCount(0);
    DBGrid1->setRowCount(int(values.size()));
    for (int r = 0; r < values.size(); ++r) {
        const DictionaryValue &v = values[r];
        auto *id = new QTableWidgetItem(QString::number(v.rowId));
        auto *name = new QTableWidgetItem(v.name);
        auto *value = new QTableWidgetItem(v.value);
        auto *tid = new QTableWidgetItem(QString::number(v.templateId));
        for (QTableWidgetItem *i : {id, name, tid})
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        tid->setBackground(QColor(Qt::yellow));
        DBGrid1->setItem(r, ColId, id);
        DBGrid1->setItem(r, ColName, name);
        DBGrid1->setItem(r, ColValue, value);
        DBGrid1->setItem(r, ColTemplate, tid);
    }
    m_filling = false;
    // m_pendingRow is already -1 here, so selecting the first value cell posts nothing.
    if (!values.isEmpty())
        DBGrid1->setCurrentCell(0, ColValue);
}

// Returns true when nothing is pending or the row no longer exists in the grid.
bool Tfm_DMConfig::postPending()
{
    const int row = m_pendingRow;
    // Cleared before writing, so a failed write is reported once and is not retried on the next
    // row change.
    m_pendingRow = -1;
    if (row < 0 || row >= DBGrid1->rowCount())
        return true;
    const QString value = DBGrid1->item(row, ColValue)->text();
    const QString idText = DBGrid1->item(row, ColId)->text();
    QString err;
    bool ok;
    // An empty id marks a row added by btNewContentClick that is not yet stored; it is inserted
    // and receives its new row id.
    if (idText.isEmpty()) {
        qint64 rowId = 0;
        ok = m_store.addValue(DBGrid1->item(row, ColName)->text(), value, DBGrid1->item(row, ColTemplate)->text().toInt(),
                              &rowId, &err);
        if (ok) {
            // Written under m_filling like the code's other cell writes, so the handlers ignore
            // it.
            m_filling = true;
            DBGrid1->item(row, ColId)->setText(QString::number(rowId));
            m_filling = false;
        }
    } else {
        ok = m_store.updateValue(idText.toLongLong(), value, &err);
    }
    if (!ok)
        m_ctx.alert(QStringLiteral("保存字典内容失败！") + err);
    return ok;
}

void Tfm_DMConfig::btAddClick()
{
    QString message;
    // The store checks the name and supplies the message; only an empty or option name moves focus
    // back to the name field.
    const auto result = m_store.createName(m_id, edtNewName->currentText(), &message);
    if (result != DictionaryStore::Created::Created) {
        m_ctx.alert(message);
        if (result == DictionaryStore::Created::EmptyName || result == DictionaryStore::Created::OptionName)
            edtNewName->setFocus();
        return;
    }
    // The trimmed text is looked up so the new name becomes current before its values are loaded.
    const QString name = edtNewName->currentText().trimmed();
    loadNames();
    const auto found = listBoxNames->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        listBoxNames->setCurrentItem(found.first());
    loadValues();
}

void Tfm_DMConfig::btNewContentClick()
{
    if (m_name.isEmpty()) {
        m_ctx.alert(QStringLiteral("请先选择或增加字典名称！"));
        return;
    }
    // A pending edit is written first; if that fails no row is added, and the unsaved text stays
    // in the grid.
    if (m_pendingRow >= 0 && !postPending())
        return;
    m_filling = true;
    const int r = DBGrid1->rowCount();
    DBGrid1->insertRow(r);
    auto *id = new QTableWidgetItem(QString());
    auto *name = new QTableWidgetItem(m_name);
    auto *tid = new QTableWidgetItem(QString::number(m_id));
    for (QTableWidgetItem *i : {id, name, tid})
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    tid->setBackground(QColor(Qt::yellow));
    DBGrid1->setItem(r, ColId, id);
    DBGrid1->setItem(r, ColName, name);
    // The value starts as a single space, and that space is what gets stored if the clerk leaves
    // the row without typing.
    DBGrid1->setItem(r, ColValue, new QTableWidgetItem(QStringLiteral(" ")));
    DBGrid1->setItem(r, ColTemplate, tid);
    // Moved under m_filling so this change of cell does not post the previous row.
    DBGrid1->setCurrentCell(r, ColValue);
    m_filling = false;
    // Marked pending before any typing, so leaving the row stores it even when unchanged.
    m_pendingRow = r;
    DBGrid1->editItem(DBGrid1->item(r, ColValue));
}

void Tfm_DMConfig::Button2Click()
{
    const int r = DBGrid1->currentRow();
    if (r >= 0)
        DBGrid1->editItem(DBGrid1->item(r, ColValue));
}

// Commits an open editor, posts the pending row, and then reloads from the store whether or not
// posting succeeded; the result reports the write.
bool Tfm_DMConfig::Button4Click()
{
    // An open editor hands its text to the grid first.
    if (QWidget *editor = DBGrid1->focusWidget(); editor && editor != DBGrid1)
        DBGrid1->setFocus();
    DBGrid1->setCurrentItem(DBGrid1->currentItem()); // commits an open editor
    const bool ok = postPending();
    loadValues();
    return ok;
}

void Tfm_DMConfig::Button3Click()
{
    if (!m_ctx.alert(QStringLiteral("确认删除字典项目吗？"), QStringLiteral("确认"), true))
        return;
    const int r = DBGrid1->currentRow();
    if (DBGrid1->rowCount() == 0 || r < 0) {
        m_ctx.alert(QStringLiteral("对不起，没有内容可删除！"));
        return;
    }
    // A new row with an empty id is never in the store, so only the reload below removes it.
    const QString idText = DBGrid1->item(r, ColId)->text();
    QString err;
    if (!idText.isEmpty() && !m_store.deleteValue(idText.toLongLong(), &err)) {
        m_ctx.alert(QStringLiteral("删除字典内容失败！") + err);
        return;
    }
    m_pendingRow = -1;
    const QString name = m_name;
    // If the name has no values left, the name list is reloaded and the same name, if still
    // listed, is made current again before the values are reloaded.
    if (m_store.values(name, m_id, ckCommon->isChecked()).isEmpty()) {
        loadNames();
        const auto found = listBoxNames->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            listBoxNames->setCurrentItem(found.first());
    }
    loadValues();
}

void Tfm_DMConfig::closeEvent(QCloseEvent *event)
{
    // Window state is saved before the default close handling runs.
    FormFaceSave(m_ctx, this);
    QDialog::closeEvent(event);
}

} // namespace quillet
