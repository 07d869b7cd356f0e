/*
 * A modal dialog for laying out a template's entry items over its background picture. Each item of
 * the kind gets a control on panelImg, placed from its stored row. An item is picked from the list
 * or by clicking its control. It is then moved by dragging, the arrow buttons or Ctrl/Shift+arrow,
 * or by typing into the geometry boxes, and saved per item with saveLayoutItem. m_current holds
 * the picked item's code, m_dirty marks unsaved edits, and m_loading holds off the handlers while
 * fields are filled by code. Before picking another item, refreshing, changing kind or template,
 * or closing, any dirty edit is saved first. On close the cache files of the changed templates are
 * rebuilt, and openCheckDesign then lays out open bill forms again.
 */
#include "TfmCheckDesign.h"

#include "bills/TemplateCatalogue.h"
#include "bills/ui/BillFormBase.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"
#include "design/geometry/ui/DesignCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Windows colour references (0x00BBGGRR) used by the layout controls.
const QColor kEditColour(175, 186, 231);     // 15186607
const QColor kUnpickedColour(160, 177, 243); // 15970720
const QColor kPickedColour(Qt::red);

// Each control stores its LayoutControl as an int under this property. A widget without it reads
// as 0, which is LayoutControl::None.
const char *const kKindProperty = "layoutControl";

LayoutControl controlKind(const QWidget *w)
{
    return w ? LayoutControl(w->property(kKindProperty).toInt()) : LayoutControl::None;
}

// A rectangle drawn with its outline only (items of type SHAPE), or a line.
class ShapeBox : public QWidget {
public:
    // A line starts as a black fill and a rectangle as a 2-pixel red outline. The translucent
    // background lets the picture show through the rectangle.
    ShapeBox(QWidget *parent, bool line) : QWidget(parent), m_line(line)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        m_colour = line ? QColor(Qt::black) : QColor(Qt::red);
        m_width = line ? 1 : 2;
    }
    void setOutline(const QColor &c)
    {
        m_colour = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_line) {
            // A line fills its whole widget, so the widget's size is the line's length and
            // thickness.
            p.fillRect(rect(), m_colour);
            return;
        }
        QPen pen(m_colour, m_width);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The rectangle is inset by half the pen width so the stroke stays inside the widget. A
        // 60×20 box with a 2-pixel pen is drawn from (1,1) to (59,19).
        p.drawRect(QRectF(rect()).adjusted(m_width / 2.0, m_width / 2.0, -m_width / 2.0, -m_width / 2.0));
    }

private:
    bool m_line;
    QColor m_colour;
    int m_width;
};

// The `top` property is the upper bound that geometryEdited clamps this box to.
QLineEdit *geometryBox(QWidget *parent, const char *name, int top)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(48);
    // Digits and the full stop only (the value is read as a whole number).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,6}")), e));
    e->setProperty("top", top);
    return e;
}

int boxValue(const QLineEdit *e)
{
    // Conversion truncates: "12.7" gives 12. Empty or unparseable text, such as "1.2.3", gives 0.
    return int(e->text().trimmed().toDouble());
}

} // namespace

// buildUi must run before openTemplate, which fills the widgets it creates. The filter is
// installed on the whole application so Ctrl/Shift+arrow reach eventFilter wherever the focus is.
// The destructor removes it again.
TfmCheckDesign::TfmCheckDesign(AppContext &ctx, int templateId, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmCheckDesign"));
    setWindowTitle(QStringLiteral("模板设计"));
    buildUi();
    qApp->installEventFilter(this);
    openTemplate(templateId);
}

TfmCheckDesign::~TfmCheckDesign()
{
    qApp->removeEventFilter(this);
}

