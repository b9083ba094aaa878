// pngDecode against libpng itself, given the transforms the decoder is
// defined by (palette and grey to RGB, tRNS to alpha, 16 bits scaled, alpha
// dropped for PNG_SOLID, gamma for the display): the same bytes, or the
// same refusal, on every kind of file, row filter, chunk split and damage.
#include "PngFixture.h"
#include "PngReference.h"

#include <GL/glpng.h>
#include <VornTest/GL.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using VornTest::EncodePng;
using VornTest::PngRecipe;

namespace {

using Bytes = std::vector<unsigned char>;

// Decodes with both and compares; the description names the case.
void ExpectSameAsLibpng(const Bytes& bytes, int trans, const std::string& what)
{
    const VornTest::PngReference want =
        VornTest::DecodeWithLibpng(bytes.data(), bytes.size(), trans == PNG_SOLID);
    pngImage got;
    const int ok = pngDecode(bytes.data(), bytes.size(), trans, 0, &got);
    ASSERT_EQ(ok != 0, want.ok) << what << (ok ? "" : std::string(": ") + pngLastReason());
    if (!ok)
        return;
    EXPECT_EQ(got.Width, want.width) << what;
    EXPECT_EQ(got.Height, want.height) << what;
    ASSERT_EQ(got.Components, want.components) << what;
    const Bytes pixels(got.Data, got.Data + want.pixels.size());
    if (pixels != want.pixels) {
        size_t i = 0;
        while (pixels[i] == want.pixels[i])
            ++i;
        ADD_FAILURE() << what << ": byte " << i << " is " << int(pixels[i]) << ", libpng gives "
                      << int(want.pixels[i]);
    }
    pngFree(&got);
}

unsigned Mix(unsigned x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

// Samples with runs and gradients as well as noise, so every filter has
// work and each sample's whole range shows up.
PngRecipe Picture(unsigned w, unsigned h, int colorType, int depth, unsigned seed)
{
    PngRecipe r;
    r.width = w;
    r.height = h;
    r.colorType = colorType;
    r.depth = depth;
    const unsigned channels = static_cast<unsigned>(VornTest::Channels(colorType));
    const unsigned top = (1u << depth) - 1;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned c = 0; c < channels; ++c) {
                const unsigned n = Mix(seed * 7919 + (y * w + x) * channels + c);
                unsigned v;
                switch ((x / 5 + y) % 3) {
                case 0: v = n; break;                                            // noise
                case 1: v = (x * 37 + y * 11 + c * 50) * (top / 255 + 1); break; // gradient
                default: v = (y % 2) ? top : 0; break;                           // flat run
                }
                r.samples.push_back(v & top);
            }
    return r;
}

struct Kind {
    int colorType;
    int depth;
};

const Kind kKinds[] = {
    {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},      {PNG_COLOR_TYPE_GRAY, 4},
    {PNG_COLOR_TYPE_GRAY, 8},        {PNG_COLOR_TYPE_GRAY, 16},     {PNG_COLOR_TYPE_RGB, 8},
    {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_PALETTE, 1},   {PNG_COLOR_TYPE_PALETTE, 2},
    {PNG_COLOR_TYPE_PALETTE, 4},     {PNG_COLOR_TYPE_PALETTE, 8},   {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

const struct {
    const char* name;
    int mask;
} kFilters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                {"avg", PNG_FILTER_AVG},   {"paeth", PNG_FILTER_PAETH}, {"any", PNG_ALL_FILTERS}};

// A palette one entry short of the depth's indices at most (11 entries):
// indices run past it (black, opaque).
void AddPalette(PngRecipe& r, bool withTrns)
{
    const int count = r.depth >= 4 ? 11 : (1 << r.depth) - 1;
    for (int i = 0; i < count; ++i)
        r.palette.push_back({png_byte(i * 23), png_byte(255 - i * 20), png_byte(i * i)});
    if (withTrns) {
        r.paletteAlpha = {0, 40, 255, 128, 7};
        r.paletteAlpha.resize(std::min<size_t>(r.paletteAlpha.size(), size_t(count)));
    }
}

void AddTransColour(PngRecipe& r)
{
    // The colour of the first pixel, so that some pixels match it.
    r.hasTransColor = true;
    if (r.colorType == PNG_COLOR_TYPE_GRAY) {
        r.transColor.gray = png_uint_16(r.samples[0]);
    } else {
        r.transColor.red = png_uint_16(r.samples[0]);
        r.transColor.green = png_uint_16(r.samples[1]);
        r.transColor.blue = png_uint_16(r.samples[2]);
    }
}

std::string Describe(const PngRecipe& r, const char* filter, int trans, const char* extra)
{
    std::ostringstream s;
    s << "type " << r.colorType << " depth " << r.depth << " " << r.width << "x" << r.height
      << " filter " << filter << (r.interlace ? " interlaced" : "")
      << (trans == PNG_SOLID ? " solid" : " alpha")
      << (r.hasTransColor || !r.paletteAlpha.empty() ? " tRNS" : "") << " gamma " << r.gamma
      << (r.srgb ? " sRGB" : "") << " " << extra;
    return s.str();
}

TEST(DecodePngAgainstLibpng, EveryKindFilterTransparencyAndInterlace)
{
    VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
    unsigned seed = 1;
    for (const Kind& kind : kKinds)
        for (const auto& filter : kFilters)
            for (bool transparent : {false, true})
                for (unsigned width : {1u, 7u, 37u})
                    for (bool interlaced : {false, true}) {
                        PngRecipe r = Picture(width, 9, kind.colorType, kind.depth, ++seed);
                        r.interlace = interlaced;
                        if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
                            AddPalette(r, transparent);
                        else if (transparent && !(kind.colorType & PNG_COLOR_MASK_ALPHA))
                            AddTransColour(r);
                        else if (transparent)
                            continue; // alpha files carry no tRNS
                        r.filters = filter.mask;
                        const Bytes bytes = EncodePng(r);
                        for (int trans : {PNG_ALPHA, PNG_SOLID})
                            ExpectSameAsLibpng(bytes, trans, Describe(r, filter.name, trans, ""));
                    }
}

TEST(DecodePngAgainstLibpng, GammaChunksAndViewingGamma)
{
    const struct {
        double gamma;
        bool srgb;
    } chunks[] = {{1 / 2.2, false}, {0.5, false}, {1.0, false}, {0.3, false},
                  {0.46, false},    {0, true},    {2.5, false}};
    for (const char* viewing : {static_cast<const char*>(nullptr), "1.5", "2.2", "0.9"}) {
        if (viewing)
            VornTest::SetEnvironment("VIEWING_GAMMA", viewing);
        else
            VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
        for (const auto& chunk : chunks)
            for (const Kind& kind : kKinds)
                for (const auto& filter : kFilters) {
                    PngRecipe r = Picture(23, 4, kind.colorType, kind.depth, 99);
                    r.filters = filter.mask;
                    if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
                        AddPalette(r, true);
                    else if (!(kind.colorType & PNG_COLOR_MASK_ALPHA))
                        AddTransColour(r);
                    r.gamma = chunk.gamma;
                    r.srgb = chunk.srgb;
                    const Bytes bytes = EncodePng(r);
                    for (int trans : {PNG_ALPHA, PNG_SOLID})
                        ExpectSameAsLibpng(bytes, trans,
                                           Describe(r, filter.name, trans,
                                                    viewing ? viewing : "no VIEWING_GAMMA"));
                }
    }
    VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
}

// ---- the image data rewritten: chunks split and damaged ----

uint32_t Big32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    const uint32_t n = static_cast<uint32_t>(data.size());
    const unsigned char length[4] = {png_byte(n >> 24), png_byte(n >> 16), png_byte(n >> 8),
                                     png_byte(n)};
    out.insert(out.end(), length, length + 4);
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc =
        static_cast<uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from)));
    const unsigned char c[4] = {png_byte(crc >> 24), png_byte(crc >> 16), png_byte(crc >> 8),
                                png_byte(crc)};
    out.insert(out.end(), c, c + 4);
}

