// Any bytes through the PNG decoder, alpha kept and dropped, gamma on. A file
// it decodes must decode to the same bytes through libpng alone (our rows
// take their own path for most files).
#include "Check.h"

#include "PngReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool dropAlpha : {false, true}) {
        Vorn::Image::Options options;
        options.dropAlpha = dropAlpha;
        options.gamma = true;
        Vorn::Image::Decoded image;
        const Vorn::Image::Result result = Vorn::Image::DecodePNG(data, size, image, options);
        CheckPixels(result, image, dropAlpha ? 3 : 0);
        if (result != Vorn::Image::Result::Ok)
            continue;
        const VornTest::PngReference want = VornTest::DecodeWithLibpng(data, size, dropAlpha);
        if (!want.ok || want.width != unsigned(image.width) || want.height != unsigned(image.height) ||
            want.components != unsigned(image.channels) || want.pixels.size() != image.data.size() ||
            std::memcmp(want.pixels.data(), image.data.data(), image.data.size()) != 0)
            std::abort();
    }
    return 0;
}
