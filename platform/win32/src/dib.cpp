// Bitmap files to 24-bit pixels. Every read is checked against the bytes that
// remain; every size against overflow.
#include <VornWin32/dib.h>
#include <VornWin32/win32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 8192 x 8192: far beyond any texture of the cards we target, and it keeps a
// lying header from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// The header's compression field; value 6 is the bit-field variant whose masks take 16 bytes
// instead of 12 when they follow a 40-byte header.
enum Compression : uint32_t { RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, ALPHABITFIELDS = 6 };

// Little-endian reads; every caller checks first that the bytes are there.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Rgb {
    unsigned char r, g, b;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Field {
    // For mask 0x7C00: shift 10 and max 31. A zero mask leaves max 0, so the channel reads 0.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Field(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        // Ends because m is nonzero, so it has a lowest set bit.
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    unsigned char operator()(uint32_t pixel) const
    {
        if (!max)
            return 0;
        const uint64_t v = (pixel & mask) >> shift;
        // Scales with rounding to 0..255: under max 31, 31 gives 255 and 16 gives (4080 + 15) / 31
        // = 132.
        return static_cast<unsigned char>((v * 255 + max / 2) / max);
    }
};

struct Header {
    int64_t width = 0;
    int64_t height = 0; // positive; topDown says which row comes first
    bool topDown = false;
    int bits = 0;
    uint32_t compression = RGB;
    // Red, green and blue masks; an alpha mask is never read.
    uint32_t masks[3] = {0, 0, 0};
    std::vector<Rgb> palette;
};

// Writes into the calloc'ed pixel block; it keeps a reference to the header, which must outlive
// it.
class Image {
public:
    Image(const Header& h, unsigned char* data) : h_(h), data_(data) {}
    // Row y counted from the bottom, as the pixels are delivered.
    void put(int64_t x, int64_t yFromBottom, Rgb c)
    {
        // No bounds check here: decodeRows keeps x and y in range, and decodeRuns's plot checks
        // them first.
        unsigned char* p = data_ + (static_cast<size_t>(yFromBottom) * h_.width + x) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    // A palette index beyond the entries that were read gives black.
    Rgb index(unsigned k) const { return k < h_.palette.size() ? h_.palette[k] : Rgb{0, 0, 0}; }

private:
    const Header& h_;
    unsigned char* data_;
};

DIBStatus readHeader(const unsigned char* bytes, size_t size, Header& h, size_t& pixelOffset)
{
    // 18 bytes are the 14-byte file header plus the 4-byte info-header size.
    if (size < 18 || bytes[0] != 'B' || bytes[1] != 'M')
        return DIB_UNKNOWN_FORMAT;
    // Checked against the file size only after the palette is read.
    pixelOffset = u32(bytes + 10);
    const uint32_t headerSize = u32(bytes + 14);
    const unsigned char* info = bytes + 14;
    size_t paletteStart = 14 + size_t(headerSize);
    size_t entrySize = 4;
    uint32_t colorsUsed = 0;

    // The core header has unsigned 16-bit sizes, is always bottom-up and has 3-byte palette
    // entries.
    if (headerSize == 12) { // OS/2 1.x core header
        if (size < 26)
            return DIB_CONVERSION_ERROR;
        h.width = u16(info + 4);
        h.height = u16(info + 6);
        h.bits = u16(info + 10);
        entrySize = 3;
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24)
            return DIB_CONVERSION_ERROR;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        // The whole info header must be present before any field is read.
        if (size < 14 + size_t(headerSize))
            return DIB_CONVERSION_ERROR;
        h.width = static_cast<int32_t>(u32(info + 4));
        const int32_t height = static_cast<int32_t>(u32(info + 8));
        h.topDown = height < 0;
        // A negative height means top-down; negating it in 64 bits keeps INT32_MIN from
        // overflowing.
        h.height = height < 0 ? -int64_t(height) : height;
        h.bits = u16(info + 14);
        h.compression = u32(info + 16);
        colorsUsed = u32(info + 32);
        if (h.compression == BITFIELDS || h.compression == ALPHABITFIELDS) {
            if (headerSize >= 52) { // the masks are part of the header
                h.masks[0] = u32(info + 40);
                h.masks[1] = u32(info + 44);
                h.masks[2] = u32(info + 48);
            } else { // they follow it
                const size_t masks = h.compression == ALPHABITFIELDS ? 16 : 12;
                // The size check above keeps paletteStart at or below size, so this subtraction
                // cannot wrap.
                if (size - paletteStart < masks)
                    return DIB_CONVERSION_ERROR;
                h.masks[0] = u32(bytes + paletteStart);
                h.masks[1] = u32(bytes + paletteStart + 4);
                h.masks[2] = u32(bytes + paletteStart + 8);
                paletteStart += masks;
            }
        }
    } else {
        return DIB_UNKNOWN_FORMAT;
    }

