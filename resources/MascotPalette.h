// The mascot's colours: the classic sixteen, the same table in every frame of
// its GIF, as red, green and blue.
#pragma once

#include <array>
#include <cstdint>

namespace resources {

inline constexpr std::array<std::array<std::uint8_t, 3>, 16> kMascotPalette{{
    {0, 0, 0},
    {191, 0, 0},
    {0, 191, 0},
    {191, 191, 0},
    {0, 0, 191},
    {191, 0, 191},
    {0, 191, 191},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

} // namespace resources
