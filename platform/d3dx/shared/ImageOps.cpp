// Pixel work behind texture loading.
#include <d3dx9tex.h>

#include "ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn_d3dx {

namespace {

// Packs four 8-bit channels in D3DCOLOR order; each argument must be 0..255 or it spills into its
// neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Widens 5- and 6-bit channels by copying their top bits into the low bits, so full scale stays
// full: r = 31 gives 248 | 7 = 255, and 0 stays 0.
void Expand565(uint16_t c, uint32_t rgb[3])
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// Both readers take little-endian bytes, the order the blocks are stored in.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// The 16 colours of a colour block; alpha 0 for DXT1's transparent entry.
void ColourBlock(const uint8_t* block, bool allowTransparent, uint32_t out[16])
{
    uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    uint32_t p[4][3];
    Expand565(c0, p[0]);
    Expand565(c1, p[1]);
    uint32_t alpha[4] = {255, 255, 255, 255};
    // c0 > c1 as 16-bit integers selects four opaque colours. DXT3 and DXT5 colour blocks pass
    // allowTransparent false, so they always take this branch. Otherwise index 2 is the midpoint
    // and index 3 is transparent black.
    if (c0 > c1 || !allowTransparent) {
        for (int k = 0; k < 3; ++k) {
            p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
            p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            p[2][k] = (p[0][k] + p[1][k]) / 2;
            p[3][k] = 0;
        }
        alpha[3] = 0;
    }
    // Two bits per texel, texel 0 in the lowest bits, row by row across the 4 x 4 block.
    uint32_t bits = Read32(block + 4);
    for (int i = 0; i < 16; ++i) {
        uint32_t index = (bits >> (2 * i)) & 3;
        out[i] = Argb(alpha[index], p[index][0], p[index][1], p[index][2]);
    }
}

// Separable box weights: for each destination pixel, the source pixels its
// area covers and how much of each.
struct Tap {
    // Index of a source pixel inside the destination pixel's area.
    UINT source;
    // Fraction of the destination pixel covered by the source pixel; each pixel's weights sum to
    // 1.
    float weight;
};

// Destination pixel i covers the source interval [i * scale, (i + 1) * scale). For 3 to 2, scale
// is 1.5: pixel 0 takes source 0 at weight 1/1.5 = 0.667 and source 1 at 0.5/1.5 = 0.333. For 2 to
// 4, scale is 0.5: pixel 1 covers [0.5, 1) and takes source 0 at weight 1.
std::vector<std::vector<Tap>> BoxTaps(UINT sourceSize, UINT size)
{
    std::vector<std::vector<Tap>> taps(size);
    double scale = double(sourceSize) / size;
    for (UINT i = 0; i < size; ++i) {
        double from = i * scale, to = (i + 1) * scale;
        UINT first = UINT(std::floor(from));
        // s < to keeps a source pixel that only touches the interval's end from being added, and
        // the overlap test drops zero-width pieces.
        for (UINT s = first; s < sourceSize && s < to; ++s) {
            double overlap = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (overlap > 0)
                taps[i].push_back(Tap{s, float(overlap / scale)});
        }
    }
    return taps;
}

} // namespace

bool PictureFromPixels(const uint8_t* data, size_t size, UINT width, UINT height, int channels, bool bottomUp,
                       Picture& out)
{
    // The product is taken in 64 bits so large sizes cannot wrap past the check. Rows are tightly
    // packed: width * channels bytes each, with no padding.
    if (channels < 1 || channels > 4 || !data || uint64_t(width) * height * channels > size)
        return false;
    out.width = width;
    out.height = height;
    out.argb.resize(size_t(width) * height);
    for (UINT y = 0; y < height; ++y) {
        // For bottom-up data, output row y reads source row height - 1 - y, so the picture always
        // starts with its top row.
        const uint8_t* row = data + size_t(bottomUp ? height - 1 - y : y) * width * channels;
        uint32_t* dest = &out.argb[size_t(y) * width];
        for (UINT x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * channels;
            switch (channels) {
            // Grey becomes equal R, G and B with full alpha; two channels are grey then alpha, and
            // RGBA keeps its alpha.
            case 1: dest[x] = Argb(255, p[0], p[0], p[0]); break;
            case 2: dest[x] = Argb(p[1], p[0], p[0], p[0]); break;
            case 3: dest[x] = Argb(255, p[0], p[1], p[2]); break;
            default: dest[x] = Argb(p[3], p[0], p[1], p[2]); break;
            }
        }
    }
    return true;
}

