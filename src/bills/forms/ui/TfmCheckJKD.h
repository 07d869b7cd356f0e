#pragma once
// The 缴款单 (cash payment slip) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckJKD : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckJKD(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckJKD *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
