/*
 * Implements the template design window. DesignPage paints item boxes over an optional bill
 * picture and reports presses, drags, drops and double-clicks. TfmTemplateDesigner is a dialog
 * around a DesignStore for one template id, and its calls run in order: setCheckTypeID replaces
 * the store, loadAll reads the template and fills the item list, and setZoom sizes the page and
 * rebuilds its boxes through paintAll. The selection is held only as the lines of
 * lstSelectedNames; selectedCodes derives codes from them, and highlight copies them into the
 * page's selected set and drag flag and switches between the property panel and the batch tabs.
 * Edits reach the store through saveField or the batch buttons, repaint the affected items and
 * call notify, which hands the template id to the optional changed callback.
 */
#include "TfmTemplateDesigner.h"

#include "core/AppContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string_view>

namespace quillet {

using namespace design;

namespace {

// The colour of an unselected box (a stored Windows colour: bytes blue F9, green A2, red 84).
const QColor kBoxColour(132, 162, 249);
// Serves as both the tooltip and the last entry of cbSelGroup. Activating it selects no group, and
// setMultiple treats a combo with one entry or fewer as not yet filled with groups.
const QString kGroupHint = QStringLiteral("请选择分组");

} // namespace

// ---------------------------------------------------------------------------------------------
// The page

DesignPage::DesignPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QRCheck"));
    // Without tracking, mouseMoveEvent arrives only while a button is held, so moves only happen
    // during a press-drag.
    setMouseTracking(false);
}

void DesignPage::setPageSize(QSize size)
{
    setFixedSize(size);
    // A null image reports size 0×0, which differs from any non-empty page size, so the next paint
    // rescales the picture to the new size.
    m_scaled = QImage();
}

QString DesignPage::codeAt(QPoint p) const
{
    // Walks from the back so that, where boxes overlap, the one painted last (drawn on top) wins.
    // Returns an empty code when no box contains the point, and callers treat that as a click on
    // bare page.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (it->rect.contains(p))
            return it->code;
    return {};
}

QPoint DesignPage::itemTopLeft(const QString &code) const
{
    // Takes the first box with the code, since one item can own several boxes. Gives (0,0) when
    // the code has no box.
    for (const ItemBox &b : boxes)
        if (b.code == code)
            return b.rect.topLeft();
    return {};
}

void DesignPage::moveItemTo(const QString &code, QPoint topLeft)
{
    // The delta comes from the item's first box and is applied to all its boxes, so a multi-box
    // item keeps its shape. With the first box at (10,20) and a target of (15,20), the delta is
    // (5,0) and every box shifts 5 px right.
    const QPoint delta = topLeft - itemTopLeft(code);
    for (ItemBox &b : boxes)
        if (b.code == code)
            b.rect.translate(delta);
    update();
}

void DesignPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_picture.isNull()) {
        // The picture is stretched over the whole page; scaled once per size, not per frame.
        if (m_scaled.size() != size())
            m_scaled = m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(0, 0, m_scaled);
    } else {
        p.fillRect(rect(), Qt::white);
    }
    // The font is built lazily. lastSize starts at -1 so the first box always builds one.
    QFont font;
    QString lastFamily;
    int lastSize = -1;
    for (const ItemBox &b : boxes) {
        const bool sel = selected.contains(b.code);
        if (sel)
            p.fillRect(b.rect, Qt::red);
        else if (!transparent)
            p.fillRect(b.rect, kBoxColour);
        // Rebuilds only when family or size differs from the previous box; the height cap comes
        // from the box that triggered the rebuild. Bold, italic and underline are set per box
        // below, because they are not part of this key.
        if (b.fontName != lastFamily || b.fontSize != lastSize) {
            font = QFont(b.fontName.isEmpty() ? QStringLiteral("宋体") : b.fontName);
            // The point size times 4/3 gives pixels at 96 dpi, capped by the box height and
            // floored at 6; a zero-height box uses 12. For example, size 11 in a 30 px box gives
            // 14 px, while in a 10 px box it gives 10 px.
            font.setPixelSize(std::max(6, b.rect.height() > 0 ? std::min(b.rect.height(), b.fontSize * 4 / 3) : 12));
            lastFamily = b.fontName;
            lastSize = b.fontSize;
        }
        font.setBold(b.bold);
        font.setItalic(b.italic);
        font.setUnderline(b.underline);
        p.setFont(font);
        p.setPen(sel ? Qt::white : Qt::black);
        // Align 1 centres, 2 right-aligns, and any other value left-aligns, matching the values
        // the align radio buttons save.
        const Qt::Alignment a = b.align == 1 ? Qt::AlignHCenter : b.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
        // TextDontClip lets text run past a box that is too small, so it stays readable while the
        // user sizes the box.
        p.drawText(b.rect, int(a | Qt::AlignVCenter | Qt::TextDontClip), b.text);
    }
}

void DesignPage::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QString code = codeAt(e->pos());
    if (code.isEmpty())
        return;
    // The connection is direct, so pressItem has already changed the selection when the check
    // below runs. In single mode, a press on any box therefore selects it and arms the drag in the
    // same press.
    emit pressed(code);
    if (canDrag && selected.contains(code)) {
        m_dragCode = code;
        m_pressAt = e->pos();
        // m_grab keeps the offset between the cursor and the item's top-left, so the box does not
        // jump to the cursor when the drag starts.
        m_grab = e->pos() - itemTopLeft(code);
        m_dragging = false;
    } else {
        m_dragCode.clear();
    }
}

void DesignPage::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragCode.isEmpty())
        return;
    // The item does not move until the cursor has travelled the platform's drag distance, so a
    // plain click cannot shift it by a pixel.
    if (!m_dragging && (e->pos() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    moveItemTo(m_dragCode, e->pos() - m_grab);
    // Reports the new top-left in page pixels, not in stored units.
    emit dragged(m_dragCode, e->pos() - m_grab);
}

void DesignPage::mouseReleaseEvent(QMouseEvent *e)
{
    // dropped fires only after a real drag, so a click without movement saves nothing.
    if (!m_dragCode.isEmpty() && m_dragging)
        emit dropped(m_dragCode, e->pos() - m_grab);
    m_dragCode.clear();
    m_dragging = false;
}

void DesignPage::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QString code = codeAt(e->pos());
    if (!code.isEmpty())
        emit doubleClicked(code);
}

// ---------------------------------------------------------------------------------------------
// The window

TfmTemplateDesigner::TfmTemplateDesigner(AppContext &ctx, QWidget *parent, double dpi)
    : QDialog(parent), m_ctx(ctx), m_store(ctx, 0)
{
    setObjectName(QStringLiteral("fmTemplateDesigner"));
    setWindowTitle(QStringLiteral("设计模式"));
    // A dpi of zero or less means the primary screen's logical dpi is used, or 96 when there is no
    // screen. m_store starts on template 0, which loadAll refuses until setCheckTypeID gives it a
    // real id.
    if (dpi <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        dpi = screen ? screen->logicalDotsPerInchX() : 96;
    }
    m_dpi = dpi;
    buildUi();
}

