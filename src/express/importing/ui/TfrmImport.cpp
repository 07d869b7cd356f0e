/*
 * Runs the spreadsheet import dialog: a file is opened into a SheetFile, one sheet is read into
 * m_sheet, its first-row titles fill every matching combo box, and automatic matching preselects
 * them. "完成匹配" turns the box choices into m_columns (item name to sheet column), which
 * btStartClick copies into ImportOptions and hands to runImport together with progress and
 * duplicate callbacks. The scene radio buttons decide which of the two scene-specific box groups
 * is visible and read. m_running, m_stopRequested and m_closeRequested are shared between the
 * running import's progress callback and the stop button, closeEvent and reject, so stopping or
 * closing during an import only takes effect at the next progress call.
 */
#include "TfrmImport.h"

#include "TfrmImportColumnCfg.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/ui/WindowState.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

// Config keys under which the two "备注追加" checkboxes are kept as "1" or "0". They are read when the
// window is built and written on every click.
const QString kOrderOption = QStringLiteral("ckOrderIDOn");
const QString kMemberOption = QStringLiteral("ckMemeberIDOn");
const QString kGroup = QStringLiteral("批打分组");
const QString kUnitType = QStringLiteral("单位类型");

// One matching box: `item` is the key in the box maps and the box's "item" property, and `label`
// is the caption beside it. The two differ only where the caption is shortened, e.g. item "市" is
// shown as "市/县".
struct BoxDef {
    const char16_t *item;
    const char16_t *label;
};

// Items matched in either scene. Each becomes a box in m_boxes, laid out three to a row.
const BoxDef kCommon[] = {
    {u"单位全称", u"单位全称"}, {u"联系人", u"联系人"}, {u"电话", u"电话"},       {u"手机", u"手机"},
    {u"国家", u"国家"},         {u"省", u"省"},         {u"市", u"市/县"},        {u"镇区", u"镇/区"},
    {u"地址", u"地址"},         {u"邮政编码", u"邮编"}, {u"备注", u"备注"},       {u"开户银行", u"开户银行"},
    {u"银行账号", u"银行账号"}, {u"银行地址", u"银行地址"}, {u"银行行号", u"银行行号"},
};
// Address-book scene items. build adds "单位类型" after them.
const BoxDef kBook[] = {{u"批打分组", u"分组"}, {u"助记码", u"助记码"}};
// Batch-list scene items. "批打分组" is also in kBook, which is why box() looks the item up only in
// the map of the current scene.
const BoxDef kBatch[] = {
    {u"批打分组", u"批打分组"}, {u"物品内容", u"物品内容"}, {u"目的站", u"目的站"},   {u"件数", u"件数"},
    {u"重量", u"重量"},         {u"费用", u"费用"},         {u"体积", u"体积"},       {u"金额大写1", u"金额大写"},
    {u"代收金额", u"代收金额"}, {u"保价金额", u"保价金额"}, {u"保价费", u"保价费"},   {u"手续费", u"手续费"},
    {u"送货费", u"送货费"},     {u"运费", u"运费"},         {u"其他费", u"其他费"},   {u"加急费", u"加急费"},
    {u"自定义3", u"自定义3"},   {u"自定义4", u"自定义4"},   {u"自定义5", u"自定义5"}, {u"包装费", u"包装费"},
};

// Text shown by the "对Excel、CSV的格式要求?" button. Its lines are separated with bare carriage returns.
QString formatHelp()
{
    return QStringLiteral("Excel/csv格式要求:\r\r  1、Excel的第一行必须是标题（例如:姓名,电话什么的）;\r\r"
                          "  2、Excel的第一行的标题不能含有空单元格，软件遇到空单元格就认为标题列结束;\r\r"
                          "  3、Excel不能含有合并单元格。");
}

} // namespace

