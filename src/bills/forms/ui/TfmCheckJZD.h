#pragma once
// The 进账单 (deposit slip) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckJZD : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckJZD(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckJZD *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
