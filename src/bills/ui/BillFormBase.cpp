/*
 * Lets a clerk fill in a bill on top of a template picture and print it. A template is picked from
 * the combo box of all template names or from the tab bar of common ones. The form then takes the
 * size of the template's picture, and each item's control is placed and shown from the template's
 * ini cache. Those controls are bound to a BillDocument, so typed text goes into the document and
 * document changes come back into the controls. A key filter on the whole application gives
 * command keys and Enter to the form while the focus is inside it, and printing goes through a
 * PrintEngine made on first use, or through a separate engine that writes a PDF. The window's
 * place and the tool bar's side are read from the user ini on the first show and saved on close.
 */
#include "BillFormBase.h"

#include "PrinterSetupDialog.h"

#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"

#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/SafeOutput.h"
#include "core/ui/WindowState.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace quillet {

namespace {

// The last tab of the tab bar. Clicking it asks for the common-template editor instead of choosing
// a template, so a template with exactly this name can't be chosen from the tabs.
const QString kConfigureTab = QStringLiteral("配置常用模板");
const QString kMakerContact = QStringLiteral(" support@tarnvik.example");
// With the tool bar's size hint these make up the form's fixed height: picture, tab panel, tool
// bar and option bar.
constexpr int kTabPanelHeight = 28;
constexpr int kOptionBarHeight = 24;
// Light red of the free tick boxes (stored colour 12171775).
const QColor kFreeBoxColour(255, 185, 185);

} // namespace

// Sees every key before shortcuts and widgets do: while the focus is inside the form, the
// form's command keys (Alt + a button's letter, Ctrl+S, Ctrl+P) click its buttons, and Enter
// in a chained box moves on.
class FormKeyFilter : public QObject {
public:
    // The filter is parented to the form, so it dies with it. Because it is installed on qApp it
    // sees every widget's events, which is why eventFilter first checks that the widget belongs to
    // this form.
    explicit FormKeyFilter(BillFormBase *form) : QObject(form), m_form(form) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Accepting ShortcutOverride stops Qt from firing a matching shortcut elsewhere, so the
        // later KeyPress comes back through this filter and clicks the button.
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Keys aimed at widgets outside this form pass on untouched.
        if (!w || (w != m_form && !m_form->isAncestorOf(w)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // A bare modifier press never matches a command key, so it is let through at once.
        if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Shift)
            return false;
        // keyCombination carries the key with its modifiers, such as Alt+S, and the form looks up
        // the button for it.
        if (QToolButton *button = m_form->commandForKey(QKeySequence(key->keyCombination()))) {
            if (type == QEvent::ShortcutOverride) {
                event->accept(); // ours, not the main window's menu
                return true;
            }
            // A disabled button still takes its key, so the key does nothing else in the form.
            if (button->isEnabled())
                button->click();
            return true;
        }
        // Only a plain Enter or Return moves on; with a modifier held it reaches the widget.
        if (type == QEvent::KeyPress && key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            QWidget *box = w;
            // In an editable combo box the focus sits in its inner line edit, and in a date edit
            // in its inner editor. These two steps climb to the box that was put in the chain.
            if (qobject_cast<QLineEdit *>(box) && qobject_cast<QComboBox *>(box->parentWidget()))
                box = box->parentWidget();
            if (qobject_cast<QDateEdit *>(box->parentWidget()))
                box = box->parentWidget();
            // Boxes that handle Enter themselves, and widgets outside the chain, keep Qt's own
            // Enter handling.
            if (m_form->m_ownEnter.contains(box) || !m_form->m_chain.contains(box))
                return false;
            if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->view() && combo->view()->isVisible())
                return false; // Enter picks from the open list
            // Enter is consumed even on the last usable box, where focusNextEntry finds nothing to
            // move to.
            m_form->focusNextEntry(box);
            return true;
        }
        return false;
    }

private:
    BillFormBase *m_form;
};

