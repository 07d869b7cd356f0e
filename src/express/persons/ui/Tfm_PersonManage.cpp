/*
 * Runs the address book window, used both as the kept management window and as a modal picker.
 * Every listing goes through runSearch. It gathers the key box, the advanced panel, the hidden
 * kind box, m_group and the sort settings into a PersonSearch, builds the statement and opens the
 * grid with it. The tree, the header clicks, the buttons and the record dialog's saved signal all
 * end in it. The hidden kind box and m_group carry the current kind and group between calls, so
 * later searches, 添加 and 删除所有 follow what is listed. Saves and deletions relist and refresh the
 * total and the tree.
 */
#include "Tfm_PersonManage.h"

#include "AddressBook.h"
#include "Tfrm_PersonInfo.h"
#include "core/AppContext.h"
#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/WindowState.h"
#include "express/persons/DAOPerson.h"
#include "express/persons/PersonSearch.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabBar>
#include <QToolTip>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace quillet {

namespace {

const QString kAllGroups = QStringLiteral("全部分组");
const QString kByRegion = QStringLiteral("[按地区分组]");
const QString kByOther = QStringLiteral("[按其他分组]");
const QString kSection = QStringLiteral("Tfm_PersonManage");
const QString kKeyHint = QStringLiteral("默认查找单位、联系人、电话、手机、地址、助记码几项。");

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false); // Enter in a box runs that box's search, not a button
    return b;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Captions from the root down, joined by a backslash.
QString nodePath(const QTreeWidgetItem *item)
{
    QStringList parts;
    // The walk goes up to the root, prepending each caption. A group A under [按其他分组] gives
    // "[按其他分组]\A".
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(u'\\');
}

// The path after the first `head` and the backslash that follows it.
QString after(const QString &path, const QString &head)
{
    // Callers check that `head` occurs first. "[按其他分组]\A" with that head gives "A".
    const qsizetype at = path.indexOf(head);
    return path.mid(at + head.size() + 1);
}

} // namespace

