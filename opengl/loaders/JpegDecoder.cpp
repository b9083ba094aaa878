#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdint>
#include <new>

#include <jpeglib.h> // after cstdio: it needs FILE and size_t

namespace {

// libjpeg's standard error manager with its output and its exit changed: the
// texts are kept for the caller, and a fatal error comes back here instead of
// ending the process.
struct ErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf back;
    JpegImage* image;
};

void keepMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    try {
        errors->image->messages.emplace_back(text);
    } catch (...) {
    }
}

[[noreturn]] void returnToDecoder(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->back, 1);
}

bool acceptedColourSpace(J_COLOR_SPACE space)
{
    return space == JCS_RGB || space == JCS_YCbCr;
}

} // namespace

JpegImage DecodeJpeg(std::FILE* file, size_t maxPixels)
{
    JpegImage image;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.standard);
    errors.standard.output_message = keepMessage;
    errors.standard.error_exit = returnToDecoder;
    errors.image = &image;

    if (setjmp(errors.back)) {
        image.warnings = errors.standard.num_warnings;
        jpeg_destroy_decompress(&cinfo);
        image.status = JpegImage::LibraryError;
        image.width = image.height = 0;
        image.pixels.clear();
        image.pixels.shrink_to_fit();
        return image;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);

    if (!acceptedColourSpace(cinfo.jpeg_color_space)) {
        image.warnings = errors.standard.num_warnings;
        jpeg_destroy_decompress(&cinfo);
        image.status = JpegImage::NotRGB;
        return image;
    }

    const size_t width = cinfo.image_width, height = cinfo.image_height;
    const size_t rowBytes = width * 3; // libjpeg keeps sides below 65536
    bool tooLarge = height != 0 && rowBytes > SIZE_MAX / height;
    if (!tooLarge && maxPixels != 0)
        tooLarge = height != 0 && width > maxPixels / height;
    if (tooLarge) {
        jpeg_destroy_decompress(&cinfo);
        image.status = JpegImage::TooLarge;
        return image;
    }
    try {
        image.pixels.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&cinfo);
        image.status = JpegImage::OutOfMemory;
        return image;
    }

    jpeg_start_decompress(&cinfo);
    // The defaults give RGB at the stored size from RGB and YCbCr files;
    // anything else would not fit the buffer.
    if (cinfo.output_width != width || cinfo.output_height != height ||
        cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        image.pixels.clear();
        image.status = JpegImage::NotRGB;
        return image;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.pixels.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    image.warnings = errors.standard.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    image.width = static_cast<unsigned int>(width);
    image.height = static_cast<unsigned int>(height);
    return image;
}
