// The buffer, the limits, reading files, and choosing a decoder.
#include "Internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn {
namespace Image {

namespace {
#if defined(_WIN32)
// Binary: the C runtime's text mode would turn CR LF into LF.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
#else
// Non-blocking, so that opening a FIFO without a writer does not wait.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif
} // namespace

Buffer::Buffer(Buffer&& other) noexcept : data_(other.data_), size_(other.size_)
{
    other.data_ = nullptr;
    other.size_ = 0;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

Buffer::~Buffer() { std::free(data_); }

bool Buffer::resize(size_t size)
{
    if (size == size_)
        return true;
    if (size == 0) {
        clear();
        return true;
    }
    void* grown = std::realloc(data_, size);
    if (!grown)
        return false;
    data_ = static_cast<uint8_t*>(grown);
    size_ = size;
    return true;
}

void Buffer::clear()
{
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

uint8_t* Buffer::release()
{
    uint8_t* out = data_;
    data_ = nullptr;
    size_ = 0;
    return out;
}

namespace detail {

void Reset(Decoded& out, Format format)
{
    out = Decoded{};
    out.format = format;
}

Result Fail(Decoded& out, Result result, const std::string& reason)
{
    out.data.clear();
    out.levels.clear();
    out.width = out.height = out.channels = 0;
    try {
        out.reason = reason;
    } catch (...) {
    }
    return result;
}

Result Allocate(Decoded& out, int64_t width, int64_t height, int channels, unsigned maxSide,
                size_t spare)
{
    if (width <= 0 || height <= 0)
        return Fail(out, Result::Malformed, "no pixels (" + std::to_string(width) + " x " +
                                                std::to_string(height) + ")");
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    if (w > kMaxPixels || h > kMaxPixels || w * h > kMaxPixels ||
        (maxSide != 0 && (w > maxSide || h > maxSide)))
        return Fail(out, Result::TooLarge, std::to_string(w) + " x " + std::to_string(h) +
                                               " is over the size limit");
    if (!out.data.resize(static_cast<size_t>(w * h * static_cast<uint64_t>(channels)) + spare))
        return Fail(out, Result::OutOfMemory, "out of memory for the pixels");
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.channels = channels;
    return Result::Ok;
}

bool HasSignature(Format format, const uint8_t* b, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    switch (format) {
    case Format::BMP: return size >= 2 && b[0] == 'B' && b[1] == 'M';
    case Format::PPM: return size >= 2 && b[0] == 'P' && (b[1] == '6' || b[1] == '3');
    case Format::JPEG: return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    case Format::PNG: return size >= 8 && std::memcmp(b, png, 8) == 0;
    case Format::DDS: return size >= 4 && std::memcmp(b, "DDS ", 4) == 0;
    case Format::TGA: {
        if (size < 18)
            return false;
        const int type = b[2], depth = b[16];
        const bool indexed = type == 1 || type == 3 || type == 9 || type == 11;
        const bool trueColour = type == 2 || type == 10;
        return indexed || (trueColour && (depth == 16 || depth == 24 || depth == 32));
    }
    case Format::Unknown: return Sniff(b, size) != Format::Unknown;
    }
    return false;
}

Result ReadFileAs(const char* fileName, Format format, Buffer& bytes, std::string& reason,
                  bool check)
{
    bytes.clear();
    if (!fileName) {
        reason = "no file name";
        return Result::CannotRead;
    }
    const int fd = ::open(fileName, kOpenFlags);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Result::CannotRead;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        return Result::CannotRead;
    }
    // The size the file system gives is only a hint: the bytes are counted as
    // they come, and growth stops at the limit.
    size_t capacity = 4096, size = 0;
    bool checked = !check;
    Result result = Result::Ok;
    for (;;) {
        if (size == capacity) {
            if (!checked) {
                checked = true;
                if (!HasSignature(format, bytes.data(), size)) {
                    result = Result::WrongFormat;
                    reason = format == Format::Unknown ? std::string("not an image format that is read here")
                                                     : std::string("not a ") + FormatName(format) + " file";
                    break;
                }
            }
            if (capacity >= kMaxFileBytes) {
                result = Result::TooLarge;
                reason = "file over " + std::to_string(kMaxFileBytes) + " bytes";
                break;
            }
            size_t next = capacity * 4;
            const uint64_t hint = static_cast<uint64_t>(info.st_size) + 1;
            if (hint > capacity && hint < next)
                next = static_cast<size_t>(hint);
            if (next > kMaxFileBytes)
                next = static_cast<size_t>(kMaxFileBytes);
            capacity = next;
        }
        if (bytes.size() < capacity && !bytes.resize(capacity)) {
            result = Result::OutOfMemory;
            reason = "out of memory for the file";
            break;
        }
        const ssize_t got = ::read(fd, bytes.data() + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result = Result::CannotRead;
            reason = std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        size += static_cast<size_t>(got);
    }
    ::close(fd);
    if (result == Result::Ok && !checked && !HasSignature(format, bytes.data(), size)) {
        result = Result::WrongFormat;
        reason = format == Format::Unknown ? std::string("not an image format that is read here")
                                                     : std::string("not a ") + FormatName(format) + " file";
    }
    if (result != Result::Ok && result != Result::WrongFormat) {
        bytes.clear();
        return result;
    }
    bytes.resize(size); // shrinking cannot fail to keep the bytes
    return result;
}

} // namespace detail

using namespace detail;

Format Sniff(const void* bytes, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (!b)
        return Format::Unknown;
    for (Format f : {Format::PNG, Format::JPEG, Format::DDS, Format::BMP, Format::PPM})
        if (HasSignature(f, b, size))
            return f;
    // TGA has no signature: a known image type and a colour-map type of 0 or
    // 1 make it likely enough.
    if (HasSignature(Format::TGA, b, size) && b[1] <= 1)
        return Format::TGA;
    return Format::Unknown;
}

const char* FormatName(Format format)
{
    switch (format) {
    case Format::BMP: return "BMP";
    case Format::TGA: return "TGA";
    case Format::PPM: return "PPM";
    case Format::JPEG: return "JPEG";
    case Format::PNG: return "PNG";
    case Format::DDS: return "DDS";
    case Format::Unknown: break;
    }
    return "unknown";
}

const char* Describe(Result result)
{
    switch (result) {
    case Result::Ok: return "decoded";
    case Result::CannotRead: return "cannot be read";
    case Result::WrongFormat: return "not in this format";
    case Result::Unsupported: return "a variant that is not read";
    case Result::Malformed: return "malformed";
    case Result::Truncated: return "truncated";
    case Result::TooLarge: return "too large";
    case Result::OutOfMemory: return "out of memory";
    }
    return "unknown result";
}

Result Decode(const void* bytes, size_t size, Decoded& out, const Options& options)
{
    switch (Sniff(bytes, size)) {
    case Format::BMP: return DecodeBMP(bytes, size, out);
    case Format::TGA: return DecodeTGA(bytes, size, out);
    case Format::PPM: return DecodePPM(bytes, size, out);
    case Format::JPEG: return DecodeJPEG(bytes, size, out, options);
    case Format::PNG: return DecodePNG(bytes, size, out, options);
    case Format::DDS: return DecodeDDS(bytes, size, out);
    case Format::Unknown: break;
    }
    Reset(out, Format::Unknown);
    return Fail(out, Result::WrongFormat, "not an image format that is read here");
}

Result ReadFile(const char* fileName, Buffer& bytes, std::string& reason)
{
    return ReadFileAs(fileName, Format::Unknown, bytes, reason, false);
}

namespace {

// Reads the file as `format` and decodes it; a file that does not start as
// the format does is handed to the decoder as far as it was read, so that
// the refusal is the decoder's own.
template <typename DecodeFn>
Result LoadAs(const char* fileName, Format format, Decoded& out, DecodeFn decode)
{
    Buffer bytes;
    std::string reason;
    const Result read = ReadFileAs(fileName, format, bytes, reason);
    if (read != Result::Ok && read != Result::WrongFormat) {
        Reset(out, format);
        return Fail(out, read, reason);
    }
    return decode(bytes.data(), bytes.size(), out);
}

} // namespace

Result LoadBMP(const char* fileName, Decoded& out)
{
    return LoadAs(fileName, Format::BMP, out,
                  [](const uint8_t* b, size_t s, Decoded& o) { return DecodeBMP(b, s, o); });
}

Result LoadTGA(const char* fileName, Decoded& out)
{
    return LoadAs(fileName, Format::TGA, out,
                  [](const uint8_t* b, size_t s, Decoded& o) { return DecodeTGA(b, s, o); });
}

Result LoadPPM(const char* fileName, Decoded& out)
{
    return LoadAs(fileName, Format::PPM, out,
                  [](const uint8_t* b, size_t s, Decoded& o) { return DecodePPM(b, s, o); });
}

Result LoadJPEG(const char* fileName, Decoded& out, const Options& options)
{
    return LoadAs(fileName, Format::JPEG, out, [&options](const uint8_t* b, size_t s, Decoded& o) {
        return DecodeJPEG(b, s, o, options);
    });
}

Result LoadPNG(const char* fileName, Decoded& out, const Options& options)
{
    return LoadAs(fileName, Format::PNG, out, [&options](const uint8_t* b, size_t s, Decoded& o) {
        return DecodePNG(b, s, o, options);
    });
}

Result Load(const char* fileName, Decoded& out, const Options& options)
{
    Buffer bytes;
    std::string reason;
    const Result read = ReadFileAs(fileName, Format::Unknown, bytes, reason);
    if (read != Result::Ok && read != Result::WrongFormat) {
        Reset(out, Format::Unknown);
        return Fail(out, read, reason);
    }
    return Decode(bytes.data(), bytes.size(), out, options);
}

} // namespace Image
} // namespace Vorn