// The scene group is disabled when lockScene is set, so the radio checked here stays fixed.
// sceneChanged then shows only that scene's box group. A failure of ensureMatchColumns only raises
// an alert, and the window still opens. FormFaceLoad restores the saved window state last, after
// all widgets exist.
TfrmImport::TfrmImport(AppContext &ctx, ImportScene scene, bool lockScene, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmImport"));
    setWindowTitle(QStringLiteral("Tarnvik软件-收、发件人资料导入"));
    build(lockScene);
    (scene == ImportScene::AddressBook ? rdSJR : rdMutiPrint)->setChecked(true);
    sceneChanged();
    QString error;
    if (!ensureMatchColumns(ctx.db(), &error))
        ctx.alert(error);
    FormFaceLoad(ctx, this);
}

TfrmImport::~TfrmImport() = default;

// Places a caption label and a combo box in a grid of three label/box pairs per row. For example,
// index 4 gives row 1, label in column 2 and box in column 3. The item name is stored in the
// "item" property, and the caller files the returned box in one of the maps.
QComboBox *TfrmImport::addBox(QWidget *parent, QGridLayout *grid, int index, const QString &item,
                              const QString &label, const QString &objectName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumWidth(130);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setProperty("item", item);
    const int row = index / 3, col = (index % 3) * 2;
    grid->addWidget(new QLabel(label + QStringLiteral("："), parent), row, col, Qt::AlignRight);
    grid->addWidget(box, row, col + 1);
    return box;
}

