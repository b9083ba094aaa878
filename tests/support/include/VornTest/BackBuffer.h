// A back buffer read back through a Direct3D device, in 8-bit channels. Both
// Direct3D faces fill it from a locked system-memory copy of their surface.
#pragma once
#include <cstdint>
#include <vector>

namespace VornTest {

struct BackBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // top row first, 0xAARRGGBB

    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    int Red(int x, int y) const { return At(x, y) >> 16 & 0xFF; }
    int Green(int x, int y) const { return At(x, y) >> 8 & 0xFF; }
    int Blue(int x, int y) const { return At(x, y) & 0xFF; }
};

// Rows of a locked surface: 5-6-5 words when `rgb565`, else B, G, R, A / X.
inline BackBuffer FromLockedRows(const void* bits, int pitch, int width, int height, bool rgb565)
{
    BackBuffer out;
    out.width = width;
    out.height = height;
    out.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(bits) + y * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t value;
            if (rgb565) {
                const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
                value = 0xFF000000u | (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | b * 255 / 31;
            } else {
                const uint8_t* p = row + 4 * x;
                value = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            out.argb[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return out;
}

} // namespace VornTest
