#include "PpmDecoder.h"

#include <cstring>

namespace Vorn {
namespace Decode {
namespace {

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    bool atEnd() const { return at >= size; }
    uint8_t peek() const { return bytes[at]; }
};

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Up to the next digit, over comments ("#" to the end of the line) and
// anything else; false at the end of the data.
bool skipToNumber(Reader& r)
{
    while (!r.atEnd()) {
        const uint8_t c = r.peek();
        if (isDigit(c))
            return true;
        ++r.at;
        if (c == '#') {
            while (!r.atEnd() && r.peek() != '\n')
                ++r.at;
            if (r.atEnd())
                return false;
            ++r.at; // the line feed
        }
    }
    return false;
}

void skipSpaces(Reader& r)
{
    while (!r.atEnd() && isSpace(r.peek()))
        ++r.at;
}

// An unsigned decimal. Its low bits stay exact however long it is; `huge`
// says it went past 32 bits.
bool readNumber(Reader& r, uint64_t& value, bool* huge = nullptr)
{
    if (r.atEnd() || !isDigit(r.peek()))
        return false;
    value = 0;
    bool over = false;
    while (!r.atEnd() && isDigit(r.peek())) {
        value = value * 10 + (r.peek() - '0');
        over = over || value > 0xFFFFFFFFu;
        ++r.at;
    }
    if (huge)
        *huge = over;
    return true;
}

} // namespace

Result DecodePPM(const uint8_t* bytes, size_t size, Pixels& out)
{
    if (!bytes || size < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '3'))
        return Result::WrongFormat;
    const bool binary = bytes[1] == '6';
    Reader r{bytes, size, 2};

    uint64_t width = 0, height = 0, maximum = 0;
    bool hugeWidth = false, hugeHeight = false;
    if (!skipToNumber(r) || !readNumber(r, width, &hugeWidth))
        return Result::Malformed;
    skipSpaces(r);
    if (!readNumber(r, height, &hugeHeight))
        return Result::Malformed;
    if (hugeWidth || hugeHeight)
        return Result::TooLarge;
    skipSpaces(r);
    if (!skipToNumber(r) || !readNumber(r, maximum))
        return Result::Malformed;
    if (!r.atEnd())
        ++r.at; // the one whitespace character that ends the header

    // Every ASCII sample takes at least one byte: a longer claim cannot be met.
    if (!binary && width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels &&
        width * height * 3 > size - r.at)
        return Result::Truncated;

    Result result = Result::Ok;
    if (!Allocate(out, static_cast<int64_t>(width), static_cast<int64_t>(height), 3, result))
        return result;

    uint8_t* o = out.data.data();
    const size_t samples = out.data.size();
    if (binary) {
        // Samples the file lacks are white.
        const size_t present = size - r.at < samples ? size - r.at : samples;
        if (present > 0)
            std::memcpy(o, bytes + r.at, present);
        if (present < samples)
            std::memset(o + present, 255, samples - present);
        return Result::Ok;
    }
    for (size_t i = 0; i < samples; ++i) {
        skipSpaces(r);
        uint64_t sample = 0;
        if (!readNumber(r, sample))
            return Result::Truncated;
        o[i] = static_cast<uint8_t>(sample & 0xFF);
    }
    return Result::Ok;
}

} // namespace Decode
} // namespace Vorn
