/*
 * Registers this area's main-window commands by name, each opening a modal window over the main
 * window. It also sets the template designer's static entry-layout hook. The lambdas capture the
 * main window by reference, so it must outlive every call to them.
 */
#include "SetupCommands.h"

#include "TfmCheckDesign.h"
#include "TfmLockPrinter.h"
#include "Tfm_DMConfig.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"
#include "design/geometry/ui/TfmTemplateDesigner.h"

namespace quillet {

void installSetupCommands(Tfm_Main &main)
{
    main.setCommandHandler(QStringLiteral("BaseSet"), [&main] {
        const int id = main.ctx().CurrentCheckTypeId;
        // A template id of 0 or below is passed on as 0.
        Tfm_DMConfig window(main.ctx(), id > 0 ? id : 0, &main);
        window.exec();
    });
    main.setCommandHandler(QStringLiteral("mLockPrinter"), [&main] {
        TfmLockPrinter window(main, &main);
        window.exec();
    });
    // Design mode's "【填写项目设置】".
    TfmTemplateDesigner::openEntryLayout = [&main](QWidget *parent, int id) {
        // A null parent falls back to the main window.
        openCheckDesign(main.ctx(), id, parent ? parent : &main);
    };
}

void openEntryFieldLayout(AppContext &ctx, int templateId, QWidget *parent)
{
    openCheckDesign(ctx, templateId, parent);
}

} // namespace quillet
