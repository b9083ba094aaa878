// A PNG decoded by libpng alone with the settings and transforms pngDecode is
// defined by: palette and grey to RGB, tRNS to alpha, 16 bits scaled to 8,
// alpha dropped on request, and a gAMA chunk corrected for a display gamma of
// 2.2, or 2.2 / VIEWING_GAMMA. What the tests and the fuzzer hold our decoder to.
#pragma once
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VornTest {

struct PngReference {
    bool ok = false;
    unsigned width = 0, height = 0, components = 0;
    std::vector<unsigned char> pixels;
};

namespace detail {

struct PngReferenceState {
    const unsigned char* data;
    size_t size;
    size_t at;
    png_structp png;
    png_infop info;
    std::vector<png_bytep> rows;
    PngReference result;
};

inline double ReferenceDisplayGamma()
{
    const char* text = std::getenv("VIEWING_GAMMA");
    double viewing = 0;
    if (text && std::sscanf(text, "%lf", &viewing) == 1 && viewing > 0 && viewing < 1e6)
        return 2.2 / viewing;
    return 2.2;
}

// Everything setjmp may come back to lives in *s, out of registers.
inline bool ReferenceDecode(PngReferenceState* s, bool dropAlpha)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_set_read_fn(s->png, s, [](png_structp p, png_bytep out, size_t n) {
        auto* st = static_cast<PngReferenceState*>(png_get_io_ptr(p));
        if (n > st->size - st->at)
            png_error(p, "short");
        std::memcpy(out, st->data + st->at, n);
        st->at += n;
    });
    // The chunks the decoder skips unread, and its bound on a chunk, here too:
    // a file that only a skipped chunk spoils is good to both.
    static const png_byte ignored[] =
        "tEXt\0zTXt\0iTXt\0sPLT\0hIST\0pHYs\0bKGD\0sBIT\0tIME\0oFFs\0pCAL\0sCAL\0eXIf";
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, ignored, 13);
    png_set_chunk_malloc_max(s->png, 8000000);
    png_read_info(s->png, s->info);
    const int colorType = png_get_color_type(s->png, s->info);
    const int depth = png_get_bit_depth(s->png, s->info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(s->png);
    if (depth == 16)
        png_set_scale_16(s->png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(s->png);
    if (dropAlpha)
        png_set_strip_alpha(s->png);
    double fileGamma = 0;
    if (png_get_gAMA(s->png, s->info, &fileGamma) && fileGamma > 0)
        png_set_gamma(s->png, ReferenceDisplayGamma(), fileGamma);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    PngReference& r = s->result;
    r.width = png_get_image_width(s->png, s->info);
    r.height = png_get_image_height(s->png, s->info);
    r.components = png_get_channels(s->png, s->info);
    const size_t row = png_get_rowbytes(s->png, s->info);
    r.pixels.resize(row * r.height);
    s->rows.resize(r.height);
    for (unsigned y = 0; y < r.height; ++y)
        s->rows[y] = r.pixels.data() + y * row;
    png_read_image(s->png, s->rows.data());
    return true;
}

} // namespace detail

inline PngReference DecodeWithLibpng(const unsigned char* data, size_t size, bool dropAlpha)
{
    auto* s = new detail::PngReferenceState{data, size, 0, nullptr, nullptr, {}, {}};
    s->png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    s->info = png_create_info_struct(s->png);
    PngReference r;
    if (detail::ReferenceDecode(s, dropAlpha)) {
        r = std::move(s->result);
        r.ok = true;
    }
    png_destroy_read_struct(&s->png, &s->info, nullptr);
    delete s;
    return r;
}

} // namespace VornTest