// No template is chosen here. openDefaultTemplate or selectTemplate must run before the items are
// laid out and bound.
BillFormBase::BillFormBase(AppContext &ctx, const QString &kind, const QString &formName, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_kind(kind), m_doc(new BillDocument(kind, this))
{
    new FormKeyFilter(this);
    // Each change to a document value is written back into its bound control.
    connect(m_doc, &BillDocument::valueChanged, this, &BillFormBase::showDocumentValue);
    setObjectName(formName);

    toolBarCheck = new QToolBar(this);
    toolBarCheck->setObjectName(QStringLiteral("toolBarCheck"));
    btUpOrDown = new QToolButton(toolBarCheck);
    btUpOrDown->setObjectName(QStringLiteral("btUpOrDown"));
    // NoFocus keeps the bar-side toggle out of the Tab order and leaves the focus in the box being
    // filled.
    btUpOrDown->setFocusPolicy(Qt::NoFocus);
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
    // This also fires for programmatic setCurrentIndex calls; openDefaultTemplate silences it
    // through m_filling.
    connect(cbFirstTypeName, &QComboBox::currentTextChanged, this, &BillFormBase::onTemplateBoxChanged);
    // tabBarClicked is used rather than currentChanged, so clicking the tab that is already
    // current still reaches onTabChosen.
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

    // The picture size is still zero here, so only the bars have height until loadParam sets the
    // picture size.
    setBarAtBottom(false);
}

BillFormBase::~BillFormBase() = default;

// ---------------------------------------------------------------------------------------------
// Choosing the template

bool BillFormBase::openDefaultTemplate()
{
    TemplateCatalogue catalogue(m_ctx);
    const int id = catalogue.loadDefaultCheckTypeId(m_kind);
    // A kind without a default template (id 0 or below) leaves the form empty and returns false.
    if (id <= 0)
        return false;
    const QString name = catalogue.loadCheckTypeLastNameByID(id);
    setCurrentTemplateId(id);

    // m_filling stops the box change below from starting its own layout; initFormType runs once at
    // the end.
    m_filling = true;
    // The box of all names is filled only on the first call; later calls keep the list and only
    // select in it.
    if (cbFirstTypeName->count() == 0)
        cbFirstTypeName->addItems(catalogue.loadCheckTypeLastNameList(m_kind));
    // A name missing from the list gives index -1, which leaves the box with no selection.
    cbFirstTypeName->setCurrentIndex(cbFirstTypeName->findText(name));
    while (tbcCheckTypeName->count() > 0)
        tbcCheckTypeName->removeTab(0);
    for (const QString &common : catalogue.loadCommonTypeLastNameList(m_kind))
        tbcCheckTypeName->addTab(common);
    tbcCheckTypeName->addTab(kConfigureTab);
    // If several tabs carry the name, the last of them becomes current.
    for (int i = 0; i < tbcCheckTypeName->count(); ++i)
        if (tbcCheckTypeName->tabText(i) == name)
            tbcCheckTypeName->setCurrentIndex(i);
    m_filling = false;

    // When this id is the one already laid out, initFormType keeps the layout as it is.
    initFormType();
    return true;
}

bool BillFormBase::selectTemplate(const QString &name)
{
    const int index = cbFirstTypeName->findText(name);
    if (index < 0)
        return false;
    // Selecting the index that is already current emits no change signal, so the handler is called
    // directly to force the template to load. A name that isn't in the box returns false.
    if (index == cbFirstTypeName->currentIndex())
        onTemplateBoxChanged(name);
    else
        cbFirstTypeName->setCurrentIndex(index);
    return true;
}

void BillFormBase::setCurrentTemplateId(int id)
{
    m_currentId = id;
    // The id is also published in the context for code outside the form; closeEvent resets it to
    // -1.
    m_ctx.CurrentCheckTypeId = id;
}

void BillFormBase::onTemplateBoxChanged(const QString &name)
{
    // Changes made while filling the lists, and the empty text of a cleared box, are ignored.
    if (m_filling || name.isEmpty())
        return;
    if (!commitPendingEntry()) {
        // The amount typed is refused: stay on the template the bill was filled on.
        const QSignalBlocker block(cbFirstTypeName);
        cbFirstTypeName->setCurrentIndex(cbFirstTypeName->findText(m_doc->templateName()));
        return;
    }
    // The id is looked up by kind and template name.
    setCurrentTemplateId(TemplateCatalogue(m_ctx).loadCheckTypeIDByFirstAndLastName(m_kind, name));
    initFormType();
}

void BillFormBase::onTabChosen(int index)
{
    // A click beside every tab gives -1.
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
    if (!commitPendingEntry())
        return;
    // A tab whose name is no longer in the box of all names gets this alert.
    if (!selectTemplate(name))
        m_ctx.alert(QStringLiteral("模板(") + name
                    + QStringLiteral(")不存在或被重命名了，请关闭填单界面并重新填开,以刷新模板列表！"));
}

// ---------------------------------------------------------------------------------------------
// Layout

void BillFormBase::initFormType()
{
    // The ini cache is reopened on every call, even when the layout is kept, so later reads of
    // item visibility use the file as it is now.
    m_cache = TemplateCatalogue(m_ctx).OpenCheckInif(m_currentId);
    // Reselecting the loaded template returns here, so values already typed on the form stay.
    if (m_currentId == m_loadedId)
        return;
    // The order matters. The picture, its size and the free tick boxes come first. The document's
    // template, the options and the control positions follow, and binding comes last, because
    // binding reads what the placed controls now show, such as template defaults.
    loadParam(m_currentId);
    m_doc->setTemplate(m_currentId, cbFirstTypeName->currentText());
    applyTemplateOptions(m_cache.get());
    setFormControlsPosition(m_ctx, m_kind, this, m_cache.get());
    clearDictionaryLists();
    m_loadedId = m_currentId;
    bindLaidOutControls();
    // true marks a newly loaded template; reloadLayout passes false.
    layoutApplied(true);
    emit templateLaidOut(m_currentId);
}

void BillFormBase::reloadLayout()
{
    m_cache = TemplateCatalogue(m_ctx).OpenCheckInif(m_currentId);
    // Only the controls are placed again. The picture, the free tick boxes and the document's
    // template stay as they are.
    setFormControlsPosition(m_ctx, m_kind, this, m_cache.get());
    bindLaidOutControls();
    layoutApplied(false);
}

void BillFormBase::loadParam(int id)
{
    bgImage->move(0, 0);
    bgImage->show();
    QString err;
    const auto layout = TemplateCatalogue(m_ctx).loadTemplateLayout(id, &err);
    // On a failed load the previous picture and form size stay.
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("调入模板参数失败!") + err, QStringLiteral("错误"));
        return;
    }
    // A null layout without an error message changes nothing.
    if (!layout)
        return;
    // The free tick boxes are made before anything is placed.
    loadCheckBox(layout->freeTickCaptions);
    m_pictureH = layout->height;
    m_pictureW = layout->width;
    // Resizes the form for the new picture before the picture itself is loaded.
    layoutFrame();

    // The picture lies in Image/; only its file name is taken from the template.
    QString file = QFileInfo(layout->imageFile.trimmed()).fileName();
    if (file.isEmpty())
        file = QStringLiteral("dhd_default.jpg");
    const QString path = m_ctx.paths().imageDir() + file;
    QPixmap picture;
    // A picture that can't be loaded is logged, not alerted.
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
    // With the bar on top the tab panel starts below the tool bar; at the bottom it starts at 0.
    const int tabTop = m_barAtBottom ? 0 : toolH;
    panelTab->setGeometry(0, tabTop, size.width(), kTabPanelHeight);
    panelCheckArea->setGeometry(0, tabTop + kTabPanelHeight, size.width(), h + kOptionBarHeight);
    panelImgBg->setGeometry(0, 0, w, h + kOptionBarHeight);
    bgImage->setGeometry(0, 0, w, h);
    // Lowering the picture keeps the item controls, which share panelImgBg with it, drawn above
    // it.
    bgImage->lower();
    shortbar->setGeometry(0, h, w, kOptionBarHeight);
    // Example: h = 280 with the bar at the bottom puts the tool bar at y = 28 + 280 + 24 = 332.
    const int barTop = m_barAtBottom ? kTabPanelHeight + h + kOptionBarHeight : 0;
    toolBarCheck->setGeometry(0, barTop, size.width(), toolH);
}

