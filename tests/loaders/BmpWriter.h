// Writes small bitmap files for the tests: a picture given top row first,
// stored in the variant asked for.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace BmpWriter {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colours; // top row first; or palette indices in `indices`
    std::vector<int> indices;
};

struct Variant {
    uint32_t headerSize = 40; // 12 (OS/2 core), 40, 108 (V4), 124 (V5)
    int bits = 24;
    uint32_t compression = 0;          // 0 plain, 3 bit fields
    std::array<uint32_t, 3> masks{};   // for bit fields (red, green, blue)
    std::vector<Rgb> palette;          // for 1, 4, 8 bits
    bool topDown = false;
    uint32_t colorsUsed = 0;
};

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline uint32_t pack(uint32_t mask, uint8_t value)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint32_t>((uint64_t(value) * max + 127) / 255) << shift;
}

// File header, info header, masks, palette, then `pixels` as given.
inline Bytes Assemble(const Variant& v, int width, int height, const Bytes& pixels)
{
    Bytes info;
    if (v.headerSize == 12) {
        put32(info, 12);
        put16(info, static_cast<uint32_t>(width));
        put16(info, static_cast<uint32_t>(height));
        put16(info, 1);
        put16(info, static_cast<uint32_t>(v.bits));
    } else {
        put32(info, v.headerSize);
        put32(info, static_cast<uint32_t>(width));
        put32(info, static_cast<uint32_t>(v.topDown ? -height : height));
        put16(info, 1);
        put16(info, static_cast<uint32_t>(v.bits));
        put32(info, v.compression);
        put32(info, static_cast<uint32_t>(pixels.size()));
        put32(info, 2835);
        put32(info, 2835);
        put32(info, v.colorsUsed);
        put32(info, 0);
        if (v.headerSize > 40) {
            for (uint32_t m : v.masks)
                put32(info, m);
            while (info.size() < v.headerSize)
                info.push_back(0);
        } else if (v.compression == 3) {
            for (uint32_t m : v.masks)
                put32(info, m);
        }
    }
    for (const Rgb& c : v.palette) {
        info.push_back(c[2]);
        info.push_back(c[1]);
        info.push_back(c[0]);
        if (v.headerSize != 12)
            info.push_back(0);
    }
    Bytes file{'B', 'M'};
    put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
    put32(file, 0);
    put32(file, static_cast<uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Uncompressed rows, 4-byte aligned, bottom row first unless top-down.
inline Bytes Write(const Picture& p, const Variant& v)
{
    const size_t rowBytes = (static_cast<size_t>(p.width) * v.bits + 31) / 32 * 4;
    Bytes pixels;
    for (int i = 0; i < p.height; ++i) {
        const int y = v.topDown ? i : p.height - 1 - i; // picture row, from the top
        Bytes row(rowBytes, 0);
        for (int x = 0; x < p.width; ++x) {
            const size_t k = static_cast<size_t>(y) * p.width + x;
            switch (v.bits) {
            case 1: row[x / 8] |= static_cast<uint8_t>((p.indices[k] & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>((p.indices[k] & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(p.indices[k]); break;
            case 24:
                row[3 * x] = p.colours[k][2];
                row[3 * x + 1] = p.colours[k][1];
                row[3 * x + 2] = p.colours[k][0];
                break;
            default: {
                const std::array<uint32_t, 3> m =
                    v.compression == 3 ? v.masks
                    : v.bits == 16     ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                       : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
                const uint32_t value = pack(m[0], p.colours[k][0]) | pack(m[1], p.colours[k][1]) |
                                       pack(m[2], p.colours[k][2]);
                for (int i2 = 0; i2 < v.bits / 8; ++i2)
                    row[v.bits / 8 * x + i2] = static_cast<uint8_t>(value >> (8 * i2));
            }
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return Assemble(v, p.width, p.height, pixels);
}

} // namespace BmpWriter
