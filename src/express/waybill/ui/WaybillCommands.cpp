#include "WaybillCommands.h"

#include "TfmCheckKDD.h"

#include "core/ui/Tfm_Main.h"

namespace quillet {

void installWaybillCommands(Tfm_Main &main)
{
    main.setBillForm(QStringLiteral("m_new_kdd"), [](Tfm_Main &m) -> QWidget * { return TfmCheckKDD::create(m.ctx()); });
}

} // namespace quillet