void TfmCheckDesign::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("1、选中票据种类："), this));
    cbCheckTypeNameList = new QComboBox(this);
    cbCheckTypeNameList->setObjectName(QStringLiteral("cbCheckTypeNameList"));
    cbCheckTypeNameList->setMinimumWidth(120);
    top->addWidget(cbCheckTypeNameList);
    top->addWidget(new QLabel(QStringLiteral("2、选中票据模板："), this));
    cbTypeLastName = new QComboBox(this);
    cbTypeLastName->setObjectName(QStringLiteral("cbTypeLastName"));
    cbTypeLastName->setMinimumWidth(200);
    // The filter catches FocusIn on this box to rebuild the cache file.
    cbTypeLastName->installEventFilter(this);
    top->addWidget(cbTypeLastName);
    btRefreshCheck = new QPushButton(QStringLiteral("刷 新(&R)"), this);
    btRefreshCheck->setObjectName(QStringLiteral("btRefreshCheck"));
    btSaveCheck = new QPushButton(QStringLiteral("保存设置"), this);
    btSaveCheck->setObjectName(QStringLiteral("btSaveCheck"));
    top->addWidget(btRefreshCheck);
    top->addWidget(btSaveCheck);
    top->addStretch();
    root->addLayout(top);

    auto *splitter = new QSplitter(this);
    listCtlLabel = new QListWidget(splitter);
    listCtlLabel->setObjectName(QStringLiteral("listCtlLabel"));
    listCtlLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listMenu = new QMenu(this);
    QAction *all = m_listMenu->addAction(QStringLiteral("全选"));
    all->setObjectName(QStringLiteral("nSelectAll"));
    QAction *invert = m_listMenu->addAction(QStringLiteral("反选"));
    invert->setObjectName(QStringLiteral("nSelectFan"));
    m_listMenu->addSeparator();
    QAction *captions = m_listMenu->addAction(QStringLiteral("勾选项目定义"));
    captions->setObjectName(QStringLiteral("nCheckBoxSet"));
    connect(all, &QAction::triggered, this, [this] {
        for (int i = 0; i < listCtlLabel->count(); ++i)
            listCtlLabel->item(i)->setCheckState(Qt::Checked);
    });
    connect(invert, &QAction::triggered, this, [this] {
        for (int i = 0; i < listCtlLabel->count(); ++i) {
            QListWidgetItem *it = listCtlLabel->item(i);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    });
    connect(captions, &QAction::triggered, this, &TfmCheckDesign::nCheckBoxSetClick);
    connect(listCtlLabel, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_listMenu->popup(listCtlLabel->viewport()->mapToGlobal(p)); });
    connect(listCtlLabel, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { pickListLine(it->text()); });

    auto *right = new QWidget(splitter);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QGridLayout;
    ckHidden = new QCheckBox(QStringLiteral("隐藏[不打印或不填写]"), right);
    ckHidden->setObjectName(QStringLiteral("ckHidden"));
    tools->addWidget(ckHidden, 0, 0, 1, 2);
    SrcX = geometryBox(right, "SrcX", 1000);
    SrcY = geometryBox(right, "SrcY", 1000);
    SrcH = geometryBox(right, "SrcH", 120);
    SrcW = geometryBox(right, "SrcW", 1000);
    int col = 2;
    for (const auto &[caption, box] : {std::pair{QStringLiteral("横向X:"), SrcX}, std::pair{QStringLiteral("纵向Y:"), SrcY},
                                       std::pair{QStringLiteral("输入框高:"), SrcH},
                                       std::pair{QStringLiteral("输入框宽:"), SrcW}}) {
        tools->addWidget(new QLabel(caption, right), 0, col++);
        tools->addWidget(box, 0, col++);
        // textEdited comes only from typing and moves the control live without saving.
        // editingFinished clamps the value and saves.
        connect(box, &QLineEdit::textEdited, this, [this] { geometryEdited(false); });
        connect(box, &QLineEdit::editingFinished, this, [this] { geometryEdited(true); });
    }
    m_stepLabel = new QLabel(QStringLiteral("移动步长:3"), right);
    tools->addWidget(m_stepLabel, 1, 0);
    barMM = new QSlider(Qt::Horizontal, right);
    barMM->setObjectName(QStringLiteral("barMM"));
    // The slider sets the step for the arrow buttons only. The keyboard moves by 1, or by 10 with
    // Shift.
    barMM->setRange(1, 40);
    barMM->setValue(3);
    barMM->setFixedWidth(120);
    connect(barMM, &QSlider::valueChanged, this,
            [this](int v) { m_stepLabel->setText(QStringLiteral("移动步长:") + QString::number(v)); });
    tools->addWidget(barMM, 1, 1);
    const struct {
        QPushButton **button;
        const char *name;
        QString caption, hint;
        Direction d;
    } arrows[] = {
        {&btRunU, "btRunU", QStringLiteral("上"), QStringLiteral("点1下=所选项目上移"), Direction::Up},
        {&btRunL, "btRunL", QStringLiteral("左"), QStringLiteral("点1下=所选项目左移"), Direction::Left},
        {&btRunR, "btRunR", QStringLiteral("右"), QStringLiteral("点1下=所选项目右移"), Direction::Right},
        {&btRunD, "btRunD", QStringLiteral("下"), QStringLiteral("点1下=所选项目下移"), Direction::Down},
    };
    col = 2;
    for (const auto &a : arrows) {
        *a.button = new QPushButton(a.caption, right);
        (*a.button)->setObjectName(QString::fromLatin1(a.name));
        (*a.button)->setToolTip(a.hint);
        (*a.button)->setFixedWidth(36);
        // The direction is copied so the lambda holds a value, not a reference into the local
        // `arrows` array, which ends with buildUi.
        const Direction d = a.d;
        connect(*a.button, &QPushButton::clicked, this, [this, d] { arrowButton(d); });
        tools->addWidget(*a.button, 1, col++);
    }
    tools->addWidget(new QLabel(QStringLiteral("默认值填写内容:"), right), 1, col++);
    edtDefaultVal = new QLineEdit(right);
    edtDefaultVal->setObjectName(QStringLiteral("edtDefaultVal"));
    edtDefaultVal->setToolTip(QStringLiteral("默认值，勾中填写V"));
    tools->addWidget(edtDefaultVal, 1, col, 1, 3);
    lbFont = new QLabel(QStringLiteral("打印预览字体,ABC,abc,123"), right);
    lbFont->setObjectName(QStringLiteral("lbFont"));
    tools->addWidget(lbFont, 2, 0, 1, 4);
    lbMessage = new QLabel(right);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    // The label fills its own background so blink's Window colour shows.
    lbMessage->setAutoFillBackground(true);
    lbMessage->setWordWrap(true);
    tools->addWidget(lbMessage, 2, 4, 1, 8);
    tools->setColumnStretch(12, 1);
    rl->addLayout(tools);

    m_scroll = new QScrollArea(right);
    // panelImg has no parent until setWidget hands it to the scroll area. Mouse tracking delivers
    // moves without a pressed button, so the status bar can follow the cursor.
    panelImg = new QWidget;
    panelImg->setObjectName(QStringLiteral("panelImg"));
    panelImg->setMouseTracking(true);
    panelImg->installEventFilter(this);
    imgBg = new QLabel(panelImg);
    imgBg->setObjectName(QStringLiteral("imgBg"));
    imgBg->setScaledContents(true);
    // Clicks on the bare picture pass through the image label to panelImg's filter.
    imgBg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scroll->setWidget(panelImg);
    rl->addWidget(m_scroll, 1);
    splitter->addWidget(listCtlLabel);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    listCtlLabel->setMinimumWidth(120);
    root->addWidget(splitter, 1);

    auto *status = new QStatusBar(this);
    m_status0 = new QLabel(status);
    m_status0->setMinimumWidth(300);
    m_status1 = new QLabel(status);
    status->addWidget(m_status0);
    status->addWidget(m_status1, 1);
    status->setSizeGripEnabled(false);
    root->addWidget(status);

    connect(btRefreshCheck, &QPushButton::clicked, this, &TfmCheckDesign::refresh);
    connect(btSaveCheck, &QPushButton::clicked, this, [this] { saveCurrent(SaveMode::Explicit); });
    // clicked comes only from the user, not from setChecked. Loading an item therefore never marks
    // the item dirty. The control is hidden at once but saved later.
    connect(ckHidden, &QCheckBox::clicked, this, [this](bool hidden) {
        QWidget *c = layoutControl(m_current);
        if (!c)
            return;
        c->setVisible(!hidden);
        m_dirty = true;
    });
    // The default value is saved as soon as its box loses focus or takes Enter, but not while
    // fields are being filled by code.
    connect(edtDefaultVal, &QLineEdit::editingFinished, this, [this] {
        if (!m_current.isEmpty() && !m_loading)
            saveCurrent(SaveMode::Auto);
    });
    // activated fires only on a user's choice, not on setCurrentIndex from code.
    connect(cbCheckTypeNameList, &QComboBox::activated, this,
            [this] { selectKind(cbCheckTypeNameList->currentText()); });
    connect(cbTypeLastName, &QComboBox::activated, this,
            [this] { selectTemplateName(cbTypeLastName->currentText()); });

    // Enter in a box finishes that box; it never presses a button (which would rebuild the template).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // Every 2 seconds blink flips the message background.
    m_timer = new QTimer(this);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &TfmCheckDesign::blink);
    m_timer->start();
    // The boxes and the font sample start from m_font before any item is picked.
    showFields(m_font);
}

