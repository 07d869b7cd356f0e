#include "GbkValidator.h"

#include "core/Gbk.h"

namespace quillet {

QValidator::State GbkLengthValidator::validate(QString &input, int &) const
{
    return gbkByteLength(input) <= m_max ? Acceptable : Invalid;
}

} // namespace quillet
