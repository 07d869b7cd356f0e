#include "BillFormBase.h"

#include "PrinterSetupDialog.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"

#include "core/AppContext.h"
#include "core/IniFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlRecord>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace quillet {

namespace {

const QString kConfigureTab = QStringLiteral("配置常用模板");
const QString kMakerContact = QStringLiteral(" support@tarnvik.example");
constexpr int kTabPanelHeight = 28;
constexpr int kOptionBarHeight = 24;
// Light red of the free tick boxes (stored colour 12171775).
const QColor kFreeBoxColour(255, 185, 185);

} // namespace

BillFormBase::BillFormBase(AppContext &ctx, const QString &kind, const QString &formName, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_kind(kind)
{
    setObjectName(formName);

    toolBarCheck = new QToolBar(this);
    toolBarCheck->setObjectName(QStringLiteral("toolBarCheck"));
    btUpOrDown = new QToolButton(toolBarCheck);
    btUpOrDown->setObjectName(QStringLiteral("btUpOrDown"));
    toolBarCheck->addWidget(btUpOrDown);
    connect(btUpOrDown, &QToolButton::clicked, this, [this] { setBarAtBottom(!m_barAtBottom); });

    panelTab = new QWidget(this);
    panelTab->setObjectName(QStringLiteral("panelTab"));
    tbcCheckTypeName = new QTabBar(panelTab);
    tbcCheckTypeName->setObjectName(QStringLiteral("tbcCheckTypeName"));
    tbcCheckTypeName->setExpanding(false);
    cbFirstTypeName = new QComboBox(panelTab);
    cbFirstTypeName->setObjectName(QStringLiteral("cbFirstTypeName"));
    auto *tabLayout = new QHBoxLayout(panelTab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(tbcCheckTypeName, 1);
    tabLayout->addWidget(cbFirstTypeName);
    connect(cbFirstTypeName, &QComboBox::currentTextChanged, this, &BillFormBase::onTemplateBoxChanged);
    connect(tbcCheckTypeName, &QTabBar::tabBarClicked, this, &BillFormBase::onTabChosen);

    panelCheckArea = new QWidget(this);
    panelCheckArea->setObjectName(QStringLiteral("panelCheckArea"));
    panelImgBg = new QWidget(panelCheckArea);
    panelImgBg->setObjectName(QStringLiteral("panelImgBg"));
    bgImage = new QLabel(panelImgBg);
    bgImage->setObjectName(QStringLiteral("bgImage"));
    bgImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shortbar = new QWidget(panelImgBg);
    shortbar->setObjectName(QStringLiteral("shortbar"));
    shortbar->setFixedHeight(kOptionBarHeight);

    setBarAtBottom(false);
}

BillFormBase::~BillFormBase() = default;

// ---------------------------------------------------------------------------------------------
// Choosing the template

bool BillFormBase::openDefaultTemplate()
{
    TemplateCatalogue catalogue(m_ctx);
    const int id = catalogue.loadDefaultCheckTypeId(m_kind);
    if (id <= 0)
        return false;
    const QString name = catalogue.loadCheckTypeLastNameByID(id);
    setCurrentTemplateId(id);

    m_filling = true;
    if (cbFirstTypeName->count() == 0)
        cbFirstTypeName->addItems(catalogue.loadCheckTypeLastNameList(m_kind));
    cbFirstTypeName->setCurrentIndex(cbFirstTypeName->findText(name));
    while (tbcCheckTypeName->count() > 0)
        tbcCheckTypeName->removeTab(0);
    for (const QString &common : catalogue.loadCommonTypeLastNameList(m_kind))
        tbcCheckTypeName->addTab(common);
    tbcCheckTypeName->addTab(kConfigureTab);
    for (int i = 0; i < tbcCheckTypeName->count(); ++i)
        if (tbcCheckTypeName->tabText(i) == name)
            tbcCheckTypeName->setCurrentIndex(i);
    m_filling = false;

    initFormType();
    return true;
}

bool BillFormBase::selectTemplate(const QString &name)
{
    const int index = cbFirstTypeName->findText(name);
    if (index < 0)
        return false;
    if (index == cbFirstTypeName->currentIndex())
        onTemplateBoxChanged(name);
    else
        cbFirstTypeName->setCurrentIndex(index);
    return true;
}

void BillFormBase::setCurrentTemplateId(int id)
{
    m_currentId = id;
    m_ctx.CurrentCheckTypeId = id;
}

void BillFormBase::onTemplateBoxChanged(const QString &name)
{
    if (m_filling || name.isEmpty())
        return;
    setCurrentTemplateId(TemplateCatalogue(m_ctx).loadCheckTypeIDByFirstAndLastName(m_kind, name));
    initFormType();
}

void BillFormBase::onTabChosen(int index)
{
    if (index < 0)
        return;
    const QString name = tbcCheckTypeName->tabText(index);
    if (name == kConfigureTab) {
        emit configureCommonTemplates(m_currentId);
        // Back on the tab of the template in the box.
        const QString current = cbFirstTypeName->currentText();
        for (int i = 0; i < tbcCheckTypeName->count(); ++i)
            if (tbcCheckTypeName->tabText(i) == current)
                tbcCheckTypeName->setCurrentIndex(i);
        return;
    }
    if (!selectTemplate(name))
        m_ctx.alert(QStringLiteral("模板(") + name
                    + QStringLiteral(")不存在或被重命名了，请关闭填单界面并重新填开,以刷新模板列表！"));
}

// ---------------------------------------------------------------------------------------------
// Layout

void BillFormBase::initFormType()
{
    m_cache = TemplateCatalogue(m_ctx).OpenCheckInif(m_currentId);
    if (m_currentId == m_loadedId)
        return;
    loadParam(m_currentId);
    applyTemplateOptions(m_cache.get());
    setFormControlsPosition(m_ctx, m_kind, this, m_cache.get());
    clearDictionaryLists();
    m_loadedId = m_currentId;
    emit templateLaidOut(m_currentId);
}

void BillFormBase::reloadLayout()
{
    m_cache = TemplateCatalogue(m_ctx).OpenCheckInif(m_currentId);
    setFormControlsPosition(m_ctx, m_kind, this, m_cache.get());
}

void BillFormBase::loadParam(int id)
{
    bgImage->move(0, 0);
    bgImage->show();
    const auto rows = m_ctx.db().records(
        QStringLiteral("select THeight,TWidth,ImgFile,CheckBoxs from CKTypeTable where CheckTypeID=?"), {id});
    if (rows.isEmpty())
        return;
    const QSqlRecord &r = rows.first();
    loadCheckBox(r.value(QStringLiteral("CheckBoxs")).toString());
    m_pictureH = r.value(QStringLiteral("THeight")).toInt();
    m_pictureW = r.value(QStringLiteral("TWidth")).toInt();
    layoutFrame();

    // The picture lies in Image/; only its file name is taken from the template.
    QString file = QFileInfo(r.value(QStringLiteral("ImgFile")).toString().trimmed()).fileName();
    if (file.isEmpty())
        file = QStringLiteral("dhd_default.jpg");
    const QString path = m_ctx.paths().imageDir() + file;
    QPixmap picture;
    if (picture.load(path)) {
        bgImage->setPixmap(picture);
    } else {
        m_ctx.DebugOutN(QStringLiteral("loadParam"), QStringLiteral("picture not found: ") + path);
        // The previous picture stays; with none, the box says what is missing.
        if (bgImage->pixmap().isNull())
            bgImage->setText(QStringLiteral("模板图片不存在：") + file);
    }
}

QSize BillFormBase::formSizeFor(int w, int h) const
{
    // Exactly the picture and the bars: the child window around the form adds its own frame
    // (the fixed form sizes of W + 8 by H + bars + 35 counted such a frame in).
    return {w, h + kTabPanelHeight + toolBarCheck->sizeHint().height() + kOptionBarHeight};
}

void BillFormBase::layoutFrame()
{
    const int w = m_pictureW, h = m_pictureH;
    const int toolH = toolBarCheck->sizeHint().height();
    const QSize size = formSizeFor(w, h);
    setFixedSize(size);
    const int tabTop = m_barAtBottom ? 0 : toolH;
    panelTab->setGeometry(0, tabTop, size.width(), kTabPanelHeight);
    panelCheckArea->setGeometry(0, tabTop + kTabPanelHeight, size.width(), h + kOptionBarHeight);
    panelImgBg->setGeometry(0, 0, w, h + kOptionBarHeight);
    bgImage->setGeometry(0, 0, w, h);
    bgImage->lower();
    shortbar->setGeometry(0, h, w, kOptionBarHeight);
    const int barTop = m_barAtBottom ? kTabPanelHeight + h + kOptionBarHeight : 0;
    toolBarCheck->setGeometry(0, barTop, size.width(), toolH);
}

void BillFormBase::loadCheckBox(const QString &captions)
{
    const QStringList parts = captions.trimmed().split(u',');
    m_freeBoxes.clear();
    for (int n = 0; n < parts.size(); ++n) {
        const QString name = QStringLiteral("DEFCHECK") + QString::number(n);
        auto *box = qobject_cast<QCheckBox *>(findControl(this, name, true));
        if (!box) {
            box = new QCheckBox(panelImgBg);
            box->setObjectName(name);
        }
        box->setParent(panelImgBg);
        box->setText(parts[n]);
        box->setToolTip(parts[n]);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kFreeBoxColour);
        box->setPalette(pal);
        box->setAutoFillBackground(true);
        box->move(n * 20, n * 30);
        box->hide();
        m_freeBoxes << box;
    }
}

QString BillFormBase::getItemCheckTitle() const
{
    QStringList ticked;
    for (const QCheckBox *box : m_freeBoxes)
        if (box->isChecked())
            ticked << box->text();
    return ticked.join(u',');
}

void BillFormBase::setItemCheckTitle(const QString &captions)
{
    if (captions.isEmpty()) {
        for (QCheckBox *box : m_freeBoxes)
            box->setChecked(false);
        return;
    }
    const QStringList parts = captions.split(u',');
    for (QCheckBox *box : m_freeBoxes)
        if (parts.contains(box->text()))
            box->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Placing controls and reading them back

QWidget *BillFormBase::findControl(const QWidget *parent, const QString &name, bool recursive)
{
    if (!parent || name.isEmpty())
        return nullptr;
    const auto options = recursive ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly;
    for (QWidget *w : parent->findChildren<QWidget *>(QString(), options))
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void BillFormBase::setFormControlsPosition(AppContext &ctx, const QString &kind, QWidget *form, const IniFile *file)
{
    if (!form || !file)
        return;
    QString err;
    const QStringList codes =
        ctx.db().column(QStringLiteral("select CtlName from NameDict where CheckTypeName=?"), {kind}, &err);
    if (!err.isEmpty()) {
        ctx.alert(QStringLiteral("调入项目参数失败!") + err);
        return;
    }
    for (const QString &code : codes)
        setFormCtlPositionFromIni(code, file, form);
}

void BillFormBase::setFormCtlPositionFromIni(const QString &code, const IniFile *file, QWidget *form)
{
    QWidget *w = findControl(form, code, true);
    if (!w || !file)
        return;
    const int x = file->intValue(QStringLiteral("viewx"), code + QStringLiteral(".x"), 30);
    const int y = file->intValue(QStringLiteral("viewy"), code + QStringLiteral(".y"), 25);
    const int wd = file->intValue(QStringLiteral("vieww"), code + QStringLiteral(".w"), 45);
    const int h = file->intValue(QStringLiteral("viewh"), code + QStringLiteral(".h"), 18);
    const int v = file->intValue(QStringLiteral("viewv"), code + QStringLiteral(".v"), 0);
    const QString dv = file->value(QStringLiteral("viewdv"), code + QStringLiteral(".dv"));
    if (v != 0) {
        w->setGeometry(x, y, wd, h);
        w->show();
    } else {
        w->hide();
    }
    if (dv.isEmpty())
        return;
    if (auto *box = qobject_cast<QCheckBox *>(w))
        box->setChecked(true); // any default ticks a tick box
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(dv);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(dv);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(dv);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->setPlainText(dv);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(dv);
}

QString BillFormBase::getControlValue(QWidget *container, const QString &code)
{
    if (!container || code.isEmpty())
        return {};
    QWidget *w = findControl(container, code, false);
    if (!w) {
        // Not a direct child of the panel: any control of the form that owns it.
        QWidget *form = container;
        while (form->parentWidget() && !qobject_cast<BillFormBase *>(form))
            form = form->parentWidget();
        w = findControl(form, code, true);
    }
    if (!w) {
        if (!m_loggedMissing.contains(code, Qt::CaseInsensitive)) {
            m_loggedMissing << code;
            m_ctx.DebugOutN(QStringLiteral("getControlValue"), code + QStringLiteral("=nil  not found."));
        }
        return {};
    }
    if (w->isHidden())
        return {};
    if (const auto text = controlText(w))
        return *text;
    m_ctx.alert(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("type not suported(getControlValue)")
                + kMakerContact);
    return {};
}

std::optional<QString> controlText(const QWidget *w)
{
    if (auto *box = qobject_cast<const QCheckBox *>(w))
        return box->isChecked() ? QStringLiteral("√") : QString();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->toPlainText();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text().isEmpty() && !label->pixmap().isNull() ? QStringLiteral("QPixmap") : label->text();
    return std::nullopt;
}

int BillFormBase::partyDropDownLines(int screenHeight)
{
    return screenHeight <= 799 ? 23 : screenHeight > 899 ? 50 : 35;
}

int BillFormBase::templateDropDownLines(int screenHeight)
{
    return screenHeight <= 1000 ? 26 : 35;
}

// ---------------------------------------------------------------------------------------------
// The form's place

QWidget *BillFormBase::placedWidget()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return this;
}

void BillFormBase::setBarAtBottom(bool bottom)
{
    m_barAtBottom = bottom;
    // At the top the glyphs stand above the captions; at the bottom beside them (Qt has no
    // glyph-below-caption style).
    toolBarCheck->setToolButtonStyle(bottom ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    btUpOrDown->setText(bottom ? QStringLiteral("上") : QStringLiteral("下"));
    layoutFrame();
}

void BillFormBase::loadFormPlace()
{
    IniFile &ini = m_ctx.userIni();
    const QString section = objectName().toUpper();
    placedWidget()->move(ini.intValue(section, QStringLiteral("PositionX"), 0),
                         ini.intValue(section, QStringLiteral("PositionY"), 0));
    setBarAtBottom(ini.value(section, QStringLiteral("PositionBar"), QStringLiteral("top")) == u"bottom");
}

void BillFormBase::saveFormPlace()
{
    IniFile &ini = m_ctx.userIni();
    const QString section = objectName().toUpper();
    const QPoint pos = placedWidget()->pos();
    ini.setValue(section, QStringLiteral("PositionX"), QString::number(pos.x()));
    ini.setValue(section, QStringLiteral("PositionY"), QString::number(pos.y()));
    ini.setValue(section, QStringLiteral("PositionBar"), m_barAtBottom ? QStringLiteral("bottom") : QStringLiteral("top"));
    ini.flush();
}

void BillFormBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placeLoaded)
        return;
    m_placeLoaded = true;
    loadFormPlace();
    if (const QScreen *s = screen())
        cbFirstTypeName->setMaxVisibleItems(templateDropDownLines(s->geometry().height()));
}

void BillFormBase::closeEvent(QCloseEvent *event)
{
    saveFormPlace();
    m_cache.reset();
    bgImage->clear();
    m_ctx.CurrentCheckTypeId = -1;
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Printing

void BillFormBase::setPrintSurface(PrintSurface *surface)
{
    if (!surface)
        return;
    if (m_engine)
        m_engine->setSurface(*surface);
    else
        makeEngine(*surface);
}

void BillFormBase::makeEngine(PrintSurface &surface)
{
    m_engine = std::make_unique<PrintEngine>(m_ctx, surface);
    // The printer set-up dialog, when the option asks for it, opens over this form.
    m_engine->setSetupHook([this](PrintSurface &s) { return showPrinterSetupDialog(s.printer(), this); });
}

PrintEngine &BillFormBase::printEngine()
{
    if (!m_engine) {
        m_ownSurface = std::make_unique<PrinterSurface>(m_ctx.CurrentPrinterName);
        makeEngine(*m_ownSurface);
    }
    return *m_engine;
}

PrepareResult BillFormBase::PrintPrepare()
{
    const PrepareResult r = printEngine().PrintPrepare(m_kind, m_currentId, cbFirstTypeName->currentText());
    if (r == PrepareResult::NoTemplate)
        cbFirstTypeName->show();
    return r;
}

bool BillFormBase::PrinterTransBegin(int copies)
{
    return printEngine().PrinterTransBegin(copies);
}

SendResult BillFormBase::SendCheckToPrinter()
{
    clearPlaceholders();
    BillValues values;
    values.valueOf = [this](const QString &code) { return getControlValue(panelImgBg, code); };
    values.skip = [this](const QString &code) { return skipPrintItem(code); };
    values.moneyCode = moneyCodeForPrint();
    return printEngine().SendCheckToPrinter(values);
}

bool BillFormBase::NewCheckPage()
{
    return printEngine().NewCheckPage();
}

bool BillFormBase::PrinterTransEnd()
{
    return printEngine().PrinterTransEnd();
}

void BillFormBase::AbortPrint()
{
    printEngine().AbortPrint();
}

} // namespace quillet
