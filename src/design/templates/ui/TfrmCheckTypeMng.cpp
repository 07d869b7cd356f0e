/*
 * Builds the template management dialog: a tab bar of list pages, a kind filter and keyword box, a
 * grid of database templates, and side buttons with a matching pop-up menu. Each change is made
 * through TemplateManager, which this dialog creates and deletes. It is followed by list(), which
 * reruns templateListStatement for the current page, kind and key and then lets updateCommands
 * enable buttons and menu items for that page. The opener's template id is used once, by the first
 * listing, to preselect its kind, and choosing a kind by hand cancels it. Picture, design and
 * download commands go through templateWindowHooks.
 */
#include "TfrmCheckTypeMng.h"

#include "TemplateCommands.h"

#include "design/templates/TemplateFiles.h"
#include "design/templates/TemplateManager.h"

#include "core/AppContext.h"
#include "core/ui/DbGrid.h"
#include "core/ui/WindowState.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillet {

namespace {
// Captions for the two set buttons while the filter is on all kinds; for a single kind K the
// buttons read 设置为【默认】K and 设置为【常用】K instead.
const QString kDefaultAll = QStringLiteral("设置为【默认】模板");
const QString kCommonAll = QStringLiteral("设置为【常用】模板");
} // namespace

// The constructor ends with list(), the first listing, which uses up openerTemplateId.
TfrmCheckTypeMng::TfrmCheckTypeMng(AppContext &ctx, int openerTemplateId, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_manager(new TemplateManager(ctx)), m_openerId(openerTemplateId)
{
    setObjectName(QStringLiteral("TfrmCheckTypeMng"));
    setWindowTitle(QStringLiteral("票据模板管理"));
    resize(860, 560);

    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabControl1"));
    for (const QString &c : templatePageCaptions())
        m_tabs->addTab(c);
    root->addWidget(m_tabs);

    auto *filter = new QHBoxLayout;
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbCheckTypeName"));
    // The all-kinds entry sits at index 0, and showAll relies on that position.
    m_kind->addItem(kAllTemplateKinds);
    m_kind->addItems(m_manager->filterKinds());
    m_kind->setMinimumWidth(160);
    filter->addWidget(m_kind);
    filter->addWidget(new QLabel(QStringLiteral("查询关键字:"), this));
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("edtKey"));
    filter->addWidget(m_key, 1);
    auto makeButton = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *btSearch = makeButton(QStringLiteral("btSearch"), QStringLiteral("查询"));
    QPushButton *btRefresh = makeButton(QStringLiteral("btRefresh"), QStringLiteral("过滤模板(&F)"));
    QPushButton *btAll = makeButton(QStringLiteral("btALL"), QStringLiteral("全部模板列表"));
    filter->addWidget(btSearch);
    filter->addWidget(btRefresh);
    filter->addWidget(btAll);
    root->addLayout(filter);

    auto *body = new QHBoxLayout;
    m_grid = new DbGrid(ctx, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setWidthSection(QStringLiteral("TfrmCheckTypeMng"));
    // The grid's viewport goes through eventFilter so that wheel turns move the current row.
    m_grid->viewport()->installEventFilter(this);
    body->addWidget(m_grid, 1);
    auto *side = new QVBoxLayout;
    QPushButton *btDefault = makeButton(QStringLiteral("btSetToDefault"), QStringLiteral("设置为【默认票据模板】"));
    QPushButton *btCommon = makeButton(QStringLiteral("btSet2Common"), QStringLiteral("设置为【常用】票据模板"));
    QPushButton *btNoCommon = makeButton(QStringLiteral("btNoCommon"), QStringLiteral("从常用模板【移出】(&M)"));
    QPushButton *btHide = makeButton(QStringLiteral("btHide"), QStringLiteral("【隐藏选中】票据模版(&H)"));
    QPushButton *btShow = makeButton(QStringLiteral("btShow"), QStringLiteral("【启用】选中票据模版(&H)"));
    QPushButton *btDelete = makeButton(QStringLiteral("btDelete"), QStringLiteral("【删除选中】票据模板(&K)"));
    QPushButton *btImport = makeButton(QStringLiteral("btImportTMP"), QStringLiteral("外部【导入】模板"));
    QPushButton *btClose = makeButton(QStringLiteral("btClose"), QStringLiteral("  关   闭 (&X)"));
    for (QPushButton *b : {btDefault, btCommon, btNoCommon, btHide, btShow, btDelete, btImport})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(btClose);
    body->addLayout(side);
    root->addLayout(body, 1);

    m_link = new QLabel(QStringLiteral("<a href=\"#\">更多模板到Tarnvik网站下载或定制&gt;&gt;</a>"), this);
    m_link->setObjectName(QStringLiteral("lbDownload"));
    root->addWidget(m_link);
    // Clicking the link does nothing when no download hook is set.
    connect(m_link, &QLabel::linkActivated, this, [] {
        if (templateWindowHooks().openDownloadPage)
            templateWindowHooks().openDownloadPage();
    });

    // The grid's pop-up menu; each item is enabled exactly when its button is.
    m_menu = new QMenu(this);
    // Menu items are found by object name through menuAction, so updateCommands and designCurrent
    // depend on these names.
    auto addItem = [this](const QString &name, const QString &caption, auto slot) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addItem(QStringLiteral("nRefresh"), QStringLiteral("刷新"), &TfrmCheckTypeMng::list);
    m_menu->addSeparator();
    addItem(QStringLiteral("nDefault"), QStringLiteral("设为默认模板"), &TfrmCheckTypeMng::makeDefault);
    addItem(QStringLiteral("nCommon"), QStringLiteral("设为常用模板"), &TfrmCheckTypeMng::makeCommon);
    addItem(QStringLiteral("nNoCommon"), QStringLiteral("移出常用模板"), &TfrmCheckTypeMng::removeCommon);
    addItem(QStringLiteral("nHide"), QStringLiteral("隐藏模板-停用"), &TfrmCheckTypeMng::hideSelected);
    addItem(QStringLiteral("nShowing"), QStringLiteral("启用模板-不隐藏"), &TfrmCheckTypeMng::showSelected);
    addItem(QStringLiteral("nDelete"), QStringLiteral("删除选中模板"), &TfrmCheckTypeMng::deleteSelected);
    m_menu->addSeparator();
    addItem(QStringLiteral("nCloneTemplate"), QStringLiteral("克隆为新模板"), &TfrmCheckTypeMng::cloneCurrent);
    addItem(QStringLiteral("N1"), QStringLiteral("模板重命名"), &TfrmCheckTypeMng::renameCurrent);
    addItem(QStringLiteral("nProperty"), QStringLiteral("模板设计"), &TfrmCheckTypeMng::designCurrent);
    addItem(QStringLiteral("nImport"), QStringLiteral("导入模板"), &TfrmCheckTypeMng::openImport);
    // A right-click on the grid pops the menu up at the point mapped from viewport to screen
    // coordinates.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });

    connect(btSearch, &QPushButton::clicked, this, &TfrmCheckTypeMng::search);
    connect(m_key, &QLineEdit::returnPressed, this, &TfrmCheckTypeMng::search);
    connect(btRefresh, &QPushButton::clicked, this, &TfrmCheckTypeMng::list);
    connect(btAll, &QPushButton::clicked, this, &TfrmCheckTypeMng::showAll);
    connect(btDefault, &QPushButton::clicked, this, &TfrmCheckTypeMng::makeDefault);
    connect(btCommon, &QPushButton::clicked, this, &TfrmCheckTypeMng::makeCommon);
    connect(btNoCommon, &QPushButton::clicked, this, &TfrmCheckTypeMng::removeCommon);
    connect(btHide, &QPushButton::clicked, this, &TfrmCheckTypeMng::hideSelected);
    connect(btShow, &QPushButton::clicked, this, &TfrmCheckTypeMng::showSelected);
    connect(btDelete, &QPushButton::clicked, this, &TfrmCheckTypeMng::deleteSelected);
    connect(btImport, &QPushButton::clicked, this, &TfrmCheckTypeMng::openImport);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    // m_listing is raised by setPage, so a page change made in code does not list here; those
    // callers call list() themselves afterwards, and the grid is listed only once.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        if (!m_listing)
            list();
    });
    // activated fires only on a user's choice, not on setCurrentIndex from code, so list()
    // preselecting the opener's kind does not run kindChosen.
    connect(m_kind, &QComboBox::activated, this, [this] { kindChosen(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { showCurrentPicture(); });

    FormFaceLoad(ctx, this);
    list();
}

// m_manager is a plain pointer created in the initialiser list, so it is deleted here.
TfrmCheckTypeMng::~TfrmCheckTypeMng()
{
    delete m_manager;
}

QPushButton *TfrmCheckTypeMng::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// Searches the menu's actions linearly by object name, separators included, and returns null when
// none matches.
QAction *TfrmCheckTypeMng::menuAction(const QString &name) const
{
    for (QAction *a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

int TfrmCheckTypeMng::page() const
{
    return m_tabs->currentIndex();
}

void TfrmCheckTypeMng::setPage(int page)
{
    m_listing = true;
    m_tabs->setCurrentIndex(page);
    m_listing = false;
}

// Adds the kind to the box when it is missing, selects it and rebuilds the captions; it does not
// list.
void TfrmCheckTypeMng::setKind(const QString &kind)
{
    int i = m_kind->findText(kind);
    if (i < 0) {
        m_kind->addItem(kind);
        i = m_kind->count() - 1;
    }
    m_kind->setCurrentIndex(i);
    kindChosen();
}

void TfrmCheckTypeMng::setKey(const QString &key)
{
    m_key->setText(key);
}

// A hand-picked kind clears the opener id, so a later list() keeps the user's choice instead of
// switching back to the opener's kind.
void TfrmCheckTypeMng::kindChosen()
{
    m_openerId = 0;
    const QString kind = m_kind->currentText();
    const bool all = kind == kAllTemplateKinds;
    button(QStringLiteral("btSetToDefault"))->setText(all ? kDefaultAll : QStringLiteral("设置为【默认】") + kind);
    button(QStringLiteral("btSet2Common"))->setText(all ? kCommonAll : QStringLiteral("设置为【常用】") + kind);
}

// Opens the query for the page, kind and trimmed key, then clears the key, so a keyword applies to
// one listing only. A failed query is reported but the rest still runs; the title shows the row
// count, for example 12 rows gives "K模板管理(查询12个)".
void TfrmCheckTypeMng::list()
{
    if (m_openerId > 0) { // the first listing shows the opener's kind
        const QString kind = m_manager->kindOf(m_openerId);
        m_openerId = 0;
        // An unknown id yields an empty kind and leaves the filter as it is; the id is cleared
        // either way, so this runs only once.
        if (!kind.isEmpty()) {
            int i = m_kind->findText(kind);
            if (i < 0) {
                m_kind->addItem(kind);
                i = m_kind->count() - 1;
            }
            m_kind->setCurrentIndex(i);
        }
    }
    const ListStatement st = templateListStatement(page(), m_kind->currentText(), m_key->text().trimmed());
    QString error;
    if (!m_grid->openQuery(st.sql, st.values, &error))
        m_ctx.alert(QStringLiteral("模板列表失败:Error=") + error);
    // Default widths go to the first five columns at most, and only while the user has not changed
    // widths in the grid.
    const QList<int> widths{35, 200, 30, 30, 50};
    for (int c = 0; c < widths.size() && c < m_grid->sqlModel()->columnCount(); ++c)
        if (!m_grid->widthsChanged())
            m_grid->setColumnWidth(c, widths[c]);
    // The column is hidden only when the page's query has it; columnOf returns a negative value
    // otherwise.
    const int hidden = m_grid->columnOf(QStringLiteral("TypeFirstName"));
    if (hidden >= 0)
        m_grid->setColumnHidden(hidden, true);
    m_key->clear();
    setWindowTitle(m_kind->currentText() + QStringLiteral("模板管理(查询%1个)").arg(m_grid->rowCount()));
    updateCommands();
}

// Each button and its menu item share one enabled state, taken from commandsOfPage. Clone and
// rename need at least one row. Design needs rows and a page that either allows hiding or does not
// allow making a default.
void TfrmCheckTypeMng::updateCommands()
{
    const PageCommands c = commandsOfPage(page());
    const bool rows = m_grid->rowCount() > 0;
    const struct {
        const char *buttonName, *itemName;
        bool on;
    } table[] = {
        {"btSetToDefault", "nDefault", c.makeDefault}, {"btSet2Common", "nCommon", c.makeCommon},
        {"btNoCommon", "nNoCommon", c.removeCommon},   {"btHide", "nHide", c.hide},
        {"btShow", "nShowing", c.show},                {"btDelete", "nDelete", c.remove},
    };
    for (const auto &e : table) {
        button(QString::fromLatin1(e.buttonName))->setEnabled(e.on);
        menuAction(QString::fromLatin1(e.itemName))->setEnabled(e.on);
    }
    menuAction(QStringLiteral("nCloneTemplate"))->setEnabled(rows);
    menuAction(QStringLiteral("N1"))->setEnabled(rows);
    menuAction(QStringLiteral("nProperty"))->setEnabled(rows && (c.hide || !c.makeDefault));
}

// Collects the 编号 values of the selected rows in selection order, skipping values of 0 or less and
// duplicates.
QList<int> TfrmCheckTypeMng::selectedIds() const
{
    QList<int> ids;
    for (int r : m_grid->selectedRowNumbers()) {
        const int id = m_grid->value(r, QStringLiteral("编号")).toInt();
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Returns 0 when there is no valid current row or the grid is empty; callers treat any id of 0 or
// less as nothing to act on.
int TfrmCheckTypeMng::currentId() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid() || m_grid->rowCount() == 0)
        return 0;
    return m_grid->value(i.row(), QStringLiteral("编号")).toInt();
}

// The button's enabled state guards both the button and the menu item, so a disabled command does
// nothing from either. On success the dialog switches to the defaults page; it lists in every
// case.
void TfrmCheckTypeMng::makeDefault()
{
    if (!button(QStringLiteral("btSetToDefault"))->isEnabled())
        return;
    if (m_manager->makeDefault(currentId()))
        setPage(TemplatePage::Defaults);
    list();
}

void TfrmCheckTypeMng::makeCommon()
{
    if (!button(QStringLiteral("btSet2Common"))->isEnabled())
        return;
    // A result of 0 or more switches to the common page, while a negative one stays on the current
    // page; either way the grid is listed.
    if (m_manager->makeCommon(selectedIds()) >= 0)
        setPage(TemplatePage::Common);
    list();
}

void TfrmCheckTypeMng::removeCommon()
{
    if (!button(QStringLiteral("btNoCommon"))->isEnabled())
        return;
    if (m_manager->removeCommon(selectedIds()) >= 0)
        setPage(TemplatePage::Common);
    list();
}

// Does nothing without a selection or when the button is disabled; otherwise the manager hides the
// ids and the grid is listed.
void TfrmCheckTypeMng::hideSelected()
{
    const QList<int> ids = selectedIds();
    if (!button(QStringLiteral("btHide"))->isEnabled() || ids.isEmpty())
        return;
    m_manager->hide(ids);
    list();
}

void TfrmCheckTypeMng::showSelected()
{
    const QList<int> ids = selectedIds();
    if (!button(QStringLiteral("btShow"))->isEnabled() || ids.isEmpty())
        return;
    m_manager->show(ids);
    list();
}

void TfrmCheckTypeMng::deleteSelected()
{
    const QList<int> ids = selectedIds();
    if (!button(QStringLiteral("btDelete"))->isEnabled() || ids.isEmpty())
        return;
    m_manager->remove(ids);
    list();
}

void TfrmCheckTypeMng::cloneCurrent()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // The grid is listed again only when clone returns an id above 0.
    if (m_manager->clone(id) > 0)
        list();
}

void TfrmCheckTypeMng::renameCurrent()
{
    const int id = currentId();
    if (id <= 0)
        return;
    if (m_manager->rename(id))
        list();
}

// Checks the menu item's state, since only the menu leads here. Without an offset-window hook it
// does nothing, and the grid is not listed afterwards.
void TfrmCheckTypeMng::designCurrent()
{
    const int id = currentId();
    if (id <= 0 || !menuAction(QStringLiteral("nProperty"))->isEnabled())
        return;
    if (templateWindowHooks().openOffsetWindow)
        templateWindowHooks().openOffsetWindow(this, id);
}

// Falls back to kDefaultPicture both for a blank 底图 value and when imagePath returns an empty path
// for the named picture; the picture opens modally.
void TfrmCheckTypeMng::showCurrentPicture()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    QString name = m_grid->value(i.row(), QStringLiteral("底图")).toString().trimmed();
    QString path = imagePath(m_ctx, name.isEmpty() ? kDefaultPicture : name);
    if (path.isEmpty())
        path = imagePath(m_ctx, kDefaultPicture);
    showTemplatePicture(this, path, true);
}

// Opens the exchange window with only its import page and lists afterwards, so imported templates
// appear straight away.
void TfrmCheckTypeMng::openImport()
{
    openTemplateExchange(m_ctx, this, true);
    list();
}

// Resets the filter to the all-kinds entry, switches to the all page without a listing from the
// tab change, then lists once.
void TfrmCheckTypeMng::showAll()
{
    m_kind->setCurrentIndex(0);
    kindChosen();
    setPage(TemplatePage::All);
    list();
}

// An empty key moves focus to the key box, but the grid is still listed without a keyword.
void TfrmCheckTypeMng::search()
{
    m_key->setText(m_key->text().trimmed());
    if (m_key->text().isEmpty())
        m_key->setFocus();
    list();
}

void TfrmCheckTypeMng::closeEvent(QCloseEvent *event)
{
    FormFaceSave(m_ctx, this);
    QDialog::closeEvent(event);
}

bool TfrmCheckTypeMng::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the focused grid moves one row.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel && m_grid->hasFocus() && m_grid->rowCount() > 0) {
        // Any upward turn moves one row up and any downward turn one row down, whatever the wheel
        // distance. qBound keeps the row within 0..rowCount−1: a downward turn on the last of 5
        // rows stays on row 4, and with no current row (−1) an upward turn gives −2, which is
        // bounded to 0.
        const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() > 0 ? -1 : 1;
        const int row = qBound(0, m_grid->currentIndex().row() + step, m_grid->rowCount() - 1);
        m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
        // Returning true consumes the wheel event, so the grid does not also scroll.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
