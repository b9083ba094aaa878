// PNG bytes to 8-bit RGB or RGBA pixels. libpng reads the chunks before the
// image data; the rows (of any file but a 16-bit one with gamma to correct)
// are then inflated in one call by libdeflate and unfiltered and converted
// here, to the same bytes libpng's transforms give. Whatever that path does
// not take as it is (damaged or odd data, a checksum off, an early end) goes
// back to libpng from the first row, so errors and their texts stay libpng's.
#include "Internal.h"
#include "PngFilter.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Vorn {
namespace Image {
using namespace detail;

namespace {

constexpr double kDisplayGamma = 2.2;
constexpr png_alloc_size_t kMaxChunkBytes = 8000000;

// Everything setjmp may come back to lives here, out of registers.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    Result result = Result::Malformed;
    std::string why;
};

// A short read is an error, never a read past the buffer.
void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    if (length > d->size - d->offset) {
        d->result = Result::Truncated;
        png_error(png, "data ends early");
    }
    std::memcpy(out, d->data + d->offset, length);
    d->offset += length;
}

void onError(png_structp png, png_const_charp text)
{
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    try {
        d->why = text ? text : "libpng error";
    } catch (...) {
    }
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// 2.2 / VIEWING_GAMMA when it holds a positive number, else 2.2.
double displayGamma()
{
    const char* text = std::getenv("VIEWING_GAMMA");
    double viewing = 0;
    if (text && std::sscanf(text, "%lf", &viewing) == 1 && viewing > 0 && viewing < 1e6)
        return kDisplayGamma / viewing;
    return kDisplayGamma;
}


// ---- the rows without libpng ----

// A gamma given as a double, the way png_set_gamma reads it: below 128 it is
// scaled by 100000, from 128 on it is taken as scaled already.
bool FixedGamma(double g, long long& fixed)
{
    if (g > 0 && g < 128)
        g *= 100000;
    g = std::floor(g + .5);
    if (!(g <= 2147483647. && g >= -2147483648.))
        return false;
    fixed = static_cast<long long>(g);
    return true;
}

bool GammaSignificant(long long g) { return g < 95000 || g > 105000; }

// The 8-bit table libpng builds for png_set_gamma(screen, file); false when
// it would not correct at all. `ok` false: a case left to libpng.
bool GammaTable(double screen, double file, uint8_t table[256], bool& ok)
{
    long long s = 0, f = 0;
    ok = FixedGamma(screen, s) && FixedGamma(file, f) && s > 0 && f > 0;
    if (!ok)
        return false;
    const double product = std::floor(double(s) * double(f) / 100000. + .5);
    if (product <= 2147483647. && !GammaSignificant(static_cast<long long>(product)))
        return false;
    double r = std::floor(1E15 / double(f) / double(s) + .5);
    const long long exponent = r <= 2147483647. ? static_cast<long long>(r) : 0;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    if (GammaSignificant(exponent))
        for (int i = 1; i < 255; ++i)
            table[i] = static_cast<uint8_t>(std::floor(255 * std::pow(i / 255., double(exponent) * .00001) + .5));
    return true;
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<uint8_t, FreeBytes>;

// `count` samples of a reconstructed row as 8-bit values into `row`: 16-bit
// ones scaled down with libpng's rounding, sub-byte ones scaled up to 0..255
// when `scale` (grey) and kept as they are otherwise.
void EightBit(const uint8_t* raw, uint8_t* row, size_t count, int depth, bool scale)
{
    if (depth == 8) {
        std::memcpy(row, raw, count);
    } else if (depth == 16) {
        for (size_t i = 0; i < count; ++i) {
            int v = raw[2 * i];
            v += ((int(raw[2 * i + 1]) - v + 128) * 65535) >> 24;
            row[i] = static_cast<uint8_t>(v);
        }
    } else {
        const int perByte = 8 / depth, mask = (1 << depth) - 1;
        const int factor = scale ? 255 / mask : 1;
        for (size_t i = 0; i < count; ++i) {
            const int shift = 8 - depth - int(i % perByte) * depth;
            row[i] = static_cast<uint8_t>(((raw[i / perByte] >> shift) & mask) * factor);
        }
    }
}

// The tRNS colour of a grey or RGB file, masked to the file's depth.
struct TransKey {
    bool on = false;
    unsigned value[3] = {0, 0, 0};
};

// Whether pixel `pixel` of a reconstructed row equals the tRNS colour,
// compared as libpng does: at the file's depth, before any scaling.
bool IsTransparent(const uint8_t* raw, size_t pixel, int samples, int depth, const TransKey& key)
{
    for (int s = 0; s < samples; ++s) {
        const size_t i = pixel * samples + s;
        unsigned v;
        if (depth == 16) {
            v = (unsigned(raw[2 * i]) << 8) | raw[2 * i + 1];
        } else if (depth == 8) {
            v = raw[i];
        } else {
            const int perByte = 8 / depth, mask = (1 << depth) - 1;
            v = (raw[i / perByte] >> (8 - depth - int(i % perByte) * depth)) & mask;
        }
        if (v != key.value[s])
            return false;
    }
    return true;
}

// Decodes the rows from the first IDAT on; false leaves the whole file to
// libpng (nothing here has touched libpng's own reading).
bool FastRows(Decoder* d, Decoded& out, const Options& options)
{
    png_uint_32 w = 0, h = 0;
    int fileDepth = 0, fileColorType = 0, interlace = 0;
    if (!png_get_IHDR(d->png, d->info, &w, &h, &fileDepth, &fileColorType, &interlace, nullptr, nullptr) ||
        (interlace != PNG_INTERLACE_NONE && interlace != PNG_INTERLACE_ADAM7))
        return false;
    // Copies whose address is not taken, so the loops keep them in registers.
    const size_t width = w, height = h;
    const int depth = fileDepth, colorType = fileColorType;

    // libpng has read the first IDAT's length and name, no more.
    if (d->offset < 16 || std::memcmp(d->data + d->offset - 4, "IDAT", 4) != 0)
        return false;

    const int samples = png_get_channels(d->png, d->info);
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool fileAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    uint8_t gamma[256];
    bool gammaOn = false;
    double fileGamma = 0;
    if (options.gamma && png_get_gAMA(d->png, d->info, &fileGamma) && fileGamma > 0) {
        bool ok = false;
        gammaOn = GammaTable(displayGamma(), fileGamma, gamma, ok);
        if (!ok || (gammaOn && depth == 16))
            return false;
    }

    // tRNS as libpng's tRNS-to-alpha reads it.
    png_bytep transAlpha = nullptr;
    int numTrans = 0;
    png_color_16p transColor = nullptr;
    const bool hasTrns = png_get_valid(d->png, d->info, PNG_INFO_tRNS) &&
                         png_get_tRNS(d->png, d->info, &transAlpha, &numTrans, &transColor);
    TransKey key;
    if (hasTrns && !palette) {
        if (!transColor)
            return false;
        key.on = true;
        const unsigned mask = depth == 16 ? 0xFFFFu : (1u << depth) - 1;
        if (grey) {
            key.value[0] = transColor->gray & mask;
        } else {
            key.value[0] = transColor->red & mask;
            key.value[1] = transColor->green & mask;
            key.value[2] = transColor->blue & mask;
        }
    }
    const bool alpha = fileAlpha || (palette ? hasTrns && numTrans > 0 : key.on);
    const int channels = alpha && !options.dropAlpha ? 4 : 3;

    // Palette as 8-bit RGBA entries, 256 of them: indices past the palette
    // read black, past tRNS opaque (libpng's tables are as long).
    uint8_t lut[256][4] = {};
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (!png_get_PLTE(d->png, d->info, &entries, &count) || !entries || count < 0 || count > 256)
            return false;
        for (int i = 0; i < 256; ++i) {
            if (i < count) {
                lut[i][0] = gammaOn ? gamma[entries[i].red] : entries[i].red;
                lut[i][1] = gammaOn ? gamma[entries[i].green] : entries[i].green;
                lut[i][2] = gammaOn ? gamma[entries[i].blue] : entries[i].blue;
            }
            lut[i][3] = hasTrns && transAlpha && i < numTrans ? transAlpha[i] : 255;
        }
    }

    // The image data: every IDAT chunk in a row, each checked against its CRC.
    const uint8_t* idat = nullptr;
    size_t idatSize = 0;
    Bytes joined;
    {
        size_t pos = d->offset - 8, total = 0, chunks = 0;
        const uint8_t* first = d->data + d->offset;
        while (d->size - pos >= 8 && std::memcmp(d->data + pos + 4, "IDAT", 4) == 0) {
            const uint32_t length = BE32(d->data + pos);
            if (length > 0x7FFFFFFFu || d->size - pos - 8 < size_t(length) + 4)
                return false;
            const uint32_t crc = libdeflate_crc32(0, d->data + pos + 4, size_t(length) + 4);
            if (crc != BE32(d->data + pos + 8 + length))
                return false;
            total += length;
            ++chunks;
            pos += size_t(length) + 12;
        }
        if (chunks == 0 || total == 0)
            return false;
        if (chunks == 1) {
            idat = first;
            idatSize = total;
        } else {
            joined.reset(static_cast<uint8_t*>(std::malloc(total)));
            if (!joined)
                return false;
            size_t at = 0;
            for (pos = d->offset - 8; at < total;) {
                const uint32_t length = BE32(d->data + pos);
                std::memcpy(joined.get() + at, d->data + pos + 8, length);
                at += length;
                pos += size_t(length) + 12;
            }
            idat = joined.get();
            idatSize = total;
        }
    }

    // The passes of the image data: the whole image, or Adam7's seven
    // (x0, y0, step x, step y), of which the empty ones store nothing.
    struct Pass {
        size_t x0, y0, dx, dy, w, h;
    };
    static const size_t adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const bool interlaced = interlace == PNG_INTERLACE_ADAM7;
    Pass passes[7];
    size_t passCount = 0, rawSize = 0, widest = 0;
    for (size_t i = 0; i < (interlaced ? 7u : 1u); ++i) {
        Pass p = {0, 0, 1, 1, width, height};
        if (interlaced) {
            p = {adam7[i][0], adam7[i][1], adam7[i][2], adam7[i][3], 0, 0};
            p.w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
            p.h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
        }
        if (p.w == 0 || p.h == 0)
            continue;
        passes[passCount++] = p;
        rawSize += ((p.w * samples * depth + 7) / 8 + 1) * p.h;
        widest = std::max(widest, p.w);
    }
    const size_t bpp = std::max<size_t>(1, size_t(samples) * depth / 8);
    const size_t outRow = width * channels;
    const size_t outSize = outRow * height;

    // zlib refuses a distance past the window its header declares; one
    // call to libdeflate would not, so such streams stay libpng's.
    if (idatSize < 2)
        return false;
    const size_t window = size_t(1) << ((idat[0] >> 4) + 8);
    if (window < 32768 && window < rawSize)
        return false;

    // One buffer holds the inflated rows and the result. Rows laid out as the
    // result wants them are unfiltered in place, each moving left over its
    // filter bytes (not with gamma: the next row is reconstructed from this
    // one as stored). Others are inflated at the end of the buffer (or at its
    // start when the result is the smaller) and each row is unfiltered into a
    // row of its own before it is converted: a result row never reaches the
    // inflated rows still to read. Interlaced rows are inflated after the
    // result, whose rows they reach in any order. Padded: the filters read a
    // little past a row.
    const bool direct = !interlaced && depth == 8 && !key.on && !gammaOn &&
                        ((colorType == PNG_COLOR_TYPE_RGB && channels == 3) ||
                         (colorType == PNG_COLOR_TYPE_RGB_ALPHA && channels == 4));
    const size_t spare =
        (interlaced ? rawSize : rawSize > outSize ? rawSize - outSize : 0) + kPadding;
    if (Allocate(out, width, height, channels, 0, spare) != Result::Ok)
        return false;
    uint8_t* const pixels = out.data.data();
    uint8_t* const raw = interlaced                       ? pixels + outSize
                         : direct || rawSize > outSize ? pixels
                                                       : pixels + (outSize - rawSize);
    {
        std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
        // Exactly the rows: a stream that ends early or runs on, or whose
        // Adler-32 is off, is libpng's to judge.
        if (!inflater || libdeflate_zlib_decompress(inflater.get(), idat, idatSize, raw, rawSize,
                                                    nullptr) != LIBDEFLATE_SUCCESS)
            return false;
    }
    joined.reset();

    std::unique_ptr<uint8_t[]> rows;
    uint8_t* line[2] = {nullptr, nullptr};
    uint8_t* eight = nullptr;
    uint8_t* passRow = nullptr;
    if (!direct) {
        // this row and the one above, the 8-bit samples, a pass's pixels
        const size_t lineBytes = (widest * samples * depth + 7) / 8 + kPadding;
        rows.reset(new (std::nothrow) uint8_t[2 * lineBytes + widest * samples + widest * channels]);
        if (!rows)
            return false;
        line[0] = rows.get();
        line[1] = line[0] + lineBytes;
        eight = line[1] + lineBytes;
        passRow = eight + widest * samples;
    }

    // One reconstructed row of `count` pixels into dst, as the result wants it.
    auto convert = [&](const uint8_t* recon, uint8_t* dst, size_t count) {
        if (palette) {
            if (depth == 8 && channels == 4) {
                for (size_t x = 0; x < count; ++x)
                    std::memcpy(dst + 4 * x, lut[recon[x]], 4);
            } else if (depth == 8) {
                // four bytes a pixel, the fourth overwritten by the next one
                size_t x = 0;
                for (; x + 1 < count; ++x)
                    std::memcpy(dst + 3 * x, lut[recon[x]], 4);
                std::memcpy(dst + 3 * x, lut[recon[x]], 3);
            } else {
                const int perByte = 8 / depth, mask = (1 << depth) - 1;
                for (size_t x = 0; x < count; ++x) {
                    const int index = (recon[x / perByte] >> (8 - depth - int(x % perByte) * depth)) & mask;
                    std::memcpy(dst + channels * x, lut[index], channels);
                }
            }
            return;
        }
        EightBit(recon, eight, count * samples, depth, grey);
        for (size_t x = 0; x < count; ++x) {
            const uint8_t* p = eight + x * samples;
            uint8_t* o = dst + x * channels;
            if (grey) {
                o[0] = o[1] = o[2] = gammaOn ? gamma[p[0]] : p[0];
            } else {
                o[0] = gammaOn ? gamma[p[0]] : p[0];
                o[1] = gammaOn ? gamma[p[1]] : p[1];
                o[2] = gammaOn ? gamma[p[2]] : p[2];
            }
            if (channels == 4)
                o[3] = fileAlpha ? p[samples - 1]
                                 : (IsTransparent(recon, x, samples, depth, key) ? 0 : 255);
        }
    };

    const uint8_t* in = raw;
    for (size_t i = 0; i < passCount; ++i) {
        const Pass& p = passes[i];
        const size_t rowBytes = (p.w * samples * depth + 7) / 8;
        const uint8_t* prior = nullptr; // each pass starts over
        for (size_t j = 0; j < p.h; ++j, in += rowBytes + 1) {
            const int type = in[0];
            if (type > 4)
                return false;
            uint8_t* dst = pixels + (p.y0 + j * p.dy) * outRow;
            uint8_t* recon = direct ? dst : line[j & 1];
            Unfilter(type, in + 1, recon, prior, rowBytes, bpp);
            prior = recon;
            if (direct)
                continue;
            if (!interlaced) {
                convert(recon, dst, p.w);
                continue;
            }
            convert(recon, passRow, p.w);
            for (size_t x = 0; x < p.w; ++x)
                std::memcpy(dst + (p.x0 + x * p.dx) * channels, passRow + x * channels, channels);
        }
    }
    if (!out.data.resize(outSize))
        return false;
    out.bitDepth = depth;
    return true;
}

bool decodeInto(Decoder* d, Decoded& out, const Options& options)
{
    if (setjmp(png_jmpbuf(d->png)))
        return false;

    png_set_read_fn(d->png, d, readFromMemory);
    // Text and the other chunks that change nothing here are skipped as they
    // are read, and no chunk may ask for more memory than libpng's own
    // suggested limit: a header claiming a 2 GB chunk is not allocated.
    static const png_byte ignored[] = "tEXt\0zTXt\0iTXt\0sPLT\0hIST\0pHYs\0bKGD\0sBIT\0tIME\0oFFs\0pCAL\0sCAL\0eXIf";
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, ignored, 13);
    png_set_chunk_malloc_max(d->png, kMaxChunkBytes);
    const png_uint_32 sideLimit =
        options.maxSide ? options.maxSide : static_cast<png_uint_32>(kMaxPixels);
    png_set_user_limits(d->png, sideLimit, sideLimit);
    png_read_info(d->png, d->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (uint64_t(width) * height > kMaxPixels) {
        d->result = Result::TooLarge;
        png_error(d->png, "over the size limit");
    }
    // Deflate expands at most kMaxDeflateRatio times: a header claiming more
    // rows than the file can hold is refused before anything is allocated.
    const uint64_t rawRow = (uint64_t(width) * png_get_channels(d->png, d->info) * depth + 7) / 8 + 1;
    if (rawRow * height > kMaxDeflateRatio * uint64_t(d->size)) {
        d->result = Result::Truncated;
        png_error(d->png, "image data far too short for the size");
    }
    if (FastRows(d, out, options))
        return true;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d->png);
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d->png);
    if (depth == 16)
        png_set_scale_16(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d->png);
    if (options.dropAlpha)
        png_set_strip_alpha(d->png);
    double fileGamma = 0;
    if (options.gamma && png_get_gAMA(d->png, d->info, &fileGamma) && fileGamma > 0)
        png_set_gamma(d->png, displayGamma(), fileGamma);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);

    const unsigned components = png_get_channels(d->png, d->info);
    const size_t rowBytes = png_get_rowbytes(d->png, d->info);
    if ((components != 3 && components != 4) || png_get_bit_depth(d->png, d->info) != 8 ||
        rowBytes != static_cast<size_t>(width) * components)
        png_error(d->png, "unexpected layout after the transforms");

    d->result = Allocate(out, width, height, static_cast<int>(components));
    if (d->result != Result::Ok) {
        d->why = out.reason;
        png_error(d->png, "cannot allocate");
    }
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!d->rows) {
        d->result = Result::OutOfMemory;
        png_error(d->png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y)
        d->rows[y] = out.data.data() + static_cast<size_t>(y) * rowBytes;
    d->result = Result::Malformed; // from here on, the data's own faults
    png_read_image(d->png, d->rows);
    out.bitDepth = depth;
    return true;
}

} // namespace

Result DecodePNG(const void* bytes, size_t size, Decoded& out, const Options& options)
{
    Reset(out, Format::PNG);
    if (!bytes || !HasSignature(Format::PNG, static_cast<const uint8_t*>(bytes), size))
        return Fail(out, Result::WrongFormat, "no PNG signature");

    Decoder d;
    d.data = static_cast<const uint8_t*>(bytes);
    d.size = size;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    if (d.png)
        d.info = png_create_info_struct(d.png);
    bool ok = false;
    if (!d.png || !d.info) {
        d.result = Result::OutOfMemory;
        d.why = "out of memory for libpng";
    } else {
        ok = decodeInto(&d, out, options);
    }
    std::free(d.rows);
    png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
    if (!ok) {
        const std::string why = d.why;
        out.width = out.height = out.channels = 0;
        return Fail(out, d.result, why);
    }
    return Result::Ok;
}

} // namespace Image
} // namespace Vorn
