/*
 * Builds the template exchange dialog from two pages. The import page reads a package file, lets
 * the user move template names from the package list to a chosen list, and imports them through
 * TemplateExchange. The export page is hidden behind a click-counting label; it lists database
 * templates and writes the chosen ones to a new package. Package names are filled from a list-only
 * read, while import and picture previews read the package again in the default mode. Kinds
 * imported across several runs collect in m_importedKinds, which openTemplateExchange reads after
 * exec returns.
 */
#include "TfrmBillImportExport.h"

#include "TemplateCommands.h"

#include "design/templates/PackageReader.h"
#include "design/templates/TemplateExchange.h"
#include "design/templates/TemplateFiles.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/SafeOutput.h"
#include "core/ui/WindowState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace quillet {

namespace {

// The "正在建设中.." text of the export page: it counts the clicks on it.
class ConstructionLabel : public QLabel {
public:
    // The callback is stored and run on every press. The text is centred and set to 28 points.
    ConstructionLabel(std::function<void()> onClick, QWidget *parent)
        : QLabel(QStringLiteral("正在建设中.."), parent), m_onClick(std::move(onClick))
    {
        setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setPointSize(28);
        setFont(f);
    }

protected:
    // The callback runs before QLabel sees the press, so each press is counted whatever QLabel
    // then does with it.
    void mousePressEvent(QMouseEvent *e) override
    {
        m_onClick();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> m_onClick;
};

// Buttons are found again by object name (button(), setImportButtons), so the names given here
// must match those lookups. autoDefault is off so that a focused button does not become the
// dialog's default for Enter.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Returns the texts in the list's row order; an empty list gives an empty QStringList.
QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// The export page is always built, so its widgets and button lookups exist even when importOnly
// keeps it out of the tabs; in that case it is only hidden.
TfrmBillImportExport::TfrmBillImportExport(AppContext &ctx, bool importOnly, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmBillImportExport"));
    setWindowTitle(QStringLiteral("导入、导出票据格式"));
    resize(760, 520);
    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildImportPage(), QStringLiteral("导入Tarnvik票据模板"));
    QWidget *exportPage = buildExportPage();
    if (!importOnly)
        m_tabs->addTab(exportPage, QStringLiteral("导出Tarnvik票据模板"));
    else
        exportPage->hide();
    root->addWidget(m_tabs);
    // Tab index 1 exists only when the export tab was added; switching to it reloads the database
    // list each time.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            loadExportList();
    });
    // Runs last, after every child widget exists; closeEvent pairs it with FormFaceSave.
    FormFaceLoad(ctx, this);
}