Tfm_PersonManage::Tfm_PersonManage(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Tfm_PersonManage"));
    setWindowTitle(QStringLiteral("单位及客户资料管理"));
    setSizeGripEnabled(true);

    m_title = new QLabel(QStringLiteral("单位及客户资料管理"), this);
    m_title->setObjectName(QStringLiteral("lbTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);

    // Search row.
    m_keyLabel = new QLabel(QStringLiteral("?查找关键字："), this);
    // Clicks on the label are caught in eventFilter, which shows the key hint under the box.
    m_keyLabel->setObjectName(QStringLiteral("Label2"));
    m_keyLabel->setCursor(Qt::WhatsThisCursor);
    m_keyLabel->installEventFilter(this);
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("KeyEdit"));
    m_keyEdit->setToolTip(kKeyHint);
    m_keyEdit->setMinimumWidth(180);
    auto *qur = button(this, "btQur", QStringLiteral("查询(&C)"));
    auto *all = button(this, "btSelAll", QStringLiteral("全部(&A)"));
    m_showAdv = button(this, "btShowAdv", QStringLiteral("<<"));
    m_showAdv->setToolTip(QStringLiteral("高级"));
    auto *refresh = button(this, "btRefresh", QStringLiteral("刷新(&R)"));
    // This box is never shown. It holds the kind filter that runSearch reads, so setting its text
    // switches the kind of every later listing.
    m_unitType = new QLineEdit(this);
    m_unitType->setObjectName(QStringLiteral("edtZHType"));
    m_unitType->hide();
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_keyLabel);
    searchRow->addWidget(m_keyEdit, 1);
    for (QPushButton *b : {qur, all, m_showAdv, refresh})
        searchRow->addWidget(b);

    // Advanced panel.
    m_advPanel = new QWidget(this);
    m_advPanel->setObjectName(QStringLiteral("pnlAdv"));
    m_column = new QComboBox(m_advPanel);
    m_column->setObjectName(QStringLiteral("Column1"));
    m_column->setMinimumWidth(120);
    auto *contains = new QRadioButton(QStringLiteral("包含"), m_advPanel);
    contains->setObjectName(QStringLiteral("rbContain"));
    contains->setChecked(true);
    m_equals = new QRadioButton(QStringLiteral("等于"), m_advPanel);
    m_equals->setObjectName(QStringLiteral("rbEqual"));
    m_key1 = new QLineEdit(m_advPanel);
    m_key1->setObjectName(QStringLiteral("key1"));
    auto *advQur = button(m_advPanel, "btAdvQur", QStringLiteral("精确查询"));
    auto *advRow = new QHBoxLayout(m_advPanel);
    advRow->setContentsMargins(0, 0, 0, 0);
    advRow->addWidget(new QLabel(QStringLiteral("数据列："), m_advPanel));
    advRow->addWidget(m_column);
    advRow->addWidget(contains);
    advRow->addWidget(m_equals);
    advRow->addWidget(new QLabel(QStringLiteral("关键字："), m_advPanel));
    advRow->addWidget(m_key1, 1);
    advRow->addWidget(advQur);
    // The panel stays hidden until << is pressed. Its column box is filled the first time it is
    // shown.
    m_advPanel->hide();

    // Action buttons.
    m_select = button(this, "btSelect", QStringLiteral("选取"));
    m_select->hide(); // the picker's
    auto *insert = button(this, "btInsert", QStringLiteral("添 加"));
    auto *edit = button(this, "btEdit", QStringLiteral("修 改"));
    auto *del = button(this, "btDelete", QStringLiteral("删除选中"));
    auto *delList = button(this, "btDeleteList", QStringLiteral("删除列出"));
    auto *clear = button(this, "btClearAll", QStringLiteral("删除所有"));
    auto *setDefault = button(this, "btSetDefault", QStringLiteral("设为默认出票人"));
    auto *exportButton = button(this, "btExport", QStringLiteral("Excel导出"));
    auto *importButton = button(this, "btImprt", QStringLiteral("Excel导入"));
    auto *first = button(this, "btFirst", QStringLiteral("|<"));
    auto *last = button(this, "btLast", QStringLiteral(">|"));
    first->setMaximumWidth(36);
    last->setMaximumWidth(36);
    auto *actionRow = new QHBoxLayout;
    for (QPushButton *b : {m_select, insert, edit, del, delList, clear, setDefault})
        actionRow->addWidget(b);
    actionRow->addStretch();
    for (QPushButton *b : {exportButton, importButton, first, last})
        actionRow->addWidget(b);

    // Tree and grid.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(5);
    m_tree->setMaximumWidth(400);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_nodes keeps the six top-level nodes at fixed indexes. Nodes 0 to 3 are plain filters;
    // nodes 4 and 5 hold the provinces and groups that refreshTree rebuilds.
    const QString captions[6] = {kAllGroups, PersonKind::Own, PersonKind::Counterparty, kDefaultIssuerGroup, kByRegion,
                                 kByOther};
    for (int i = 0; i < 6; ++i)
        m_nodes[i] = new QTreeWidgetItem(m_tree, {captions[i]});

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    // There is only one tab. Its caption is rewritten to name whatever is listed.
    m_tabs->addTab(QStringLiteral("【") + kAllGroups + QStringLiteral("】"));
    m_tabs->setDrawBase(false);
    m_grid = new DbGrid(ctx, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSource(kPersonTable, QStringLiteral("ID"));
    m_grid->setWidthSection(kSection);
    m_grid->setStretchColumn(QStringLiteral("全称"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // A section of -1 shows no indicator until a header is clicked.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setAlternatingRowColors(false);
    QPalette pal = m_grid->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(12, 147, 220)); // 14455564 as BGR
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    m_grid->setPalette(pal);
    // The viewport receives wheel events and the grid itself focus and key events, and eventFilter
    // handles both.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(m_tabs);
    rightLayout->addWidget(m_grid, 1);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 730});

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Panel 0 shows selected/listed counts, and panel 1 the table's total.
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_status[i]->setMinimumWidth(160);
        status->addWidget(m_status[i]);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(searchRow);
    layout->addWidget(m_advPanel);
    layout->addLayout(actionRow);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    layout->addWidget(m_unitType);

    // Menus.
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *pick = menuItem(m_gridMenu, "n_select", QStringLiteral("选择该单位"));
    QAction *newItem = menuItem(m_gridMenu, "n_new", QStringLiteral("添加新单位"));
    QAction *modify = menuItem(m_gridMenu, "n_modify", QStringLiteral("修改单位信息"));
    QAction *remove = menuItem(m_gridMenu, "n_Delete", QStringLiteral("删除该单位"));
    QAction *toDefault = menuItem(m_gridMenu, "n_settodefault", QStringLiteral("设为默认出票人"));
    m_gridMenu->addSeparator();
    QAction *remWidth = menuItem(m_gridMenu, "nRemWidth", QStringLiteral("【记住列宽】当前数据"));
    QAction *colsConfig = menuItem(m_gridMenu, "nColsConfig", QStringLiteral("【显示/隐藏】数据列"));
    // The row actions are enabled only while the list has rows. This is checked each time the menu
    // opens.
    connect(m_gridMenu, &QMenu::aboutToShow, this, [this, pick, modify, remove, toDefault] {
        const bool rows = m_grid->rowCount() > 0;
        for (QAction *a : {pick, modify, remove, toDefault})
            a->setEnabled(rows);
    });
    auto *treeMenu = new QMenu(this);
    treeMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *treeRefresh = menuItem(treeMenu, "nRefresh", QStringLiteral("【刷新】"));
    QAction *howGroup = menuItem(treeMenu, "nHowGroup", QStringLiteral("分组如何添加?"));

    // Wiring.
    connect(qur, &QPushButton::clicked, this, &Tfm_PersonManage::btQurClick);
    // Enter runs the same plain search as 查询, but leaves the advanced panel and its keyword as
    // they are.
    connect(m_keyEdit, &QLineEdit::returnPressed, this, [this] { runSearch(Run::Plain); });
    connect(all, &QPushButton::clicked, this, &Tfm_PersonManage::btSelAllClick);
    connect(m_showAdv, &QPushButton::clicked, this, [this] { setAdvancedVisible(m_advPanel->isHidden()); });
    connect(advQur, &QPushButton::clicked, this, &Tfm_PersonManage::btAdvQurClick);
    connect(m_key1, &QLineEdit::returnPressed, this, &Tfm_PersonManage::btAdvQurClick);
    connect(refresh, &QPushButton::clicked, this, &Tfm_PersonManage::refreshAll);
    connect(treeRefresh, &QAction::triggered, this, &Tfm_PersonManage::refreshAll);
    connect(howGroup, &QAction::triggered, this, [this] {
        m_ctx.alert(QStringLiteral("分组无需添加，当有一个单位的分组属性设置为\"分组A\"时，就会自动添加一个\"分组A\"的组。"));
    });
    // Tree clicks only. Moving through the tree with the keyboard does not relist.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { TreeView1Click(item); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint &pos) { treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &Tfm_PersonManage::showGridMenu);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfm_PersonManage::sortBy);
    // A double click goes through pickRow: in selection mode it picks the party, otherwise it
    // opens it for editing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { pickRow(i.row()); });
    // A click puts the chosen name in the title and drops the count title. listChanged then leaves
    // this title alone.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        const QString name = m_grid->value(i.row(), QStringLiteral("全称")).toString();
        m_countTitle.clear();
        setWindowTitle((m_selectionMode ? QStringLiteral("选择单位-当前选中:") : QStringLiteral("单位、客户管理-当前选中:"))
                       + name);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tfm_PersonManage::updateSelectionInfo);
    // DbGrid::listed fires on each opening of the list. listChanged keeps the counts and the title
    // in line with it.
    connect(m_grid, &DbGrid::listed, this, &Tfm_PersonManage::listChanged);
    // 选取 takes the visibly chosen row. The menu's 选择该单位 takes the current row, which is row 0 when
    // none is current.
    connect(m_select, &QPushButton::clicked, this, [this] { pickRow(chosenRow()); });
    connect(pick, &QAction::triggered, this, [this] { pickRow(currentRow()); });
    connect(insert, &QPushButton::clicked, this, &Tfm_PersonManage::insertParty);
    connect(newItem, &QAction::triggered, this, &Tfm_PersonManage::insertParty);
    connect(edit, &QPushButton::clicked, this, &Tfm_PersonManage::editParty);
    connect(modify, &QAction::triggered, this, &Tfm_PersonManage::editParty);
    connect(del, &QPushButton::clicked, this, &Tfm_PersonManage::deleteSelected);
    connect(remove, &QAction::triggered, this, &Tfm_PersonManage::deleteSelected);
    connect(delList, &QPushButton::clicked, this, &Tfm_PersonManage::deleteListed);
    connect(clear, &QPushButton::clicked, this, &Tfm_PersonManage::clearAll);
    connect(setDefault, &QPushButton::clicked, this, &Tfm_PersonManage::setDefaultIssuerClick);
    connect(toDefault, &QAction::triggered, this, &Tfm_PersonManage::setDefaultIssuerClick);
    connect(exportButton, &QPushButton::clicked, this, [this] { ExportGrid2Excel(m_grid, QStringLiteral("单位信息导出")); });
    // Import is supplied from outside through importHandler. Until a handler is set, the clerk is
    // told the feature is not available.
    connect(importButton, &QPushButton::clicked, this, [this] {
        if (importHandler())
            importHandler()(*this);
        else
            m_ctx.alert(Tfm_Main::notAvailableMessage());
    });
    connect(first, &QPushButton::clicked, this, [this] {
        if (m_grid->rowCount() > 0)
            m_grid->selectRow(0);
    });
    connect(last, &QPushButton::clicked, this, [this] {
        if (m_grid->rowCount() > 0)
            m_grid->selectRow(m_grid->rowCount() - 1);
    });
    connect(remWidth, &QAction::triggered, this, [this] { GridColsWidthSave(m_ctx, m_grid, kSection); });
    connect(colsConfig, &QAction::triggered, this, [this] { GridColsConfigration(m_grid, kSection); });

    // Fills the province and group nodes. No list is opened here; openFor does that.
    refreshTree();
    resize(960, 600);
    FormFaceLoad(m_ctx, this);
}

