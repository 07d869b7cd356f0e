/*
 * Builds the print-offset dialog. The left side is a list of templates; the right side has spin
 * boxes for the overall offset, the calibration reading, the entry-screen size and the real bill
 * size, plus the save, preview and designer buttons. Clicking a list line runs loadParam, which
 * reads that template through m_model and puts the values into the fields with showValues;
 * fieldValues reads the fields back so btSaveMoveClick can pass them to m_model.save. Arrow
 * clicks, the calibration button and leaving an offset or bill-size field all end in a save, and
 * each save goes to m_id. m_loading keeps focus-out saves from firing while the fields are being
 * filled.
 */
#include "TfrmPrintOffset.h"

#include "TfrmImageShow.h"

#include "design/geometry/DesignUnits.h"

#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quillet {

using namespace design;

namespace {

// Makes a spin box with an object name and the given range; setValue holds any value outside that
// range at its nearest end.
QSpinBox *spin(QWidget *parent, const char *name, OffsetRange range, int maxChars)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(range.min, range.max);
    s->setMinimumWidth(90);
    Q_UNUSED(maxChars);
    return s;
}

// Wraps the text in an anchor with a placeholder href so the label looks like a link and emits
// linkActivated on a mouse click; the href is never read, and the connected lambda decides what
// happens.
QLabel *link(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">") + text + QStringLiteral("</a>"), parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

} // namespace