void BillFormBase::loadCheckBox(const QString &captions)
{
    // Splitting an empty caption list gives one empty part, so one box, DEFCHECK0, is still made
    // with no text.
    const QStringList parts = captions.trimmed().split(u',');
    m_freeBoxes.clear();
    for (int n = 0; n < parts.size(); ++n) {
        const QString name = QStringLiteral("DEFCHECK") + QString::number(n);
        // Boxes with the name are searched for anywhere in the form, ignoring case, so reloading a
        // template reuses the widgets it made before.
        auto *box = qobject_cast<QCheckBox *>(findControl(this, name, true));
        if (!box) {
            box = new QCheckBox(panelImgBg);
            box->setObjectName(name);
        }
        // Reparenting moves a reused box onto the picture panel even if it was found elsewhere.
        box->setParent(panelImgBg);
        box->setText(parts[n]);
        box->setToolTip(parts[n]);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kFreeBoxColour);
        box->setPalette(pal);
        box->setAutoFillBackground(true);
        // Each box starts at a staggered spot and hidden.
        box->move(n * 20, n * 30);
        box->hide();
        m_freeBoxes << box;
    }
    m_doc->setFreeTickCaptions(parts);
}

QString BillFormBase::getItemCheckTitle() const
{
    QStringList ticked;
    for (const QCheckBox *box : m_freeBoxes)
        if (box->isChecked())
            ticked << box->text();
    // The ticked captions are joined in box order, so ticking the first and third of "A,B,C" gives
    // "A,C".
    return ticked.join(u',');
}