void Tfm_PersonManage::setSelectionMode(bool on)
{
    // Selection mode changes what pickRow does: double click and Enter then accept the dialog with
    // the party instead of editing it.
    m_selectionMode = on;
    m_select->setVisible(on);
    m_grid->setToolTip(on ? QStringLiteral("鼠标双击选择指定的单位！") : QString());
}

void Tfm_PersonManage::setCaption(const QString &caption)
{
    // The count title is cleared first, so listChanged does not replace this caption with the
    // count title.
    m_countTitle.clear();
    setWindowTitle(caption);
    m_title->setText(caption);
}

void Tfm_PersonManage::openFor(const QString &partyType)
{
    m_keyEdit->clear();
    m_key1->clear();
    m_group.clear();
    setAdvancedVisible(false);
    // Only the two kind texts narrow the list. Anything else, empty included, lists every party
    // and clears m_pickType.
    const bool oneKind = partyType == PersonKind::Own || partyType == PersonKind::Counterparty;
    m_pickType = oneKind ? partyType : QString();
    if (oneKind) {
        m_unitType->setText(partyType);
        setTab(QStringLiteral("【") + partyType + QStringLiteral("】"));
        runSearch(Run::Plain);
    } else {
        m_unitType->clear();
        btSelAllClick();
    }
    // This runs after the listing, so the title shows the count of the list just opened.
    setCountTitle(QStringLiteral("单位及客户资料管理"));
    showTotal();
}

