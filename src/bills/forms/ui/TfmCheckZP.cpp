#include "TfmCheckZP.h"

namespace quillet {

TfmCheckZP::TfmCheckZP(AppContext &ctx, QWidget *parent) : BankBillForm(ctx, chequeKind(), parent) {}

TfmCheckZP *TfmCheckZP::create(AppContext &ctx, QWidget *parent)
{
    auto *form = new TfmCheckZP(ctx, parent);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace quillet
