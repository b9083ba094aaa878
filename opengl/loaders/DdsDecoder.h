// DirectDraw Surface files holding DXT1, DXT3 or DXT5 blocks: the header
// read and the mipmap levels laid out, ready for glCompressedTexImage2D. The
// blocks themselves are not decoded.
//
// The levels are taken from a buffer of the header's linear size (times 2
// for DXT1, 4 for DXT3/5, when there is more than one level), as the file
// writers of the time sized it. Levels that do not fit in that buffer are
// left out; a level that fits the buffer but not the file makes the file
// Truncated. A mip-map count of 0 means one level.
#pragma once
#include "Image.h"

namespace Vorn {
namespace Decode {

struct DdsLevel {
    int width;
    int height;
    size_t offset; // from the start of the file
    size_t size;
};

struct DdsImage {
    unsigned int internalFormat = 0; // GL_COMPRESSED_RGBA_S3TC_DXT1/3/5_EXT
    unsigned int blockSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t linearSize = 0;
    uint32_t mipMapCount = 0;
    std::vector<DdsLevel> levels;
};

// WrongFormat: no "DDS " magic or no whole descriptor. Unsupported: another
// FourCC. Truncated: no level fits the buffer, or the file ends inside one.
// `out` keeps what was read so far (linearSize is known once the FourCC is).
Result ParseDDS(const uint8_t* bytes, size_t size, DdsImage& out);

} // namespace Decode
} // namespace Vorn
