#pragma once
// Templates name Windows fonts ("宋体", "黑体", "楷体_GB2312"). They are sent to installed CJK
// fonts; a font that is installed keeps its name; anything else falls back to the default
// CJK font.
//
// The Chinese system faces (宋体, 黑体, 楷体, 仿宋 …) draw ASCII letters and digits exactly half
// an em wide, and templates rely on it (wrapping counts bytes, account numbers fill boxes). Each
// is sent first to an installed font that does the same (AR PL UMing CN, AR PL UKai CN,
// WenQuanYi Zen Hei Mono); only when none is installed does a font with proportional ASCII
// stand in, which is written once to Debug.ini and noted in the printer set-up.

#include <QString>
#include <QStringList>

namespace quillet {

// The installed family that stands for `windowsName`. Needs a GUI application object.
QString mapFontFamily(const QString &windowsName);

// True when `windowsName` is a face whose ASCII letters and digits are half an em wide on
// Windows (宋体, 黑体, 楷体, their GB2312 and English names, …).
bool expectsHalfEmAscii(const QString &windowsName);
// True when ten "W", ten "i" and "0123456789" each take the width of five "中" in `family`
// (measured once at 100 pt, within 1%).
bool hasHalfEmAscii(const QString &family);
// True when the font `windowsName` is printed in has half-em ASCII.
bool mappedFontHasHalfEmAscii(const QString &windowsName);

// For the printer set-up: which of the faces (宋体, 楷体 and 黑体 when none are given) print in a
// stand-in whose ASCII is wider than the template expects, and the package to install. Empty
// when every one prints as expected.
QString fontFallbackNote(const QStringList &faces = {});

// Tests: makes `windowsName` print in `family` (an empty family undoes it).
void overrideFontFamily(const QString &windowsName, const QString &family);

} // namespace quillet
