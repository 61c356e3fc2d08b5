// The window icon's pixels at each size, generated at build time
// (tools/icon_pixels, sizes in icons.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace resources {

struct IconPixels {
    int side;
    // side x side premultiplied ARGB words (0xAARRGGBB), row by row.
    const uint32_t* pixels;
};

extern const std::span<const IconPixels> kWormIconPixels;

} // namespace resources
