#pragma once
// Templates name Windows fonts ("宋体", "黑体", "楷体_GB2312"). They are sent to installed CJK
// fonts; a font that is installed keeps its name; anything else falls back to the default
// CJK font.

#include <QString>

namespace quillet {

// The installed family that stands for `windowsName`. Needs a GUI application object.
QString mapFontFamily(const QString &windowsName);

} // namespace quillet