// The file with its zlib stream rewritten by `change` and cut into IDAT
// chunks of `split` bytes (0: one chunk); `after` comes after the last IDAT
// (IEND by default).
Bytes Rewrite(const Bytes& file, const std::function<void(Bytes&)>& change, size_t split,
              bool iend = true)
{
    Bytes head, stream;
    size_t pos = 8;
    head.assign(file.begin(), file.begin() + 8);
    while (pos + 12 <= file.size()) {
        const uint32_t n = Big32(&file[pos]);
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        if (type == "IDAT")
            stream.insert(stream.end(), file.begin() + long(pos) + 8,
                          file.begin() + long(pos) + 8 + n);
        else if (type != "IEND")
            head.insert(head.end(), file.begin() + long(pos), file.begin() + long(pos) + 12 + n);
        pos += 12 + n;
    }
    change(stream);
    Bytes out = head;
    const size_t step = split ? split : stream.size();
    for (size_t at = 0; at < stream.size(); at += step)
        PutChunk(out, "IDAT",
                 Bytes(stream.begin() + long(at),
                       stream.begin() + long(std::min(stream.size(), at + step))));
    if (iend)
        PutChunk(out, "IEND", {});
    return out;
}

// The zlib stream of these rows (filter bytes included) as they stand.
Bytes Deflate(const Bytes& rows)
{
    uLongf n = compressBound(static_cast<uLong>(rows.size()));
    Bytes out(n);
    compress2(out.data(), &n, rows.data(), static_cast<uLong>(rows.size()), 6);
    out.resize(n);
    return out;
}

