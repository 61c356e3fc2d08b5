// The named colours the windows paint with, each defined once.
#pragma once

#include <QColor>

namespace widgets {

inline constexpr QColor clBlack(0, 0, 0);
inline constexpr QColor clRed(255, 0, 0);
inline constexpr QColor clNavy(0, 0, 128);
inline constexpr QColor clLime(0, 255, 0);
inline constexpr QColor clYellow(255, 255, 0);
inline constexpr QColor clBlue(0, 0, 255);
inline constexpr QColor clAqua(0, 255, 255);

} // namespace widgets