// Lays out the file row, scene group, matching group, options, run buttons and status label, then
// wires their signals. Each checkbox gets an objectName, which openImportWindow relies on to find
// the duplicate checkboxes.
void TfrmImport::build(bool lockScene)
{
    auto *top = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    btBrowse = new QPushButton(QStringLiteral("【浏览Excel】"), this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    ed_file = new QLineEdit(this);
    ed_file->setObjectName(QStringLiteral("ed_file"));
    ed_file->setReadOnly(true);
    cboWorkSheets = new QComboBox(this);
    cboWorkSheets->setObjectName(QStringLiteral("cboWorkSheets"));
    cboWorkSheets->setMinimumWidth(120);
    btHelp = new QPushButton(QStringLiteral("对Excel、CSV的格式要求?"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    // The files are read here directly: which office program starts first means nothing any
    // more. The setting is kept for the export and the box stays hidden.
    ckWpsFirst = new QCheckBox(QStringLiteral("金山WPS Excel优先启动"), this);
    ckWpsFirst->setObjectName(QStringLiteral("ckWpsFirst"));
    ckWpsFirst->setVisible(false);
    fileRow->addWidget(btBrowse);
    fileRow->addWidget(ed_file, 1);
    fileRow->addWidget(new QLabel(QStringLiteral("工作表："), this));
    fileRow->addWidget(cboWorkSheets);
    fileRow->addWidget(btHelp);
    top->addLayout(fileRow);

    auto *sceneGroup = new QGroupBox(QStringLiteral("1、导入场景"), this);
    auto *sceneRow = new QHBoxLayout(sceneGroup);
    rdSJR = new QRadioButton(QStringLiteral("收发件人批量到地址薄"), sceneGroup);
    rdSJR->setObjectName(QStringLiteral("rdSJR"));
    rdMutiPrint = new QRadioButton(QStringLiteral("导入Excel导入到批量打印收件人列表"), sceneGroup);
    rdMutiPrint->setObjectName(QStringLiteral("rdMutiPrint"));
    sceneRow->addWidget(rdSJR);
    sceneRow->addWidget(rdMutiPrint);
    sceneRow->addStretch();
    sceneGroup->setEnabled(!lockScene);
    top->addWidget(sceneGroup);

    auto *matchGroup = new QGroupBox(QStringLiteral("2、项目匹配（自动匹配后可手工调整）"), this);
    auto *matchLayout = new QVBoxLayout(matchGroup);
    auto *common = new QGridLayout;
    int i = 0;
    for (const BoxDef &d : kCommon) {
        const QString item = QString::fromUtf16(d.item);
        m_boxes.insert(item, addBox(matchGroup, common, i++, item, QString::fromUtf16(d.label), QStringLiteral("cb_") + item));
    }
    matchLayout->addLayout(common);

    m_bookGroup = new QGroupBox(QStringLiteral("地址薄-专有项目"), matchGroup);
    auto *book = new QGridLayout(m_bookGroup);
    i = 0;
    for (const BoxDef &d : kBook) {
        const QString item = QString::fromUtf16(d.item);
        m_bookBoxes.insert(item, addBox(m_bookGroup, book, i++, item, QString::fromUtf16(d.label), QStringLiteral("cbBook_") + item));
    }
    // "单位类型" comes after the two kBook items at index 2, so its box lands in row 0, column 5, and
    // "固定" sits next to it in column 6.
    QComboBox *unit = addBox(m_bookGroup, book, i++, kUnitType, kUnitType, QStringLiteral("cbUnitType"));
    m_bookBoxes.insert(kUnitType, unit);
    ckUnitFixed = new QCheckBox(QStringLiteral("固定"), m_bookGroup);
    ckUnitFixed->setObjectName(QStringLiteral("ckUnitFixed"));
    // Ticked by default, so the unit type starts as a fixed, editable choice rather than a sheet
    // column.
    ckUnitFixed->setChecked(true);
    book->addWidget(ckUnitFixed, 0, 6);
    matchLayout->addWidget(m_bookGroup);

    m_batchGroup = new QGroupBox(QStringLiteral("批量打印-专有项目"), matchGroup);
    auto *batch = new QGridLayout(m_batchGroup);
    i = 0;
    for (const BoxDef &d : kBatch) {
        const QString item = QString::fromUtf16(d.item);
        m_batchBoxes.insert(item, addBox(m_batchGroup, batch, i++, item, QString::fromUtf16(d.label), QStringLiteral("cbBatch_") + item));
    }
    // Starts with "全部列表", followed by each distinct 批打分组 in ReceiverList. With 20 kBatch items it
    // takes the next grid slot (row 6, columns 4–5). It is in no box map, so title filling and
    // btReadyMatch leave it alone.
    cbListName = new QComboBox(m_batchGroup);
    cbListName->setObjectName(QStringLiteral("cbListName"));
    cbListName->addItem(QStringLiteral("全部列表"));
    cbListName->addItems(m_ctx.db().column(QStringLiteral("SELECT distinct 批打分组 FROM ReceiverList order by 批打分组")));
    batch->addWidget(new QLabel(QStringLiteral("已有分组："), m_batchGroup), i / 3, (i % 3) * 2, Qt::AlignRight);
    batch->addWidget(cbListName, i / 3, (i % 3) * 2 + 1);
    matchLayout->addWidget(m_batchGroup);

    auto *matchButtons = new QHBoxLayout;
    btAuto = new QPushButton(QStringLiteral("自动匹配"), matchGroup);
    btAuto->setObjectName(QStringLiteral("btAutoMatch"));
    btReady = new QPushButton(QStringLiteral("完成匹配"), matchGroup);
    btReady->setObjectName(QStringLiteral("btReadyMatch"));
    btRules = new QPushButton(QStringLiteral("【列匹配规则】"), matchGroup);
    btRules->setObjectName(QStringLiteral("btColumnRules"));
    matchButtons->addWidget(btAuto);
    matchButtons->addWidget(btReady);
    matchButtons->addWidget(btRules);
    matchButtons->addStretch();
    matchLayout->addLayout(matchButtons);
    top->addWidget(matchGroup);

    m_options = new QGroupBox(QStringLiteral("3、导入选项"), this);
    auto *opt = new QGridLayout(m_options);
    // Creates an options checkbox with its objectName and initial state.
    auto check = [this](const QString &text, const char *name, bool on) {
        auto *c = new QCheckBox(text, m_options);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        return c;
    };
    ckDuplicate = check(QStringLiteral("判断重复"), "ckDuplicate", true);
    ckDupName = check(QStringLiteral("单位全称"), "ckDupName", true);
    ckDupContact = check(QStringLiteral("联系人"), "ckDupContact", true);
    ckDupPhone = check(QStringLiteral("联系电话"), "ckDupPhone", true);
    ckAskDup = check(QStringLiteral("发现重复记录弹出提示确认"), "ckAskDup", false);
    // Only the stored text "1" counts as ticked; any other value, including an absent one, leaves
    // the box unticked.
    ckOrderIDOn = check(QStringLiteral("订单号"), "ckOrderIDOn", m_ctx.getConfigByname(kOrderOption) == u"1");
    ckOrderIDOn->setToolTip(QStringLiteral("确保Excel中有\"订单编号\"列才有效"));
    ckMemeberIDOn = check(QStringLiteral("会员名"), "ckMemeberIDOn", m_ctx.getConfigByname(kMemberOption) == u"1");
    ckMemeberIDOn->setToolTip(QStringLiteral("确保Excel中有\"会员名\"列才有效"));
    ckOpenLog = check(QStringLiteral("完成后自动弹出查看导入日志"), "ckOpenLog", false);
    opt->addWidget(ckDuplicate, 0, 0);
    opt->addWidget(ckDupName, 0, 1);
    opt->addWidget(ckDupContact, 0, 2);
    opt->addWidget(ckDupPhone, 0, 3);
    opt->addWidget(ckAskDup, 0, 4);
    opt->addWidget(new QLabel(QStringLiteral("备注追加："), m_options), 1, 0, Qt::AlignRight);
    opt->addWidget(ckOrderIDOn, 1, 1);
    opt->addWidget(ckMemeberIDOn, 1, 2);
    opt->addWidget(ckOpenLog, 1, 3, 1, 2);
    top->addWidget(m_options);

    auto *run = new QHBoxLayout;
    btStart = new QPushButton(QStringLiteral("4、【开始导入】(&M)"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    // Stays disabled until readTitles has found titles in a sheet.
    btStart->setEnabled(false);
    btStop = new QPushButton(QStringLiteral("中止导入"), this);
    btStop->setObjectName(QStringLiteral("btStop"));
    btStop->setEnabled(false);
    btLog = new QPushButton(QStringLiteral("查看日志(&L)"), this);
    btLog->setObjectName(QStringLiteral("btLog"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbImport"));
    m_progress->setVisible(false);
    run->addWidget(btStart);
    run->addWidget(btStop);
    run->addWidget(btLog);
    run->addWidget(m_progress, 1);
    top->addLayout(run);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    top->addWidget(m_status);

    connect(btBrowse, &QPushButton::clicked, this, &TfrmImport::browse);
    connect(cboWorkSheets, &QComboBox::activated, this, [this](int index) { chooseSheet(index); });
    connect(btHelp, &QPushButton::clicked, this, [this] { m_ctx.alert(formatHelp()); });
    // Only rdSJR is connected. The two radios are exclusive, so switching either one toggles rdSJR
    // and runs sceneChanged exactly once.
    connect(rdSJR, &QRadioButton::toggled, this, [this] { sceneChanged(); });
    connect(btAuto, &QPushButton::clicked, this, &TfrmImport::autoMatch);
    connect(btReady, &QPushButton::clicked, this, &TfrmImport::btReadyMatch);
    connect(btRules, &QPushButton::clicked, this, &TfrmImport::openColumnRules);
    connect(btStart, &QPushButton::clicked, this, &TfrmImport::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TfrmImport::requestStop);
    connect(btLog, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(logPath())); });
    connect(ckUnitFixed, &QCheckBox::toggled, this, [this] { fillUnitTypeBox(); });
    // clicked fires only on the user's action. A setChecked on "判断重复" from code therefore does not
    // cascade, which is why openImportWindow unticks the three criteria by name itself.
    connect(ckDuplicate, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox *c : {ckDupName, ckDupContact, ckDupPhone})
            c->setChecked(on);
    });
    // Each click saves the option at once, so the choice persists even if no import is run.
    connect(ckOrderIDOn, &QCheckBox::clicked, this,
            [this](bool on) { m_ctx.setConfigByname(kOrderOption, on ? QStringLiteral("1") : QStringLiteral("0")); });
    connect(ckMemeberIDOn, &QCheckBox::clicked, this,
            [this](bool on) { m_ctx.setConfigByname(kMemberOption, on ? QStringLiteral("1") : QStringLiteral("0")); });
    // Fills the unit-type box for its initial fixed state before any sheet is read.
    fillUnitTypeBox();
}

// The batch radio decides; when neither radio is checked the scene counts as AddressBook.
ImportScene TfrmImport::scene() const
{
    return rdMutiPrint->isChecked() ? ImportScene::BatchList : ImportScene::AddressBook;
}

// Common boxes are searched first. Otherwise only the current scene's map is searched, so an item
// of the hidden scene or an unknown item gives null. "批打分组" therefore resolves to the book box or
// the batch box depending on the scene.
QComboBox *TfrmImport::box(const QString &item) const
{
    if (QComboBox *b = m_boxes.value(item))
        return b;
    return (scene() == ImportScene::AddressBook ? m_bookBoxes : m_batchBoxes).value(item);
}

// The file name is appended directly to getRunPath(), with no separator inserted.
QString TfrmImport::logPath() const
{
    return m_ctx.getRunPath() + QStringLiteral("ImportLog.txt");
}

// When a sheet is loaded, readTitles clears every box and reruns automatic matching for the new
// scene's items. Hand adjustments are lost on a scene switch.
void TfrmImport::sceneChanged()
{
    const bool book = scene() == ImportScene::AddressBook;
    m_bookGroup->setVisible(book);
    m_batchGroup->setVisible(!book);
    if (m_sheet)
        readTitles();
}

// In fixed mode the box is editable, offers PersonKind::Counterparty and PersonKind::Own with the
// first preselected, and its text becomes ImportOptions.unitTypeText. In unfixed mode it is a
// read-only list of a blank entry plus every sheet title, and btReadyMatch maps the choice to a
// column.
void TfrmImport::fillUnitTypeBox()
{
    QComboBox *unit = m_bookBoxes.value(kUnitType);
    const QString kept = unit->currentText();
    unit->clear();
    if (ckUnitFixed->isChecked()) {
        unit->setEditable(true);
        unit->addItems({PersonKind::Counterparty, PersonKind::Own});
        unit->setCurrentIndex(0);
    } else {
        unit->setEditable(false);
        unit->addItem(QString());
        for (const SheetTitle &t : m_titles)
            unit->addItem(t.entry());
        const int at = unit->findText(kept);
        // findText gives -1 when the kept text is gone and 0 for the blank entry. Both fall back
        // to the blank first entry.
        unit->setCurrentIndex(at > 0 ? at : 0);
    }
}

void TfrmImport::browse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择Excel/CSV数据文件"), QString(),
        QStringLiteral("Excel(*.xls *.csv *.xlw *.et);;Excel(*.xlsx);;Excel(*.xls);;Excel(*.csv);;WPS Excel(*.et);;*.*"));
    // A cancelled dialog returns an empty path, and nothing changes.
    if (!path.isEmpty())
        openFile(path);
}

// Refused while an import runs, because the import reads m_sheet. All state of the previous file
// is dropped before opening, so a failed open leaves no sheet, boxes with only a blank entry, and
// a disabled start button. The result tells whether the selected sheet could be read.
bool TfrmImport::openFile(const QString &path)
{
    if (m_running)
        return false;
    ed_file->setText(QDir::toNativeSeparators(path));
    // Stays disabled until the next import finishes, when btStartClick enables it again.
    btLog->setEnabled(false);
    m_file.reset();
    m_sheet.reset();
    m_titles.clear();
    cboWorkSheets->clear();
    btStart->setEnabled(false);
    QString error;
    m_file = SheetFile::open(path, &error);
    if (!m_file) {
        m_ctx.alert(QStringLiteral("EXCEL导入错误,") + error);
        clearMatching();
        return false;
    }
    cboWorkSheets->addItems(m_file->sheetNames());
    // The file's active sheet is clamped into the list's range. Example: with three sheets an
    // active index of 5 gives 2, and an empty list gives 0.
    const int active = std::clamp(m_file->activeSheet(), 0, std::max(0, cboWorkSheets->count() - 1));
    cboWorkSheets->setCurrentIndex(active);
    chooseSheet(active);
    return m_sheet.has_value();
}

// Reads one sheet under a wait cursor. A read failure clears the titles and every box, then
// alerts. On success the sheet is stored and readTitles refills the boxes and reruns matching.
// Does nothing with no open file or while an import runs.
void TfrmImport::chooseSheet(int index)
{
    if (!m_file || m_running)
        return;
    m_sheet.reset();
    btStart->setEnabled(false);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto sheet = m_file->readSheet(index, {}, &error);
    QApplication::restoreOverrideCursor();
    if (!sheet) {
        m_titles.clear();
        clearMatching();
        m_ctx.alert(QStringLiteral("EXCEL导入错误,") + error);
        return;
    }
    m_sheet = std::move(sheet);
    readTitles();
}

// Every box except 单位类型 gets a blank first entry and then each title's entry(), so index 0 always
// means "no column". fillUnitTypeBox rebuilds the unit-type box according to "固定". Both matching
// results are dropped, and btReadyMatch rebuilds m_columns from the boxes.
void TfrmImport::clearMatching()
{
    auto fill = [this](const QHash<QString, QComboBox *> &boxes) {
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            if (it.key() == kUnitType)
                continue;
            QComboBox *b = it.value();
            b->clear();
            b->addItem(QString());
            for (const SheetTitle &t : m_titles)
                b->addItem(t.entry());
        }
    };
    fill(m_boxes);
    fill(m_bookBoxes);
    fill(m_batchBoxes);
    fillUnitTypeBox();
    m_columns.clear();
    m_autoColumns.clear();
}

