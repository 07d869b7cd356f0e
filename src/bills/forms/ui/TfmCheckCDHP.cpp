/*
 * Runs the shared bank bill form on the acceptance draft kind entry; create opens it.
 */
#include "TfmCheckCDHP.h"

namespace quillet {

TfmCheckCDHP::TfmCheckCDHP(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, acceptanceDraftKind(), parent) {}

TfmCheckCDHP *TfmCheckCDHP::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckCDHP(ctx, parent);
    if (!form->open()) {
        // open() found no usable template, so the form is freed and null returned.
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
