// Fuzz target for address recognition: any text, through every entry point, must finish
// without a crash and give back well-formed text.

#include "AddressFuzzInput.h"

#include <cstdlib>

using namespace quillet;

namespace {

void check(const AddressResult &r)
{
    for (const AddressField *f : {&r.company, &r.name, &r.phone, &r.mobile, &r.country, &r.province, &r.city,
                                  &r.district, &r.address, &r.postcode}) {
        if (!fuzz::isValidUtf16(f->text) || f->text.size() > AddressRecognizer::kMaxWorkChars + 8)
            std::abort();
        for (const QString &c : f->candidates)
            if (!fuzz::isValidUtf16(c))
                std::abort();
    }
    // The "含省市" rule on the result, both ways.
    for (bool ticked : {false, true}) {
        const QString a = AddressRecognizer::applyContainProvinceCity(r.address.text, r.province.text, r.city.text,
                                                                      r.district.text, ticked);
        if (!fuzz::isValidUtf16(a))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AddressRecognizer recognizer(
        QList<AddressSubstitution>{{QStringLiteral("收件方"), QStringLiteral("收货人")},
                                   {QStringLiteral("号"), QStringLiteral("号码号")}});
    const auto in = fuzz::decodeAddressInput(data, size);
    check(recognizer.recognizePasted(in.text, in.options));
    check(recognizer.recognize(recognizer.clean(in.text), in.options));
    check(recognizer.recognize(in.text, in.options));
    return 0;
}