void TfmTemplateDesigner::buildUi()
{
    auto *root = new QVBoxLayout(this);
    LbTitle = new QLabel(this);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    QFont tf = LbTitle->font();
    tf.setPointSize(tf.pointSize() + 3);
    tf.setBold(true);
    LbTitle->setFont(tf);
    root->addWidget(LbTitle);

    // Bill settings and view controls.
    auto *top = new QHBoxLayout;
    edtPWidth = new QLineEdit(this);
    edtPWidth->setObjectName(QStringLiteral("edtPWidth"));
    edtPHeight = new QLineEdit(this);
    edtPHeight->setObjectName(QStringLiteral("edtPHeight"));
    edtPWidth->setFixedWidth(60);
    edtPHeight->setFixedWidth(60);
    btSaveXY = new QPushButton(QStringLiteral("【保存票据设置】"), this);
    btSaveXY->setObjectName(QStringLiteral("btSaveXY"));
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // Only an activated text is applied, and setZoom resets anything that is not a zoom from 1 to
    // 400.
    cbZoom->setEditable(true);
    cbZoom->addItems({QStringLiteral("150"), QStringLiteral("120"), QStringLiteral("100"), QStringLiteral("80"),
                      QStringLiteral("50")});
    cbZoom->setCurrentText(QStringLiteral("100"));
    ckTransportColor = new QCheckBox(QStringLiteral("透明底色"), this);
    ckTransportColor->setObjectName(QStringLiteral("ckTransportColor"));
    btMaxVeiw = new QPushButton(QStringLiteral("满屏"), this);
    btMaxVeiw->setObjectName(QStringLiteral("btMaxVeiw"));
    btCaculateMMDivPix = new QPushButton(QStringLiteral("计算"), this);
    btCaculateMMDivPix->setObjectName(QStringLiteral("btCaculateMMDivPix"));
    edtMMDivPixValueX = new QLineEdit(this);
    edtMMDivPixValueX->setObjectName(QStringLiteral("edtMMDivPixValueX"));
    edtMMDivPixValueY = new QLineEdit(this);
    edtMMDivPixValueY->setObjectName(QStringLiteral("edtMMDivPixValueY"));
    // Read-only, because calculateRatio fills these fields.
    for (QLineEdit *e : {edtMMDivPixValueX, edtMMDivPixValueY}) {
        e->setReadOnly(true);
        e->setFixedWidth(70);
    }
    auto *browse = new QPushButton(QStringLiteral("浏览"), this);
    browse->setObjectName(QStringLiteral("btPicBrowse"));
    top->addWidget(new QLabel(QStringLiteral("原始单据宽度:"), this));
    top->addWidget(edtPWidth);
    top->addWidget(new QLabel(QStringLiteral("高度:"), this));
    top->addWidget(edtPHeight);
    top->addWidget(new QLabel(QStringLiteral("厘米"), this));
    top->addWidget(btSaveXY);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("缩放%:"), this));
    top->addWidget(cbZoom);
    top->addWidget(ckTransportColor);
    top->addWidget(btCaculateMMDivPix);
    top->addWidget(edtMMDivPixValueX);
    top->addWidget(edtMMDivPixValueY);
    top->addWidget(browse);
    top->addStretch();
    top->addWidget(btMaxVeiw);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: lists and selection.
    auto *left = new QVBoxLayout;
    auto *modeBox = new QGroupBox(QStringLiteral("选择方式"), this);
    modeBox->setObjectName(QStringLiteral("RadioGrpSel"));
    auto *ml = new QHBoxLayout(modeBox);
    rbSingle = new QRadioButton(QStringLiteral("单选"), modeBox);
    rbMultiple = new QRadioButton(QStringLiteral("多选"), modeBox);
    rbSingle->setChecked(true);
    ml->addWidget(rbSingle);
    ml->addWidget(rbMultiple);
    left->addWidget(modeBox);
    cbSelGroup = new QComboBox(this);
    cbSelGroup->setObjectName(QStringLiteral("cbSelGroup"));
    cbSelGroup->setEditable(true);
    cbSelGroup->setToolTip(kGroupHint);
    cbSelGroup->addItem(kGroupHint);
    // Stays disabled until setMultiple(true) enables it and loads the groups.
    cbSelGroup->setEnabled(false);
    left->addWidget(new QLabel(QStringLiteral("分组（例如: 数量*）"), this));
    left->addWidget(cbSelGroup);
    lstAllCtlNames = new QListWidget(this);
    lstAllCtlNames->setObjectName(QStringLiteral("lstAllCtlNames"));
    lstSelectedNames = new QListWidget(this);
    lstSelectedNames->setObjectName(QStringLiteral("lstSelectedNames"));
    left->addWidget(lstAllCtlNames, 2);
    auto *selButtons = new QHBoxLayout;
    for (auto [name, caption] : {std::pair{"nSelectAll", "全选"}, std::pair{"nSelectLost", "反选"},
                                 std::pair{"nClearSelected", "清空选择"}}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        selButtons->addWidget(b);
        const QString n = QLatin1String(name);
        connect(b, &QPushButton::clicked, this, [this, n] {
            // All three buttons share one lambda that dispatches on the captured object name.
            if (n == u"nClearSelected") {
                clearSelection();
            } else if (n == u"nSelectAll") {
                // setMultiple(true) keeps the current list, and addLine skips codes already
                // present, so select-all only appends the missing lines without loading
                // properties.
                setMultiple(true);
                for (int i = 0; i < lstAllCtlNames->count(); ++i)
                    addLine(lstAllCtlNames->item(i)->text(), false);
            } else {
                // Invert collects every line whose code was not selected. If there is more than
                // one, it switches to multiple mode; a single remaining line is added with
                // loading, so its properties appear. For example, with 5 items and 2 selected, the
                // 3 others become the selection in multiple mode.
                const QStringList before = selectedCodes();
                QStringList lines;
                for (int i = 0; i < lstAllCtlNames->count(); ++i)
                    if (!before.contains(codeOfLine(lstAllCtlNames->item(i)->text())))
                        lines << lstAllCtlNames->item(i)->text();
                if (lines.size() > 1)
                    setMultiple(true);
                lstSelectedNames->clear();
                for (const QString &l : lines)
                    addLine(l, lines.size() == 1);
            }
            highlight();
        });
    }
    left->addLayout(selButtons);
    left->addWidget(new QLabel(QStringLiteral("已选项目:"), this));
    left->addWidget(lstSelectedNames, 1);
    body->addLayout(left);

    // Middle: the page.
    auto *scroll = new QScrollArea(this);
    // setPageSize fixes the page's size, so the scroll area scrolls a page larger than the view.
    page = new DesignPage(scroll);
    scroll->setWidget(page);
    body->addWidget(scroll, 1);

    // Right: moves, properties, batch pages.
    auto *right = new QVBoxLayout;
    auto *moves = new QGridLayout;
    const auto moveButton = [&](const char *name, const char *caption, int r, int c, const QString &column, int sign) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        moves->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, [this, b, column, sign] {
            b->setEnabled(false);
            moveSelected(column, sign);
            b->setEnabled(true);
        });
    };
    // Each button moves the selection by one step along one column; up and left use sign -1.
    moveButton("btMoveUp", "上移", 0, 1, QStringLiteral("CtlY"), -1);
    moveButton("btMoveLeft", "左移", 1, 0, QStringLiteral("CtlX"), -1);
    moveButton("btMoveRight", "右移", 1, 2, QStringLiteral("CtlX"), 1);
    moveButton("btMoveDown", "下移", 2, 1, QStringLiteral("CtlY"), 1);
    right->addLayout(moves);
    auto *stepRow = new QHBoxLayout;
    StepLenth = new QSlider(Qt::Horizontal, this);
    StepLenth->setObjectName(QStringLiteral("StepLenth"));
    // The slider value is in tenths of a millimetre, as the label shows: a value of 5 reads 0.5mm.
    StepLenth->setRange(1, 100);
    lbStepWidth = new QLabel(this);
    lbStepWidth->setObjectName(QStringLiteral("lbStepWidth"));
    stepRow->addWidget(StepLenth);
    stepRow->addWidget(lbStepWidth);
    for (auto [name, mm] : {std::pair{"Label30", 1}, std::pair{"Label31", 2}, std::pair{"Label32", 3},
                            std::pair{"Label33", 5}, std::pair{"Label34", 10}}) {
        auto *b = new QPushButton(QString::number(mm), this);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(28);
        // A preset in millimetres becomes a slider value in tenths, so the button "5" sets 50
        // (5mm).
        const int pos = mm * 10;
        connect(b, &QPushButton::clicked, this, [this, pos] { StepLenth->setValue(pos); });
        stepRow->addWidget(b);
    }
    right->addLayout(stepRow);

    PanelProperty = new QWidget(this);
    PanelProperty->setObjectName(QStringLiteral("PanelProperty"));
    auto *form = new QFormLayout(PanelProperty);
    const auto spinBox = [&](const char *name, int lo, int hi) {
        auto *s = new QSpinBox(PanelProperty);
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        return s;
    };
    edtCtlX = spinBox("edtCtlX", 0, 3000);
    edtCtlY = spinBox("edtCtlY", 0, 3000);
    edtCtlH = spinBox("edtCtlH", 0, 3000);
    edtCtlW = spinBox("edtCtlW", 0, 3000);
    form->addRow(QStringLiteral("距左:"), edtCtlX);
    form->addRow(QStringLiteral("距顶:"), edtCtlY);
    form->addRow(QStringLiteral("区域宽:"), edtCtlW);
    form->addRow(QStringLiteral("区域高:"), edtCtlH);
    btSaveXYWH = new QPushButton(QStringLiteral("【保存项目设置】"), PanelProperty);
    btSaveXYWH->setObjectName(QStringLiteral("btSaveXYWH"));
    form->addRow(btSaveXYWH);
    BitBtn1 = new QPushButton(QStringLiteral("【填写项目设置】"), PanelProperty);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // This is decided once, during construction, so a callback assigned after the dialog is built
    // leaves the button disabled.
    BitBtn1->setEnabled(bool(openEntryLayout));
    form->addRow(BitBtn1);
    cbFontName = new QComboBox(PanelProperty);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setEditable(true);
    QStringList families;
    // Windows lists vertical-writing variants of fonts with a leading '@', and they are left out
    // of both font lists.
    for (const QString &f : QFontDatabase::families())
        if (!f.startsWith(u'@'))
            families << f;
    // Loading continues after the alert, so the combo still offers the default font.
    if (families.isEmpty())
        m_ctx.alert(QStringLiteral("载入字体库异常！"));
    cbFontName->addItem(QStringLiteral("宋体"));
    cbFontName->addItems(families);
    form->addRow(QStringLiteral("打印字体:"), cbFontName);
    edtFontSize = spinBox("edtFontSize", 6, 20);
    form->addRow(QStringLiteral("字号:"), edtFontSize);
    auto *styles = new QHBoxLayout;
    ckBold = new QCheckBox(QStringLiteral("粗体"), PanelProperty);
    ckBold->setObjectName(QStringLiteral("ckBold"));
    ckItalic = new QCheckBox(QStringLiteral("斜体"), PanelProperty);
    ckItalic->setObjectName(QStringLiteral("ckItalic"));
    ckUnderLine = new QCheckBox(QStringLiteral("下划线"), PanelProperty);
    ckUnderLine->setObjectName(QStringLiteral("ckUnderLine"));
    styles->addWidget(ckBold);
    styles->addWidget(ckItalic);
    styles->addWidget(ckUnderLine);
    form->addRow(styles);
    ckMutiLineOn = new QCheckBox(QStringLiteral("无需换行打印."), PanelProperty);
    ckMutiLineOn->setObjectName(QStringLiteral("ckMutiLineOn"));
    edtBreakNum = spinBox("edtBreakNum", 1, 200);
    // The break count sits in the checkbox's row, so showWrapFields can hide it alone while the
    // checkbox stays visible.
    form->addRow(ckMutiLineOn, edtBreakNum);
    edtFontSizeBreak = spinBox("edtFontSizeBreak", 6, 20);
    form->addRow(QStringLiteral("换行字号:"), edtFontSizeBreak);
    edtLineH = spinBox("edtLineH", 25, 200);
    form->addRow(QStringLiteral("行高:"), edtLineH);
    ckWidthAveOn = new QCheckBox(QStringLiteral("无需等宽打印."), PanelProperty);
    ckWidthAveOn->setObjectName(QStringLiteral("ckWidthAveOn"));
    edtAveWidth = spinBox("edtAveWidth", 20, 200);
    form->addRow(ckWidthAveOn);
    form->addRow(QStringLiteral("字宽:"), edtAveWidth);
    auto *aligns = new QHBoxLayout;
    alLeft = new QRadioButton(QStringLiteral("左对齐"), PanelProperty);
    alLeft->setObjectName(QStringLiteral("alLeft"));
    alCenter = new QRadioButton(QStringLiteral("居中"), PanelProperty);
    alCenter->setObjectName(QStringLiteral("alCenter"));
    alRight = new QRadioButton(QStringLiteral("右对齐"), PanelProperty);
    alRight->setObjectName(QStringLiteral("alRight"));
    aligns->addWidget(alLeft);
    aligns->addWidget(alCenter);
    aligns->addWidget(alRight);
    form->addRow(aligns);
    edtDefaultValue = new QLineEdit(PanelProperty);
    edtDefaultValue->setObjectName(QStringLiteral("edtDefaultValue"));
    form->addRow(QStringLiteral("默认值："), edtDefaultValue);
    cbTestData = new QComboBox(PanelProperty);
    cbTestData->setObjectName(QStringLiteral("cbTestData"));
    cbTestData->setEditable(true);
    cbTestData->addItems({QStringLiteral("深圳市蓝图贸易有限公司"), QStringLiteral("518000"), QStringLiteral("0755-26881234"),
                          QStringLiteral("广东省深圳市南山区科技园路8号"), QStringLiteral("易碎物品，请轻放"),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                          QStringLiteral("9"), QStringLiteral("0")});
    btUpdateTestData = new QPushButton(QStringLiteral("更新测试"), PanelProperty);
    btUpdateTestData->setObjectName(QStringLiteral("btUpdateTestData"));
    form->addRow(QStringLiteral("测试数据："), cbTestData);
    form->addRow(btUpdateTestData);
    right->addWidget(PanelProperty);

    PageControlUpdate = new QTabWidget(this);
    PageControlUpdate->setObjectName(QStringLiteral("PageControlUpdate"));
    const auto pageOf = [&](const QString &title) {
        auto *w = new QWidget(PageControlUpdate);
        auto *l = new QGridLayout(w);
        PageControlUpdate->addTab(w, title);
        return l;
    };
    // Runs the batch action, shows a non-empty status in the message label, repaints every
    // selected item and notifies once. An empty status leaves the previous message in place.
    const auto batchButton = [&](QGridLayout *l, const char *name, const QString &caption, int r, int c,
                                 std::function<QString()> run) {
        auto *b = new QPushButton(caption, l->parentWidget());
        b->setObjectName(QLatin1String(name));
        l->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, [this, run] {
            const QString status = run();
            if (!status.isEmpty())
                stateBar1[3]->setText(status);
            for (const QString &code : selectedCodes())
                paintItem(code);
            notify();
        });
    };
    {
        QGridLayout *l = pageOf(QStringLiteral("批量改字号"));
        cbTabFontSize = new QComboBox(l->parentWidget());
        cbTabFontSize->setObjectName(QStringLiteral("cbTabFontSize"));
        for (int s = 8; s <= 20; ++s)
            cbTabFontSize->addItem(QString::number(s));
        cbTabFontSize->setCurrentText(QStringLiteral("11"));
        l->addWidget(cbTabFontSize, 0, 0);
        batchButton(l, "btSaveFontSize", QStringLiteral("批量应用"), 0, 1, [this] {
            return m_store.setAll(selectedCodes(), QStringLiteral("CtlFontSize"), cbTabFontSize->currentText().toInt(),
                                  QStringLiteral("修改字号（字体大小）成功！"));
        });
    }
    {
        QGridLayout *l = pageOf(QStringLiteral("批量改字体"));
        cbTabFontName = new QComboBox(l->parentWidget());
        cbTabFontName->setObjectName(QStringLiteral("cbTabFontName"));
        cbTabFontName->setEditable(true);
        // The blank first entry means nothing is chosen until the user picks a font, and the apply
        // action alerts on that.
        cbTabFontName->addItem(QString());
        cbTabFontName->addItem(QStringLiteral("宋体"));
        cbTabFontName->addItems(families);
        l->addWidget(cbTabFontName, 0, 0);
        batchButton(l, "btSaveFontNames", QStringLiteral("批量应用"), 0, 1, [this]() -> QString {
            if (cbTabFontName->currentText().trimmed().isEmpty()) {
                m_ctx.alert(QStringLiteral("字体必须选择"));
                cbTabFontName->setFocus();
                return {};
            }
            return m_store.setAll(selectedCodes(), QStringLiteral("CtlFontName"), cbTabFontName->currentText().trimmed(),
                                  QStringLiteral("修改字体成功！！"));
        });
    }
    {
        QGridLayout *l = pageOf(QStringLiteral("批量对齐、大小"));
        using E = DesignStore::Extreme;
        const struct {
            const char *name;
            const char *caption;
            const char *column;
            E which;
            int none;
            const char *message;
        } aligns2[] = {
            {"btLeft", "最左对齐", "CtlX", E::Min, 0, "批量修改最左对齐成功！"},
            {"btRight", "最右对齐", "CtlX", E::Max, 0, "批量修改最右对齐成功！"},
            {"btTop", "最顶对齐", "CtlY", E::Min, 0, "批量修改距最顶对齐成功！"},
            {"btBottom", "最底对齐", "CtlY", E::Max, 0, "批量修改距最底对齐成功！"},
            {"btWidthMax", "等宽-最宽", "CtlW", E::Max, 120, "批量修改等量宽度（最宽）成功！"},
            {"btHeightMax", "等高-最高", "CtlH", E::Max, 40, "批量修改等量高度（最高）成功！"},
            {"btWidthMin", "等宽-最窄", "CtlW", E::Min, 35, "个批量修改等量宽度(最窄)成功！"},
            {"btHeightMin", "等高-最矮", "CtlH", E::Min, 40, "个批量修改等量高度(最矮)成功！"},
        };
        // The counter runs across both tables in a four-column grid. The 8 align buttons fill rows
        // 0 and 1, and the 4 size buttons fill row 2; i = 9 lands on row 2, column 1.
        int i = 0;
        for (const auto &a : aligns2) {
            const QString column = QLatin1String(a.column), message = QString::fromUtf8(a.message);
            const E which = a.which;
            const int none = a.none;
            batchButton(l, a.name, QString::fromUtf8(a.caption), i / 4, i % 4, [this, column, which, none, message] {
                return m_store.alignTo(selectedCodes(), column, which, none, message);
            });
            ++i;
        }
        const struct {
            const char *name;
            const char *caption;
            const char *column;
            bool grow;
            const char *message;
        } sizes[] = {
            {"btUpW", "+宽", "CtlW", true, "个批量加宽成功！"},
            {"btDownW", "-宽", "CtlW", false, "个批量减宽成功！"},
            {"btUpH", "+高", "CtlH", true, "个批量加高成功！"},
            {"btDownH", "-高", "CtlH", false, "个批量减高成功！"},
        };
        for (const auto &s : sizes) {
            const QString column = QLatin1String(s.column), message = QString::fromUtf8(s.message);
            const bool grow = s.grow;
            batchButton(l, s.name, QString::fromUtf8(s.caption), i / 4, i % 4, [this, column, grow, message] {
                // Grows or shrinks the column by the current slider step, in the same units as the
                // move buttons.
                return grow ? m_store.growAll(selectedCodes(), column, step(), message)
                            : m_store.shrinkAll(selectedCodes(), column, step(), message);
            });
            ++i;
        }
    }
    {
        QGridLayout *l = pageOf(QStringLiteral("批量纵向分布"));
        edtIncreaseX = new QSpinBox(l->parentWidget());
        edtIncreaseX->setObjectName(QStringLiteral("edtIncreaseX"));
        // Distribution spacings are kept between 20 and 1000, with defaults of 40 across and 50
        // down.
        edtIncreaseX->setRange(20, 1000);
        edtIncreaseX->setValue(40);
        edtIncreaseY = new QSpinBox(l->parentWidget());
        edtIncreaseY->setObjectName(QStringLiteral("edtIncreaseY"));
        edtIncreaseY->setRange(20, 1000);
        edtIncreaseY->setValue(50);
        l->addWidget(new QLabel(QStringLiteral("递增宽度:"), l->parentWidget()), 0, 0);
        l->addWidget(edtIncreaseX, 0, 1);
        batchButton(l, "btSaveWidthIncrease", QStringLiteral("批量应用-横向"), 0, 2, [this] {
            return m_store.distribute(selectedCodes(), QStringLiteral("CtlX"), edtIncreaseX->value());
        });
        l->addWidget(new QLabel(QStringLiteral("递增高度:"), l->parentWidget()), 1, 0);
        l->addWidget(edtIncreaseY, 1, 1);
        batchButton(l, "Button1", QStringLiteral("批量应用-纵向"), 1, 2, [this] {
            return m_store.distribute(selectedCodes(), QStringLiteral("CtlY"), edtIncreaseY->value());
        });
    }
    // Stays hidden until showPanels sees two or more selected items.
    PageControlUpdate->hide();
    right->addWidget(PageControlUpdate);
    right->addStretch();
    body->addLayout(right);

    auto *status = new QHBoxLayout;
    // The labels are addressed by index elsewhere: 0 shows the template kind, 1 the id, 2 the
    // loaded item code, and 3 status messages. Only the message label stretches. The string_view
    // comparison compares text, not pointers.
    for (const char *text : {"TypeName", "CheckTypeId", "CtlName", "Message"}) {
        auto *l = new QLabel(QLatin1String(text), this);
        l->setFrameShape(QFrame::StyledPanel);
        stateBar1 << l;
        status->addWidget(l, text == std::string_view("Message") ? 1 : 0);
    }
    root->addLayout(status);

    // Wiring.
    connect(StepLenth, &QSlider::valueChanged, this, [this](int v) {
        lbStepWidth->setText(QString::number(v * 0.1, 'g', 15) + QStringLiteral("mm"));
        for (QSpinBox *s : {edtCtlX, edtCtlY, edtCtlW, edtCtlH})
            s->setSingleStep(v);
    });
    // The range already clamped the slider to 1, so this change fires the slot and sets the 0.5mm
    // step.
    StepLenth->setValue(5);
    lbStepWidth->setText(QStringLiteral("0.5mm"));
    for (QSpinBox *s : {edtCtlX, edtCtlY, edtCtlW, edtCtlH})
        s->setSingleStep(5);
    // setMultiple blocks both radio buttons while it syncs them, so this connection does not loop.
    connect(rbMultiple, &QRadioButton::toggled, this, [this](bool on) { setMultiple(on); });
    connect(cbZoom, &QComboBox::textActivated, this, [this](const QString &t) { setZoom(t); });
    connect(ckTransportColor, &QCheckBox::toggled, this, [this](bool on) {
        page->transparent = on;
        page->update();
    });
    connect(btMaxVeiw, &QPushButton::clicked, this, [this] {
        // The button's caption is the only record of which view is showing.
        const bool full = btMaxVeiw->text() == u"满屏";
        LbTitle->setVisible(!full);
        PanelProperty->parentWidget();
        lstAllCtlNames->setVisible(!full);
        lstSelectedNames->setVisible(!full);
        btMaxVeiw->setText(full ? QStringLiteral("返回") : QStringLiteral("满屏"));
        if (full)
            showMaximized();
        else
            showNormal();
    });
    connect(btCaculateMMDivPix, &QPushButton::clicked, this, [this] { calculateRatio(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("浏览"), m_ctx.getRunPath(),
                                                       QStringLiteral("图片 (*.jpg *.jpeg *.bmp)"));
        if (!f.isEmpty())
            page->setPicture(QImageReader(f).read());
    });
    connect(btSaveXY, &QPushButton::clicked, this, [this] { saveBillSize(); });
    connect(btSaveXYWH, &QPushButton::clicked, this, [this] { saveXYWH(); });
    // The layout window lays out the open bill forms again itself when it changed anything.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // Needs both a callback and a positive template id.
        if (openEntryLayout && checkTypeId() > 0)
            openEntryLayout(this, checkTypeId());
    });
    connect(btUpdateTestData, &QPushButton::clicked, this, [this] { updateTestData(); });
    connect(page, &DesignPage::pressed, this, [this](const QString &code) { pressItem(code); });
    connect(page, &DesignPage::doubleClicked, this, [this](const QString &code) {
        // A double-click on the page in multiple mode drops the current selection first. The '='
        // prefix tells addLine to look the label up.
        if (m_multiple)
            clearSelection();
        addLine(QStringLiteral("=") + code, true);
        highlight();
    });
    connect(page, &DesignPage::dragged, this, [this](const QString &code, QPoint p) { dragTo(code, p, false); });
    connect(page, &DesignPage::dropped, this, [this](const QString &code, QPoint p) { dragTo(code, p, true); });
    connect(lstAllCtlNames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // In single mode this replaces the selection and loads the item's properties. In multiple
        // mode it appends without loading.
        addLine(item->text(), !m_multiple);
        highlight();
    });
    connect(lstAllCtlNames, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A single click selects only when nothing is selected yet.
        if (lstSelectedNames->count() == 0) {
            addLine(item->text(), true);
            highlight();
        }
    });
    connect(cbSelGroup, &QComboBox::textActivated, this, [this](const QString &t) {
        if (t != kGroupHint)
            selectGroup(t);
    });

    // Each property field saves its column for the single selected item.
    const auto onSpin = [this](QSpinBox *s, const QString &column, bool repaint) {
        connect(s, &QSpinBox::valueChanged, this, [this, column, repaint](int v) {
            Q_UNUSED(repaint);
            saveField(column, QString::number(v));
        });
    };
    onSpin(edtCtlX, QStringLiteral("CtlX"), true);
    onSpin(edtCtlY, QStringLiteral("CtlY"), true);
    onSpin(edtCtlW, QStringLiteral("CtlW"), true);
    onSpin(edtCtlH, QStringLiteral("CtlH"), true);
    onSpin(edtFontSize, QStringLiteral("CtlFontSize"), true);
    onSpin(edtFontSizeBreak, QStringLiteral("BreakFontSize"), true);
    onSpin(edtLineH, QStringLiteral("CtlLH"), true);
    connect(edtBreakNum, &QSpinBox::valueChanged, this, [this](int v) {
        // The break count and the even width are written only while their checkbox is on, because
        // an empty value in these columns means the feature is off.
        if (ckMutiLineOn->isChecked())
            saveField(QStringLiteral("BreakNum"), QString::number(v));
    });
    connect(edtAveWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (ckWidthAveOn->isChecked())
            saveField(QStringLiteral("FitParam"), QString::number(v));
    });
    connect(cbFontName, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // A blank font name is stored as the default font, the same one loadProperties shows for
        // an empty name.
        saveField(QStringLiteral("CtlFontName"), t.trimmed().isEmpty() ? QStringLiteral("宋体") : t.trimmed());
    });
    for (auto [box, column] : {std::pair{ckBold, "Bold"}, std::pair{ckItalic, "Italic"}, std::pair{ckUnderLine, "UnderLine"}}) {
        const QString c = QLatin1String(column);
        // Flags are stored as "1" or "0".
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) { saveField(c, on ? QStringLiteral("1") : QStringLiteral("0")); });
    }
    // Turning wrapping on writes all three wrap fields at once. Turning it off clears only
    // BreakNum, and an empty BreakNum is what loadProperties reads as no wrapping.
    connect(ckMutiLineOn, &QCheckBox::toggled, this, [this](bool on) {
        showWrapFields(on);
        if (on) {
            saveField(QStringLiteral("BreakNum"), QString::number(edtBreakNum->value()));
            saveField(QStringLiteral("BreakFontSize"), QString::number(edtFontSizeBreak->value()));
            saveField(QStringLiteral("CtlLH"), QString::number(edtLineH->value()));
        } else {
            saveField(QStringLiteral("BreakNum"), QString());
        }
    });
    connect(ckWidthAveOn, &QCheckBox::toggled, this, [this](bool on) {
        ckWidthAveOn->setText(on ? QStringLiteral("需等宽打印,") : QStringLiteral("无需等宽打印."));
        if (on) {
            saveField(QStringLiteral("FitParam"), QString::number(edtAveWidth->value()));
            // The hint appears only for a user toggle, not while properties are loading.
            if (!m_loading)
                m_ctx.alert(QStringLiteral("等宽打印勾选后，需要修改字宽后才生效（大于25=2.5mm）！"));
        } else {
            saveField(QStringLiteral("FitParam"), QString());
        }
    });
    for (auto [button, value] : {std::pair{alLeft, "0"}, std::pair{alCenter, "1"}, std::pair{alRight, "2"}}) {
        const QString v = QLatin1String(value);
        // Toggling fires for both the button turned off and the one turned on, so only the one
        // turned on saves. The values 0, 1 and 2 are the ones paintEvent maps to left, centre and
        // right.
        connect(button, &QRadioButton::toggled, this, [this, v](bool on) {
            if (on)
                saveField(QStringLiteral("Align"), v);
        });
    }
    // textEdited fires only for typing, not for setText in loadProperties. This writes to the
    // store without repainting the item.
    connect(edtDefaultValue, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_loading || selectedCodes().size() != 1)
            return;
        const QString status = m_store.saveField(selectedCodes().first(), QStringLiteral("InitValue"), t);
        if (!status.isEmpty())
            stateBar1[3]->setText(status);
        notify();
    });
    // Wrap fields start hidden; loadProperties shows them for items that wrap.
    showWrapFields(false);
    resize(1300, 820);
}