// Only builds and wires the widgets; nothing is read from the database until the first showEvent
// calls formShow, and m_id keeps templateId until a load succeeds.
TfrmPrintOffset::TfrmPrintOffset(AppContext &ctx, int templateId, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_model(ctx), m_id(templateId)
{
    setObjectName(QStringLiteral("frmPrintOffset"));
    setWindowTitle(QStringLiteral("打印整体偏移调整"));
    auto *root = new QHBoxLayout(this);
    listCheckTypeName = new QListWidget(this);
    listCheckTypeName->setObjectName(QStringLiteral("listCheckTypeName"));
    listCheckTypeName->setFixedWidth(220);
    root->addWidget(listCheckTypeName);
    auto *right = new QVBoxLayout;
    root->addLayout(right, 1);

    lbTypeName = new QLabel(QStringLiteral("请左侧选择要设定单据种类"), this);
    lbTypeName->setObjectName(QStringLiteral("lbTypeName"));
    QFont big = lbTypeName->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lbTypeName->setFont(big);
    right->addWidget(lbTypeName);

    // Offsets.
    auto *gMove = new QGroupBox(QStringLiteral("票据整体打印偏移( 负号表示相反方向 )"), this);
    auto *gl = new QGridLayout(gMove);
    // Both offsets are in 0.1 mm and bounded by kMoveRange; a negative value moves the print left
    // or up.
    XMove = spin(gMove, "XMove", kMoveRange, 5);
    YMove = spin(gMove, "YMove", kMoveRange, 5);
    XMove->setToolTip(QStringLiteral("打印的内容整体向右移动(向左移动用加负数来表示)"));
    YMove->setToolTip(QStringLiteral("打印的内容整体向下移动(向上移动用加负数来表示)"));
    // The arrow buttons are children of the offset group box, so the grid layout below places
    // them.
    const auto arrow = [&](const char *name, Qt::ArrowType type) {
        auto *b = new QToolButton(gMove);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(type);
        return b;
    };
    btLeft = arrow("UpDown1Left", Qt::LeftArrow);
    btRight = arrow("UpDown1Right", Qt::RightArrow);
    btUp = arrow("UpDown2Up", Qt::UpArrow);
    btDown = arrow("UpDown2Down", Qt::DownArrow);
    lbMoveX = new QLabel(gMove);
    lbMoveX->setObjectName(QStringLiteral("lbMoveX"));
    lbMoveY = new QLabel(gMove);
    lbMoveY->setObjectName(QStringLiteral("lbMoveY"));
    gl->addWidget(new QLabel(QStringLiteral("整体打印右移："), gMove), 0, 0);
    gl->addWidget(XMove, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("(0.1毫米)"), gMove), 0, 2);
    gl->addWidget(btLeft, 0, 3);
    gl->addWidget(btRight, 0, 4);
    gl->addWidget(lbMoveX, 0, 5);
    gl->addWidget(new QLabel(QStringLiteral("整体打印下移："), gMove), 1, 0);
    gl->addWidget(YMove, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("(0.1毫米)"), gMove), 1, 2);
    gl->addWidget(btUp, 1, 3);
    gl->addWidget(btDown, 1, 4);
    gl->addWidget(lbMoveY, 1, 5);
    gl->setColumnStretch(5, 1);
    right->addWidget(gMove);

    // Calibration sheet.
    auto *gCal = new QGroupBox(QStringLiteral("校准纸读数（白纸打印校准纸，叠在空白票据上对光量出偏差）"), this);
    auto *cl = new QHBoxLayout(gCal);
    // The readings share kMoveRange with the offsets; applyCalibration adds a reading to an offset
    // and clamps the sum back into that range.
    edtCalX = spin(gCal, "edtCalX", kMoveRange, 5);
    edtCalY = spin(gCal, "edtCalY", kMoveRange, 5);
    btApplyCalibration = new QPushButton(QStringLiteral("按读数修正偏移"), gCal);
    btApplyCalibration->setObjectName(QStringLiteral("btApplyCalibration"));
    btPrintCalibration = new QPushButton(QStringLiteral("打印校准纸"), gCal);
    btPrintCalibration->setObjectName(QStringLiteral("btPrintCalibration"));
    cl->addWidget(new QLabel(QStringLiteral("票据格子偏右："), gCal));
    cl->addWidget(edtCalX);
    cl->addWidget(new QLabel(QStringLiteral("偏下："), gCal));
    cl->addWidget(edtCalY);
    cl->addWidget(new QLabel(QStringLiteral("(0.1毫米)"), gCal));
    cl->addWidget(btApplyCalibration);
    cl->addWidget(btPrintCalibration);
    cl->addStretch();
    right->addWidget(gCal);

    // Feed direction.
    auto *gDir = new QGroupBox(QStringLiteral("打印机进纸方向（平推一般是纵向）"), this);
    auto *dl = new QHBoxLayout(gDir);
    rdZX = new QRadioButton(QStringLiteral("纵向"), gDir);
    rdZX->setObjectName(QStringLiteral("rdZX"));
    rdHX = new QRadioButton(QStringLiteral("横向"), gDir);
    rdHX->setObjectName(QStringLiteral("rdHX"));
    // Both radio buttons share gDir as their parent, so they exclude each other; portrait feed is
    // shown until showValues loads a template.
    rdZX->setChecked(true);
    lbHaveALook1 = link(gDir, "lbHaveALook1", QStringLiteral("纵向进纸图示"));
    lbHaveALook2 = link(gDir, "lbHaveALook2", QStringLiteral("横向进纸图示"));
    dl->addWidget(rdZX);
    dl->addWidget(lbHaveALook1);
    dl->addSpacing(20);
    dl->addWidget(rdHX);
    dl->addWidget(lbHaveALook2);
    dl->addStretch();
    right->addWidget(gDir);

    // Entry-screen size.
    auto *gScreen = new QGroupBox(QStringLiteral("软件填开界面大小（影响填单界面，不影响打印效果）"), this);
    auto *sl = new QHBoxLayout(gScreen);
    // The entry-screen size is in pixels, so it gets no centimetre hint; a double-click toggles it
    // read-only through eventFilter.
    edtTWidth = spin(gScreen, "edtTWidth", kTWidthRange, 4);
    edtTHeight = spin(gScreen, "edtTHeight", kTHeightRange, 4);
    edtTWidth->setToolTip(QStringLiteral("双击切换是否可修改"));
    edtTHeight->setToolTip(QStringLiteral("双击切换是否可修改"));
    sl->addWidget(new QLabel(QStringLiteral("界面宽："), gScreen));
    sl->addWidget(edtTWidth);
    sl->addWidget(new QLabel(QStringLiteral("界面高："), gScreen));
    sl->addWidget(edtTHeight);
    sl->addWidget(new QLabel(QStringLiteral("(像素)"), gScreen));
    sl->addStretch();
    right->addWidget(gScreen);

    // Real bill size.
    auto *gSize = new QGroupBox(QStringLiteral("票据实际大小( 影响预览效果，不影响打印效果)"), this);
    auto *zl = new QHBoxLayout(gSize);
    edtPWidth = spin(gSize, "edtPWidth", kPWidthRange, 4);
    edtPHeight = spin(gSize, "edtPHeight", kPHeightRange, 4);
    lbWidth = new QLabel(gSize);
    lbWidth->setObjectName(QStringLiteral("lbWidth"));
    lbHeight = new QLabel(gSize);
    lbHeight->setObjectName(QStringLiteral("lbHeight"));
    zl->addWidget(new QLabel(QStringLiteral("票面宽："), gSize));
    zl->addWidget(edtPWidth);
    zl->addWidget(lbWidth);
    zl->addWidget(new QLabel(QStringLiteral("票面高："), gSize));
    zl->addWidget(edtPHeight);
    zl->addWidget(lbHeight);
    zl->addWidget(new QLabel(QStringLiteral("(0.1毫米)"), gSize));
    zl->addStretch();
    right->addWidget(gSize);

    auto *buttons = new QHBoxLayout;
    btSaveMove = new QPushButton(QStringLiteral("保存整体设置"), this);
    btSaveMove->setObjectName(QStringLiteral("btSaveMove"));
    btPreviewIt = new QPushButton(QStringLiteral("预览"), this);
    btPreviewIt->setObjectName(QStringLiteral("btPreviewIt"));
    Button1 = new QPushButton(QStringLiteral("结束设置"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(btSaveMove);
    buttons->addWidget(btPreviewIt);
    buttons->addWidget(Button1);
    right->addLayout(buttons);
    btPrintItemSet = new QPushButton(QStringLiteral("整体上差不多，我要调整某单项的打印位置"), this);
    btPrintItemSet->setObjectName(QStringLiteral("btPrintItemSet"));
    right->addWidget(btPrintItemSet);
    Label25 = link(this, "Label25", QStringLiteral(">>到Tarnvik网站看看推荐的整体偏移设置"));
    right->addWidget(Label25);
    right->addStretch();

    // Defaults shown before anything is loaded.
    edtPHeight->setValue(1270);
    // These values are set before the valueChanged connections exist, so updateHints must be
    // called by hand or the hint labels would stay empty.
    edtPWidth->setValue(2300);
    edtTWidth->setValue(780);
    edtTHeight->setValue(420);
    updateHints();

    // Only a mouse click on a line loads it; moving the current row with the keyboard loads
    // nothing.
    connect(listCheckTypeName, &QListWidget::itemClicked, this, [this] { loadParam(); });
    connect(btSaveMove, &QPushButton::clicked, this, [this] { btSaveMoveClick(true); });
    // close() goes through closeEvent, which stores the window size.
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(btRight, &QToolButton::clicked, this, [this] { arrowClick(kArrowStep, 0); });
    connect(btLeft, &QToolButton::clicked, this, [this] { arrowClick(-kArrowStep, 0); });
    // Up is a negative step because YMove counts movement downward.
    connect(btUp, &QToolButton::clicked, this, [this] { arrowClick(0, -kArrowStep); });
    connect(btDown, &QToolButton::clicked, this, [this] { arrowClick(0, kArrowStep); });
    // Only the four fields measured in 0.1 mm have hint labels to refresh.
    for (QSpinBox *s : {XMove, YMove, edtPWidth, edtPHeight})
        connect(s, &QSpinBox::valueChanged, this, [this] { updateHints(); });
    // The filter swallows the period key in all six fields, saves on focus-out for the offset and
    // bill-size fields, and toggles read-only on a double-click in the two screen-size fields.
    for (QSpinBox *s : {XMove, YMove, edtPWidth, edtPHeight, edtTWidth, edtTHeight})
        s->installEventFilter(this);
    // m_id and openDesigner are copied into locals before close(), so the call after it does not
    // read the dialog's members; the designer opens the template this window is editing.
    connect(btPrintItemSet, &QPushButton::clicked, this, [this] {
        m_ctx.CurrentCheckTypeId = m_id;
        const int id = m_id;
        const auto open = openDesigner;
        close();
        if (open)
            open(id); // the template this window shows, not whatever form is open
    });
    // Without a loaded template (m_id 0 or less), preview does nothing and shows no message.
    connect(btPreviewIt, &QPushButton::clicked, this, [this] {
        if (openPreview && m_id > 0)
            openPreview(m_id);
    });
    connect(btApplyCalibration, &QPushButton::clicked, this, [this] { applyCalibration(); });
    connect(btPrintCalibration, &QPushButton::clicked, this, [this] {
        if (m_id <= 0)
            m_ctx.alert(QStringLiteral("请选择要设置的票据类型！"));
        else if (printCalibration)
            printCalibration(m_id);
    });
    // Each link opens its own feed-direction picture in a separate picture window.
    connect(lbHaveALook1, &QLabel::linkActivated, this, [this] { showPicture(QStringLiteral("sys_exZX.jpg")); });
    connect(lbHaveALook2, &QLabel::linkActivated, this, [this] { showPicture(QStringLiteral("sys_exHX.jpg")); });
    connect(Label25, &QLabel::linkActivated, this, [this] { openWebPage(); });
}

TfrmPrintOffset::~TfrmPrintOffset() = default;

// m_shown limits the list fill and the size restore to the first show. The size is read under the
// same upper-cased object name that closeEvent saves under.
void TfrmPrintOffset::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        formShow();
        resize(m_ctx.loadFormSize(objectName().toUpper(), size(), QSize(4000, 4000)));
    }
}

