#include "TgaDecoder.h"

namespace Vorn {
namespace Decode {
namespace {

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    bool has(size_t n) const { return at <= size && size - at >= n; }
};

int16_t signed16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

struct Source {
    const uint8_t* bytes;
    size_t size;
    size_t mapStart;
    bool hasMap;
    int depth; // 0: index bytes
};

// Reads one pixel at r into out (RGBA); false when the file ends first.
bool readPixel(const Source& s, Reader& r, uint8_t* out)
{
    if (s.depth == 0) {
        if (!r.has(1))
            return false;
        const uint8_t k = r.bytes[r.at++];
        if (!s.hasMap) { // grey without a map
            out[0] = out[1] = out[2] = k;
            out[3] = 255;
            return true;
        }
        const size_t entry = s.mapStart + 3 * size_t(k);
        if (entry > s.size || s.size - entry < 3)
            return false;
        out[0] = s.bytes[entry + 2];
        out[1] = s.bytes[entry + 1];
        out[2] = s.bytes[entry];
        out[3] = 255;
        return true;
    }
    const size_t n = size_t(s.depth) / 8;
    if (!r.has(n))
        return false;
    const uint8_t* p = r.bytes + r.at;
    r.at += n;
    if (s.depth == 16) {
        const unsigned v = p[0] | (p[1] << 8);
        out[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
        out[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
        out[2] = static_cast<uint8_t>((v << 3) & 0xF8);
        out[3] = 255;
    } else {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = s.depth == 32 ? p[3] : 255;
    }
    return true;
}

// One uncompressed true-colour row (BGR, BGRA or 5-5-5) to RGBA; the caller
// has checked that the whole row is in the file.
void convertRow(const uint8_t* p, uint8_t* o, int width, int depth)
{
    switch (depth) {
    case 32:
        for (int i = 0; i < width; ++i, p += 4, o += 4) {
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            o[3] = p[3];
        }
        break;
    case 24:
        for (int i = 0; i < width; ++i, p += 3, o += 4) {
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            o[3] = 255;
        }
        break;
    default: // 16
        for (int i = 0; i < width; ++i, p += 2, o += 4) {
            const unsigned v = p[0] | (p[1] << 8);
            o[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
            o[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
            o[2] = static_cast<uint8_t>((v << 3) & 0xF8);
            o[3] = 255;
        }
        break;
    }
}

} // namespace

Result DecodeTGA(const uint8_t* bytes, size_t size, Pixels& out)
{
    if (!bytes || size < 18)
        return Result::Truncated;
    const int idLength = bytes[0];
    const int mapType = bytes[1];
    const int type = bytes[2];
    const int mapLength = signed16(bytes + 5);
    const int mapEntryBits = bytes[7];
    const int width = signed16(bytes + 12);
    const int height = signed16(bytes + 14);
    const int depth = bytes[16];

    const bool indexed = type == 1 || type == 3 || type == 9 || type == 11;
    const bool trueColour = type == 2 || type == 10;
    if (!indexed && !trueColour)
        return Result::Unsupported; // 0 has no image data to make a texture of
    if (trueColour && depth != 16 && depth != 24 && depth != 32)
        return Result::Unsupported;
    if (indexed && mapType == 0 && (type == 1 || type == 9))
        return Result::Malformed; // indices into nothing
    if (mapType != 0 && mapLength < 0)
        return Result::Malformed;

    Source source{bytes, size, size_t(18) + size_t(idLength), mapType != 0, indexed ? 0 : depth};
    size_t pixelStart = source.mapStart;
    if (mapType != 0)
        pixelStart += size_t(mapLength) * size_t(mapEntryBits / 8);
    if (pixelStart > size)
        return Result::Truncated;

    // Bound the claim by what the rest of the file can hold before allocating:
    // one byte per pixel at best uncompressed, 128 pixels per 2 bytes in runs.
    const bool runs = type >= 9;
    const uint64_t remaining = size - pixelStart;
    const uint64_t bytesPerPixel = indexed ? 1 : uint64_t(depth) / 8;
    const uint64_t most = runs ? remaining / 2 * 128 : remaining / bytesPerPixel;
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) > most)
        return Result::Truncated;

    Result result = Result::Ok;
    if (!Allocate(out, width, height, 4, result))
        return result;

    Reader r{bytes, size, pixelStart};
    uint8_t* o = out.data.data();
    if (!runs && !indexed) {
        // The hot case: one bounds check a row instead of one a pixel.
        const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
        for (int row = 0; row < height; ++row) {
            if (!r.has(rowBytes))
                return Result::Truncated;
            convertRow(bytes + r.at, o, width, depth);
            r.at += rowBytes;
            o += size_t(width) * 4;
        }
        return Result::Ok;
    }
    for (int row = 0; row < height; ++row) {
        int done = 0;
        while (done < width) {
            if (!runs) {
                if (!readPixel(source, r, o))
                    return Result::Truncated;
                o += 4;
                ++done;
                continue;
            }
            if (!r.has(1))
                return Result::Truncated;
            const uint8_t header = bytes[r.at++];
            const int n = (header & 0x7F) + 1;
            if (n > width - done)
                return Result::Malformed; // would spill into the next row
            if (header & 0x80) {
                if (!readPixel(source, r, o))
                    return Result::Truncated;
                for (int i = 1; i < n; ++i)
                    for (int c = 0; c < 4; ++c)
                        o[4 * i + c] = o[c];
            } else {
                for (int i = 0; i < n; ++i)
                    if (!readPixel(source, r, o + 4 * i))
                        return Result::Truncated;
            }
            o += 4 * n;
            done += n;
        }
    }
    return Result::Ok;
}

} // namespace Decode
} // namespace Vorn
