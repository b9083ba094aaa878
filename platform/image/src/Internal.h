// What the decoders share inside the library.
#pragma once
#include <Vorn/Image.h>

#include <cstdint>

namespace Vorn {
namespace Image {
namespace detail {

// Empties `out` (keeping nothing of an earlier image) and sets its format.
void Reset(Decoded& out, Format format);

// Records the refusal: data freed, reason kept; returns `result`.
Result Fail(Decoded& out, Result result, const std::string& reason);

// Checks the size against the limits and sizes data (contents undefined: the
// caller writes every byte), `spare` bytes more for the caller's own use
// until it sizes data down. On refusal `out` is failed and the result given.
Result Allocate(Decoded& out, int64_t width, int64_t height, int channels,
                unsigned maxSide = 0, size_t spare = 0);

// Whether the bytes begin as `format` does (TGA: a header TGA decoding reads;
// Unknown: any format read here).
bool HasSignature(Format format, const uint8_t* bytes, size_t size);

// Reads a regular file; with `format` given, stops after the first bytes
// when they do not start as that format does (WrongFormat, the bytes read so
// far kept so that the decoder can say what is wrong with them).
Result ReadFileAs(const char* fileName, Format format, Buffer& bytes, std::string& reason,
                  bool check = true);

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Big-endian, as PNG stores its lengths and checksums.
inline uint32_t BE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace detail
} // namespace Image
} // namespace Vorn