// Runs on every close, including the one from a failed save and from the designer button.
void TfrmPrintOffset::closeEvent(QCloseEvent *event)
{
    m_ctx.saveFormSize(objectName().toUpper(), size());
    QDialog::closeEvent(event);
}

// Each list line stores its template id under Qt::UserRole. A read error is reported, but any rows
// that were returned are still listed. If m_id is 7 and no line has id 7, an alert is shown and
// row 0 is chosen. If m_id is 0 or less, row 0 is chosen silently. If several lines share the id,
// the first one wins.
void TfrmPrintOffset::formShow()
{
    listCheckTypeName->clear();
    QString err;
    const auto templates = m_model.templates(&err);
    if (!err.isEmpty())
        m_ctx.alert(QStringLiteral("读取票据模板失败：") + err, QStringLiteral("错误"));
    int selected = -1;
    for (const OffsetTemplate &t : templates) {
        auto *item = new QListWidgetItem(t.name.trimmed(), listCheckTypeName);
        item->setData(Qt::UserRole, t.id);
        if (t.id == m_id && selected < 0)
            selected = listCheckTypeName->count() - 1;
    }
    if (selected < 0 && m_id > 0) {
        m_ctx.alert(QStringLiteral("没有找到编号为") + QString::number(m_id)
                    + QStringLiteral("的票据，请查看是否存在或被隐藏。"));
        selected = 0;
    }
    if (selected < 0 && listCheckTypeName->count() > 0)
        selected = 0;
    // This guard matters when m_id was set but the list is empty: selected is 0 there but there is
    // no row, so nothing is selected or loaded.
    if (selected >= 0 && selected < listCheckTypeName->count()) {
        listCheckTypeName->setCurrentRow(selected);
        loadParam();
    }
}