    if (h.width <= 0 || h.height <= 0)
        return DIB_CONVERSION_ERROR;
    // 8192 x 8192 passes; 8193 x 8192 is refused as out of memory.
    if (uint64_t(h.width) * uint64_t(h.height) > kMaxPixels)
        return DIB_OUT_OF_MEMORY;

    switch (h.compression) {
    case RGB:
        // Plain 16-bit data is 5-5-5, and plain 32-bit data is 8-8-8 with the top byte ignored;
        // both then decode as bit fields.
        if (h.bits == 16) {
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        } else if (h.bits == 32) {
            h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
        } else if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
            return DIB_CONVERSION_ERROR;
        }
        break;
    case RLE8:
    case RLE4:
        // Each run-length format needs its own depth and a bottom-up bitmap.
        if (h.bits != (h.compression == RLE8 ? 8 : 4) || h.topDown)
            return DIB_CONVERSION_ERROR;
        break;
    case BITFIELDS:
    case ALPHABITFIELDS:
        if (h.bits != 16 && h.bits != 32)
            return DIB_CONVERSION_ERROR;
        break;
    default: // embedded JPEG or PNG, OS/2 Huffman...
        return DIB_CONVERSION_ERROR;
    }

    if (h.bits <= 8) {
        // As many entries as the header says, as the depth allows, and as fit
        // before the pixels.
        size_t count = size_t(1) << h.bits;
        if (colorsUsed && colorsUsed < count)
            count = colorsUsed;
        if (pixelOffset > paletteStart && (pixelOffset - paletteStart) / entrySize < count)
            count = (pixelOffset - paletteStart) / entrySize;
        // Fewer entries in the file than the count is an error; paletteStart is compared first so
        // the subtraction cannot wrap.
        if (paletteStart > size || (size - paletteStart) / entrySize < count)
            return DIB_CONVERSION_ERROR;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* e = bytes + paletteStart + i * entrySize;
            // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
            h.palette.push_back({e[2], e[1], e[0]});
        }
    }
    // An offset equal to size is let through; the decoders then find no pixel bytes and fail,
    // unless no bytes are needed.
    if (pixelOffset == 0 || pixelOffset > size) {
        // Some writers leave the offset out: the pixels follow the palette.
        if (pixelOffset != 0)
            return DIB_CONVERSION_ERROR;
        // Example: a 40-byte header with 16 four-byte entries puts the pixels at 14 + 40 + 64 =
        // 118.
        pixelOffset = paletteStart + h.palette.size() * entrySize;
    }
    return DIB_OK;
}

