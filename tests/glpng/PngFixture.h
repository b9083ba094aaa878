// PNG files made on the spot with libpng, for tests of everything that reads
// them.
#pragma once
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace VornTest {

struct PngRecipe {
    unsigned width = 1;
    unsigned height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    // Samples (or palette indices) row by row, each below 2^depth.
    std::vector<unsigned> samples;
    std::vector<png_color> palette;
    std::vector<unsigned char> paletteAlpha; // tRNS of a palette file
    bool hasTransColor = false;              // tRNS of a grey or RGB file
    png_color_16 transColor{};
    double gamma = 0; // gAMA chunk when above 0
    bool srgb = false; // sRGB chunk (perceptual)
    bool interlace = false;
    int filters = 0;         // PNG_FILTER_* mask for every row; 0: libpng's choice
    size_t idatBytes = 0;    // the most of image data an IDAT chunk holds; 0: libpng's
};

inline int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

inline std::vector<unsigned char> EncodePng(const PngRecipe& recipe)
{
    const unsigned channels = static_cast<unsigned>(Channels(recipe.colorType));
    if (recipe.samples.size() != static_cast<size_t>(recipe.width) * recipe.height * channels)
        throw std::invalid_argument("sample count does not match the size");
    // Rows packed as the file stores them: sub-byte samples from the high
    // bits down, 16-bit samples big-endian.
    const size_t bitsPerRow = static_cast<size_t>(recipe.width) * channels * recipe.depth;
    const size_t rowBytes = (bitsPerRow + 7) / 8;
    std::vector<std::vector<unsigned char>> rows(recipe.height,
                                                 std::vector<unsigned char>(rowBytes, 0));
    for (unsigned y = 0; y < recipe.height; ++y)
        for (unsigned i = 0; i < recipe.width * channels; ++i) {
            unsigned v = recipe.samples[y * recipe.width * channels + i];
            auto& row = rows[y];
            if (recipe.depth == 16) {
                row[2 * i] = static_cast<unsigned char>(v >> 8);
                row[2 * i + 1] = static_cast<unsigned char>(v);
            } else if (recipe.depth == 8) {
                row[i] = static_cast<unsigned char>(v);
            } else {
                size_t bit = static_cast<size_t>(i) * recipe.depth;
                row[bit / 8] |= static_cast<unsigned char>(v << (8 - recipe.depth - bit % 8));
            }
        }

    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.depth, recipe.colorType,
                 recipe.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty())
        png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.paletteAlpha.empty())
        png_set_tRNS(png, info, recipe.paletteAlpha.data(),
                     static_cast<int>(recipe.paletteAlpha.size()), nullptr);
    if (recipe.hasTransColor) {
        png_color_16 color = recipe.transColor;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    if (recipe.gamma > 0)
        png_set_gAMA(png, info, recipe.gamma);
    if (recipe.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (recipe.filters)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, recipe.filters);
    if (recipe.idatBytes)
        png_set_compression_buffer_size(png, recipe.idatBytes);
    // Fixtures may hold indices past the palette on purpose.
    png_set_check_for_invalid_index(png, 0);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGB or RGBA file of the given pixels, top row first.
inline std::vector<unsigned char> EncodePng8(unsigned width, unsigned height, bool alpha,
                                             const std::vector<unsigned char>& pixels)
{
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.colorType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    recipe.samples.assign(pixels.begin(), pixels.end());
    return EncodePng(recipe);
}

} // namespace VornTest
