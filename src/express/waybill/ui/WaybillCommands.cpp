#include "WaybillCommands.h"

#include "TfmCheckKDD.h"
#include "TfmSearchKDD.h"

#include "core/ui/Tfm_Main.h"

namespace quillet {

void installWaybillCommands(Tfm_Main &main)
{
    main.setBillForm(QStringLiteral("m_new_kdd"), [](Tfm_Main &m) -> QWidget * { return TfmCheckKDD::create(m.ctx()); });
    // "快递单管理" and the waybill form's "打开": the history, made on first use, shown modally
    // and released when closed.
    Tfm_Main *frame = &main;
    main.setCommandHandler(QStringLiteral("mKDDSearch"), [frame] {
        TfmSearchKDD window(frame->ctx(), frame, frame);
        window.exec();
    });
}

} // namespace quillet