DIBStatus decodeRows(const Header& h, const unsigned char* data, size_t size, Image& image)
{
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and are stored in 12. The last
    // row needs only its 9 unpadded bytes.
    const uint64_t rowBytes = (uint64_t(h.width) * h.bits + 31) / 32 * 4;
    const uint64_t lastRow = (uint64_t(h.width) * h.bits + 7) / 8;
    if (rowBytes * uint64_t(h.height - 1) + lastRow > size)
        return DIB_CONVERSION_ERROR;
    const Field r(h.masks[0]), g(h.masks[1]), b(h.masks[2]);
    for (int64_t row = 0; row < h.height; ++row) {
        const unsigned char* p = data + rowBytes * row;
        // In a top-down file the first stored row is the top one, which is y = height - 1 counted
        // from the bottom.
        const int64_t y = h.topDown ? h.height - 1 - row : row;
        for (int64_t x = 0; x < h.width; ++x) {
            switch (h.bits) {
            // Bit-packed pixels: the most significant bit is the leftmost pixel, and in 4-bit data
            // the high nibble is.
            case 1: image.put(x, y, image.index((p[x >> 3] >> (7 - (x & 7))) & 1)); break;
            case 4: image.put(x, y, image.index((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF)); break;
            case 8: image.put(x, y, image.index(p[x])); break;
            // 24-bit pixels are stored blue, green, red.
            case 24: image.put(x, y, {p[3 * x + 2], p[3 * x + 1], p[3 * x]}); break;
            case 16: {
                const uint32_t v = u16(p + 2 * x);
                image.put(x, y, {r(v), g(v), b(v)});
                break;
            }
            // Only 32-bit data reaches here; the masks were set by the header or by the
            // plain-32-bit defaults.
            default: {
                const uint32_t v = u32(p + 4 * x);
                image.put(x, y, {r(v), g(v), b(v)});
                break;
            }
            }
        }
    }
    return DIB_OK;
}

// RLE8 and RLE4, bottom-up only. Pixels past the right edge are dropped.
DIBStatus decodeRuns(const Header& h, const unsigned char* data, size_t size, Image& image)
{
    const bool four = h.compression == RLE4;
    // y counts from the bottom, because run-length data is always bottom-up.
    int64_t x = 0, y = 0;
    size_t at = 0;
    auto plot = [&](unsigned index) {
        // Out-of-range pixels are dropped, but x still moves on.
        if (x < h.width && y < h.height)
            image.put(x, y, image.index(index));
        ++x;
    };
    while (y < h.height) {
        // at never passes size, because the padding step below is clamped.
        if (size - at < 2)
            return DIB_CONVERSION_ERROR; // ends before its last line
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count) {
            for (unsigned i = 0; i < count; ++i)
                plot(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return DIB_OK;
        } else if (value == 2) { // move right and up
            if (size - at < 2)
                return DIB_CONVERSION_ERROR;
            // A delta can push y past the height, which ends the loop with success.
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else { // `value` pixels stored as they are, padded to 16 bits
            // RLE4 with value 5 stores 3 bytes, padded to 4; RLE8 with value 3 stores 3 bytes,
            // also padded to 4.
            const size_t stored = four ? (value + 1) / 2 : value;
            const size_t padded = (stored + 1) & ~size_t(1);
            if (size - at < stored)
                return DIB_CONVERSION_ERROR;
            for (unsigned i = 0; i < value; ++i)
                plot(four ? ((i & 1) ? data[at + i / 2] & 0xF : data[at + i / 2] >> 4) : data[at + i]);
            // Data that ends inside the padding byte is still accepted: at is clamped to size.
            at += padded <= size - at ? padded : size - at;
        }
    }
    // Reaching the top without an end-of-bitmap code is accepted; pixels never written stay black.
    return DIB_OK;
}

void show(const std::string& text)
{
    MessageBoxA(GetActiveWindow(), text.c_str(), "Error", MB_OK);
}

} // namespace

DIBStatus DecodeDIB(const unsigned char* bytes, size_t size, DIBImage** result)
{
    if (!result)
        return DIB_CONVERSION_ERROR;
    *result = nullptr;
    // Null bytes are an unknown format, whatever size says.
    if (!bytes)
        return DIB_UNKNOWN_FORMAT;
    Header h;
    size_t pixelOffset = 0;
    DIBStatus status = readHeader(bytes, size, h, pixelOffset);
    if (status != DIB_OK)
        return status;

    DIBImage* image = static_cast<DIBImage*>(std::malloc(sizeof(DIBImage)));
    unsigned char* data = static_cast<unsigned char*>(
        std::calloc(static_cast<size_t>(h.width) * static_cast<size_t>(h.height), 3));
    if (!image || !data) {
        std::free(image);
        std::free(data);
        return DIB_OUT_OF_MEMORY;
    }
    Image out(h, data);
    const unsigned char* pixels = bytes + pixelOffset;
    // readHeader has already made pixelOffset at most size, so this cannot wrap.
    const size_t available = size - pixelOffset;
    status = (h.compression == RLE8 || h.compression == RLE4)
                 ? decodeRuns(h, pixels, available, out)
                 : decodeRows(h, pixels, available, out);
    if (status != DIB_OK) {
        std::free(image);
        std::free(data);
        return status;
    }
    // Both are positive and at most 2^26, so they fit in an int.
    image->width = static_cast<int>(h.width);
    image->height = static_cast<int>(h.height);
    image->data = data;
    *result = image;
    return DIB_OK;
}

DIBImage* LoadDIBImage(LPCSTR fileName)
{
    // A null name takes the same path and shows the same box as a file that will not open.
    std::FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        show(std::string("Failed to open DIB file ") + (fileName ? fileName : "(null)") + ".\n");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    // The size comes from seeking to the end; if that fails, it is reported as an unknown format.
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = read && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        try {
            // resize throws for a size that cannot be allocated, which is reported as out of
            // memory.
            bytes.resize(static_cast<size_t>(size));
        } catch (...) {
            std::fclose(file);
            show("Out of memory.");
            return nullptr;
        }
        // A short read shrinks the buffer to the bytes actually read, so the decoder sees only
        // those.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    if (!read) {
        show("Unknown DIB file format.");
        return nullptr;
    }

    DIBImage* image = nullptr;
    // Each failure status shows exactly one box; the file bytes are freed when the vector goes out
    // of scope.
    switch (DecodeDIB(bytes.data(), bytes.size(), &image)) {
    case DIB_OK:
        return image;
    case DIB_UNKNOWN_FORMAT:
        show("Unknown DIB file format.");
        break;
    case DIB_CONVERSION_ERROR:
        show("Image file conversion error.");
        break;
    case DIB_OUT_OF_MEMORY:
        show("Out of memory.");
        break;
    }
    return nullptr;
}
