#pragma once
// Units of the template tools: print geometry is kept in tenths of a millimetre from the
// bill's top-left corner; design mode and the preview show it in pixels. Every rounding is to
// the nearest whole number with halves to the even neighbour.

#include <QString>

#include <cstdint>

namespace quillet::design {

// Nearest whole number, halves to the even neighbour.
std::int64_t roundHalfEven(double v);

// The design view's scale: millimetres per pixel of the page as drawn.
class ViewScale {
public:
    ViewScale() = default;
    explicit ViewScale(double mmPerPixel) : m_ratio(mmPerPixel) {}
    // A page `pageMm` wide drawn `viewPixels` wide.
    static ViewScale of(double pageMm, int viewPixels);

    double ratio() const { return m_ratio; }
    bool valid() const { return m_ratio > 0; }
    // pixel = round(value / 10 / ratio)
    int toPixels(std::int64_t tenths) const;
    // value = round(pixel × 10 × ratio)
    std::int64_t toTenths(double pixels) const;

private:
    double m_ratio = 0;
};

// Pixels a page side of `mm` millimetres takes at `dpi` and `zoomPercent`.
int pagePixels(double mm, double dpi, int zoomPercent);

// The preview's scale: round(v / 10 / 25.4 × dpi).
int screenPixels(std::int64_t tenths, double dpi);

// "=" + |tenths| / 100 in the shortest decimal form + "厘米" (-160 gives "=1.6厘米").
QString centimetreHint(std::int64_t tenths);

// Entered centimetres as stored tenths (round(cm × 100)); false for text that is not a number.
bool centimetresToTenths(const QString &text, std::int64_t *tenths);

} // namespace quillet::design