Tfrm_PersonInfo *Tfm_PersonManage::recordDialog()
{
    // With a parent window, the dialog is kept by that parent and shared with the parent's other
    // users. A window without a parent keeps its own.
    return personInfoDialog(m_ctx, parentWidget() ? parentWidget() : this);
}

void Tfm_PersonManage::btQurClick()
{
    // 查询 closes the advanced panel and drops its keyword before searching.
    setAdvancedVisible(false);
    m_key1->clear();
    runSearch(Run::Plain);
}

void Tfm_PersonManage::runSearch(Run how)
{
    // Run::Again repeats the last kind of search after a sort, save or delete. It stays advanced
    // only while the panel is still shown.
    if (how != Run::Again)
        m_advanced = how == Run::Advanced;
    else if (m_advPanel->isHidden())
        m_advanced = false;
    if (m_group.isEmpty())
        m_group = kAllGroups;

    PersonSearch s;
    s.keyword = m_keyEdit->text();
    s.advanced = m_advanced;
    s.advancedColumn = m_column->currentText();
    s.advancedKeyword = m_key1->text();
    s.advancedEquals = m_equals->isChecked();
    s.unitType = m_unitType->text();
    s.group = m_group;
    s.sortColumn = m_sortColumn;
    s.sortDirection = m_sortDirection;
    QString error;
    const auto q = buildPersonSearch(s, &error);
    if (!q) {
        m_ctx.alert(error);
        return;
    }
    // With every filter empty, btSelAllClick lists everything and also resets the tree node, the
    // tab and the titles.
    if (q->showAll) {
        btSelAllClick();
        return;
    }
    // A keyword search returns an empty kind, which clears the hidden box. Later repeats then also
    // cover both kinds.
    applyUnitType(q->unitType);
    openGrid(*q);
    afterOpen();
}

