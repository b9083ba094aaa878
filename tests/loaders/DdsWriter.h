// Writes small DDS files for the tests: solid-colour DXT blocks, one colour
// per block, so that each level and each block can be told apart.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace DdsWriter {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 128-byte header: magic and descriptor.
inline Bytes Header(const char fourCC[4], uint32_t width, uint32_t height, uint32_t linearSize,
                    uint32_t mipMapCount, const char magic[4] = "DDS ")
{
    Bytes b(magic, magic + 4);
    put32(b, 124);
    put32(b, 0x000A1007); // caps, height, width, pixel format, mip-map count, linear size
    put32(b, height);
    put32(b, width);
    put32(b, linearSize);
    put32(b, 0);
    put32(b, mipMapCount);
    b.resize(76, 0);
    put32(b, 32);
    put32(b, fourCC[0] ? 0x4 : 0x40); // FourCC, or plain RGB
    b.insert(b.end(), fourCC, fourCC + 4);
    b.resize(128, 0);
    return b;
}

// One 4 x 4 block of a single colour (5-6-5) and, for DXT3/5, alpha.
inline Bytes Block(int blockSize, bool dxt5, uint16_t colour, uint8_t alpha)
{
    Bytes b;
    if (blockSize == 16) {
        if (dxt5) {
            b = {alpha, alpha, 0, 0, 0, 0, 0, 0}; // every index picks alpha 0
        } else {
            const uint8_t nibbles = static_cast<uint8_t>((alpha >> 4) * 0x11);
            b.assign(8, nibbles);
        }
    }
    // colour0 > colour1 keeps DXT1 in its opaque four-colour mode; index 0 everywhere.
    const uint16_t c1 = colour ? static_cast<uint16_t>(colour - 1) : 0;
    b.push_back(static_cast<uint8_t>(colour));
    b.push_back(static_cast<uint8_t>(colour >> 8));
    b.push_back(static_cast<uint8_t>(c1));
    b.push_back(static_cast<uint8_t>(c1 >> 8));
    b.insert(b.end(), 4, 0);
    return b;
}

struct Level {
    int width, height;
    size_t size;
};

// The level sizes of a w x h image with `count` levels (1 x 1 at the least).
inline std::vector<Level> Levels(int w, int h, int count, int blockSize)
{
    std::vector<Level> out;
    for (int i = 0; i < count; ++i) {
        w = w ? w : 1;
        h = h ? h : 1;
        out.push_back({w, h, static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * blockSize});
        w /= 2;
        h /= 2;
    }
    return out;
}

// A whole file: level k, block j gets colour colours[(k + j) % colours.size()].
inline Bytes File(const char fourCC[4], int w, int h, int count, const std::vector<uint16_t>& colours,
                  uint8_t alpha = 255)
{
    const bool dxt1 = std::memcmp(fourCC, "DXT1", 4) == 0;
    const int blockSize = dxt1 ? 8 : 16;
    const bool dxt5 = std::memcmp(fourCC, "DXT5", 4) == 0;
    const auto levels = Levels(w, h, count, blockSize);
    Bytes file = Header(fourCC, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                        static_cast<uint32_t>(levels[0].size), static_cast<uint32_t>(count));
    for (size_t k = 0; k < levels.size(); ++k)
        for (size_t j = 0; j < levels[k].size / blockSize; ++j) {
            Bytes block = Block(blockSize, dxt5, colours[(k + j) % colours.size()], alpha);
            file.insert(file.end(), block.begin(), block.end());
        }
    return file;
}

} // namespace DdsWriter
