#pragma once
// Limits an entry to a number of GBK bytes (a Chinese character counts two).

#include <QValidator>

namespace quillet {

class GbkLengthValidator : public QValidator {
public:
    GbkLengthValidator(int maxBytes, QObject *parent = nullptr) : QValidator(parent), m_max(maxBytes) {}
    State validate(QString &input, int &pos) const override;

private:
    int m_max;
};

} // namespace quillet
