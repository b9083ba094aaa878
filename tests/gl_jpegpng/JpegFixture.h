// JPEG files made on the spot with libjpeg.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace VornTest {

struct JpegRecipe {
    unsigned width = 8;
    unsigned height = 8;
    int components = 3;                    // samples per pixel given
    J_COLOR_SPACE input = JCS_RGB;         // what the samples are
    J_COLOR_SPACE stored = JCS_UNKNOWN;    // colour space of the file; JCS_UNKNOWN: the default
    bool storeUnknown = false;             // store as JCS_UNKNOWN (no JFIF or Adobe marker)
    int quality = 100;
    bool progressive = false;
    std::vector<unsigned char> samples;    // rows top to bottom
};

inline std::vector<unsigned char> EncodeJpeg(const JpegRecipe& recipe)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = recipe.width;
    cinfo.image_height = recipe.height;
    cinfo.input_components = recipe.components;
    cinfo.in_color_space = recipe.input;
    jpeg_set_defaults(&cinfo);
    if (recipe.storeUnknown)
        jpeg_set_colorspace(&cinfo, JCS_UNKNOWN);
    else if (recipe.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&cinfo, recipe.stored);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    if (recipe.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(recipe.width) * recipe.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(recipe.samples.data()) +
                       cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A colour picture in four flat quarters: red, green (top), blue, white
// (bottom), left to right.
inline JpegRecipe Quarters(unsigned width, unsigned height)
{
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const bool left = x < width / 2, top = y < height / 2;
            unsigned char rgb[3] = {0, 0, 0};
            if (top && left)
                rgb[0] = 255;
            else if (top)
                rgb[1] = 255;
            else if (left)
                rgb[2] = 255;
            else
                rgb[0] = rgb[1] = rgb[2] = 255;
            recipe.samples.insert(recipe.samples.end(), rgb, rgb + 3);
        }
    return recipe;
}

// Red top rows over noise: most of the file is picture data, so a cut in the
// middle falls inside the picture, below the red.
inline JpegRecipe RedOverNoise(unsigned width, unsigned height, unsigned redRows)
{
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    unsigned seed = 12345;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                unsigned char noise = static_cast<unsigned char>(seed >> 16);
                recipe.samples.push_back(y < redRows ? (c == 0 ? 255 : 0) : noise);
            }
    return recipe;
}

} // namespace VornTest
