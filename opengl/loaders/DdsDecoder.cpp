#include "DdsDecoder.h"

namespace Vorn {
namespace Decode {
namespace {

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr size_t kHeaderSize = 128;

} // namespace

Result ParseDDS(const uint8_t* bytes, size_t size, DdsImage& out)
{
    out = DdsImage{};
    if (!bytes || size < 4 || bytes[0] != 'D' || bytes[1] != 'D' || bytes[2] != 'S' || bytes[3] != ' ')
        return Result::WrongFormat;
    if (size < kHeaderSize)
        return Result::WrongFormat;
    out.height = u32(bytes + 12);
    out.width = u32(bytes + 16);
    out.linearSize = u32(bytes + 20);
    out.mipMapCount = u32(bytes + 28);

    uint64_t factor;
    switch (u32(bytes + 84)) {
    case 0x31545844: out.internalFormat = 0x83F1; out.blockSize = 8; factor = 2; break;  // DXT1
    case 0x33545844: out.internalFormat = 0x83F2; out.blockSize = 16; factor = 4; break; // DXT3
    case 0x35545844: out.internalFormat = 0x83F3; out.blockSize = 16; factor = 4; break; // DXT5
    default: return Result::Unsupported;
    }

    const uint64_t count = out.mipMapCount ? out.mipMapCount : 1;
    const uint64_t buffer = uint64_t(out.linearSize) * (count > 1 ? factor : 1);
    const uint64_t available = size - kHeaderSize;
    uint64_t w = out.width, h = out.height, offset = 0;
    for (uint64_t level = 0; level < count; ++level) {
        if (w == 0)
            w = 1;
        if (h == 0)
            h = 1;
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
            return Result::Malformed; // no GL size
        const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4); // < 2^60
        // Past the buffer (or past anything a file could hold): the levels stop here.
        if (blocks > buffer / out.blockSize || offset + blocks * out.blockSize > buffer)
            break;
        const uint64_t levelSize = blocks * out.blockSize;
        if (offset + levelSize > available)
            return Result::Truncated;
        out.levels.push_back({static_cast<int>(w), static_cast<int>(h),
                              static_cast<size_t>(kHeaderSize + offset), static_cast<size_t>(levelSize)});
        offset += levelSize;
        w /= 2;
        h /= 2;
    }
    return out.levels.empty() ? Result::Truncated : Result::Ok;
}

} // namespace Decode
} // namespace Vorn