void TfmTemplateDesigner::setCheckTypeID(int id)
{
    // Only fills the status labels. Errors are not shown here, and loadAll reports a missing
    // template.
    m_store = DesignStore(m_ctx, id);
    QString err;
    const auto info = m_store.loadTemplate(&err);
    stateBar1[0]->setText(info ? info->kind : QString());
    stateBar1[1]->setText(QString::number(id));
}

bool TfmTemplateDesigner::loadAll()
{
    // Refuses template ids of zero or less, including the one the constructor starts with.
    if (m_store.templateId() <= 0) {
        setWindowTitle(QStringLiteral("未知的单据"));
        return false;
    }
    QString err;
    const auto info = m_store.loadTemplate(&err);
    if (!info) {
        m_ctx.alert(QStringLiteral("没有找到对应的单据信息~"));
        return false;
    }
    // m_info must be set before setZoom, because the page size and the ratios are derived from it.
    m_info = *info;
    LbTitle->setText(QStringLiteral("【") + info->fullName + QStringLiteral("】打印设置"));
    // Keeps Y at least 5 units inside the page, with a floor of 0 for tiny pages.
    edtCtlY->setMaximum(std::max(0, info->pageHeight - 5));
    // Page sizes are stored in hundredths of a centimetre and shown in centimetres. A stored 2410
    // reads 24.1 here and becomes 241 mm for pagePixels.
    edtPWidth->setText(QString::number(info->pageWidth / 100.0, 'g', 15));
    edtPHeight->setText(QString::number(info->pageHeight / 100.0, 'g', 15));
    page->setPicture(info->picture.isEmpty() ? QImage() : QImageReader(info->picture).read());
    setZoom(cbZoom->currentText());
    lstAllCtlNames->clear();
    const QStringList lines = m_store.itemLines(&err);
    // The list is still filled with whatever came back, even after an error alert.
    if (!err.isEmpty())
        m_ctx.alert(err);
    lstAllCtlNames->addItems(lines);
    return true;
}