// The id is taken from the argument, else from the current template, else from the default kind's
// default template. When none of these is a known template, m_id stays 0 and the window reports
// it.
void TfmCheckDesign::openTemplate(int id)
{
    TemplateCatalogue cat(m_ctx);
    if (id <= 0)
        id = m_ctx.CurrentCheckTypeId;
    if (id <= 0) {
        const QString kind = cat.loadDefaultTypeFirstName();
        if (!kind.isEmpty())
            id = cat.loadDefaultCheckTypeId(kind);
    }
    if (id <= 0 || cat.loadCheckTypeFirstNameByID(id).isEmpty()) {
        m_id = 0;
        m_ctx.alert(QStringLiteral("系统没有任何可用的模板信息，请确保软件数据完整~"));
        return;
    }
    // m_loading stays set while both combo boxes are filled, so selectKind and selectTemplateName
    // ignore these changes.
    m_loading = true;
    m_kind = cat.loadCheckTypeFirstNameByID(id);
    m_templateName = cat.loadCheckTypeLastNameByID(id);
    cbCheckTypeNameList->clear();
    cbCheckTypeNameList->addItems(cat.loadCheckTypeFirstNameList());
    cbCheckTypeNameList->setCurrentIndex(cbCheckTypeNameList->findText(m_kind));
    cbTypeLastName->clear();
    cbTypeLastName->addItems(cat.loadCheckTypeLastNameList(m_kind));
    if (cbTypeLastName->findText(m_templateName) < 0)
        cbTypeLastName->addItem(m_templateName); // a hidden template is laid out all the same
    cbTypeLastName->setCurrentIndex(cbTypeLastName->findText(m_templateName));
    m_loading = false;
    // force rebuilds even when m_builtId already equals this id.
    buildTemplate(id, true);
    loadItemList();
}

