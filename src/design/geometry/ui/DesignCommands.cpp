/*
 * Connects the main window's design commands to the print offset, template designer, print preview
 * and calibration sheet. Dialogs run through a replaceable runner, which is exec by default.
 * Calibration printing gets its surface from a replaceable factory, which is the current printer
 * by default. Both the runner and the factory live in function-local statics. When the designer
 * reports a change, each open bill form showing that template is reloaded from a rebuilt catalogue
 * file. The commands read and set ctx.CurrentCheckTypeId as the chosen template.
 */
#include "DesignCommands.h"

#include "TfmTemplateDesigner.h"
#include "TfrmImageShow.h"
#include "TfrmPrintOffset.h"
#include "Tfm_PrintPreview.h"

#include "design/geometry/CalibrationSheet.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/ui/BillFormBase.h"
#include "core/migrate/Migrator.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace quillet {

namespace {

std::function<void(QDialog &)> &runner()
{
    // Built on first use and shared by every call until exit; it stays empty until a runner is
    // set.
    static std::function<void(QDialog &)> r;
    return r;
}

std::function<std::unique_ptr<PrintSurface>(AppContext &)> &surfaceFactory()
{
    static std::function<std::unique_ptr<PrintSurface>(AppContext &)> f;
    return f;
}

void run(QDialog &d)
{
    // Without a runner the dialog runs modally with exec().
    if (runner())
        runner()(d);
    else
        d.exec();
}

} // namespace

void setDesignDialogRunner(std::function<void(QDialog &)> r)
{
    runner() = std::move(r);
}

void setCalibrationSurfaceFactory(std::function<std::unique_ptr<PrintSurface>(AppContext &)> factory)
{
    surfaceFactory() = std::move(factory);
}

int relayOpenBillForms(QWidget *anyWidget, int templateId)
{
    Tfm_Main *main = Tfm_Main::of(anyWidget);
    // Without a main window, an MDI area or a positive template id, nothing is reloaded and 0 is
    // returned.
    if (!main || !main->mdiArea() || templateId <= 0)
        return 0;
    int n = 0;
    bool rebuilt = false;
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList()) {
        auto *form = qobject_cast<BillFormBase *>(sub->widget());
        if (!form) // a form may sit inside a container of its own
            form = sub->widget() ? sub->widget()->findChild<BillFormBase *>() : nullptr;
        if (!form || form->currentTemplateId() != templateId)
            continue;
        // The file is rebuilt at most once, and only when a matching form exists, before the first
        // form reloads.
        if (!rebuilt) {
            TemplateCatalogue(form->context()).buildCheckIniFile(templateId);
            rebuilt = true;
        }
        form->reloadLayout();
        ++n;
    }
    return n;
}

void openPrintOffset(AppContext &ctx, int templateId, QWidget *parent)
{
    TfrmPrintOffset w(ctx, templateId, parent);
    QPointer<QWidget> frame = parent;
    // The QPointer makes the designer opened later from this dialog get a null parent if the frame
    // is gone. The lambdas that capture w by reference are called only while run(w) is under way.
    w.openDesigner = [&ctx, frame](int id) { openTemplateDesigner(ctx, id, frame); };
    w.openPreview = [&ctx, &w](int id) { openPrintPreview(ctx, id, &w); };
    w.printCalibration = [&ctx](int id) { printCalibration(ctx, id); };
    run(w);
}

bool openTemplateDesigner(AppContext &ctx, int templateId, QWidget *parent)
{
    // A database migrated from an older version may lack the alignment column and the kinds.
    QString repairError;
    // A failed repair is only logged, and the designer still opens.
    if (!repairForDesign(ctx.db(), &repairError))
        ctx.DebugOutN(QStringLiteral("openTemplateDesigner"), repairError);
    TfmTemplateDesigner w(ctx, parent);
    w.setCheckTypeID(templateId);
    // A failed load returns before CurrentCheckTypeId is changed.
    if (!w.loadAll())
        return false;
    ctx.CurrentCheckTypeId = templateId;
    bool changed = false;
    // The callback only records that something changed; the forms are reloaded once, after the
    // designer closes.
    w.changed = [&changed](int) { changed = true; };
    run(w);
    if (changed)
        relayOpenBillForms(parent, templateId);
    return true;
}