void TfmTemplateDesigner::calculateRatio()
{
    // Only the X scale is kept in m_scale and used for every conversion; the Y ratio is only
    // shown. It must follow any page resize, which is why paintAll and paintItem call this first.
    m_scale = ViewScale::of(m_info.pageWidth / 10.0, page->width());
    const ViewScale y = ViewScale::of(m_info.pageHeight / 10.0, page->height());
    edtMMDivPixValueX->setText(QString::number(m_scale.ratio(), 'f', 6));
    edtMMDivPixValueY->setText(QString::number(y.ratio(), 'f', 6));
}

void TfmTemplateDesigner::setZoom(const QString &text)
{
    bool ok = false;
    int z = text.trimmed().toInt(&ok);
    // Text that is not a number, or a value outside 1–400 such as "500", falls back to 100. The
    // combo is reset without firing textActivated again.
    if (!ok || z <= 0 || z > 400) {
        z = 100;
        const QSignalBlocker b(cbZoom);
        cbZoom->setCurrentText(QStringLiteral("100"));
    }
    m_zoom = z;
    // Each side runs from millimetres through the dpi and zoom percentage to pixels.
    page->setPageSize(QSize(pagePixels(m_info.pageWidth / 10.0, m_dpi, z), pagePixels(m_info.pageHeight / 10.0, m_dpi, z)));
    paintAll();
}