// Lays out a four-column grid. Row 0 holds the file row, row 2 the package list (columns 0–1), the
// move buttons (column 2) and the chosen list (column 3), and row 3 the check box, progress text
// and action buttons. The move and import buttons start disabled until chooseImportFile finds
// templates in a package.
QWidget *TfrmBillImportExport::buildImportPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    m_importFile = new QLineEdit(page);
    m_importFile->setObjectName(QStringLiteral("edtImportBillsFile"));
    m_importFile->setReadOnly(true);
    m_importFile->setPlaceholderText(QStringLiteral("请选择票据包文件"));
    QPushButton *browse = makeButton(page, QStringLiteral("btBrowseImport"), QStringLiteral("浏览.."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("1.票据包文件："), page));
    fileRow->addWidget(m_importFile, 1);
    fileRow->addWidget(browse);
    g->addLayout(fileRow, 0, 0, 1, 4);

    m_from = new QListWidget(page);
    m_from->setObjectName(QStringLiteral("lstImpFrom"));
    m_from->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_chosen = new QListWidget(page);
    m_chosen->setObjectName(QStringLiteral("lstImpSel"));
    g->addWidget(new QLabel(QStringLiteral("2.票据包中的新格式（双击查看票据）."), page), 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("3.选中了要导入的票据列表."), page), 1, 3);
    g->addWidget(m_from, 2, 0, 1, 2);
    auto *mid = new QVBoxLayout;
    QPushButton *sel = makeButton(page, QStringLiteral("btImpSel"), QStringLiteral("->"));
    QPushButton *selAll = makeButton(page, QStringLiteral("btImpSelAll"), QStringLiteral("->>"));
    QPushButton *clear = makeButton(page, QStringLiteral("btImpClear"), QStringLiteral("X"));
    mid->addStretch(1);
    mid->addWidget(sel);
    mid->addWidget(selAll);
    mid->addWidget(clear);
    mid->addStretch(1);
    g->addLayout(mid, 2, 2);
    g->addWidget(m_chosen, 2, 3);
    g->setRowStretch(2, 1);

    m_update = new QCheckBox(QStringLiteral("更新旧版本单据"), page);
    m_update->setObjectName(QStringLiteral("ckUpdateBill"));
    m_update->setChecked(true);
    m_update->setEnabled(false); // same-named templates are always replaced
    m_progressIn = new QLabel(page);
    m_progressIn->setObjectName(QStringLiteral("lbProcessIn"));
    QPushButton *import = makeButton(page, QStringLiteral("btImport"), QStringLiteral("3.开始导入(&D)"));
    QPushButton *done = makeButton(page, QStringLiteral("Button1"), QStringLiteral("完成退出(&X)"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_update);
    bottom->addWidget(m_progressIn, 1);
    bottom->addWidget(import);
    bottom->addWidget(done);
    g->addLayout(bottom, 3, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // A cancelled file dialog returns an empty path, which chooseImportFile treats as a cancel and
    // answers by disabling the import buttons.
    connect(browse, &QPushButton::clicked, this, [this] {
        chooseImportFile(QFileDialog::getOpenFileName(this, QStringLiteral("选择票据包"), QString(),
                                                      QStringLiteral("Tarnvik票据包(*.bpk);;旧版票据包(*.tvk)")));
    });
    connect(sel, &QPushButton::clicked, this, &TfrmBillImportExport::moveSelected);
    connect(selAll, &QPushButton::clicked, this, &TfrmBillImportExport::moveAll);
    connect(clear, &QPushButton::clicked, this, &TfrmBillImportExport::clearChosen);
    connect(import, &QPushButton::clicked, this, &TfrmBillImportExport::runImport);
    connect(done, &QPushButton::clicked, this, &QDialog::close);
    // Double-clicking in either list previews that template's picture; each preview reads the
    // package file again.
    connect(m_from, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { showPackagePicture(i->text()); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { showPackagePicture(i->text()); });
    setImportButtons(false);
    return page;
}

// At first the page shows only the construction label. m_exportPanel, with the database list,
// chosen list, file row and export button, is built hidden and is revealed by constructionClicked.
QWidget *TfrmBillImportExport::buildExportPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    m_construction = new ConstructionLabel([this] { constructionClicked(); }, page);
    v->addWidget(m_construction, 1);
    m_exportPanel = new QWidget(page);
    auto *g = new QGridLayout(m_exportPanel);
    m_exists = new QListWidget(m_exportPanel);
    m_exists->setObjectName(QStringLiteral("listExpExists"));
    m_exists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both export lists sort their items, so items moved between them land in name order rather
    // than in the order they were moved.
    m_exists->setSortingEnabled(true);
    m_expChosen = new QListWidget(m_exportPanel);
    m_expChosen->setObjectName(QStringLiteral("ListExpSel"));
    m_expChosen->setSortingEnabled(true);
    g->addWidget(new QLabel(QStringLiteral("系统已有票据列表："), m_exportPanel), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("1.选中的需要导出的票据："), m_exportPanel), 0, 2);
    g->addWidget(m_exists, 1, 0);
    auto *mid = new QVBoxLayout;
    QPushButton *sel = makeButton(m_exportPanel, QStringLiteral("btESelect"), QStringLiteral("->"));
    QPushButton *selAll = makeButton(m_exportPanel, QStringLiteral("btESelAll"), QStringLiteral("->>"));
    QPushButton *clear = makeButton(m_exportPanel, QStringLiteral("btEClear"), QStringLiteral("X"));
    mid->addStretch(1);
    mid->addWidget(sel);
    mid->addWidget(selAll);
    mid->addWidget(clear);
    mid->addStretch(1);
    g->addLayout(mid, 1, 1);
    g->addWidget(m_expChosen, 1, 2);
    g->setRowStretch(1, 1);
    m_exportFile = new QLineEdit(m_exportPanel);
    m_exportFile->setObjectName(QStringLiteral("edtExportFolder"));
    m_exportFile->setReadOnly(true);
    QPushButton *browse = makeButton(m_exportPanel, QStringLiteral("btBrowseExport"), QStringLiteral("2.浏览.."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("导出到文件夹:"), m_exportPanel));
    fileRow->addWidget(m_exportFile, 1);
    fileRow->addWidget(browse);
    g->addLayout(fileRow, 2, 0, 1, 3);
    m_progressOut = new QLabel(m_exportPanel);
    m_progressOut->setObjectName(QStringLiteral("lbProcessOut"));
    QPushButton *run = makeButton(m_exportPanel, QStringLiteral("btExport"), QStringLiteral("3.开始导出(&D)"));
    QPushButton *exit = makeButton(m_exportPanel, QStringLiteral("btExit"), QStringLiteral("完成退出(&X)"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progressOut, 1);
    bottom->addWidget(run);
    bottom->addWidget(exit);
    g->addLayout(bottom, 3, 0, 1, 3);
    // The export button stays disabled until chooseExportFile accepts a .bpk path.
    run->setEnabled(false);
    v->addWidget(m_exportPanel, 1);
    m_exportPanel->hide();

    connect(sel, &QPushButton::clicked, this, &TfrmBillImportExport::exportSelectOne);
    connect(selAll, &QPushButton::clicked, this, &TfrmBillImportExport::exportSelectAll);
    connect(clear, &QPushButton::clicked, this, &TfrmBillImportExport::exportClear);
    connect(run, &QPushButton::clicked, this, &TfrmBillImportExport::runExport);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    // The save dialog suggests a file in the home folder; its result, empty on cancel, goes to
    // chooseExportFile.
    connect(browse, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QStringLiteral("导出到票据包"),
                                                    QDir::home().filePath(QStringLiteral("Tarnvik快递模板.bpk")),
                                                    QStringLiteral("Tarnvik票据包(*.bpk)"));
        chooseExportFile(file);
    });
    // Only the database list previews pictures on double-click; the chosen export list has no such
    // handler.
    connect(m_exists, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { showDatabasePicture(i->text()); });
    return page;
}

