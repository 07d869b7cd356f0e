#pragma once
// The 境外汇款申请书 (overseas remittance application) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckJWH : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckJWH(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckJWH *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