size_t BlockBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_DXT1: return 8;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5: return 16;
    default: return 0;
    }
}

bool PictureFromBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, UINT width, UINT height,
                       Picture& out)
{
    size_t blockBytes = BlockBytes(format);
    // Blocks cover 4 x 4 texels, rounded up: a 5 x 3 level needs 2 x 1 blocks.
    UINT across = (width + 3) / 4, down = (height + 3) / 4;
    if (blockBytes == 0 || !blocks || uint64_t(across) * down * blockBytes > size)
        return false;
    out.width = width;
    out.height = height;
    // Cleared first, so pixels are never left over from an earlier use of out.
    out.argb.assign(size_t(width) * height, 0);
    for (UINT by = 0; by < down; ++by) {
        for (UINT bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * across + bx) * blockBytes;
            uint32_t texels[16];
            if (format == D3DFMT_DXT1) {
                ColourBlock(block, true, texels);
            } else {
                // DXT3 and DXT5 blocks hold 8 bytes of alpha, then a colour block whose alpha is
                // replaced below.
                ColourBlock(block + 8, false, texels);
                uint32_t alpha[16];
                if (format == D3DFMT_DXT3) {
                    for (int i = 0; i < 16; ++i) {
                        // DXT3 stores 4-bit alpha, two per byte with the low nibble first; times
                        // 17 maps 15 to 255.
                        uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
                        alpha[i] = nibble * 17;
                    }
                } else {
                    uint32_t a0 = block[0], a1 = block[1], table[8] = {a0, a1};
                    // DXT5 builds an 8-entry alpha table. When a0 > a1 it has six interpolated
                    // values, for example a0 = 255 and a1 = 0 give table[2] = 1530 / 7 = 218.
                    // Otherwise it has four interpolated values plus 0 and 255.
                    if (a0 > a1) {
                        for (int k = 1; k < 7; ++k)
                            table[k + 1] = ((7 - k) * a0 + k * a1) / 7;
                    } else {
                        for (int k = 1; k < 5; ++k)
                            table[k + 1] = ((5 - k) * a0 + k * a1) / 5;
                        table[6] = 0;
                        table[7] = 255;
                    }
                    // The 16 three-bit indices fill the 48 bits in bytes 2 to 7, texel 0 lowest.
                    uint64_t bits = 0;
                    for (int k = 0; k < 6; ++k)
                        bits |= uint64_t(block[2 + k]) << (8 * k);
                    for (int i = 0; i < 16; ++i)
                        alpha[i] = table[(bits >> (3 * i)) & 7];
                }
                for (int i = 0; i < 16; ++i)
                    texels[i] = (texels[i] & 0x00FFFFFF) | (alpha[i] << 24);
            }
            for (int i = 0; i < 16; ++i) {
                UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Texels that fall past the right or bottom edge, in partial edge blocks, are
                // dropped.
                if (x < width && y < height)
                    out.argb[size_t(y) * width + x] = texels[i];
            }
        }
    }
    return true;
}

void ApplyColourKey(Picture& picture, D3DCOLOR key)
{
    // The match includes alpha: key 0xFF00FF00 changes only opaque green, not green with any other
    // alpha.
    for (uint32_t& p : picture.argb)
        if (p == key)
            p = 0;
}

