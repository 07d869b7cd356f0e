/*
 * Connects the address book window and the party record dialog to the rest of the program.
 * pickPerson runs a short-lived selection-mode window modally and returns what it picked.
 * installAddressBookCommands binds three main-window commands to one kept, non-modal window.
 * rememberPersonInDialog gives rememberPerson a callback that fills and runs the record dialog,
 * and installPartyRecordDialog registers that as the core's hook.
 */
#include "AddressBook.h"

#include "Tfm_PersonManage.h"
#include "Tfrm_PersonInfo.h"
#include "core/AppContext.h"
#include "core/PartyDialogs.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"

#include <memory>

namespace quillet {

std::optional<TPerson> pickPerson(AppContext &ctx, QWidget *parent, const QString &partyType, const QString &title)
{
    // The window lives on the stack and is destroyed on return, so the picked party is returned by
    // value.
    Tfm_PersonManage window(ctx, parent);
    window.setSelectionMode(true);
    window.openFor(partyType);
    if (!title.isEmpty())
        window.setCaption(title);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.pickedPerson();
}

void installAddressBookCommands(Tfm_Main &main)
{
    auto open = [&main](const QString &kind) {
        Tfm_PersonManage *window = nullptr;
        // Only a direct child not in selection mode is reused. When several match, the last one
        // found is taken.
        for (auto *w : main.findChildren<Tfm_PersonManage *>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->selectionMode())
                window = w;
        if (!window) {
            window = new Tfm_PersonManage(main.ctx(), &main);
            window->setWindowFlag(Qt::WindowMinMaxButtonsHint);
        }
        window->openFor(kind);
        window->show();
        window->raise();
        window->activateWindow();
    };
    main.setCommandHandler(QStringLiteral("PersonalInfoManage"), [open] { open(QString()); });
    main.setCommandHandler(QStringLiteral("tbOurUnits"), [open] { open(PersonKind::Own); });
    main.setCommandHandler(QStringLiteral("tbPartners"), [open] { open(PersonKind::Counterparty); });
}

Tfrm_PersonInfo *personInfoDialog(AppContext &ctx, QWidget *owner)
{
    // One record dialog per owner: the first direct child of that type is reused. Everything
    // opening it through the same owner shares its state.
    if (auto *d = owner->findChild<Tfrm_PersonInfo *>(QString(), Qt::FindDirectChildrenOnly))
        return d;
    return new Tfrm_PersonInfo(ctx, owner);
}

int rememberPersonInDialog(AppContext &ctx, QWidget *owner, const TPerson *person)
{
    return rememberPerson(ctx, person, [&](const TPerson &draft) {
        std::unique_ptr<Tfrm_PersonInfo> temporary;
        // Without an owner, a dialog is made for this call alone and destroyed when the callback
        // returns.
        Tfrm_PersonInfo *dialog = owner ? personInfoDialog(ctx, owner) : (temporary = std::make_unique<Tfrm_PersonInfo>(ctx)).get();
        dialog->setPerson(draft);
        dialog->exec();
    });
}

void installPartyRecordDialog()
{
    setRememberPartyHook([](AppContext &ctx, QWidget *parent, const TPerson *person) {
        rememberPersonInDialog(ctx, parent, person);
    });
}

} // namespace quillet
