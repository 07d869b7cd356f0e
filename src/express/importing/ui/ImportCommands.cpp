/*
 * Connects the import windows to the rest of the program. installImportCommands registers the
 * "MenuSsSet" command on the main frame and installs the handlers that the address-book form and
 * the waybill check form call to start an import or an address recognition. The batch list shares
 * its hooks through the one static MatchAddrBatchHooks returned by batchListHooks. openBatchImport
 * and openBatchRecognition read those hooks when a callback runs, not when the window opens.
 * QPointer guards turn a callback into a closed form into a no-op.
 */
#include "ImportCommands.h"

#include "TfrmImport.h"

#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"
#include "express/address/ui/TfrmSsSet.h"
#include "core/ui/DbGrid.h"
#include "express/persons/ui/Tfm_PersonManage.h"
#include "express/waybill/WaybillDocument.h"
#include "express/waybill/ui/TfmCheckKDD.h"

#include <QPointer>

namespace quillet {

void installImportCommands(Tfm_Main &main)
{
    // frame is captured by pointer in handlers that outlive this call, so main must stay alive as
    // long as they can run.
    Tfm_Main *frame = &main;
    main.setCommandHandler(QStringLiteral("MenuSsSet"), [frame] {
        TfrmSsSet w(frame->ctx(), frame);
        w.exec();
    });
    Tfm_PersonManage::importHandler() = [](Tfm_PersonManage &book) {
        // keep becomes null if the form is destroyed before the import ends, and the reload is
        // then skipped.
        QPointer<Tfm_PersonManage> keep(&book);
        openImportWindow(book.grid()->ctx(), &book,
                         ImportScene::AddressBook, [keep] {
                             if (keep)
                                 keep->reloadAfterImport();
                         });
    };
    // The recognition window belongs to the frame (it lives as long as the program); the
    // result goes to the form that opened it, as long as that form is open.
    TfmCheckKDD::pasteHandler() = [frame](TfmCheckKDD &form) {
        QPointer<TfmCheckKDD> to(&form);
        MatchAddrWaybillHooks hooks;
        // open reports whether the form that asked still exists; each setter also checks the same
        // pointer itself.
        hooks.open = [to] { return !to.isNull(); };
        hooks.setReceiver = [to](const TPersonKDD &p) {
            if (to)
                to->setReceiver(TPerson(p));
        };
        hooks.setSender = [to](const TPersonKDD &p) {
            if (to)
                to->setSender(TPerson(p));
        };
        hooks.setGoods = [to](const QString &s) {
            if (to)
                to->setText(WaybillBox::Goods, s);
        };
        hooks.setRemark = [to](const QString &s) {
            if (to)
                to->setText(WaybillBox::Remark, s);
        };
        showMatchAddrForWaybill(frame->ctx(), frame, hooks);
    };
}

MatchAddrBatchHooks &batchListHooks()
{
    // Its members may be empty until the batch list fills them, so each use below tests them
    // first.
    static MatchAddrBatchHooks hooks;
    return hooks;
}

void openBatchImport(AppContext &ctx, QWidget *parent, std::function<void()> reload)
{
    // The default reload reads the shared hooks only when it runs, so it reaches whatever batch
    // list is registered then, and skips the reload while open() reports the window closed.
    if (!reload)
        reload = [] {
            // Read when the import ends: the batch window may have closed meanwhile.
            const MatchAddrBatchHooks &h = batchListHooks();
            if (h.reload && (!h.open || h.open()))
                h.reload();
        };
    openImportWindow(ctx, parent, ImportScene::BatchList, std::move(reload));
}

void openBatchRecognition(AppContext &ctx, QWidget *parent, const MatchAddrBatchHooks &hooks)
{
    // Hooks with either member set are passed on as they are. Otherwise wrappers are built that
    // look up batchListHooks on every call, so hooks installed or replaced after the window opened
    // are still used.
    if (hooks.open || hooks.reload) {
        showMatchAddrForBatch(ctx, parent, hooks);
        return;
    }
    MatchAddrBatchHooks installed;
    // With no open hook installed this reports false, as if the batch window were closed.
    installed.open = [] { return batchListHooks().open && batchListHooks().open(); };
    installed.reload = [] {
        if (batchListHooks().reload)
            batchListHooks().reload();
    };
    showMatchAddrForBatch(ctx, parent, installed);
}

} // namespace quillet
