#pragma once
// The 定制单 (custom form) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckDef : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckDef(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckDef *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
