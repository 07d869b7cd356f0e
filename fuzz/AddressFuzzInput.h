#pragma once
// How a fuzz input (and a kept regression input) becomes a pasted text and options: the
// first byte holds the options, the rest is the text, as UTF-8 or as raw UTF-16 (which
// reaches unpaired surrogates).

#include "express/address/AddressRecognizer.h"

#include <cstdint>
#include <cstring>

namespace quillet::fuzz {

struct AddressFuzzInput {
    QString text;
    AddressOptions options;
};

inline AddressFuzzInput decodeAddressInput(const uint8_t *data, size_t size)
{
    AddressFuzzInput in;
    if (size == 0)
        return in;
    const uint8_t flags = data[0];
    ++data;
    --size;
    in.options.source = AddressSource(flags & 3);
    in.options.containProvinceCity = (flags & 4) != 0;
    if (flags & 8) {
        in.text.resize(qsizetype(size / 2));
        std::memcpy(in.text.data(), data, (size / 2) * 2);
    } else {
        in.text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    return in;
}

// True when the text holds no unpaired surrogate.
inline bool isValidUtf16(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace quillet::fuzz
