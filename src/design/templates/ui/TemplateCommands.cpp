#include "TemplateCommands.h"

#include "TfrmBillImportExport.h"
#include "TfrmCheckTypeMng.h"

#include "bills/TemplateCatalogue.h"
#include "bills/ui/BillFormBase.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"

#include <QAction>
#include <QChildEvent>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

TemplateWindowHooks &templateWindowHooks()
{
    static TemplateWindowHooks hooks;
    return hooks;
}

void showTemplatePicture(QWidget *parent, const QString &file, bool modal)
{
    if (templateWindowHooks().showPicture) {
        templateWindowHooks().showPicture(parent, file, modal);
        return;
    }
    // A plain picture box until the picture window is wired in.
    auto *box = new QDialog(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(file);
    auto *layout = new QVBoxLayout(box);
    auto *scroll = new QScrollArea(box);
    auto *label = new QLabel;
    label->setPixmap(QPixmap(file));
    scroll->setWidget(label);
    layout->addWidget(scroll);
    box->resize(750, 400);
    if (modal)
        box->exec();
    else
        box->show();
}

void openTemplateManagement(AppContext &ctx, QWidget *parent, int templateId)
{
    TfrmCheckTypeMng window(ctx, templateId, parent);
    window.exec();
}

QStringList openTemplateExchange(AppContext &ctx, QWidget *parent, bool importOnly)
{
    TfrmBillImportExport window(ctx, importOnly, parent);
    window.exec();
    const QStringList kinds = window.importedKinds();
    if (!kinds.isEmpty() && templateWindowHooks().templatesChanged)
        templateWindowHooks().templatesChanged(kinds);
    return kinds;
}

void reloadTemplateLists(BillFormBase &form)
{
    TemplateCatalogue catalogue(form.context());
    const QString current = form.cbFirstTypeName->currentText();
    {
        // The lists are refilled without the form taking it as a choice of template.
        const QSignalBlocker boxBlock(form.cbFirstTypeName);
        const QSignalBlocker tabBlock(form.tbcCheckTypeName);
        form.cbFirstTypeName->clear();
        form.cbFirstTypeName->addItems(catalogue.loadCheckTypeLastNameList(form.kind()));
        form.cbFirstTypeName->setCurrentIndex(form.cbFirstTypeName->findText(current));
        while (form.tbcCheckTypeName->count() > 0)
            form.tbcCheckTypeName->removeTab(0);
        for (const QString &common : catalogue.loadCommonTypeLastNameList(form.kind()))
            form.tbcCheckTypeName->addTab(common);
        form.tbcCheckTypeName->addTab(kConfigureCommonTab);
        for (int i = 0; i < form.tbcCheckTypeName->count(); ++i)
            if (form.tbcCheckTypeName->tabText(i) == current)
                form.tbcCheckTypeName->setCurrentIndex(i);
    }
    // The bill being filled and its layout stay as they are (a replaced template keeps its id).
}

namespace {

QList<BillFormBase *> openBillForms(Tfm_Main &main)
{
    QList<BillFormBase *> forms;
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList()) {
        if (!sub->widget())
            continue;
        if (auto *f = qobject_cast<BillFormBase *>(sub->widget()))
            forms << f;
        else if (auto *inner = sub->widget()->findChild<BillFormBase *>())
            forms << inner;
    }
    return forms;
}

// The forms' tab "配置常用模板" opens template management for the form's template.
void wireBillForm(BillFormBase *form)
{
    if (!form || form->property("quilletTemplatesWired").toBool())
        return;
    form->setProperty("quilletTemplatesWired", true);
    QObject::connect(form, &BillFormBase::configureCommonTemplates, form, [form](int id) {
        openTemplateManagement(form->context(), form, id);
    });
}

// Watches the frame's work area: each bill form is wired as it is put into its child window.
class FormWiring : public QObject {
public:
    FormWiring(QObject *viewport, QObject *parent) : QObject(parent), m_viewport(viewport) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // A child window is still being made when it arrives (its type is not known yet);
            // the form is complete when it is put into the child window.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (watched == m_viewport && child->isWidgetType())
                child->installEventFilter(this);
            else if (auto *form = qobject_cast<BillFormBase *>(child))
                wireBillForm(form);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject *m_viewport;
};

} // namespace

void installTemplateCommands(Tfm_Main &main)
{
    TemplateWindowHooks &hooks = templateWindowHooks();
    const QPointer<Tfm_Main> frame(&main);
    if (!hooks.openOffsetWindow)
        hooks.openOffsetWindow = [frame](QWidget *, int id) {
            // The offset window opens for the main window's current template; for this one run
            // that is the row's template (also handed over as the menu item's data), and the
            // current template is put back afterwards.
            if (!frame)
                return;
            AppContext &ctx = frame->ctx();
            const int current = ctx.CurrentCheckTypeId;
            QAction *item = frame->action(QStringLiteral("mTemplateProperty"));
            if (item)
                item->setData(id);
            ctx.CurrentCheckTypeId = id;
            frame->runCommand(QStringLiteral("mTemplateProperty"));
            if (frame) {
                frame->ctx().CurrentCheckTypeId = current;
                if (QAction *again = frame->action(QStringLiteral("mTemplateProperty")))
                    again->setData(0);
            }
        };
    if (!hooks.openDownloadPage)
        hooks.openDownloadPage = [frame] {
            if (QAction *update = frame ? frame->action(QStringLiteral("updates")) : nullptr)
                update->trigger();
        };
    main.setCommandHandler(QStringLiteral("nTempManage"), [frame] {
        if (frame)
            openTemplateManagement(frame->ctx(), frame, frame->ctx().CurrentCheckTypeId);
    });
    main.setCommandHandler(QStringLiteral("nImpExp"), [frame] {
        if (!frame)
            return;
        const QStringList kinds = openTemplateExchange(frame->ctx(), frame, false);
        if (kinds.isEmpty() || !frame)
            return;
        // Open forms of those kinds refill their template lists and keep their template.
        const int current = frame->ctx().CurrentCheckTypeId;
        for (BillFormBase *form : openBillForms(*frame))
            if (kinds.contains(form->kind()))
                reloadTemplateLists(*form);
        frame->ctx().CurrentCheckTypeId = current;
    });
    for (BillFormBase *form : openBillForms(main))
        wireBillForm(form);
    auto *wiring = new FormWiring(main.mdiArea()->viewport(), &main);
    main.mdiArea()->viewport()->installEventFilter(wiring);
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->installEventFilter(wiring);
}

} // namespace quillet