void TfmTemplateDesigner::paintAll()
{
    calculateRatio();
    // Rebuilds every box from scratch. Items marked as not printed, or with no boxes, are skipped,
    // and missing sizes are filled in only for items that were drawn.
    page->boxes.clear();
    QString err;
    const auto items = m_store.items({}, &err);
    if (!err.isEmpty())
        stateBar1[3]->setText(err);
    for (const DesignItem &item : items) {
        if (!item.needPrint)
            continue;
        const auto boxes = buildItemBoxes(item, m_scale, true);
        if (boxes.empty())
            continue;
        page->boxes.insert(page->boxes.end(), boxes.begin(), boxes.end());
        m_store.fillMissingSizes(item, m_scale);
    }
    // highlight also repaints the page and flags selected codes that now have no box.
    highlight();
}

void TfmTemplateDesigner::paintItem(const QString &code)
{
    calculateRatio();
    // The item's old boxes are removed and its new ones appended at the end, so the repainted item
    // is topmost for codeAt.
    std::erase_if(page->boxes, [&](const ItemBox &b) { return b.code == code; });
    const auto items = m_store.items(code);
    for (const DesignItem &item : items) {
        const auto boxes = buildItemBoxes(item, m_scale, false);
        page->boxes.insert(page->boxes.end(), boxes.begin(), boxes.end());
    }
    page->update();
}

