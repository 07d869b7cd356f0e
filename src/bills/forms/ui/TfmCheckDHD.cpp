/*
 * Runs the shared bank bill form on the wire transfer kind entry; create opens it.
 */
#include "TfmCheckDHD.h"

namespace quillet {

TfmCheckDHD::TfmCheckDHD(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, wireTransferKind(), parent) {}

TfmCheckDHD *TfmCheckDHD::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckDHD(ctx, parent);
    if (!form->open()) {
        // open() found no usable template, so the form is freed and null returned.
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