// Picks row 0 when no line is current. If the read fails, it returns after an alert and leaves the
// fields, title and m_id as they were.
void TfrmPrintOffset::loadParam()
{
    if (listCheckTypeName->count() == 0)
        return;
    if (!listCheckTypeName->currentItem())
        listCheckTypeName->setCurrentRow(0);
    QListWidgetItem *item = listCheckTypeName->currentItem();
    const int id = item->data(Qt::UserRole).toInt();
    QString name, err;
    const auto v = m_model.load(id, &name, &err);
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("读取票据整体属性失败：") + err, QStringLiteral("错误"));
        return;
    }
    // When the template has no stored values, only the offsets are zeroed; no save happens, and
    // m_id and the other fields stay as they were.
    if (!v) {
        const QSignalBlocker bx(XMove), by(YMove);
        XMove->setValue(0);
        YMove->setValue(0);
        updateHints();
        return;
    }
    // Apart from the constructor, this is the only place m_id changes, so later saves go to the
    // template whose values were just shown.
    m_id = id;
    m_typeName = name;
    // The title reads name-id, for example "Receipt-12".
    setWindowTitle(name + u'-' + QString::number(id));
    lbTypeName->setText(QStringLiteral("当前调整：") + item->text());
    showValues(*v);
}

// The signal blockers stop every setValue from calling updateHints; m_loading is set for
// eventFilter. A single updateHints call at the end refreshes all four labels.
void TfrmPrintOffset::showValues(const OffsetValues &v)
{
    m_loading = true;
    {
        const QSignalBlocker b1(XMove), b2(YMove), b3(edtTWidth), b4(edtTHeight), b5(edtPWidth), b6(edtPHeight),
            b7(rdZX), b8(rdHX);
        XMove->setValue(v.xMove);
        YMove->setValue(v.yMove);
        edtTWidth->setValue(v.tWidth);
        edtTHeight->setValue(v.tHeight);
        edtPWidth->setValue(v.pWidth);
        edtPHeight->setValue(v.pHeight);
        (v.landscape ? rdHX : rdZX)->setChecked(true);
    }
    m_loading = false;
    updateHints();
}