void Tfm_PersonManage::btSelAllClick()
{
    m_key1->clear();
    m_unitType->clear();
    setAdvancedVisible(false);
    m_advanced = false;
    m_group = kAllGroups;
    // Blank sort settings take the show-all defaults and keep them, so the first header click
    // afterwards flips DESC to ASC.
    if (m_sortColumn.trimmed().isEmpty())
        m_sortColumn = QStringLiteral("排序,全称");
    if (m_sortDirection.trimmed().isEmpty())
        m_sortDirection = QStringLiteral("DESC");
    QString error;
    // A failed build is alerted, but the tree node, tab and titles are reset all the same.
    if (const auto q = buildPersonShowAll(m_sortColumn, m_sortDirection, &error))
        openGrid(*q);
    else
        m_ctx.alert(error);
    selectNode(kAllGroups);
    setTab(QStringLiteral("【") + kAllGroups + QStringLiteral("】"));
    setCountTitle(QStringLiteral("单位及客户资料管理"));
    showTotal();
    m_keyEdit->clear();
    afterOpen();
}

void Tfm_PersonManage::btAdvQurClick()
{
    // The kind filter is cleared so the advanced search covers both kinds. The trimmed keyword is
    // written back, so the box shows the text that is searched.
    m_unitType->clear();
    m_key1->setText(m_key1->text().trimmed());
    if (m_column->currentText().isEmpty()) {
        m_ctx.alert(QStringLiteral("请选择要查询的列."));
        m_column->setFocus();
        return;
    }
    if (m_key1->text().isEmpty()) {
        m_ctx.alert(QStringLiteral("请输入精确查询的关键字"));
        m_key1->setFocus();
        return;
    }
    runSearch(Run::Advanced);
}

void Tfm_PersonManage::TreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_keyEdit->clear();
    m_key1->clear();
    m_group.clear();
    m_unitType->clear();
    // All filters are cleared first, then each kind of node sets exactly one. Kind nodes set the
    // hidden kind box; the default issuer node and group children set m_group; a province child
    // fills the key box. 全部分组 sets none, and the two grouping headers list nothing.
    const QString n = item->text(0);
    const QString p = nodePath(item);
    if (n == PersonKind::Own || n == PersonKind::Counterparty)
        m_unitType->setText(n);
    else if (n == kDefaultIssuerGroup)
        m_group = n;
    else if (n == kByRegion || n == kByOther)
        return;
    else if (p.contains(kByRegion))
        m_keyEdit->setText(after(p, kByRegion)); // the province is looked for in every searched column
    else if (p.contains(kByOther))
        m_group = after(p, kByOther);
    else if (n != kAllGroups)
        m_group = p;
    // The tab shows the node's whole path, such as "【[按其他分组]\A】".
    setTab(QStringLiteral("【") + p + QStringLiteral("】"));
    runSearch(Run::Plain);
}

void Tfm_PersonManage::refreshTree()
{
    const QString captions[4] = {kAllGroups, PersonKind::Own, PersonKind::Counterparty, kDefaultIssuerGroup};
    for (int i = 0; i < 4; ++i)
        m_nodes[i]->setText(0, captions[i]);
    // Only the province and group nodes are rebuilt. takeChildren detaches the old children and
    // qDeleteAll frees them.
    for (int i : {4, 5})
        qDeleteAll(m_nodes[i]->takeChildren());
    QString error;
    const QStringList provinces = loadPersonTableProvinceList(m_ctx.db(), &error);
    // After a failed province list, the group list is not loaded, so one action reports one error.
    const QStringList groups = error.isEmpty() ? loadPersonTableGroupList(m_ctx.db(), &error) : QStringList();
    if (!error.isEmpty())
        showError(error);
    for (const QString &province : provinces)
        new QTreeWidgetItem(m_nodes[4], {province});
    for (const QString &group : groups)
        new QTreeWidgetItem(m_nodes[5], {group});
    m_tree->expandAll();
}

void Tfm_PersonManage::sortBy(int column)
{
    // The header position is turned into the query's field name, which orderBy then checks against
    // the schema. A section with no field does nothing.
    const QString field = m_grid->sqlModel()->record().fieldName(column);
    if (field.isEmpty())
        return;
    m_sortColumn = field;
    // The direction toggles on every click, even on another column. After ASC on one column,
    // clicking a second column sorts it DESC.
    m_sortDirection = m_sortDirection == u"ASC" ? QStringLiteral("DESC") : QStringLiteral("ASC");
    m_grid->horizontalHeader()->setSortIndicator(column, m_sortDirection == u"ASC" ? Qt::AscendingOrder
                                                                                    : Qt::DescendingOrder);
    runSearch(Run::Again);
}

void Tfm_PersonManage::openGrid(const PersonQuery &query)
{
    // A failed search shows its error; the grid is left empty rather than showing stale rows.
    QString error;
    if (!m_grid->openQuery(query.sql, query.values, &error))
        showError(error);
}

