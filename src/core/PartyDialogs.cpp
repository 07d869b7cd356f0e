#include "PartyDialogs.h"

#include "AppContext.h"

namespace quillet {

namespace {
RememberPartyHook &rememberHook()
{
    static RememberPartyHook hook;
    return hook;
}
} // namespace

void setRememberPartyHook(RememberPartyHook hook)
{
    rememberHook() = std::move(hook);
}

bool hasRememberPartyHook()
{
    return bool(rememberHook());
}

bool rememberPartyInDialog(AppContext &ctx, QWidget *parent, const TPerson *person)
{
    const RememberPartyHook &hook = rememberHook();
    if (!hook) {
        ctx.alert(QStringLiteral("此功能尚未提供，敬请期待。")); // the main window's "not yet" message
        return false;
    }
    hook(ctx, parent, person);
    return true;
}

} // namespace quillet