// landscape is read as "portrait not checked", so the two radio buttons always give a definite
// value.
OffsetValues TfrmPrintOffset::fieldValues() const
{
    OffsetValues v;
    v.xMove = XMove->value();
    v.yMove = YMove->value();
    v.tWidth = edtTWidth->value();
    v.tHeight = edtTHeight->value();
    v.pWidth = edtPWidth->value();
    v.pHeight = edtPHeight->value();
    v.landscape = !rdZX->isChecked();
    return v;
}

// Runs after each fill and on every valueChanged of the four 0.1 mm fields, so the hints follow
// both typing and loading.
void TfrmPrintOffset::updateHints()
{
    lbMoveX->setText(centimetreHint(XMove->value()));
    lbMoveY->setText(centimetreHint(YMove->value()));
    lbWidth->setText(centimetreHint(edtPWidth->value()));
    lbHeight->setText(centimetreHint(edtPHeight->value()));
}

// Saves all seven field values for m_id and returns the outcome so callers can react. A Failed
// save shows the database text in an alert and closes the dialog. A button save shows the message
// in a box and restores the title to the current-template line. An automatic save writes the
// message into the title instead.
OffsetSave TfrmPrintOffset::btSaveMoveClick(bool fromButton)
{
    if (m_id <= 0) {
        m_ctx.alert(offsetSaveMessage(OffsetSave::NoTemplate));
        return OffsetSave::NoTemplate;
    }
    QString err;
    const OffsetSave outcome = m_model.save(m_id, fieldValues(), &err);
    const QString message = offsetSaveMessage(outcome);
    if (outcome == OffsetSave::Failed) {
        m_ctx.alert(message + (err.isEmpty() ? QString() : u'\n' + err), QStringLiteral("提示"));
        close();
        return outcome;
    }
    if (fromButton) {
        m_ctx.alert(message, QStringLiteral("提示"));
        setWindowTitle(lbTypeName->text());
    } else {
        setWindowTitle(message);
    }
    return outcome;
}