void Tfm_PersonManage::showError(const QString &error)
{
    // One action that fails in several look-ups tells the same error once.
    if (m_errorShown == error)
        return;
    // The remembered error is cleared on the next event-loop pass. The same error raised later by
    // another action is then shown again.
    m_errorShown = error;
    QTimer::singleShot(0, this, [this] { m_errorShown.clear(); });
    reportLookupError(m_ctx, QStringLiteral("Tfm_PersonManage"), kDatabaseAccessError, error);
}

void Tfm_PersonManage::afterOpen()
{
    updateSelectionInfo();
}

void Tfm_PersonManage::applyUnitType(const QString &unitType)
{
    m_unitType->setText(unitType);
    // An empty kind leaves the tree's current node as it is.
    if (!unitType.isEmpty())
        selectNode(unitType);
}

void Tfm_PersonManage::selectNode(const QString &caption)
{
    // Only the six top-level nodes are compared. A caption matching none of them changes nothing.
    for (QTreeWidgetItem *node : m_nodes)
        if (node->text(0) == caption) {
            m_tree->setCurrentItem(node);
            return;
        }
}

void Tfm_PersonManage::setTab(const QString &caption)
{
    m_tabs->setTabText(0, caption);
}

void Tfm_PersonManage::setAdvancedVisible(bool on)
{
    m_advPanel->setVisible(on);
    m_showAdv->setText(on ? QStringLiteral(">>") : QStringLiteral("<<"));
    // The box is filled only while it is empty, from the fields of the query listed at that
    // moment.
    if (on && m_column->count() == 0) {
        // The grid's columns, without the key and the sort number.
        const QSqlRecord fields = m_grid->sqlModel()->record();
        // The box lists header captions. buildPersonSearch later has to find the chosen text among
        // the table's columns.
        for (int c = 1; c < fields.count(); ++c)
            if (fields.fieldName(c) != u"排序")
                m_column->addItem(m_grid->sqlModel()->headerData(c, Qt::Horizontal).toString());
        // No column is preselected, so 精确查询 first asks for one.
        m_column->setCurrentIndex(-1);
    }
}

void Tfm_PersonManage::updateSelectionInfo()
{
    // 选取 is enabled only when a row is visibly chosen. Three selected out of 40 listed reads
    // 选中[3/40]条.
    m_select->setEnabled(chosenRow() >= 0);
    m_status[0]->setText(QStringLiteral("选中[") + QString::number(m_grid->selectedRowNumbers().size()) + u'/'
                         + QString::number(m_grid->rowCount()) + QStringLiteral("]条"));
}

void Tfm_PersonManage::listChanged()
{
    // Every opening of the list, a failed one included, brings the counts in line with it.
    updateSelectionInfo();
    // With no count title (cleared by setCaption or a row click), the window title is left alone.
    if (!m_countTitle.isEmpty())
        setWindowTitle(m_countTitle + u'(' + QString::number(m_grid->rowCount()) + u')');
}

void Tfm_PersonManage::setCountTitle(const QString &head)
{
    m_countTitle = head;
    listChanged();
}

void Tfm_PersonManage::selectID(int id)
{
    const int column = m_grid->columnOf(QStringLiteral("ID"));
    // The ID column's position is found by name. Without that column, or when no row carries the
    // ID, the selection stays as it was.
    for (int row = 0; column >= 0 && row < m_grid->rowCount(); ++row)
        if (m_grid->value(row, QStringLiteral("ID")).toInt() == id) {
            const QModelIndex index = m_grid->model()->index(row, column);
            m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
            m_grid->scrollTo(index);
            return;
        }
}

void Tfm_PersonManage::showTotal()
{
    // This counts the whole table, not the current listing.
    m_status[1]->setText(QStringLiteral("系统共有[") + QString::number(m_ctx.CountTableAllRows(kPersonTable))
                         + QStringLiteral("]条."));
}

int Tfm_PersonManage::currentRow() const
{
    // With rows but no current index, the first row counts. 修改, 设为默认出票人 and the menu's pick then
    // act on row 0.
    if (m_grid->rowCount() == 0)
        return -1;
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : 0;
}

int Tfm_PersonManage::chosenRow() const
{
    // Only a row the clerk can see chosen: the current row when it is selected, else the last
    // one selected. A row that merely has the focus frame is not picked.
    const QList<int> selected = m_grid->selectedRowNumbers();
    if (selected.isEmpty())
        return -1;
    const int current = m_grid->currentIndex().row();
    // The current row wins when it is among the selected. Otherwise the last entry of the selected
    // list is taken.
    return selected.contains(current) ? current : selected.last();
}

