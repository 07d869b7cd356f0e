/*
 * Runs the shared bank bill form on the cashSlipKind() entry; create opens it.
 */
#include "TfmCheckJKD.h"

namespace quillet {

TfmCheckJKD::TfmCheckJKD(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, cashSlipKind(), parent) {}

TfmCheckJKD *TfmCheckJKD::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckJKD(ctx, parent);
    if (!form->open()) {
        // open() found no usable template, so the form is freed and null returned.
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