Bytes Inflate(const Bytes& stream, size_t size)
{
    Bytes out(size);
    uLongf n = static_cast<uLongf>(size);
    uncompress(out.data(), &n, stream.data(), static_cast<uLong>(stream.size()));
    out.resize(n);
    return out;
}

TEST(DecodePngAgainstLibpng, SplitAndDamagedImageData)
{
    VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
    PngRecipe r = Picture(37, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, 5);
    r.filters = PNG_ALL_FILTERS;
    const Bytes good = EncodePng(r);
    const size_t rowsSize = (37 * 4 + 1) * 9;

    // Rows edited before they are deflated again.
    auto rows = [&](const std::function<void(Bytes&)>& edit) {
        return [&, edit](Bytes& stream) {
            Bytes raw = Inflate(stream, rowsSize + 64);
            edit(raw);
            stream = Deflate(raw);
        };
    };
    auto none = [](Bytes&) {};

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"one chunk", Rewrite(good, none, 0)},
        {"chunks of 7 bytes", Rewrite(good, none, 7)},
        {"chunks of 1 byte", Rewrite(good, none, 1)},
        {"no IEND", Rewrite(good, none, 50, false)},
        {"Adler-32 off", Rewrite(
                             good, [](Bytes& s) { s.back() ^= 1; }, 0)},
        {"Adler-32 missing", Rewrite(
                                 good, [](Bytes& s) { s.resize(s.size() - 4); }, 0)},
        {"stream cut short", Rewrite(
                                 good, [](Bytes& s) { s.resize(s.size() / 2); }, 0)},
        {"stream damaged", Rewrite(
                               good, [](Bytes& s) { s[s.size() / 2] ^= 0x5A; }, 0)},
        {"zlib header damaged", Rewrite(
                                    good, [](Bytes& s) { s[0] = 0x79; }, 0)},
        {"bad filter type", Rewrite(good, rows([](Bytes& raw) { raw[3 * (37 * 4 + 1)] = 5; }), 0)},
        {"a row short",
         Rewrite(good, rows([](Bytes& raw) { raw.resize(raw.size() - 37 * 4 - 1); }), 0)},
        {"a byte short", Rewrite(good, rows([](Bytes& raw) { raw.pop_back(); }), 0)},
        {"data past the last row",
         Rewrite(good, rows([](Bytes& raw) { raw.insert(raw.end(), 500, 3); }), 0)},
    };
    for (const auto& c : cases)
        for (int trans : {PNG_ALPHA, PNG_SOLID})
            ExpectSameAsLibpng(c.file, trans, c.name);

    // A CRC off in any of the chunks, and a file cut anywhere.
    const Bytes split = Rewrite(good, none, 64);
    for (size_t pos = 8; pos + 12 <= split.size();) {
        const uint32_t n = Big32(&split[pos]);
        Bytes bad = split;
        bad[pos + 8 + n] ^= 0x80;
        ExpectSameAsLibpng(bad, PNG_ALPHA,
                           "CRC off in the chunk at " + std::to_string(pos) + " (" +
                               std::string(reinterpret_cast<const char*>(&split[pos + 4]), 4) +
                               ")");
        pos += 12 + n;
    }
    for (size_t cut = 0; cut < split.size(); cut += 3)
        ExpectSameAsLibpng(Bytes(split.begin(), split.begin() + long(cut)), PNG_ALPHA,
                           "cut to " + std::to_string(cut) + " bytes");
}

} // namespace