int Tfm_PersonManage::currentID() const
{
    const int row = currentRow();
    // 0 when nothing is listed.
    return row < 0 ? 0 : m_grid->value(row, QStringLiteral("ID")).toInt();
}

void Tfm_PersonManage::pickRow(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    TPerson p;
    // The party is reloaded by the row's ID rather than read from the grid. Unless the load
    // returns 1, nothing is picked, and only a non-empty error is reported.
    p.ID = m_grid->value(row, QStringLiteral("ID")).toInt();
    QString error;
    if (loadPersonByID(m_ctx.db(), p, &error) != 1) {
        if (!error.isEmpty())
            showError(error);
        return;
    }
    m_picked = p;
    // In selection mode the dialog closes accepted and pickPerson reads m_picked. Otherwise the
    // row is selected and opened for editing.
    if (m_selectionMode) {
        accept();
        return;
    }
    m_grid->selectRow(row);
    editParty();
}

void Tfm_PersonManage::insertParty()
{
    Tfrm_PersonInfo *dialog = recordDialog();
    dialog->refill();
    TPerson p = dialog->person();
    // The kind follows where 添加 was pressed: the tree node (or toolbar kind) listed, else the
    // kind the picker was opened for; otherwise the type box keeps its value.
    const QString kind = m_unitType->text().isEmpty() && m_selectionMode ? m_pickType : m_unitType->text();
    if (kind == PersonKind::Own || kind == PersonKind::Counterparty)
        p.AcountType = kind;
    // A specific listed group becomes the new party's group. The default issuer group is never
    // preset, because saving into it makes the party the only default issuer.
    if (m_group != kDefaultIssuerGroup && m_group != kAllGroups && !m_group.isEmpty())
        p.Group = m_group;
    dialog->setPerson(p);
    showRecordDialog();
}

void Tfm_PersonManage::editParty()
{
    if (m_grid->rowCount() == 0) {
        m_ctx.alert(QStringLiteral("没有单位可修改，请先选中一个要修改的单位！"));
        return;
    }
    Tfrm_PersonInfo *dialog = recordDialog();
    const int id = currentID();
    // The dialog is loaded only for a positive ID before it is shown.
    if (id > 0)
        dialog->loadByID(id);
    showRecordDialog();
}

void Tfm_PersonManage::showRecordDialog()
{
    Tfrm_PersonInfo *dialog = recordDialog();
    // The connection lives only while the modal dialog runs, because the dialog is shared with
    // other users. Each save relists, selects the saved party by its ID and updates the total.
    const auto saved = connect(dialog, &Tfrm_PersonInfo::saved, this, [this](const TPerson &p) {
        runSearch(Run::Again);
        selectID(p.ID);
        showTotal();
    });
    dialog->exec();
    disconnect(saved);
    // The tree is rebuilt after the dialog closes, since a save can bring a new province or group.
    refreshTree();
}

void Tfm_PersonManage::deleteSelected()
{
    GridSelectedDelete(m_grid, QStringLiteral("单位信息"));
    afterDelete();
}

void Tfm_PersonManage::deleteListed()
{
    // The confirmation names the number of rows that the listing holds right now.
    if (!m_ctx.alert(QStringLiteral("该操作会删除当前列出的") + QString::number(m_grid->rowCount())
                         + QStringLiteral("条记录，且不可恢复。确认这样做吗？"),
                     QStringLiteral("提醒"), true))
        return;
    GridDeleteCurrentList(m_grid);
    afterDelete();
}

void Tfm_PersonManage::clearAll()
{
    // Two confirmations are needed. With a kind in the hidden box, only that kind is deleted;
    // otherwise every party goes.
    if (!m_ctx.alert(QStringLiteral("警告:该操作会删除系统所有的帐户信息，且不可恢复。确认这样做吗？"), QStringLiteral("警告"),
                     true)
        || !m_ctx.alert(QStringLiteral("再次警告:该操作会清空系统所有的帐户信息且不可恢复。确认这样做吗？"),
                        QStringLiteral("确认"), true))
        return;
    QString error;
    if (!deletePersons(m_ctx.db(), m_unitType->text(), nullptr, &error)) {
        m_ctx.DebugOutN(QStringLiteral("Tfm_PersonManage"), QStringLiteral("清空失败！") + error);
        m_ctx.alert(QStringLiteral("清空失败！") + u'\n' + error, QStringLiteral("确认"));
    }
    // The list, total and tree are refreshed whether the delete succeeded or not.
    afterDelete();
}