QStringList TfmTemplateDesigner::selectedCodes() const
{
    QStringList codes;
    // Codes come back in the list's order, and the batch and move actions use that order.
    for (int i = 0; i < lstSelectedNames->count(); ++i)
        codes << codeOfLine(lstSelectedNames->item(i)->text());
    return codes;
}

void TfmTemplateDesigner::clearSelection()
{
    lstSelectedNames->clear();
    highlight();
}

void TfmTemplateDesigner::addLine(const QString &line, bool load)
{
    const QString code = codeOfLine(line);
    // Single mode replaces the selection. Multiple mode ignores a code that is already selected.
    if (!m_multiple)
        lstSelectedNames->clear();
    else if (selectedCodes().contains(code))
        return;
    QString text = line;
    // If no catalogue item matches the code, the label reads "错误"; with several matches, the last
    // one wins.
    if (line.startsWith(u'=')) { // picked on the picture: label from the catalogue
        QString label = QStringLiteral("错误");
        for (const DesignItem &i : m_store.items(code))
            label = i.label;
        text = label + u'=' + code;
    }
    lstSelectedNames->addItem(text);
    // Properties load only when the new line leaves exactly one item selected.
    if (load && selectedCodes().size() == 1)
        loadProperties(code);
    highlight();
}

void TfmTemplateDesigner::pressItem(const QString &code)
{
    // In single mode the list is emptied first, so the pressed item is always re-added and its
    // properties reloaded. In multiple mode a press toggles the item in or out.
    if (!m_multiple)
        lstSelectedNames->clear();
    const QStringList codes = selectedCodes();
    if (codes.contains(code)) {
        delete lstSelectedNames->takeItem(int(codes.indexOf(code)));
    } else {
        addLine(QStringLiteral("=") + code, true);
    }
    highlight();
}