void BillFormBase::setItemCheckTitle(const QString &captions)
{
    if (captions.isEmpty()) {
        for (QCheckBox *box : m_freeBoxes)
            box->setChecked(false);
        return;
    }
    // A non-empty list only adds ticks: a box already ticked stays ticked even if its caption is
    // missing from the list. An empty list clears every box.
    const QStringList parts = captions.split(u',');
    for (QCheckBox *box : m_freeBoxes)
        if (parts.contains(box->text()))
            box->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Placing controls and reading them back

QWidget *BillFormBase::findControl(const QWidget *parent, const QString &name, bool recursive)
{
    // The first child in findChildren order whose name matches, ignoring case, is returned; a null
    // parent or empty name gives null.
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
    // If the item codes fail to load, an alert is shown and nothing on the form is moved.
    const QStringList codes = TemplateCatalogue(ctx).loadItemCodes(kind, &err);
    if (!err.isEmpty()) {
        ctx.alert(QStringLiteral("调入项目参数失败!") + err);
        return;
    }
    for (const QString &code : codes)
        setFormCtlPositionFromIni(code, file, form);
}

bool BillFormBase::cacheShowsItem(const IniFile *file, const QString &code)
{
    // A missing "code.v" key reads as 0, so the item counts as hidden.
    return file && file->intValue(QStringLiteral("viewv"), code + QStringLiteral(".v"), 0) != 0;
}

void BillFormBase::setFormCtlPositionFromIni(const QString &code, const IniFile *file, QWidget *form,
                                             bool applyDefault)
{
    QWidget *w = findControl(form, code, true);
    if (!w || !file)
        return;
    // The fallback geometry 30, 25, 45×18 is used for any missing key, and only when the item is
    // shown.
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
    // The default text is written only when there is one and the caller asks for it.
    if (dv.isEmpty() || !applyDefault)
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

void BillFormBase::bindToDocument(QWidget *w)
{
    // Bindings are keyed by upper-case name, so lookups ignore case. Binding the same widget again
    // returns early, so its signals are not connected twice.
    const QString code = w ? w->objectName() : QString();
    if (code.isEmpty() || m_bound.value(code.toUpper()) == w)
        return;
    m_bound.insert(code.toUpper(), w);
    // m_syncing is set while showDocumentValue writes a control, so the control's change signal
    // doesn't echo the value back into the document.
    const auto write = [this, code, w] {
        if (!m_syncing)
            m_doc->setValue(code, controlText(w).value_or(QString()));
    };
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        connect(edit, &QLineEdit::textChanged, this, write);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        connect(combo, &QComboBox::editTextChanged, this, write);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        connect(memo, &QPlainTextEdit::textChanged, this, write);
    else if (auto *box = qobject_cast<QCheckBox *>(w))
        connect(box, &QCheckBox::toggled, this, write);
    else if (auto *date = qobject_cast<QDateEdit *>(w))
        connect(date, &QDateEdit::dateChanged, this, [this, date] {
            if (!m_syncing)
                m_doc->setIssueDate(date->date());
        });
    // What the control shows now (a template default, say) is the item's value.
    if (!m_doc->isDerived(code) && !qobject_cast<QDateEdit *>(w))
        write();
    else
        showDocumentValue(code);
}

void BillFormBase::bindLaidOutControls()
{
    QString err;
    for (const QString &code : TemplateCatalogue(m_ctx).loadItemCodes(m_kind, &err)) {
        QWidget *w = findControl(this, code, true);
        if (!w)
            continue;
        if (!m_selfBound.contains(w)) {
            // controlText gives no value for QDateEdit, so a date control found by its item code
            // is bound here only if a subclass put it in m_selfBound and bound it itself.
            if (!controlText(w))
                continue;
            bindToDocument(w);
        }
        // The shown flag is set for every control found, including ones a subclass binds itself.
        m_doc->setTemplateShown(w->objectName(), cacheShowsItem(m_cache.get(), code));
    }
}

void BillFormBase::showDocumentValue(const QString &code)
{
    QWidget *w = m_bound.value(code.toUpper());
    if (!w)
        return;
    // The old flag is restored rather than cleared, so a nested call can't end an outer write
    // early.
    const bool was = m_syncing;
    m_syncing = true;
    setControlText(w, m_doc->value(code));
    m_syncing = was;
}

QString BillFormBase::getControlValue(QWidget *container, const QString &code)
{
    if (!container || code.isEmpty())
        return {};
    // The panel's direct children are searched first. Otherwise the search climbs to the owning
    // BillFormBase, or the topmost parent, and searches the whole form.
    QWidget *w = findControl(container, code, false);
    if (!w) {
        // Not a direct child of the panel: any control of the form that owns it.
        QWidget *form = container;
        while (form->parentWidget() && !qobject_cast<BillFormBase *>(form))
            form = form->parentWidget();
        w = findControl(form, code, true);
    }
    if (!w) {
        // A missing code is logged once per name, ignoring case, so repeated reads don't flood the
        // log.
        if (!m_loggedMissing.contains(code, Qt::CaseInsensitive)) {
            m_loggedMissing << code;
            m_ctx.DebugOutN(QStringLiteral("getControlValue"), code + QStringLiteral("=nil  not found."));
        }
        return {};
    }
    // A hidden control reads as empty even if it holds text.
    if (w->isHidden())
        return {};
    if (const auto text = controlText(w))
        return *text;
    m_ctx.alert(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("type not suported(getControlValue)")
                + kMakerContact);
    return {};
}

void setControlText(QWidget *w, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // Each branch writes only when the value differs, which avoids change signals and
        // edit-cursor resets.
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->currentText() != value)
            combo->setEditText(value);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        if (memo->toPlainText() != value)
            memo->setPlainText(value);
    } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // Any non-empty value ticks the box, so "√" and "0" both tick it.
        box->setChecked(!value.isEmpty());
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        // Dates are expected as yyyy-MM-dd; an unparsable value leaves the date unchanged.
        // QDateTimeEdit also covers QDateEdit.
        const QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid() && date->date() != d)
            date->setDate(d);
    }
}