void Tfm_PersonManage::afterDelete()
{
    // A deleted default issuer must not go on pre-filling new bills.
    if (m_ctx.DefaultIssuer) {
        TPerson stored;
        stored.ID = m_ctx.DefaultIssuer->ID;
        // Only a result of 0 drops the kept issuer. Any other result keeps it.
        if (loadPersonByID(m_ctx.db(), stored) == 0)
            m_ctx.DefaultIssuer.reset();
    }
    runSearch(Run::Again);
    showTotal();
    refreshTree();
}

void Tfm_PersonManage::setDefaultIssuerClick()
{
    if (m_grid->rowCount() == 0) {
        m_ctx.alert(QStringLiteral("没有单位资料可设置，请先选中一个要设置的单位资料！"));
        return;
    }
    QString error;
    // Acts on the current row, which is row 0 when none is current.
    if (!setDefaultIssuer(m_ctx.db(), currentID(), &error)) {
        m_ctx.alert(QStringLiteral("默认出票人设置失败，Error=") + error);
        return;
    }
    m_ctx.alert(QStringLiteral("默认出票人设置成功！"));
    // The kept issuer is reloaded from the database, so new bills are prefilled with the row just
    // set.
    m_ctx.DefaultIssuer = loadDefaultIssuer(m_ctx.db(), &error);
    if (!error.isEmpty())
        showError(error);
    runSearch(Run::Again);
    // Open bills were pre-filled with the previous issuer.
    if (Tfm_Main *main = Tfm_Main::of(parentWidget()); main && main->openChildCount() > 0) {
        m_ctx.alert(QStringLiteral("默认出票人已经修改，请重新填开票据！"));
        main->closeAllForms();
    }
}

std::function<void(Tfm_PersonManage &)> &Tfm_PersonManage::importHandler()
{
    // One handler is shared by every window, held in a function-local static. It stays empty until
    // it is set from outside.
    static std::function<void(Tfm_PersonManage &)> handler;
    return handler;
}

void Tfm_PersonManage::refreshAll()
{
    runSearch(Run::Again);
    // Unlike openFor, this uses the shorter title as the count title.
    setCountTitle(QStringLiteral("单位、客户管理"));
    showTotal();
    refreshTree();
}

void Tfm_PersonManage::showGridMenu(const QPoint &pos)
{
    m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos));
}

bool Tfm_PersonManage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        // The wheel moves the current row, one row a notch.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const int rows = m_grid->rowCount();
        if (rows > 0 && delta != 0) {
            // The move is clamped to the list. At row 0 a notch up stays at 0, and a notch down
            // moves to row 1.
            const int row = std::clamp(currentRow() + (delta > 0 ? -1 : 1), 0, rows - 1);
            m_grid->selectRow(row);
        }
        // Every wheel event on the viewport is consumed, including those on an empty list, so the
        // grid never scrolls by wheel itself.
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
        // Reached by the keyboard with nothing chosen: the row with the focus frame is chosen,
        // so that Enter picks what the clerk sees.
        QTimer::singleShot(0, this, [this] {
            // Deferred to the next event-loop pass. The check then sees the focus and current
            // index after the focus change has been handled, and it does nothing if the grid lost
            // focus meanwhile.
            if (m_grid->hasFocus() && m_grid->selectedRowNumbers().isEmpty() && m_grid->rowCount() > 0)
                m_grid->selectRow(std::max(0, m_grid->currentIndex().row()));
        });
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // Enter on a row does what a double click does: picks it, or edits it.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Without a chosen row, Enter passes on to the grid.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chosenRow() >= 0) {
            pickRow(chosenRow());
            return true;
        }
    }
    if (watched == m_keyLabel && event->type() == QEvent::MouseButtonRelease) {
        QToolTip::showText(m_keyEdit->mapToGlobal(QPoint(0, m_keyEdit->height())), kKeyHint, m_keyEdit);
        // The hint is shown under the key box and the click is consumed.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_PersonManage::done(int result)
{
    // Only widths the clerk set are kept: fitted ones follow the content the next time (an
    // empty book closed on the first day must not fix the name column at its header's width).
    if (m_grid->widthsChanged())
        GridColsWidthSave(m_ctx, m_grid, kSection);
    // The window layout is saved on every close, accepted or not.
    FormFaceSave(m_ctx, this);
    QDialog::done(result);
}

} // namespace quillet