// Looks up a child push button by object name and returns null when no child button has that name.
QPushButton *TfrmBillImportExport::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// Switches the three move buttons and the import button together; the browse and done buttons keep
// their state.
void TfrmBillImportExport::setImportButtons(bool on)
{
    for (const char *n : {"btImpSel", "btImpSelAll", "btImpClear", "btImport"})
        button(QString::fromLatin1(n))->setEnabled(on);
}

// Empty paths (a cancel) and file names without .bpk or .tvk are rejected; otherwise the package's
// templates are listed. On success the first package name is moved straight to the chosen list: a
// package holding A, B and C leaves B and C in m_from and A in m_chosen. Every early return leaves
// the import buttons disabled.
void TfrmBillImportExport::chooseImportFile(const QString &path)
{
    if (path.isEmpty() && m_importFile->text().isEmpty()) {
        setImportButtons(false);
        return;
    }
    if (path.isEmpty()) { // the dialog was cancelled
        setImportButtons(false);
        return;
    }
    m_from->clear();
    m_chosen->clear();
    // The name is lower-cased before the check, so upper-case extensions are accepted too.
    const QString lower = QFileInfo(path).fileName().toLower();
    if (!lower.contains(QStringLiteral(".bpk")) && !lower.contains(QStringLiteral(".tvk"))) {
        m_importFile->clear();
        m_packagePath.clear();
        setImportButtons(false);
        m_ctx.alert(QStringLiteral("请选择标准的Tarnvik票据包，例如：中国银行进账单.bpk"));
        return;
    }
    // m_packagePath keeps the path as the dialog returned it, for later reads; the box shows it
    // with native separators.
    m_importFile->setText(QDir::toNativeSeparators(path));
    m_packagePath = path;
    QString error;
    // A list-only read is enough to fill the names. On failure the error is recorded through
    // TemplateExchange, and m_packagePath stays set to this file.
    const std::optional<Package> pkg = readPackage(path, &error, {}, PackageRead::ListOnly);
    if (!pkg) {
        TemplateExchange(m_ctx).recordLastError(error);
        setImportButtons(false);
        m_ctx.alert(QStringLiteral(":),数据包访问异常！\n") + error);
        return;
    }
    const QStringList names = pkg->templateNames();
    if (names.isEmpty()) {
        setImportButtons(false);
        m_ctx.alert(QStringLiteral("抱歉,Tarnvik从包里找不到可用于导入的票据！"));
        return;
    }
    m_from->addItems(names);
    setImportButtons(true);
    // Selecting row 0 first makes moveSelected move exactly that item.
    m_from->setCurrentRow(0);
    moveSelected();
}

