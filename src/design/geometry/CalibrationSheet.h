#pragma once
// The calibration sheet: printed on plain paper with the template's paper size, offset and
// feed direction, it carries a millimetre grid, numbered crosshairs at stated places and the
// template's item boxes. Laid on a blank form against the light, it shows how far the printer
// puts things off; the two numbers read go into the offset window once.

#include <QList>
#include <QString>

#include <cstdint>

namespace quillet {
class AppContext;
class PrintSurface;
} // namespace quillet

namespace quillet::design {

struct CalibrationMark {
    int number = 0;
    int x = 0, y = 0; // centre, tenths of a millimetre on the bill (before the offset)
    QString label;    // "3 (60,20)": number and place in millimetres
};

// Crosshairs every 40 mm from (20 mm, 20 mm), at least 10 mm inside the page.
QList<CalibrationMark> calibrationMarks(int pageWidth, int pageHeight);

// Half the length of a crosshair's arm and its thickness, tenths of a millimetre.
inline constexpr int kCrossArm = 40;
inline constexpr int kCrossWidth = 2;

// Prints the sheet of the template on the surface as one job (the template's offset applied,
// as the print engine applies it). False with *error on failure.
bool printCalibrationSheet(AppContext &ctx, int templateId, PrintSurface &surface, QString *error = nullptr);

} // namespace quillet::design
