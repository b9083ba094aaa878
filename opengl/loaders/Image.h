// What every image decoder shares: the pixel record, the outcome, the size
// limit, and reading a whole file. No GL here: decoders run without a context
// (tests, fuzzers, benchmarks).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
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

// Leaves elements that get no value uninitialised: a decoder sizes its output
// and then writes every byte, so zero-filling it first is wasted time.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() noexcept = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Decoded bytes: resize leaves new bytes as they are.
using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// Compared with plain byte vectors, such as expected pixels.
inline bool operator==(const ByteBuffer& a, const std::vector<uint8_t>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
inline bool operator==(const std::vector<uint8_t>& a, const ByteBuffer& b) { return b == a; }
inline bool operator!=(const ByteBuffer& a, const std::vector<uint8_t>& b) { return !(a == b); }
inline bool operator!=(const std::vector<uint8_t>& a, const ByteBuffer& b) { return !(b == a); }

// Pixels packed row after row, first decoded row first, `channels` bytes each.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    ByteBuffer data; // every byte written by the decoder that sized it
};

// 8192 x 8192: beyond what the GL cards we target take as one texture, and
// keeps a lying header from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// Sizes the pixel buffer, contents undefined (the caller writes every byte);
// false (with `result` set) when the size is refused
// or cannot be allocated.
bool Allocate(Pixels& pixels, int64_t width, int64_t height, int channels, Result& result);

// The whole file; false when it cannot be opened or read.
bool ReadFileBytes(const char* fileName, std::vector<uint8_t>& bytes);

// A message text with the file name in place of its "%s".
std::string WithFileName(const char* text, const char* fileName);

} // namespace Decode
} // namespace Vorn