// Moves the selected package items to the chosen list in selection order. With nothing selected it
// moves the first item, and with an empty package list it does nothing. takeItem removes each item
// from m_from, so items move rather than being duplicated.
void TfrmBillImportExport::moveSelected()
{
    QList<QListWidgetItem *> items = m_from->selectedItems();
    if (items.isEmpty() && m_from->count() > 0)
        items << m_from->item(0);
    for (QListWidgetItem *i : items)
        m_chosen->addItem(m_from->takeItem(m_from->row(i)));
}

// Always takes row 0, so the loop moves every item and keeps their order.
void TfrmBillImportExport::moveAll()
{
    while (m_from->count() > 0)
        m_chosen->addItem(m_from->takeItem(0));
}

// Empties both lists and rereads the package names instead of moving items back, so m_from returns
// to the package's own order. Without a package path, both lists are left empty.
void TfrmBillImportExport::clearChosen()
{
    m_chosen->clear();
    m_from->clear();
    if (m_packagePath.isEmpty())
        return;
    QString error;
    if (const auto pkg = readPackage(m_packagePath, &error, {}, PackageRead::ListOnly))
        m_from->addItems(pkg->templateNames());
    else
        m_ctx.alert(QStringLiteral(":),数据包访问异常！\n") + error);
}

QStringList TfrmBillImportExport::packageNames() const
{
    return itemTexts(m_from);
}

QStringList TfrmBillImportExport::chosenNames() const
{
    return itemTexts(m_chosen);
}

QString TfrmBillImportExport::progressText() const
{
    return m_progressIn->text();
}

