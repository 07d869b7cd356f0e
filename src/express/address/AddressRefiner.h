#pragma once
// The second stage of address recognition: reads the text again with the list of divisions
// and closer rules for the people fields, and checks and completes the pattern engine's
// result with what it finds. Every box it changes is marked AddressStage::Divisions.

#include "AddressRecognizer.h"

namespace quillet::address {

// Works on r.memo (the text the pattern engine ran on) and the engine's result in r.
void refine(AddressResult &r, const AddressOptions &options);

} // namespace quillet::address