void TfmCheckDesign::loadItemList()
{
    // The list is reloaded only when the kind changes, so the tick states survive a switch between
    // templates of the same kind.
    if (m_listKind == m_kind)
        return;
    m_listKind = m_kind;
    listCtlLabel->clear();
    for (const KindItem &item : loadKindItems(m_ctx.db(), m_kind)) {
        auto *it = new QListWidgetItem(item.label, listCtlLabel);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

// Controls are deleted and the picked item and dirty flag reset without saving. Callers save first
// when they need to keep edits.
void TfmCheckDesign::clearControls()
{
    for (QWidget *w : std::as_const(m_controls))
        delete w;
    m_controls.clear();
    m_items.clear();
    m_current.clear();
    m_previous.clear();
    m_dirty = false;
}

// Items with no control, such as IMAGE or unknown types, give nullptr and are skipped by
// buildTemplate. Edits are read-only so a click picks them instead of editing them. The object
// name is the item's code, which pickControl reads back upper-cased.
QWidget *TfmCheckDesign::makeControl(const KindItem &item)
{
    const LayoutControl kind = layoutControlFor(item.type);
    QWidget *w = nullptr;
    switch (kind) {
    case LayoutControl::Edit: {
        auto *e = new QLineEdit(panelImg);
        e->setReadOnly(true);
        e->setFrame(false);
        e->setText(item.label);
        e->resize(50, 18);
        w = e;
        break;
    }
    case LayoutControl::Rectangle:
    case LayoutControl::Line:
        w = new ShapeBox(panelImg, kind == LayoutControl::Line);
        w->resize(60, 20);
        break;
    case LayoutControl::CheckBox: {
        auto *c = new QCheckBox(item.label, panelImg);
        c->resize(60, 20);
        w = c;
        break;
    }
    case LayoutControl::Label: {
        auto *l = new QLabel(item.label, panelImg);
        l->resize(50, 16);
        w = l;
        break;
    }
    case LayoutControl::None:
        return nullptr;
    }
    w->setObjectName(item.code);
    w->setToolTip(item.label);
    w->setProperty(kKindProperty, int(kind));
    // Edits and check boxes fill their background so highlight's palette shows. Labels switch
    // their fill in highlight, and shapes paint themselves.
    w->setAutoFillBackground(kind == LayoutControl::Edit || kind == LayoutControl::CheckBox);
    w->installEventFilter(this);
    highlight(w, false);
    return w;
}

// Without force, picking the template that is already built does nothing. With force, the controls
// are rebuilt from the database and unsaved edits are lost, so callers save first.
void TfmCheckDesign::buildTemplate(int id, bool force)
{
    if (!force && id == m_builtId)
        return;
    m_status0->setText(QStringLiteral("没有选中调整项目！"));
    clearControls();
    m_id = id;
    m_builtId = id;
    TemplateCatalogue cat(m_ctx);
    const QString kind = cat.loadCheckTypeFirstNameByID(id);
    // The id may belong to another kind. The kind box follows it under m_loading.
    if (!kind.isEmpty() && kind != m_kind) {
        m_kind = kind;
        m_loading = true;
        cbCheckTypeNameList->setCurrentIndex(cbCheckTypeNameList->findText(kind));
        m_loading = false;
    }
    const auto screen = loadTemplateScreen(m_ctx.db(), id);
    // Without a screen row the picture is 600×300. The panel is 10 pixels larger each way than the
    // picture.
    m_picture = screen ? QSize(screen->width, screen->height) : QSize(600, 300);
    imgBg->setGeometry(0, 0, m_picture.width(), m_picture.height());
    panelImg->setFixedSize(m_picture.width() + 10, m_picture.height() + 10);
    QPixmap picture;
    if (screen)
        picture.load(m_ctx.paths().imageDir() + QFileInfo(screen->imageFile).fileName());
    imgBg->setPixmap(picture);

    QString err;
    const QList<KindItem> items = loadKindItems(m_ctx.db(), m_kind, &err);
    for (const KindItem &item : items) {
        QWidget *w = makeControl(item);
        if (!w)
            continue;
        m_controls.insert(item.code, w);
        m_items.insert(item.code, item);
        QString rowErr;
        // A later row's error replaces an earlier one. Only the last one is shown, once, after the
        // loop.
        const auto row = loadStoredItem(m_ctx.db(), id, item.code, &rowErr);
        if (!rowErr.isEmpty())
            err = rowErr;
        // Items with no stored row get a zero-sized hidden control. pickControl creates their row
        // when they are picked.
        if (!row) {
            w->setGeometry(0, 0, 0, 0);
            w->hide();
            continue;
        }
        const LayoutControl kindOf = controlKind(w);
        // A stored default value replaces the shown text of edits and labels only.
        if (!row->initValue.isEmpty()) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(row->initValue);
            else if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(row->initValue);
        }
        // A line's size comes from fieldsFromStored, where its thickness derives from Bold. Other
        // controls take SrcW and SrcH as stored.
        if (kindOf == LayoutControl::Line) {
            const ItemFields f = fieldsFromStored(*row, kindOf);
            w->setGeometry(row->srcX, row->srcY, f.w, f.h);
        } else {
            w->setGeometry(row->srcX, row->srcY, row->srcW, row->srcH);
        }
        w->setVisible(row->needShow > 0);
    }
    if (!err.isEmpty())
        m_ctx.alert(QStringLiteral("调入项目参数失败!") + err);
    // Captions are applied after the check-box controls exist, since they are looked up by name.
    if (screen)
        applyTickCaptions(screen->checkBoxs);
    // The picture goes to the back so the controls stay above it.
    imgBg->lower();

    // The window fits the picture, as far as the screen allows.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QSize avail = s->availableGeometry().size();
        // The extra 200×190 leaves room for the list and the tool rows. An 800×400 picture on an
        // available area of 1920×1040 gives a 1000×590 window.
        resize(std::min(m_picture.width() + 200, avail.width() - 20), std::min(m_picture.height() + 190, avail.height() - 40));
    }
}

