// Any bytes as a PPM file: the decoder must stay inside the input and, on
// success, deliver exactly width x height RGB pixels.
#include "PpmDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorn::Decode::Pixels pixels;
    if (Vorn::Decode::DecodePPM(data, size, pixels) == Vorn::Decode::Result::Ok &&
        pixels.data.size() != size_t(pixels.width) * size_t(pixels.height) * 3)
        std::abort();
    return 0;
}