void openPrintPreview(AppContext &ctx, int templateId, QWidget *parent)
{
    Tfm_PrintPreview w(ctx, templateId, parent);
    run(w);
}

TfrmImageShow *showPictureFile(AppContext &ctx, const QString &fileName, QSize size, QWidget *parent)
{
    auto *w = new TfrmImageShow(ctx, parent);
    // The window frees itself when closed; when the picture fails to load, it is deleted at once
    // after the alert and null is returned.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->loadPicture(fileName, size)) {
        ctx.alert(QStringLiteral("没有有效的图片文件~"));
        delete w;
        return nullptr;
    }
    w->show();
    return w;
}

bool printCalibration(AppContext &ctx, int templateId)
{
    std::unique_ptr<PrintSurface> surface =
        surfaceFactory() ? surfaceFactory()(ctx) : std::make_unique<PrinterSurface>(ctx.CurrentPrinterName);
    // A null surface, no printer at all, or a configured printer that cannot be found each stop
    // with the same alert.
    if (!surface || !surface->hasPrinter() || !surface->missingPrinterName().isEmpty()) {
        ctx.alert(QStringLiteral("你需要安装打印机才能打印！"), QStringLiteral("错误"));
        return false;
    }
    QString err;
    if (!design::printCalibrationSheet(ctx, templateId, *surface, &err)) {
        ctx.alert(QStringLiteral("校准纸打印失败：") + err, QStringLiteral("错误"));
        return false;
    }
    ctx.alert(QStringLiteral("校准纸已送到打印机。请用白纸打印，叠在空白票据上对着光量出偏差。"));
    return true;
}

void installDesignCommands(Tfm_Main &main)
{
    Tfm_Main *frame = &main;
    main.setCommandHandler(QStringLiteral("mTemplateProperty"), [frame] {
        openPrintOffset(frame->ctx(), frame->ctx().CurrentCheckTypeId, frame);
    });
    main.setCommandHandler(QStringLiteral("nDesign"), [frame] {
        AppContext &ctx = frame->ctx();
        ctx.alert(QStringLiteral("提示:设计模式仅用来设置单个项目的，一般用于设计模版。如果是打印效果整体偏向某个方向，"
                                 "请进入【打印设置】-【整体偏移】修正即可。"));
        // The first open bill form's template, when there is one.
        for (QMdiSubWindow *sub : frame->mdiArea()->subWindowList()) {
            auto *form = qobject_cast<BillFormBase *>(sub->widget());
            if (!form && sub->widget())
                form = sub->widget()->findChild<BillFormBase *>();
            // The first form with a positive tag becomes the current template; forms whose tag is
            // 0 or less are passed over.
            if (form && form->tag() > 0) {
                ctx.CurrentCheckTypeId = form->tag();
                break;
            }
        }
        // The "unknown bill" alert appears only when the designer could not open and no template
        // is chosen; a failure with a valid id shows nothing here.
        if (!openTemplateDesigner(ctx, ctx.CurrentCheckTypeId, frame) && ctx.CurrentCheckTypeId <= 0)
            ctx.alert(QStringLiteral("未知的单据"));
    });
    main.setCommandHandler(QStringLiteral("nPrintPreview"), [frame] {
        openPrintPreview(frame->ctx(), frame->ctx().CurrentCheckTypeId, frame);
    });
    main.setCommandHandler(QStringLiteral("nCalibrationSheet"), [frame] {
        AppContext &ctx = frame->ctx();
        // Without a positive template id the sheet is not printed.
        if (ctx.CurrentCheckTypeId <= 0) {
            ctx.alert(QStringLiteral("请选择要设置的票据类型！"));
            return;
        }
        printCalibration(ctx, ctx.CurrentCheckTypeId);
    });
}

} // namespace quillet
