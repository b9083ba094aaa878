#include "Image.h"

#include <cstdio>
#include <new>

namespace Vorn {
namespace Decode {

bool Allocate(Pixels& pixels, int64_t width, int64_t height, int channels, Result& result)
{
    if (width <= 0 || height <= 0) {
        result = Result::Malformed;
        return false;
    }
    if (static_cast<uint64_t>(width) > kMaxPixels || static_cast<uint64_t>(height) > kMaxPixels ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) {
        result = Result::TooLarge;
        return false;
    }
    try {
        pixels.data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) *
                           static_cast<size_t>(channels));
    } catch (const std::bad_alloc&) {
        result = Result::OutOfMemory;
        return false;
    }
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.channels = channels;
    return true;
}

bool ReadFileBytes(const char* fileName, std::vector<uint8_t>& bytes)
{
    if (!fileName)
        return false;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok) {
        // A file that shrank meanwhile keeps what was read.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return ok;
}

std::string WithFileName(const char* text, const char* fileName)
{
    std::string out(text);
    size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, fileName ? fileName : "(null)");
    return out;
}

} // namespace Decode
} // namespace Vorn