void TfmCheckDesign::applyTickCaptions(const QString &captions)
{
    if (m_id <= 0)
        return;
    // Caption n goes to the control named DEFCHECK<n>: "A,B" sets DEFCHECK0 to "A" and DEFCHECK1
    // to "B". Captions without a matching check box are skipped.
    const QStringList parts = captions.split(u',');
    for (int n = 0; n < parts.size(); ++n)
        if (auto *c = qobject_cast<QCheckBox *>(layoutControl(QStringLiteral("DEFCHECK") + QString::number(n))))
            c->setText(parts[n]);
}

void TfmCheckDesign::highlight(QWidget *w, bool picked)
{
    const LayoutControl kind = controlKind(w);
    const QColor colour = picked ? kPickedColour : (kind == LayoutControl::Edit ? kEditColour : kUnpickedColour);
    // Shapes take an outline colour instead of a palette: red when picked, black for a line, blue
    // for a rectangle. This call from makeControl replaces the red a rectangle starts with.
    if (auto *shape = dynamic_cast<ShapeBox *>(w)) {
        shape->setOutline(picked ? kPickedColour : (kind == LayoutControl::Line ? QColor(Qt::black) : QColor(Qt::blue)));
        return;
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    if (kind == LayoutControl::Label)
        w->setAutoFillBackground(picked); // transparent until picked
}

// The label is looked up in the database. When it has no control on the picture, pending edits are
// saved and the user is told. Otherwise the list line is selected and the control picked.
void TfmCheckDesign::pickListLine(const QString &label)
{
    if (listCtlLabel->count() == 0) {
        m_ctx.alert(QStringLiteral("输入项目获取失败！"));
        return;
    }
    const auto item = findKindItemByLabel(m_ctx.db(), m_kind, label);
    QWidget *w = item ? layoutControl(item->code) : nullptr;
    if (!w) {
        if (m_dirty)
            saveCurrent(SaveMode::Auto);
        m_ctx.alert(QStringLiteral("找不到对应的项目定义~~"));
        return;
    }
    const auto lines = listCtlLabel->findItems(label, Qt::MatchExactly);
    if (!lines.isEmpty())
        listCtlLabel->setCurrentItem(lines.first());
    pickControl(w);
}

// The previous item is saved before m_current changes, because saveCurrent writes m_current from
// what the boxes show.
void TfmCheckDesign::pickControl(QWidget *w)
{
    if (!w)
        return;
    if (!m_current.isEmpty() && m_dirty)
        saveCurrent(SaveMode::Auto);
    const QString code = w->objectName().toUpper();
    if (QWidget *old = layoutControl(m_current))
        highlight(old, false);
    m_previous = m_current;
    m_current = code;
    highlight(w, true);
    if (w->isVisible())
        w->raise();
    // m_loading is held while the boxes and the hidden box are filled from the picked item.
    m_loading = true;
    ckHidden->setChecked(!w->isVisible());
    const LayoutControl kind = controlKind(w);
    QString err;
    const auto row = loadStoredItem(m_ctx.db(), m_id, code, &err);
    const QString label = m_items.value(code).label;
    // With no stored row, a row is created at once with an explicit save, which shows a message.
    // The row is hidden and placed where the boxes showed. m_current already names the new item,
    // so the save goes to its row.
    if (!row) {
        m_status0->setText(QStringLiteral("还没有该项打印配置信息,添加一个！"));
        // The new row takes the place the boxes show, hidden, with neither the previous
        // item's default value nor its font.
        const ItemFields fresh = freshRowFields(shownFields());
        showFields(fresh);
        ckHidden->setChecked(true);
        w->setGeometry(fresh.x, fresh.y, fresh.w, fresh.h);
        w->hide();
        m_loading = false;
        saveCurrent(SaveMode::Explicit);
        return;
    }
    // After this, the boxes match the stored row, so the item is no longer dirty.
    const ItemFields f = fieldsFromStored(*row, kind);
    showFields(f);
    w->setGeometry(f.x, f.y, f.w, f.h);
    ckHidden->setChecked(f.hidden);
    m_loading = false;
    m_dirty = false;
    m_status0->setText(QStringLiteral("当前调整:") + label);
    m_status1->setText(code);
}

ItemFields TfmCheckDesign::shownFields() const
{
    // The font fields come from m_font, the rest from the boxes. An empty box reads as 0.
    ItemFields f = m_font;
    f.x = boxValue(SrcX);
    f.y = boxValue(SrcY);
    f.h = boxValue(SrcH);
    f.w = boxValue(SrcW);
    f.hidden = ckHidden->isChecked();
    f.initValue = edtDefaultVal->text();
    return f;
}

void TfmCheckDesign::showFields(const ItemFields &f)
{
    SrcX->setText(QString::number(f.x));
    SrcY->setText(QString::number(f.y));
    SrcH->setText(QString::number(f.h));
    SrcW->setText(QString::number(f.w));
    edtDefaultVal->setText(f.initValue);
    // m_font keeps the whole set of fields, so shownFields can later carry the font and default
    // value back into a save.
    m_font = f;
    QFont font(f.fontName, f.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    lbFont->setFont(font);
}

// The label given to a new row: the tooltip (the item's label) for edits and shapes, "勾选-" plus
// the caption for check boxes, and otherwise the selected list line's text, or "NULL" when no line
// is selected.
QString TfmCheckDesign::itemLabel(QWidget *w) const
{
    switch (controlKind(w)) {
    case LayoutControl::Edit:
    case LayoutControl::Rectangle:
    case LayoutControl::Line:
        return w->toolTip();
    case LayoutControl::CheckBox:
        return QStringLiteral("勾选-") + static_cast<QCheckBox *>(w)->text();
    default:
        break;
    }
    const QListWidgetItem *it = listCtlLabel->currentItem();
    return it ? it->text() : QStringLiteral("NULL");
}

// Explicit saves report success in a message box, Auto saves in the window title, and Silent saves
// not at all. A duplicate row only sets the message line. A database failure is logged and
// reported in a message box in every mode. A successful save clears m_dirty and adds the template
// to m_changed.
bool TfmCheckDesign::saveCurrent(SaveMode mode)
{
    QWidget *w = layoutControl(m_current);
    if (!w) {
        const QString text = QStringLiteral("部分未启用项目，可以点击左侧列表中的数据项目选中！");
        if (mode == SaveMode::Explicit)
            m_ctx.alert(text);
        else
            setMessage(text);
        return false;
    }
    const QString label = itemLabel(w);
    QString err;
    const auto outcome = saveLayoutItem(m_ctx.db(), m_id, m_current, controlKind(w), label, shownFields(), &err);
    if (outcome == SaveOutcome::Duplicate) {
        setMessage(QStringLiteral("错误:CKControlTable ") + m_current + QStringLiteral(" not found!"));
        return false;
    }
    if (outcome == SaveOutcome::Failed) {
        m_ctx.DebugOutN(QStringLiteral("TfmCheckDesign"), err);
        m_ctx.alert(QStringLiteral("保存设置失败！"), QStringLiteral("提示"));
        return false;
    }
    if (w->isVisible())
        w->raise();
    m_dirty = false;
    m_changed.insert(m_id);
    const QString text = u'\'' + label + QStringLiteral("' 打印细节修改成功！");
    if (mode == SaveMode::Explicit)
        m_ctx.alert(text, QStringLiteral("提示"));
    else if (mode == SaveMode::Auto)
        setWindowTitle(text);
    return true;
}

void TfmCheckDesign::applyBoxesToControl()
{
    QWidget *w = layoutControl(m_current);
    if (!w)
        return;
    const ItemFields f = shownFields();
    // Width and height stay at least 1, so an empty or zero box does not shrink the control to
    // nothing.
    w->setGeometry(f.x, f.y, std::max(f.w, 1), std::max(f.h, 1));
}

// leaving is false while typing: the control follows without clamping or saving. On leaving, an
// out-of-range value is clamped and saved. X typed as 2 becomes 5, and a height of 300 becomes
// 120. A box left empty is not saved.
void TfmCheckDesign::geometryEdited(bool leaving)
{
    if (m_loading)
        return;
    if (m_current.isEmpty()) {
        setMessage(QStringLiteral("请选择左侧需要配置或修改的项目！"));
        return;
    }
    auto *box = qobject_cast<QLineEdit *>(sender());
    if (box && !box->text().trimmed().isEmpty()) {
        // The boxes' ranges: X and Y 5 to 1000, height 1 to 120, width 1 to 1000.
        const int low = (box == SrcX || box == SrcY) ? 5 : 1;
        const int high = box->property("top").toInt();
        const int v = boxValue(box);
        if (leaving && (v < low || v > high))
            box->setText(QString::number(std::clamp(v, low, high)));
    }
    applyBoxesToControl();
    m_dirty = true;
    if (leaving && box && !box->text().trimmed().isEmpty())
        saveCurrent(SaveMode::Auto);
}

void TfmCheckDesign::arrowButton(Direction d)
{
    QWidget *w = layoutControl(m_current);
    if (!w) {
        setMessage(QStringLiteral("请选取或点中需要配置或修改的项目！"));
        return;
    }
    // The step comes from the slider, and each button press saves at once with an Auto save.
    const QPoint p = nudged(w->pos(), d, barMM->value(), m_picture);
    w->move(p);
    SrcX->setText(QString::number(p.x()));
    SrcY->setText(QString::number(p.y()));
    setMessage(QStringLiteral("移动填写项目并不会影响打印位置"));
    m_dirty = true;
    saveCurrent(SaveMode::Auto);
}

void TfmCheckDesign::keyMove(Direction d, bool ctrl, bool shift)
{
    QWidget *w = layoutControl(m_current);
    if (!w)
        return;
    if (ctrl) {
        // Ctrl moves by 1 pixel and Ctrl+Shift by 10. The reported distance is the one actually
        // moved after clamping: from x=12, a left move of 10 stops at 10 and reports 2.
        const int step = shift ? 10 : 1;
        const QPoint before = w->pos();
        const QPoint p = nudged(before, d, step, m_picture);
        w->move(p);
        SrcX->setText(QString::number(p.x()));
        SrcY->setText(QString::number(p.y()));
        const int moved = std::abs(p.x() - before.x()) + std::abs(p.y() - before.y());
        // These are indexed by int(d), so their order must follow Direction: Left, Up, Right,
        // Down.
        static const QString words[] = {QStringLiteral("左移了"), QStringLiteral("上移了"), QStringLiteral("右移了"),
                                        QStringLiteral("下移了")};
        const QString tail = shift ? QStringLiteral("移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。")
                                   : QStringLiteral("(Ctrl+Shift+方向键：可更快的移动),"
                                                    "移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。");
        setMessage(words[int(d)] + QString::number(moved) + QStringLiteral("像素") + tail);
    } else if (shift) {
        // Shift alone resizes by one pixel. Neither a keyboard move nor a resize saves; each only
        // marks the item dirty.
        const QSize s = resized(w->size(), d);
        w->resize(s);
        SrcW->setText(QString::number(s.width()));
        SrcH->setText(QString::number(s.height()));
    } else {
        return;
    }
    m_dirty = true;
}

// Pending edits are saved first, because the rebuild below discards them. An empty or unchanged
// answer does nothing. Text that cleans to nothing is refused.
void TfmCheckDesign::nCheckBoxSetClick()
{
    if (m_id <= 0)
        return;
    if (m_dirty)
        saveCurrent(SaveMode::Auto);
    const QString current = loadTickCaptions(m_ctx.db(), m_id);
    const QString answer =
        m_ctx.giveMeAnValue(QStringLiteral("输入勾选项目(以逗号分隔,最多13个,不得重复)："), current, QStringLiteral("string"));
    if (answer.isEmpty() || answer == current)
        return;
    const QString cleaned = cleanTickCaptions(answer);
    if (cleaned.isEmpty()) {
        m_ctx.alert(kInvalidCaptionsMessage);
        return;
    }
    QString err;
    if (!storeTickCaptions(m_ctx.db(), m_id, cleaned, &err)) {
        m_ctx.alert(QStringLiteral("保存设置失败！") + err, QStringLiteral("提示"));
        return;
    }
    m_changed.insert(m_id);
    // The rebuild shows the new captions. It also drops the picked item.
    buildTemplate(m_id, true);
}

void TfmCheckDesign::refresh()
{
    if (m_dirty)
        saveCurrent(SaveMode::Auto);
    buildTemplate(m_id, true);
}

// The item list and the template list follow the new kind. The current template is kept if it
// belongs to that kind; otherwise the kind's default template is taken. An unknown default leaves
// the old picture in place.
void TfmCheckDesign::selectKind(const QString &kind)
{
    if (m_loading || kind.isEmpty())
        return;
    if (m_dirty)
        saveCurrent(SaveMode::Auto);
    TemplateCatalogue cat(m_ctx);
    m_kind = kind;
    loadItemList();
    m_loading = true;
    cbTypeLastName->clear();
    cbTypeLastName->addItems(cat.loadCheckTypeLastNameList(kind));
    m_loading = false;
    int id = m_id;
    if (cat.loadCheckTypeFirstNameByID(id) != kind)
        id = cat.loadDefaultCheckTypeId(kind);
    if (id <= 0)
        return;
    m_templateName = cat.loadCheckTypeLastNameByID(id);
    cbTypeLastName->setCurrentIndex(cbTypeLastName->findText(m_templateName));
    // Without force, the build is skipped when the id did not change.
    buildTemplate(id, false);
}

void TfmCheckDesign::selectTemplateName(const QString &name)
{
    if (m_loading || name.isEmpty())
        return;
    if (m_dirty)
        saveCurrent(SaveMode::Auto);
    // The template is found by the current kind and the chosen name. An unknown pair changes
    // nothing.
    const int id = TemplateCatalogue(m_ctx).loadCheckTypeIDByFirstAndLastName(m_kind, name);
    if (id <= 0)
        return;
    m_templateName = name;
    buildTemplate(id, false);
    setWindowTitle(QStringLiteral("票据设计调整（") + m_kind + u'-' + name + QStringLiteral("）,ID=") + QString::number(id));
}

void TfmCheckDesign::setMessage(const QString &text)
{
    lbMessage->setText(text);
    // An empty text hides the message line.
    lbMessage->setVisible(!text.isEmpty());
}

void TfmCheckDesign::blink()
{
    if (lbMessage->text().isEmpty()) {
        lbMessage->hide();
        return;
    }
    // Each tick alternates yellow and the window's own background.
    m_blinkOn = !m_blinkOn;
    QPalette pal = lbMessage->palette();
    pal.setColor(QPalette::Window, m_blinkOn ? QColor(Qt::yellow) : palette().color(QPalette::Window));
    lbMessage->setPalette(pal);
}

bool TfmCheckDesign::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Ctrl/Shift with an arrow key, wherever the focus is in this window.
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        std::optional<Direction> d;
        switch (key->key()) {
        case Qt::Key_Left: d = Direction::Left; break;
        case Qt::Key_Up: d = Direction::Up; break;
        case Qt::Key_Right: d = Direction::Right; break;
        case Qt::Key_Down: d = Direction::Down; break;
        default: break;
        }
        // Only keys aimed at widgets of this window count, and only while an item is picked.
        if (d && (ctrl || shift) && w && w->window() == this && !m_current.isEmpty()) {
            if (type == QEvent::ShortcutOverride) {
                // Accepting the ShortcutOverride keeps shortcuts from taking Ctrl/Shift+arrow, so
                // the key comes back as a KeyPress. Returning true there stops the focused widget
                // from handling the arrow.
                event->accept(); // the key comes to us as a key press, not a shortcut
                return true;
            }
            keyMove(*d, ctrl, shift);
            return true;
        }
        return false;
    }
    if (watched == cbTypeLastName && type == QEvent::FocusIn) {
        // Entering the template box writes the current template's cache file afresh.
        if (m_id > 0)
            rebuildTemplateCache(m_ctx, m_id);
        const QScreen *s = QGuiApplication::primaryScreen();
        // The list shows 35 lines on screens taller than 1000 pixels and 26 otherwise.
        cbTypeLastName->setMaxVisibleItems(s && s->size().height() > 1000 ? 35 : 26);
        return false;
    }
    if (watched == panelImg) {
        if (type == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_status0->setText(u'(' + QString::number(p.x() + 2) + u',' + QString::number(p.y()) + u')');
        } else if (type == QEvent::MouseButtonPress && !m_current.isEmpty()) {
            saveCurrent(SaveMode::Silent);
        }
        return false;
    }
    auto *control = qobject_cast<QWidget *>(watched);
    // From here on, only layout controls on the picture are handled.
    if (!control || control->parentWidget() != panelImg || controlKind(control) == LayoutControl::None)
        return false;
    if (type == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Other buttons are swallowed. The left button picks the control and starts a drag from
        // the point grabbed within it.
        if (me->button() != Qt::LeftButton)
            return true;
        pickControl(control);
        m_dragging = control;
        m_dragOffset = me->position().toPoint();
        m_dragged = false;
        ckHidden->setFocus();
        return true;
    }
    if (type == QEvent::MouseMove && m_dragging == control && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
        // The grab offset is subtracted so the point grabbed stays under the cursor. The position
        // is kept between 0 and the picture's size minus 10.
        const QPoint p = panelImg->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()) - m_dragOffset;
        const QPoint clamped(std::clamp(p.x(), 0, std::max(m_picture.width() - 10, 0)),
                             std::clamp(p.y(), 0, std::max(m_picture.height() - 10, 0)));
        control->move(clamped);
        SrcX->setText(QString::number(clamped.x()));
        SrcY->setText(QString::number(clamped.y()));
        const LayoutControl kind = controlKind(control);
        QString text = control->toolTip();
        if (auto *e = qobject_cast<QLineEdit *>(control))
            text = e->text();
        else if (auto *c = qobject_cast<QCheckBox *>(control))
            text = c->text();
        else if (auto *l = qobject_cast<QLabel *>(control))
            text = l->text();
        Q_UNUSED(kind);
        setMessage(QStringLiteral("拖动了【") + text
                   + QStringLiteral("】(精确移动请试试，Ctrl+方向键),拖动不会影响打印位置！"));
        m_dirty = true;
        m_dragged = true;
        return true;
    }
    if (type == QEvent::MouseButtonRelease && m_dragging == control) {
        m_dragging = nullptr;
        // After a drag the save is silent. A plain click with no move saves with the window title
        // as its report.
        saveCurrent(m_dragged ? SaveMode::Silent : SaveMode::Auto);
        return true;
    }
    // Double-clicks on controls are swallowed.
    if (type == QEvent::MouseButtonDblClick)
        return true;
    return false;
}

