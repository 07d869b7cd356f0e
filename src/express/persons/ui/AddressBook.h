#pragma once
// What the program wires in from the address book: the picker behind fetchOnePerson, the
// main window's address-book commands, and the record dialog a bill form's "store this
// party" opens.

#include "core/TPerson.h"

#include <optional>

class QString;
class QWidget;

namespace quillet {

class AppContext;
class Tfm_Main;
class Tfrm_PersonInfo;

// The address book shown modally in selection mode: "往来单位" or "我方单位" lists that kind
// (tab "【kind】"), anything else every party; a non-empty title replaces the caption. The
// double-clicked party, or nothing when the window was closed without a choice.
std::optional<TPerson> pickPerson(AppContext &ctx, QWidget *parent, const QString &partyType, const QString &title);

// PersonalInfoManage (every party), tbOurUnits ("我方单位") and tbPartners ("往来单位") open the
// address book window, made on first use and kept.
void installAddressBookCommands(Tfm_Main &main);

// The record dialog kept by `owner` (made on first use).
Tfrm_PersonInfo *personInfoDialog(AppContext &ctx, QWidget *owner);

// rememberPerson with the record dialog of `owner` (a temporary one without owner). Always -1.
int rememberPersonInDialog(AppContext &ctx, QWidget *owner, const TPerson *person);

// Installs rememberPersonInDialog as the core's hook (core/PartyDialogs.h), through which the
// bill forms store a party.
void installPartyRecordDialog();

} // namespace quillet