// Each arrow click moves the offset and saves straight away with the result shown in the title.
// For example, with XMove at 30 a right click sets 30 + kArrowStep, clamped to kMoveRange.
void TfrmPrintOffset::arrowClick(int dx, int dy)
{
    if (m_id <= 0) {
        m_ctx.alert(QStringLiteral("请在左侧选择要设置的快递单据！"));
        return;
    }
    if (dx)
        XMove->setValue(clampTo(XMove->value() + dx, kMoveRange));
    if (dy)
        YMove->setValue(clampTo(YMove->value() + dy, kMoveRange));
    btSaveMoveClick(false);
}

// Adds the reading to the offset shown on screen, then saves with a box. For example, XMove 20
// plus a reading of 15 gives 35. The readings go back to 0 only when the save did not fail; a
// failed save has already closed the dialog.
void TfrmPrintOffset::applyCalibration()
{
    if (m_id <= 0) {
        m_ctx.alert(offsetSaveMessage(OffsetSave::NoTemplate));
        return;
    }
    // Fields typed but not saved yet count as the current offset.
    XMove->setValue(clampTo(XMove->value() + edtCalX->value(), kMoveRange));
    YMove->setValue(clampTo(YMove->value() + edtCalY->value(), kMoveRange));
    if (btSaveMoveClick(true) != OffsetSave::Failed) {
        const QSignalBlocker bx(edtCalX), by(edtCalY);
        edtCalX->setValue(0);
        edtCalY->setValue(0);
    }
}

bool TfrmPrintOffset::eventFilter(QObject *watched, QEvent *event)
{
    auto *s = qobject_cast<QSpinBox *>(watched);
    if (s && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Returning true drops the key, so neither the ASCII period nor the full-width one reaches
        // the spin box.
        if (k->key() == Qt::Key_Period || k->text() == u"." || k->text() == u"。")
            return true; // whole numbers only
    }
    // Screen-size fields are left out of this check, so they are stored only by an explicit save
    // or by a later save of any other kind.
    if (s && event->type() == QEvent::FocusOut && !m_loading && m_id > 0
        && (s == XMove || s == YMove || s == edtPWidth || s == edtPHeight)) {
        // interpretText turns text the user typed into the value before fieldValues reads it;
        // without it, the last edit could be lost on focus-out.
        s->interpretText();
        btSaveMoveClick(false);
    }
    // The double-click is consumed, so the spin box does not also act on it.
    if ((s == edtTWidth || s == edtTHeight) && event->type() == QEvent::MouseButtonDblClick) {
        s->setReadOnly(!s->isReadOnly());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// WA_DeleteOnClose lets the picture window free itself when a click closes it. A window whose
// picture failed to load is never shown, so it is deleted here.
void TfrmPrintOffset::showPicture(const QString &file)
{
    auto *w = new TfrmImageShow(m_ctx, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->loadPicture(file, QSize(400, 400))) {
        m_ctx.alert(QStringLiteral("没有有效的图片文件~"));
        delete w;
        return;
    }
    w->show();
}

void TfrmPrintOffset::openWebPage()
{
    // The maker's page of recommended offsets lives on the service site; without one set, the
    // program makes no network use at all.
    const QString host = m_ctx.getConfigByname(Option::ServiceHost).trimmed();
    if (host.isEmpty())
        return;
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/offset"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("type"), m_typeName);
    url.setQuery(q);
    if (Tfm_Main *main = Tfm_Main::of(parentWidget()))
        main->BrowseURL(url.toString(QUrl::FullyEncoded));
    else if (url.isValid() && (url.scheme() == u"https"))
        QDesktopServices::openUrl(url);
}

} // namespace quillet
