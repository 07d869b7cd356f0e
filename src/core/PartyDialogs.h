#pragma once
// The address book's record dialog as the bill forms reach it: a plain hook that the program
// installs at start, so a bill form can "store this party" without linking the address-book
// windows.

#include <functional>

class QWidget;

namespace quillet {

class AppContext;
class TPerson;

// Stores `person` from a bill form owned by `parent`: a stored party (ID above 0) is saved at
// once, any other is shown pre-filled in the record dialog.
using RememberPartyHook = std::function<void(AppContext &ctx, QWidget *parent, const TPerson *person)>;

// Installs the hook (an empty one removes it).
void setRememberPartyHook(RememberPartyHook hook);
bool hasRememberPartyHook();

// Runs the installed hook. Without one, tells that the feature is not available yet and
// returns false.
bool rememberPartyInDialog(AppContext &ctx, QWidget *parent, const TPerson *person);

} // namespace quillet
