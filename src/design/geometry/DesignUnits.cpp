/*
 * Converts print geometry between stored tenths of a millimetre, view pixels, screen pixels and
 * entered centimetres, rounding every result through roundHalfEven. ViewScale holds millimetres
 * per pixel, and a ratio of 0 marks a scale that cannot be used.
 */
#include "DesignUnits.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

namespace quillet::design {

std::int64_t roundHalfEven(double v)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    // The mode is switched only when it differs and is put back afterwards, so the caller's
    // rounding mode survives; under it 2.5 gives 2 and 3.5 gives 4.
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return std::int64_t(r);
}

ViewScale ViewScale::of(double pageMm, int viewPixels)
{
    // A zero or negative side gives the default scale with ratio 0, which valid() rejects.
    if (viewPixels <= 0 || pageMm <= 0)
        return ViewScale();
    return ViewScale(pageMm / viewPixels);
}

int ViewScale::toPixels(std::int64_t tenths) const
{
    if (!valid())
        return 0;
    // With a ratio of 0.5 mm per pixel, 160 tenths is 16 mm and gives 32 pixels.
    return int(roundHalfEven(double(tenths) / 10.0 / m_ratio));
}

std::int64_t ViewScale::toTenths(double pixels) const
{
    return roundHalfEven(pixels * 10.0 * m_ratio);
}

int pagePixels(double mm, double dpi, int zoomPercent)
{
    // For example, 210 mm at 96 dpi and 100 % is 793.7, which rounds to 794 pixels.
    return int(roundHalfEven(mm / 25.4 * dpi * zoomPercent / 100.0));
}

int screenPixels(std::int64_t tenths, double dpi)
{
    return int(roundHalfEven(double(tenths) / 10.0 / 25.4 * dpi));
}

QString centimetreHint(std::int64_t tenths)
{
    return QStringLiteral("=") + QString::number(double(std::llabs(tenths)) / 100.0, 'g', 15) + QStringLiteral("厘米");
}

bool centimetresToTenths(const QString &text, std::int64_t *tenths)
{
    bool ok = false;
    const double cm = text.trimmed().toDouble(&ok);
    // Text that is not a number, NaN, infinity and anything above 1e9 cm are refused, which keeps
    // cm × 100 far inside the int64 range; "1.6" gives 160.
    if (!ok || !std::isfinite(cm) || std::fabs(cm) > 1e9)
        return false;
    *tenths = roundHalfEven(cm * 100.0);
    return true;
}

} // namespace quillet::design
