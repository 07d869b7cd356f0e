#pragma once
// The 承兑汇票 (acceptance draft) form: the shared bank bill form run from its kind entry.

#include "BankBillForm.h"

namespace quillet {

class TfmCheckCDHP : public BankBillForm {
    Q_OBJECT
public:
    explicit TfmCheckCDHP(AppContext &ctx, QWidget *parent = nullptr);

    // A new form laid out for the kind's default template; null (nothing left open) when the
    // kind has no usable template.
    static TfmCheckCDHP *create(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace quillet
