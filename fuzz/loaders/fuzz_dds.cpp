// Any bytes as a DDS file: every level the parser hands on must lie inside the
// file and have the size its dimensions need.
#include "DdsDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorn::Decode::DdsImage image;
    if (Vorn::Decode::ParseDDS(data, size, image) != Vorn::Decode::Result::Ok)
        return 0;
    uint64_t expectedOffset = 128;
    for (const auto& level : image.levels) {
        const uint64_t blocks = (uint64_t(level.width) + 3) / 4 * ((uint64_t(level.height) + 3) / 4);
        if (level.width < 1 || level.height < 1 || level.offset != expectedOffset ||
            level.size != blocks * image.blockSize || level.offset > size || size - level.offset < level.size)
            std::abort();
        // Touch the bytes GL would read.
        volatile uint8_t sink = data[level.offset] ^ data[level.offset + level.size - 1];
        (void)sink;
        expectedOffset += level.size;
    }
    return 0;
}