std::optional<QString> controlText(const QWidget *w)
{
    // Tick boxes read as "√" or empty, the same rule setControlText uses when writing them.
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
    // A label that shows only a picture reads as the text "QPixmap", so callers can tell it apart
    // from an empty label.
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text().isEmpty() && !label->pixmap().isNull() ? QStringLiteral("QPixmap") : label->text();
    // No value marks a type that can't be read; bindLaidOutControls skips such controls.
    return std::nullopt;
}

int BillFormBase::partyDropDownLines(int screenHeight)
{
    // Up to 799 gives 23 lines, 800–899 gives 35 and 900 or more gives 50; a 1080-high screen gets
    // 50.
    return screenHeight <= 799 ? 23 : screenHeight > 899 ? 50 : 35;
}

int BillFormBase::templateDropDownLines(int screenHeight)
{
    // A 1080-high screen gets 35 lines, and a 768-high one gets 26.
    return screenHeight <= 1000 ? 26 : 35;
}

// ---------------------------------------------------------------------------------------------
// The form's place

QWidget *BillFormBase::placedWidget()
{
    // Inside an MDI area the sub-window around the form is what gets moved and saved.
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
    // The caption names the side the bar would move to when clicked.
    btUpOrDown->setText(bottom ? QStringLiteral("上") : QStringLiteral("下"));
    layoutFrame();
}