// Without titles the start stays disabled. The alert names the loaded sheet, or the combo's text
// when no sheet is held.
void TfrmImport::readTitles()
{
    m_titles = m_sheet ? readSheetTitles(*m_sheet) : QList<SheetTitle>();
    clearMatching();
    if (m_titles.isEmpty()) {
        btStart->setEnabled(false);
        m_ctx.alert(noTitlesMessage(m_sheet ? m_sheet->name : cboWorkSheets->currentText()));
        return;
    }
    autoMatch();
    btStart->setEnabled(true);
}

// autoNewMatchProperty gives item-to-column matches for the current scene. Each item's box is then
// set to the title whose column equals the match. Items without a box in this scene stay in
// m_autoColumns, and btReadyMatch takes 订单号 and 会员ID from there. While "固定" is ticked the
// unit-type box is left alone, because it then lists kinds, not titles.
void TfrmImport::autoMatch()
{
    m_autoColumns = autoNewMatchProperty(m_ctx.db(), m_titles, scene());
    for (auto it = m_autoColumns.cbegin(); it != m_autoColumns.cend(); ++it) {
        QComboBox *b = box(it.key());
        if (!b)
            continue; // order number and member ID have no box
        if (it.key() == kUnitType && ckUnitFixed->isChecked())
            continue;
        for (const SheetTitle &t : m_titles)
            if (t.column == it.value())
                b->setCurrentIndex(b->findText(t.entry()));
    }
}

