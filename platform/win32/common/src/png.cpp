// Screenshots as PNG files.
#include <Vorn/Platform.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace Vorn {
namespace Platform {

// Turns width x height RGBA pixels, top row first, into an 8-bit-per-channel, non-interlaced PNG;
// false on a null path or pixels, a size below 1, a file that will not open, or a libpng error.
bool SavePNG(const char* path, const uint8_t* rgba, int width, int height)
{
    if (!path || !rgba || width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng jumps back to this setjmp on any write error; the second return is nonzero, so ok
    // stays false and the cleanup below still runs.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // The file is closed on both paths; on failure, whatever was written so far stays on disk.
    std::fclose(file);
    return ok;
}

} // namespace Platform
} // namespace Vorn