void TfmTemplateDesigner::highlight()
{
    const QStringList codes = selectedCodes();
    page->selected = QSet<QString>(codes.begin(), codes.end());
    page->canDrag = codes.size() == 1;
    // Each selected code without a box writes the message label, so with several missing codes the
    // last one shows.
    for (const QString &c : codes)
        if (std::none_of(page->boxes.begin(), page->boxes.end(), [&](const ItemBox &b) { return b.code == c; }))
            stateBar1[3]->setText(QStringLiteral("没有找到") + c);
    showPanels();
    page->update();
}

void TfmTemplateDesigner::showPanels()
{
    // With nothing selected in single mode the panel still shows; in multiple mode it hides. One
    // item shows the panel, and two or more show the batch tabs instead.
    const qsizetype n = selectedCodes().size();
    const bool batch = n >= 2;
    // Multiple mode starts without the property panel; one item picked in it shows the panel.
    PanelProperty->setVisible(!batch && !(m_multiple && n == 0));
    PageControlUpdate->setVisible(batch);
}

void TfmTemplateDesigner::setMultiple(bool on)
{
    m_multiple = on;
    {
        // The blockers keep the radio buttons' toggled signal from re-entering this method.
        const QSignalBlocker a(rbSingle), b(rbMultiple);
        (on ? rbMultiple : rbSingle)->setChecked(true);
    }
    cbSelGroup->setEnabled(on);
    // Groups are fetched only while the combo holds at most the hint. If every group is blank,
    // only the hint is added back, so the next switch fetches again.
    if (on && cbSelGroup->count() <= 1) {
        QString err;
        const QStringList groups = m_store.groups(&err);
        if (!err.isEmpty())
            stateBar1[3]->setText(QStringLiteral("分组获取失败") + err);
        cbSelGroup->clear();
        for (const QString &g : groups)
            if (!g.trimmed().isEmpty())
                cbSelGroup->addItem(g);
        cbSelGroup->addItem(kGroupHint);
    }
    // Leaving multiple mode drops the whole selection.
    if (!on)
        lstSelectedNames->clear();
    highlight();
}

void TfmTemplateDesigner::selectGroup(const QString &group)
{
    setMultiple(true);
    QStringList all;
    for (int i = 0; i < lstAllCtlNames->count(); ++i)
        all << lstAllCtlNames->item(i)->text();
    QString err;
    // Group lines are chosen from the lines of the full item list. An empty result leaves the
    // current selection untouched.
    const QStringList lines = m_store.groupLines(group, all, &err);
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("分组载入错误:") + err);
        return;
    }
    if (lines.isEmpty())
        return;
    lstSelectedNames->clear();
    lstSelectedNames->addItems(lines);
    highlight();
}

