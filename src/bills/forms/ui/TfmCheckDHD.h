#pragma once
// The 电汇单 (wire transfer) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckDHD : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckDHD(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckDHD *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
