#include "TfmCheckJWH.h"

namespace quillet {

TfmCheckJWH::TfmCheckJWH(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, remittanceKind(), parent) {}

TfmCheckJWH *TfmCheckJWH::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckJWH(ctx, parent);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
