#include "TfmCheckJZD.h"

namespace quillet {

TfmCheckJZD::TfmCheckJZD(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, depositSlipKind(), parent) {}

TfmCheckJZD *TfmCheckJZD::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckJZD(ctx, parent);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