void TfmTemplateDesigner::loadProperties(const QString &code)
{
    const auto items = m_store.items(code);
    if (items.isEmpty())
        return;
    const DesignItem &i = items.first();
    // m_loading stops saveField and the hint alert, while the blockers silence the widgets. Both
    // stay in force while the fields are set, so loading writes nothing back.
    m_loading = true;
    {
        const QSignalBlocker b[] = {QSignalBlocker(edtCtlX), QSignalBlocker(edtCtlY), QSignalBlocker(edtCtlW),
                                    QSignalBlocker(edtCtlH), QSignalBlocker(edtFontSize), QSignalBlocker(cbFontName),
                                    QSignalBlocker(ckBold), QSignalBlocker(ckItalic), QSignalBlocker(ckUnderLine),
                                    QSignalBlocker(ckMutiLineOn), QSignalBlocker(edtBreakNum),
                                    QSignalBlocker(edtFontSizeBreak), QSignalBlocker(edtLineH),
                                    QSignalBlocker(ckWidthAveOn), QSignalBlocker(edtAveWidth),
                                    QSignalBlocker(cbTestData), QSignalBlocker(edtDefaultValue),
                                    QSignalBlocker(alLeft), QSignalBlocker(alCenter), QSignalBlocker(alRight)};
        edtCtlX->setValue(int(i.x));
        edtCtlY->setValue(int(i.y));
        // A stored width or height of 0 is shown as the source size converted through the current
        // scale.
        edtCtlW->setValue(int(i.w != 0 ? i.w : m_scale.toTenths(i.srcW)));
        edtCtlH->setValue(int(i.h != 0 ? i.h : m_scale.toTenths(i.srcH)));
        edtFontSize->setValue(i.fontSize);
        cbFontName->setCurrentText(i.fontName.isEmpty() ? QStringLiteral("宋体") : i.fontName);
        ckBold->setChecked(i.bold);
        ckItalic->setChecked(i.italic);
        ckUnderLine->setChecked(i.underline);
        const bool wrap = !i.breakNum.isEmpty();
        ckMutiLineOn->setChecked(wrap);
        showWrapFields(wrap);
        // Items that do not wrap show 50 characters and their own font size, ready for the moment
        // wrapping is switched on.
        edtBreakNum->setValue(wrap ? i.breakNum.toInt() : 50);
        edtFontSizeBreak->setValue(wrap ? i.breakFontSize : i.fontSize);
        edtLineH->setValue(i.lineHeight > 0 ? int(i.lineHeight) : 50);
        const bool even = !i.fitParam.isEmpty();
        ckWidthAveOn->setChecked(even);
        ckWidthAveOn->setText(even ? QStringLiteral("需等宽打印,") : QStringLiteral("无需等宽打印."));
        // Without even width, the field shows its minimum of 20.
        edtAveWidth->setValue(even ? int(i.fitParam.toDouble()) : edtAveWidth->minimum());
        cbTestData->setCurrentText(i.sample);
        edtDefaultValue->setText(i.initValue);
        const int a = alignOf(i.align);
        (a == 1 ? alCenter : a == 2 ? alRight : alLeft)->setChecked(true);
    }
    // Records in the status bar which item the fields now describe.
    stateBar1[2]->setText(code);
    m_loading = false;
}

void TfmTemplateDesigner::showWrapFields(bool on)
{
    ckMutiLineOn->setText(on ? QStringLiteral("需换行,超过     汉字换行打印.") : QStringLiteral("无需换行打印."));
    edtBreakNum->setVisible(on);
    // Hides whole form rows, so their labels go with the fields.
    if (auto *form = qobject_cast<QFormLayout *>(PanelProperty->layout())) {
        form->setRowVisible(edtFontSizeBreak, on);
        form->setRowVisible(edtLineH, on);
    }
}

void TfmTemplateDesigner::saveField(const QString &column, const QString &value)
{
    // Writes only outside loading and only for exactly one selected item, so a batch selection
    // never receives single-item edits.
    if (m_loading)
        return;
    const QStringList codes = selectedCodes();
    if (codes.size() != 1)
        return;
    const QString status = m_store.saveField(codes.first(), column, value);
    if (!status.isEmpty())
        stateBar1[3]->setText(status);
    // Repaints only that item, and notifies after each write.
    paintItem(codes.first());
    notify();
}

void TfmTemplateDesigner::saveXYWH()
{
    const QStringList codes = selectedCodes();
    // Two or more items get a message; none does nothing.
    if (codes.size() >= 2) {
        stateBar1[3]->setText(QStringLiteral("单选一个项目才可以保存！"));
        return;
    }
    if (codes.isEmpty())
        return;
    // Each column is written on its own, in the order Y, X, W, H. A later non-empty status
    // overwrites an earlier one.
    for (auto [s, column] : {std::pair{edtCtlY, "CtlY"}, std::pair{edtCtlX, "CtlX"}, std::pair{edtCtlW, "CtlW"},
                             std::pair{edtCtlH, "CtlH"}}) {
        const QString status = m_store.saveField(codes.first(), QLatin1String(column), QString::number(s->value()));
        if (!status.isEmpty())
            stateBar1[3]->setText(status);
    }
    paintItem(codes.first());
    notify();
}

void TfmTemplateDesigner::dragTo(const QString &code, QPoint topLeft, bool drop)
{
    // During a drag, mouseMoveEvent has already moved the boxes, so this move runs only when the
    // point differs.
    if (page->itemTopLeft(code) != topLeft)
        page->moveItemTo(code, topLeft);
    // The X and Y fields follow the drag, converted from pixels through m_scale, with saving held
    // off so the store is not written for each pixel.
    m_loading = true;
    {
        const QSignalBlocker bx(edtCtlX), by(edtCtlY);
        edtCtlX->setValue(int(m_scale.toTenths(topLeft.x())));
        edtCtlY->setValue(int(m_scale.toTenths(topLeft.y())));
    }
    m_loading = false;
    if (!drop)
        return;
    stateBar1[3]->setText(QStringLiteral("End Control Drag!"));
    // The drop saves all four fields through saveXYWH. A drag is armed only when exactly one item
    // is selected, so that item is the one saved.
    saveXYWH();
}

int TfmTemplateDesigner::step() const
{
    // The step is in tenths of a millimetre, the same unit as the slider's label.
    return StepLenth->value();
}

void TfmTemplateDesigner::moveSelected(const QString &column, int sign)
{
    const QStringList codes = selectedCodes();
    // The move is signed by direction: a left move with step 5 adds -5 to CtlX for each selected
    // code.
    m_store.moveItems(codes, column, sign * step());
    for (const QString &code : codes)
        paintItem(code);
    // With a single item selected, its fields are reloaded to show the moved position.
    if (codes.size() == 1)
        loadProperties(codes.first());
    notify();
}

void TfmTemplateDesigner::saveBillSize()
{
    const BillSizeCheck c = m_store.saveBillSize(edtPWidth->text(), edtPHeight->text());
    // The check's message is shown whether or not the size was saved.
    m_ctx.alert(c.message);
    if (!c.ok)
        return;
    // On success the cached page size is updated before setZoom, which resizes the page and
    // rebuilds every box from it.
    m_info.pageWidth = c.width;
    m_info.pageHeight = c.height;
    edtCtlY->setMaximum(std::max(0, c.height - 5));
    setZoom(cbZoom->currentText());
    notify();
}

void TfmTemplateDesigner::updateTestData()
{
    const QStringList codes = selectedCodes();
    if (codes.size() != 1)
        return;
    // A failure shows only in the status bar; success alerts and repaints the item.
    if (m_store.updateSampleText(codes.first(), cbTestData->currentText())) {
        m_ctx.alert(QStringLiteral("更新成功！"));
        paintItem(codes.first());
    } else {
        stateBar1[3]->setText(QStringLiteral("测试值更新失败.没有有效的行！"));
    }
}

void TfmTemplateDesigner::notify()
{
    // The changed callback is optional and receives the template id.
    if (changed)
        changed(m_store.templateId());
}

} // namespace quillet
