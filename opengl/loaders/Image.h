// What every image decoder shares: the pixel record, the outcome, the size
// limit, and reading a whole file. No GL here: decoders run without a context
// (tests, fuzzers, benchmarks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn {
namespace Decode {

enum class Result {
    Ok,
    WrongFormat,  // not this format at all (magic, FourCC)
    Unsupported,  // a variant this decoder does not read
    Malformed,    // header values that cannot describe an image
    Truncated,    // the data ends before the image does
    TooLarge,     // more pixels than kMaxPixels
    OutOfMemory,
};

// Pixels packed row after row, first decoded row first, `channels` bytes each.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> data;
};

// 8192 x 8192: beyond what the GL cards we target take as one texture, and
// keeps a lying header from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// Sizes the pixel buffer; false (with `result` set) when the size is refused
// or cannot be allocated.
bool Allocate(Pixels& pixels, int64_t width, int64_t height, int channels, Result& result);

// The whole file; false when it cannot be opened or read.
bool ReadFileBytes(const char* fileName, std::vector<uint8_t>& bytes);

// A message text with the file name in place of its "%s".
std::string WithFileName(const char* text, const char* fileName);

} // namespace Decode
} // namespace Vorn