Picture Resample(const Picture& source, UINT width, UINT height, DWORD filter)
{
    Picture out;
    out.width = width;
    out.height = height;
    out.argb.assign(size_t(width) * height, 0);
    // An equal size copies the pixels unchanged, whatever the filter.
    if (source.width == width && source.height == height) {
        out.argb = source.argb;
        return out;
    }
    // An empty source leaves the whole result transparent black.
    if (source.width == 0 || source.height == 0)
        return out;
    // Only the low byte picks the filter, so the mirror, dither and sRGB flags have no effect.
    // LINEAR, TRIANGLE and any unknown kind fall through to the box filter.
    DWORD kind = filter & 0xFF;
    if (kind == D3DX_FILTER_NONE) {
        // Only the overlapping corner is copied; when enlarging, the rest stays 0.
        for (UINT y = 0; y < std::min(height, source.height); ++y)
            std::copy_n(&source.argb[size_t(y) * source.width], std::min(width, source.width),
                        &out.argb[size_t(y) * width]);
        return out;
    }
    if (kind == D3DX_FILTER_POINT) {
        for (UINT y = 0; y < height; ++y) {
            // Nearest pixel by flooring: shrinking a height of 4 to 2 maps y = 1 to source row 2.
            UINT sy = UINT((uint64_t(y) * source.height) / height);
            for (UINT x = 0; x < width; ++x) {
                UINT sx = UINT((uint64_t(x) * source.width) / width);
                out.argb[size_t(y) * width + x] = source.argb[size_t(sy) * source.width + sx];
            }
        }
        return out;
    }
    // Both passes use the same box taps, so a pixel is the area-weighted mean of the source pixels
    // under it.
    auto across = BoxTaps(source.width, width);
    auto down = BoxTaps(source.height, height);
    // Rows first, into floats, then columns.
    std::vector<float> rows(size_t(width) * source.height * 4);
    // Channels are handled by byte position (blue, green, red, alpha) and kept as floats between
    // the passes, so rounding happens only once.
    for (UINT y = 0; y < source.height; ++y) {
        const uint32_t* row = &source.argb[size_t(y) * source.width];
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : across[x])
                for (int c = 0; c < 4; ++c)
                    sum[c] += t.weight * float((row[t.source] >> (8 * c)) & 0xFF);
            std::copy_n(sum, 4, &rows[(size_t(y) * width + x) * 4]);
        }
    }
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : down[y])
                for (int c = 0; c < 4; ++c)
                    sum[c] += t.weight * rows[(size_t(t.source) * width + x) * 4 + c];
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding 0.5 before truncation rounds to nearest, and the clamp keeps float error
                // inside 0..255.
                float v = std::min(255.0f, std::max(0.0f, sum[c] + 0.5f));
                pixel |= uint32_t(v) << (8 * c);
            }
            out.argb[size_t(y) * width + x] = pixel;
        }
    }
    return out;
}

Picture NextLevel(const Picture& level)
{
    // Halving floors and never goes below 1: a 5 x 1 level is followed by 2 x 1.
    return Resample(level, std::max(1u, level.width / 2), std::max(1u, level.height / 2), D3DX_FILTER_BOX);
}

UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    // Counts halvings of the larger side down to 1: 256 x 64 gives 9 levels, 5 gives 5, 2, 1 (3
    // levels), and 0 x 0 gives 1.
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

UINT PixelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8: return 2;
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    default: return 0;
    }
}

void WriteRow(D3DFORMAT format, const uint32_t* argb, UINT count, void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (UINT i = 0; i < count; ++i) {
        uint32_t p = argb[i];
        uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        uint32_t value = 0;
        // Formats outside the list have size 0 and hit the default below, which returns before
        // anything is written.
        UINT size = PixelBytes(format);
        switch (format) {
        case D3DFMT_A8R8G8B8: value = p; break;
        // The X formats force their unused bits to 1.
        case D3DFMT_X8R8G8B8: value = p | 0xFF000000u; break;
        case D3DFMT_A8B8G8R8: value = Argb(a, b, g, r); break;
        case D3DFMT_X8B8G8R8: value = Argb(255, b, g, r); break;
        // Packing into fewer bits keeps only each channel's top bits, with no rounding.
        case D3DFMT_R5G6B5: value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
        case D3DFMT_X1R5G5B5: value = 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        // The single alpha bit is set for alpha 128 and above.
        case D3DFMT_A1R5G5B5: value = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        case D3DFMT_A4R4G4B4: value = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
        case D3DFMT_X4R4G4B4: value = 0xF000 | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
        // The luminance weights 77, 150 and 29 sum to 256, so adding 128 and shifting right by 8
        // rounds: white gives (255 * 256 + 128) >> 8 = 255.
        case D3DFMT_A8L8: value = (a << 8) | ((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
        case D3DFMT_A8: value = a; break;
        case D3DFMT_L8: value = (r * 77 + g * 150 + b * 29 + 128) >> 8; break;
        default: return;
        }
        // Bytes are written low first, matching the little-endian layout of the texture formats.
        for (UINT k = 0; k < size; ++k)
            bytes[size_t(i) * size + k] = uint8_t(value >> (8 * k));
    }
}

} // namespace vorn_d3dx