// Imports the chosen names from a fresh read of m_packagePath. The progress callback writes
// done/total (for example 3/10) and processes pending events except user input, so the label
// repaints while clicks wait until the import ends. Kinds the import reports are merged into
// m_importedKinds without duplicates and are announced through templatesChanged.
void TfrmBillImportExport::runImport()
{
    const QStringList names = chosenNames();
    TemplateExchange exchange(m_ctx);
    if (names.isEmpty()) {
        m_ctx.alert(QStringLiteral("请选择要导入的票据！"));
        return;
    }
    QString error;
    const std::optional<Package> pkg = readPackage(m_packagePath, &error);
    if (!pkg) {
        exchange.recordLastError(error);
        m_ctx.alert(QStringLiteral(":),数据包访问异常！\n") + error);
        return;
    }
    const ImportSummary s = exchange.importTemplates(*pkg, names, [this](int done, int total) {
        m_progressIn->setText(QStringLiteral("%1/%2").arg(done).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!s.kinds.isEmpty()) {
        for (const QString &k : s.kinds)
            if (!m_importedKinds.contains(k))
                m_importedKinds << k;
        emit templatesChanged(s.kinds);
    }
}

void TfrmBillImportExport::showPackagePicture(const QString &name)
{
    QString error;
    const std::optional<Package> pkg = readPackage(m_packagePath, &error);
    if (!pkg) {
        m_ctx.alert(QStringLiteral(":),数据包访问异常！\n") + error);
        return;
    }
    // A name missing from the package (row below 0) and an empty picture payload both end in the
    // same alert.
    const int row = pkg->templateRow(name);
    const QByteArray bytes = row < 0 ? QByteArray() : jpegPayload(pkg->types.value(row, QStringLiteral("Img_Bytes")).toByteArray());
    if (bytes.isEmpty()) {
        m_ctx.alert(QStringLiteral("包里没有这个模板的图片：") + name);
        return;
    }
    // The picture window reads files: the package's picture goes to a file of the Temp folder.
    const QString dir = m_ctx.getRunPath() + QStringLiteral("Temp/");
    QDir().mkpath(dir);
    // Every preview writes to this same file name, so each one overwrites the last. The picture is
    // shown only after open, write and commit all succeed.
    const QString file = dir + QStringLiteral("package-preview.jpg");
    SafeOutputFile out(file);
    if (!out.open() || !out.write(bytes) || !out.commit()) {
        m_ctx.alert(QStringLiteral("图片保存失败,") + out.errorString());
        return;
    }
    showTemplatePicture(this, file, false);
}

// Reads the template's picture file name from ckTypeTable by type name; a missing row or a blank
// value falls back to kDefaultPicture. Nothing is shown when imagePath returns an empty path.
void TfrmBillImportExport::showDatabasePicture(const QString &name)
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select ImgFile from ckTypeTable where typename=?"), {name});
    const QString file = imagePath(m_ctx, v && !v->toString().trimmed().isEmpty() ? v->toString() : kDefaultPicture);
    if (!file.isEmpty())
        showTemplatePicture(this, file, false);
}

// Reveals the export panel from the 21st click on, and only while the dialog is maximised. Clicks
// made while it is not maximised still count: 21 clicks in a normal window, followed by one click
// after maximising, reveal the panel. Once the panel is visible, further clicks only raise the
// count.
void TfrmBillImportExport::constructionClicked()
{
    ++m_clicks;
    if (m_clicks > 20 && isMaximized() && !m_exportPanel->isVisible()) {
        m_construction->hide();
        m_exportPanel->show();
        loadExportList();
    }
}

// Uses isHidden rather than isVisible, so the result follows the panel's own show/hide state even
// while the tab or dialog around it is not visible.
bool TfrmBillImportExport::exportPanelShown() const
{
    return !m_exportPanel->isHidden();
}

// Both lists are cleared before the query, so a database error leaves them empty. The "nothing
// imported" alert is given only while the panel is shown; switching to the export tab while the
// construction label is still up gives no alert for an empty list.
void TfrmBillImportExport::loadExportList()
{
    m_exists->clear();
    m_expChosen->clear();
    QString error;
    const QStringList names = TemplateExchange(m_ctx).databaseTemplateNames(&error);
    if (!error.isEmpty()) {
        m_ctx.alert(error);
        return;
    }
    if (names.isEmpty() && exportPanelShown())
        m_ctx.alert(QStringLiteral("系统还没有导入任何的可用票据！"));
    m_exists->addItems(names);
}

// Only a path ending in .bpk, in any case, enables the export button. An empty path (a cancel)
// disables the button but keeps the old text, while a wrong extension clears the text as well.
void TfrmBillImportExport::chooseExportFile(const QString &path)
{
    QPushButton *run = button(QStringLiteral("btExport"));
    if (path.isEmpty()) {
        run->setEnabled(false);
        return;
    }
    if (!path.endsWith(QStringLiteral(".bpk"), Qt::CaseInsensitive)) {
        m_exportFile->clear();
        run->setEnabled(false);
        m_ctx.alert(QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.bpk、天地达.bpk"));
        return;
    }
    m_exportFile->setText(path);
    run->setEnabled(true);
}

// Follows the same rule as moveSelected, on the export lists: the selected items move, or the
// first item when none is selected.
void TfrmBillImportExport::exportSelectOne()
{
    QList<QListWidgetItem *> items = m_exists->selectedItems();
    if (items.isEmpty() && m_exists->count() > 0)
        items << m_exists->item(0);
    for (QListWidgetItem *i : items)
        m_expChosen->addItem(m_exists->takeItem(m_exists->row(i)));
}

void TfrmBillImportExport::exportSelectAll()
{
    while (m_exists->count() > 0)
        m_expChosen->addItem(m_exists->takeItem(0));
}

// Puts every item back by reloading both lists from the database.
void TfrmBillImportExport::exportClear()
{
    loadExportList();
}

// Exports the chosen names to the path in the file box, with the same done/total progress and
// event processing as the import.
void TfrmBillImportExport::runExport()
{
    TemplateExchange(m_ctx).exportTemplates(exportChosen(), m_exportFile->text(), [this](int done, int total) {
        m_progressOut->setText(QStringLiteral("%1/%2").arg(done).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

QStringList TfrmBillImportExport::exportCandidates() const
{
    return itemTexts(m_exists);
}

QStringList TfrmBillImportExport::exportChosen() const
{
    return itemTexts(m_expChosen);
}

// Saves the window state before the base class handles the close, both for the done buttons and
// for the window's own close.
void TfrmBillImportExport::closeEvent(QCloseEvent *event)
{
    FormFaceSave(m_ctx, this);
    QDialog::closeEvent(event);
}

} // namespace quillet