void TfmCheckDesign::finishWindow()
{
    // Both closeEvent and done call this, so the guard keeps it from running twice.
    if (m_finished)
        return;
    m_finished = true;
    // What is still unsaved is kept, then the cache files are written afresh.
    if (m_dirty)
        saveCurrent(SaveMode::Silent);
    // Every template saved during the session, plus the one open now, gets its cache file rebuilt.
    QSet<int> ids = m_changed;
    if (m_id > 0)
        ids.insert(m_id);
    for (int id : std::as_const(ids)) {
        QString err;
        if (!rebuildTemplateCache(m_ctx, id, &err))
            m_ctx.DebugOutN(QStringLiteral("TfmCheckDesign"), err);
    }
}

void TfmCheckDesign::closeEvent(QCloseEvent *event)
{
    finishWindow();
    QDialog::closeEvent(event);
}

void TfmCheckDesign::done(int result)
{
    finishWindow();
    QDialog::done(result);
}

// The window lives in an inner scope so that it is destroyed, having finished through done or
// closeEvent, before open bill forms are laid out again. When hasTemplate reports no template, the
// window never shows.
void openCheckDesign(AppContext &ctx, int templateId, QWidget *parent)
{
    QSet<int> changed;
    {
        TfmCheckDesign window(ctx, templateId, parent);
        if (!window.hasTemplate())
            return;
        window.exec();
        changed = window.changedTemplates();
    }
    if (changed.isEmpty())
        return;
    // The parent is used only if it belongs to a main window. Otherwise the first top-level main
    // window is used, and without one nothing is laid out again.
    QWidget *anchor = parent && Tfm_Main::of(parent) ? parent : nullptr;
    if (!anchor)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<Tfm_Main *>(w)) {
                anchor = w;
                break;
            }
    if (!anchor)
        return;
    for (const int id : std::as_const(changed))
        relayOpenBillForms(anchor, id);
}

} // namespace quillet