void BillFormBase::loadFormPlace()
{
    IniFile &ini = m_ctx.userIni();
    // Each form keeps its own section, named by its object name in upper case.
    const QString section = objectName().toUpper();
    placedWidget()->move(ini.intValue(section, QStringLiteral("PositionX"), 0),
                         ini.intValue(section, QStringLiteral("PositionY"), 0));
    keepOnScreen(placedWidget()); // a place saved on a larger screen must not hide the form
    // Any stored value other than "bottom" puts the bar on top.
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
    // The place is written out at once, not when the ini is next saved.
    ini.flush();
}

// ---------------------------------------------------------------------------------------------
// Keyboard

QList<QWidget *> BillFormBase::readingOrder(QList<QWidget *> boxes)
{
    // stable_sort keeps the given order for boxes the comparator treats as equal.
    std::stable_sort(boxes.begin(), boxes.end(), [](const QWidget *a, const QWidget *b) {
        const QRect ra = a->geometry(), rb = b->geometry();
        // Boxes whose middles are within a third of the lower box's height share a row.
        const int tolerance = std::max(4, std::min(ra.height(), rb.height()) / 3);
        if (std::abs(ra.center().y() - rb.center().y()) > tolerance)
            return ra.center().y() < rb.center().y();
        return ra.x() < rb.x();
    });
    return boxes;
}