// Rebuilds m_columns only from the common boxes and those of the current scene. entryColumn turns
// each chosen entry into its column, and choices whose column is not above 0, such as the blank
// entry, are left out. 单位类型 is included only in the address-book scene with "固定" unticked.
void TfrmImport::btReadyMatch()
{
    m_columns.clear();
    const auto take = [this](const QHash<QString, QComboBox *> &boxes) {
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            if (it.key() == kUnitType)
                continue;
            const int c = entryColumn(it.value()->currentText());
            if (c > 0)
                m_columns.insert(it.key(), c);
        }
    };
    take(m_boxes);
    take(scene() == ImportScene::AddressBook ? m_bookBoxes : m_batchBoxes);
    if (scene() == ImportScene::AddressBook && !ckUnitFixed->isChecked()) {
        const int c = entryColumn(m_bookBoxes.value(kUnitType)->currentText());
        if (c > 0)
            m_columns.insert(kUnitType, c);
    }
    for (const QString &item : {QStringLiteral("订单号"), QStringLiteral("会员ID")})
        if (m_autoColumns.contains(item))
            m_columns.insert(item, m_autoColumns.value(item));
}

// Switches every push button, combo box, checkbox and radio button under the window, except the
// stop button, which gets the opposite state; child windows are skipped. Re-enabling the scene
// radios after an import does not make them usable under a locked scene group, because their
// disabled group box still disables them.
void TfrmImport::setBusy(bool busy)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w == btStop || w == m_progress || w == m_status || w->isWindow())
            continue;
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) ||
            qobject_cast<QRadioButton *>(w))
            w->setEnabled(!busy);
    }
    btStop->setEnabled(busy);
}

