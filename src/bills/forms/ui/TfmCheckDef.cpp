/*
 * Runs the shared bank bill form on the custom form kind entry; create opens it.
 */
#include "TfmCheckDef.h"

namespace quillet {

TfmCheckDef::TfmCheckDef(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, customFormKind(), parent) {}

TfmCheckDef *TfmCheckDef::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckDef(ctx, parent);
    if (!form->open()) {
        // open() found no usable template, so the form is freed and null returned.
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
