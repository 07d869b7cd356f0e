#pragma once
// The cheque form (支票): the shared bank bill form run from the cheque's kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckZP : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckZP(AppContext &ctx, QWidget *parent = nullptr);

    // A new cheque form laid out for the default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckZP *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
