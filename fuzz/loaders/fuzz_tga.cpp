// Any bytes as a TGA file: the decoder must stay inside both buffers and, on
// success, deliver exactly width x height RGBA pixels.
#include "TgaDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorn::Decode::Pixels pixels;
    if (Vorn::Decode::DecodeTGA(data, size, pixels) == Vorn::Decode::Result::Ok &&
        pixels.data.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
        std::abort();
    return 0;
}