// Only records the request. The progress callback consumes it at its next call and asks the clerk
// to confirm.
void TfrmImport::requestStop()
{
    if (m_running)
        m_stopRequested = true;
}

// Runs one import synchronously inside this slot, after rebuilding the matching. With no duplicate
// criterion ticked the clerk must confirm first. At least one of 单位全称, 联系人 or 地址 must have a
// column, or nothing starts.
void TfrmImport::btStartClick()
{
    if (m_running || !m_sheet)
        return;
    btReadyMatch();
    if (!ckDupName->isChecked() && !ckDupContact->isChecked() && !ckDupPhone->isChecked() &&
        !m_ctx.alert(ImportText::NoCriteria, ImportText::NoCriteriaCaption, true))
        return;
    // The -1 default makes a missing item and a non-positive column fail the same test.
    if (m_columns.value(QStringLiteral("单位全称"), -1) < 1 && m_columns.value(QStringLiteral("联系人"), -1) < 1 &&
        m_columns.value(QStringLiteral("地址"), -1) < 1) {
        m_ctx.alert(ImportText::NoIdentity, QStringLiteral("提示"));
        return;
    }

    ImportOptions o;
    o.scene = scene();
    o.columns = m_columns;
    o.checkDuplicates = ckDuplicate->isChecked();
    o.byName = ckDupName->isChecked();
    o.byContact = ckDupContact->isChecked();
    o.byPhone = ckDupPhone->isChecked();
    o.askOnDuplicate = ckAskDup->isChecked();
    o.orderIdOn = ckOrderIDOn->isChecked();
    o.memberIdOn = ckMemeberIDOn->isChecked();
    o.unitTypeFixed = ckUnitFixed->isChecked();
    o.unitTypeText = m_bookBoxes.value(kUnitType)->currentText();

    // The first row holds the titles. A sheet with only a title row, or no rows, has no data (1
    // row gives 0) and stops here with a status message.
    const int dataRows = std::max(0, m_sheet->rowCount() - 1);
    if (dataRows == 0) {
        m_status->setText(ImportText::NoData);
        return;
    }
    m_status->setText(QStringLiteral("数据文件有效！共有数据行：") + QString::number(dataRows));
    // The first range is capped at kImportMaxRow - 1 data rows; the progress callback then
    // replaces the maximum with the total that runImport reports.
    m_progress->setRange(0, std::min(dataRows, kImportMaxRow - 1));
    m_progress->setValue(0);
    m_progress->setVisible(true);

    m_running = true;
    m_stopRequested = false;
    setBusy(true);
    // On every exit from here, including an exception from runImport, the guard clears m_running
    // and re-enables the controls.
    const auto restore = qScopeGuard([this] {
        m_running = false;
        setBusy(false);
    });

    ImportCallbacks cb;
    // runImport calls this with the count done and the total; returning false ends the import.
    // processEvents lets the stop button, close requests and repaints through while the import
    // runs inside this call. The stop request is cleared before asking, so declining lets the
    // import go on, and a later click asks again.
    cb.progress = [this](int done, int total) {
        m_progress->setMaximum(std::max(1, total));
        m_progress->setValue(done);
        QCoreApplication::processEvents();
        if (m_closeRequested)
            return false; // the window is being closed: stop, keeping what was stored
        if (m_stopRequested) {
            m_stopRequested = false;
            if (m_ctx.alert(ImportText::AskStop, ImportText::AskStopCaption, true))
                return false;
        }
        return true;
    };
    // Returns the clerk's answer to the duplicate question text supplied by runImport.
    cb.skipDuplicate = [this](const QString &question) {
        return m_ctx.alert(question, ImportText::DuplicateCaption, true);
    };
    ImportLog log(logPath());
    // Kept in m_outcome so lastOutcome() can report it after this slot returns.
    m_outcome = runImport(m_ctx.db(), *m_sheet, o, log, ed_file->text(), cb);
    const ImportOutcome &out = *m_outcome;
    m_progress->setVisible(false);

    // The row-limit notice comes before the result. A failure is always reported. A normal finish
    // opens the log or shows the summary, except when the window is being closed.
    if (out.rowLimitHit)
        m_ctx.alert(ImportText::RowLimit);
    if (out.failed) {
        m_ctx.alert(QStringLiteral("意外导入错误,E=") + out.error);
    } else if (!m_closeRequested) {
        if (ckOpenLog->isChecked())
            QDesktopServices::openUrl(QUrl::fromLocalFile(logPath()));
        else
            m_ctx.alert(out.message, ImportText::FinishedCaption);
    }
    m_status->setText(out.message.trimmed());
    // Runs whenever rows were stored, even after a failure or a stop, so the opener's list shows
    // what got in.
    if (out.stored > 0 && afterImport)
        afterImport();
    btLog->setEnabled(true);
    if (!out.failed || m_closeRequested) {
        // The import is done (or the clerk closed the window during it): the window closes.
        m_closeRequested = false;
        // Queued so the close happens after this slot has returned and the guard has cleared
        // m_running. A direct close() here would still find m_running set, and closeEvent would
        // ignore it. After a failure without a close request the window stays open with its log
        // button enabled.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

// Once the rules dialog closes, a loaded sheet is rematched so edited rules apply at once. Any
// hand adjustments made before are lost.
void TfrmImport::openColumnRules()
{
    TfrmImportColumnCfg cfg(m_ctx, this);
    cfg.exec();
    if (m_sheet && !m_titles.isEmpty()) {
        clearMatching();
        autoMatch();
    }
}

// The ignored close is replayed by the queued close in btStartClick once runImport returns. A
// normal close saves the window state through FormFaceSave.
void TfrmImport::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Closing during an import stops it after the current batch; the window closes then.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    FormFaceSave(m_ctx, this);
    QDialog::closeEvent(event);
}

// Escape reaches reject rather than closeEvent, so the running import is handled the same way
// here: the flag makes the progress callback end the import, and btStartClick then closes the
// window.
void TfrmImport::reject()
{
    if (m_running) {
        m_closeRequested = true;
        return;
    }
    FormFaceSave(m_ctx, this);
    QDialog::reject();
}

// The window deletes itself when closed, and exec blocks until then. In the batch scene the four
// duplicate checkboxes are found by objectName and unticked one by one, because unticking "判断重复"
// from code would not cascade.
void openImportWindow(AppContext &ctx, QWidget *parent, ImportScene scene, std::function<void()> afterImport)
{
    auto *w = new TfrmImport(ctx, scene, true, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->afterImport = std::move(afterImport);
    if (scene == ImportScene::BatchList) {
        for (const char *name : {"ckDuplicate", "ckDupName", "ckDupContact", "ckDupPhone"})
            if (auto *c = w->findChild<QCheckBox *>(QString::fromLatin1(name)))
                c->setChecked(false);
    }
    w->exec();
}

} // namespace quillet
