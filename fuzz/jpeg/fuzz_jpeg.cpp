// Any bytes through the JPEG decoder that Load_JPEG uses.
#include "JpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    // Sides up to 65535 are legal; the pixel cap keeps a lying header from
    // asking the fuzzer for gigabytes.
    JpegImage image = DecodeJpeg(file, 1 << 22);
    std::fclose(file);
    if (image.status == JpegImage::Decoded &&
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3)
        __builtin_trap();
    return 0;
}