void BillFormBase::setEntryChain(const QList<QWidget *> &boxes, const QList<QWidget *> &ownEnter)
{
    // A new call replaces both lists.
    m_chain.clear();
    m_ownEnter.clear();
    for (QWidget *w : ownEnter)
        m_ownEnter << w;
    QWidget *previous = nullptr;
    for (QWidget *w : boxes) {
        if (!w)
            continue;
        // StrongFocus lets each box in the chain take the focus by Tab and by click.
        w->setFocusPolicy(Qt::StrongFocus);
        // With this set, Tab in a multi-line box moves on instead of typing a tab.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setTabChangesFocus(true);
        m_chain << w;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QStringList BillFormBase::entryChainNames() const
{
    QStringList names;
    for (const auto &w : m_chain)
        if (w)
            names << w->objectName();
    return names;
}

void BillFormBase::focusNextEntry(QWidget *from)
{
    // A widget not in the chain gives -1, so the search starts at the first box.
    const qsizetype at = m_chain.indexOf(from);
    for (qsizetype i = at + 1; i < m_chain.size(); ++i)
        if (m_chain[i] && m_chain[i]->isVisibleTo(this) && m_chain[i]->isEnabled()) {
            m_chain[i]->setFocus(Qt::TabFocusReason);
            return;
        }
}

void BillFormBase::focusFirstEntry()
{
    for (const auto &w : m_chain)
        if (w && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void BillFormBase::setCommandKey(const QKeySequence &key, QToolButton *button)
{
    // Keys are stored as portable text so they match whatever form the event's sequence takes.
    // Lookup returns the first registration, so registering a key again doesn't override it.
    m_commandKeys.append({key.toString(QKeySequence::PortableText), button});
}

QToolButton *BillFormBase::commandForKey(const QKeySequence &key) const
{
    const QString text = key.toString(QKeySequence::PortableText);
    for (const auto &[k, button] : m_commandKeys)
        if (k == text && button)
            return button;
    // Alt + a letter: the button whose caption marks that letter.
    if (!key.isEmpty() && key[0].keyboardModifiers() == Qt::AltModifier)
        for (QToolButton *button : toolBarCheck->findChildren<QToolButton *>())
            if (!button->isHidden() && QKeySequence::mnemonic(button->text()) == key)
                return button;
    return nullptr;
}

void BillFormBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This runs only on the first show, since m_placeLoaded is set just below. The queued call
    // runs after pending show and focus work has finished.
    if (!m_placeLoaded)
        QTimer::singleShot(0, this, [this] {
            // The clerk starts typing in the first box, unless a box of the chain has the focus already.
            QWidget *focus = QApplication::focusWidget();
            for (const auto &w : m_chain)
                if (w && (w == focus || w->isAncestorOf(focus)))
                    return;
            focusFirstEntry();
        });
    if (m_placeLoaded)
        return;
    m_placeLoaded = true;
    loadFormPlace();
    // The drop-down length follows the height of the screen the form is on.
    if (const QScreen *s = screen())
        cbFirstTypeName->setMaxVisibleItems(templateDropDownLines(s->geometry().height()));
}

void BillFormBase::closeEvent(QCloseEvent *event)
{
    // The place is saved on every close. The template cache and picture are dropped, and the
    // context's current template id goes back to -1.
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
    // A null surface is ignored; an existing engine is redirected instead of being rebuilt.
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
        // Without a surface set from outside, the form owns a printer surface for the context's
        // current printer name.
        m_ownSurface = std::make_unique<PrinterSurface>(m_ctx.CurrentPrinterName);
        makeEngine(*m_ownSurface);
    }
    return *m_engine;
}

PrepareResult BillFormBase::PrintPrepare()
{
    // Printing uses the template shown in the box and the id loaded for it.
    const PrepareResult r = printEngine().PrintPrepare(m_kind, m_currentId, cbFirstTypeName->currentText());
    // When there is no template, the box is shown so the clerk can pick one.
    if (r == PrepareResult::NoTemplate)
        cbFirstTypeName->show();
    return r;
}

bool BillFormBase::PrinterTransBegin(int copies)
{
    return printEngine().PrinterTransBegin(copies);
}

BillValues BillFormBase::printValues() const
{
    BillValues values;
    // The lambdas read the document when the engine asks for a value, so they use what the
    // document holds at print time. They capture this, so they must not outlive the form.
    values.valueOf = [this](const QString &code) { return m_doc->printValue(code); };
    values.skip = [this](const QString &code) { return skipPrintItem(code); };
    values.moneyCode = moneyCodeForPrint();
    return values;
}

SendResult BillFormBase::SendCheckToPrinter()
{
    // Like the wrappers below, this goes through printEngine, which makes a printer engine the
    // first time it is used.
    return printEngine().SendCheckToPrinter(printValues());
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

bool BillFormBase::printToPdfFile(const QString &path, int copies)
{
    // A pending entry the form refuses stops the PDF before any file is opened.
    if (!commitPendingEntry())
        return false;
    SafeOutputFile out(path);
    if (!out.open()) {
        m_ctx.alert(QStringLiteral("无法写入PDF文件：") + out.errorString(), QStringLiteral("错误"));
        return false;
    }
    // A separate engine writes the PDF, so the form's own engine and surface are not touched.
    auto pdf = PrinterSurface::pdf(out.writePath());
    PrintEngine engine(m_ctx, *pdf);
    engine.setSetupHook([](PrintSurface &) { return SetupAnswer::Ok; }); // no printer to set up
    BillPrintRequest request;
    request.kind = m_kind;
    request.templateId = m_currentId;
    request.templateName = cbFirstTypeName->currentText();
    request.copies = copies;
    request.values = printValues();
    // printBill runs the whole print sequence with its own messages; any result other than Printed
    // drops the output.
    if (printBill(m_ctx, engine, request) != BillPrintOutcome::Printed)
        return false; // said already; the temporary file goes with `out`
    // The PDF surface is destroyed first so it finishes writing the temporary file before the file
    // is committed to the real path.
    pdf.reset();
    if (!out.commit()) {
        m_ctx.alert(QStringLiteral("无法写入PDF文件：") + out.errorString(), QStringLiteral("错误"));
        return false;
    }
    return true;
}

bool BillFormBase::btPrintPdfClick()
{
    // The entry is checked here too, so a refused entry stops the command before the file dialog
    // opens.
    if (!commitPendingEntry())
        return false;
    QString path;
    // A chooser set on the form replaces the dialog. Otherwise the dialog suggests the documents
    // folder and a file name of the kind, a dash and the current time as yyyyMMdd-HHmmss.
    if (m_pdfChooser) {
        path = m_pdfChooser();
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString name = m_kind + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                             + QStringLiteral(".pdf");
        path = QFileDialog::getSaveFileName(this, QStringLiteral("打印到PDF"), QDir(folder).filePath(name),
                                            QStringLiteral("PDF 文件 (*.pdf)"));
    }
    if (path.isEmpty())
        return false;
    // The extension check ignores case, so a name ending in ".PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!printToPdfFile(path))
        return false;
    m_ctx.alert(QStringLiteral("已打印到PDF文件：") + QDir::toNativeSeparators(path));
    return true;
}

} // namespace quillet
