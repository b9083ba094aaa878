// The PNG decoder alone: what each kind of file becomes, and what bad bytes
// become.
#include "PngFixture.h"

#include <GL/glpng.h>
#include <VornTest/GL.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using VornTest::EncodePng;
using VornTest::PngRecipe;

namespace {

using Rgba = std::array<int, 4>; // alpha -1: the result has no alpha channel

// One parameter of the Decode suite: the file to make, the transparency mode, the expected
// component count and the expected pixels.
struct DecodeCase {
    const char* name;
    PngRecipe recipe;
    int trans;
    unsigned components;
    std::vector<Rgba> pixels; // expected, top row first
};

// Sets only the size, colour type, depth and samples. Every other PngRecipe field keeps its
// default: no palette, tRNS, gamma, interlacing or filter settings.
PngRecipe Recipe(unsigned w, unsigned h, int colorType, int depth, std::vector<unsigned> samples)
{
    PngRecipe s;
    s.width = w;
    s.height = h;
    s.colorType = colorType;
    s.depth = depth;
    s.samples = std::move(samples);
    return s;
}

std::vector<DecodeCase> Cases()
{
    std::vector<DecodeCase> cases;
    cases.push_back({"rgb8", Recipe(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 210, 220}),
                     PNG_ALPHA, 3, {{10, 20, 30, -1}, {200, 210, 220, -1}}});
    cases.push_back({"rgba8 keeps alpha",
                     Recipe(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 0, 250, 251, 252, 128}),
                     PNG_ALPHA, 4, {{1, 2, 3, 0}, {250, 251, 252, 128}}});
    cases.push_back({"rgba8 solid drops alpha",
                     Recipe(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 0, 250, 251, 252, 128}),
                     PNG_SOLID, 3, {{1, 2, 3, -1}, {250, 251, 252, -1}}});
    // Each 16-bit value repeats one byte, so scaling by 255 / 65535 gives that byte exactly; for
    // example 0x8080 = 32896 becomes 128.
    cases.push_back({"rgb16 scaled to 8 bits",
                     Recipe(2, 1, PNG_COLOR_TYPE_RGB, 16,
                            {0xFFFF, 0x0000, 0x8080, 0x0101, 0xFEFE, 0x4040}),
                     PNG_ALPHA, 3, {{255, 0, 128, -1}, {1, 254, 64, -1}}});
    cases.push_back({"grey1 scaled", Recipe(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0, 1, 0}), PNG_ALPHA, 3,
                     {{0, 0, 0, -1}, {255, 255, 255, -1}, {0, 0, 0, -1}}});
    // Two-bit greys are spread over 0..255 in steps of 85 (1 becomes 85, 2 becomes 170). The
    // four-bit case below uses steps of 17 (5 becomes 85, 15 becomes 255).
    cases.push_back({"grey2 scaled", Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 2, {1, 2}), PNG_ALPHA, 3,
                     {{85, 85, 85, -1}, {170, 170, 170, -1}}});
    cases.push_back({"grey4 scaled", Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 4, {5, 15}), PNG_ALPHA, 3,
                     {{85, 85, 85, -1}, {255, 255, 255, -1}}});
    cases.push_back({"grey16", Recipe(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x8080}), PNG_ALPHA, 3,
                     {{128, 128, 128, -1}}});
    // The grey value is copied into R, G and B, and its alpha is kept.
    cases.push_back({"grey alpha", Recipe(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {40, 7, 90, 255}),
                     PNG_ALPHA, 4, {{40, 40, 40, 7}, {90, 90, 90, 255}}});
    {
        // The indices 2, 0 and 1 are packed two to a byte by EncodePng, high nibble first, and
        // each one picks its palette entry.
        DecodeCase c{"palette 4-bit", Recipe(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {2, 0, 1}), PNG_ALPHA,
                     3, {{7, 8, 9, -1}, {255, 0, 0, -1}, {0, 0, 255, -1}}};
        c.recipe.palette = {{255, 0, 0}, {0, 0, 255}, {7, 8, 9}};
        cases.push_back(c);
    }
    {
        // tRNS shorter than the palette: the entries it does not reach are opaque.
        DecodeCase c{"palette with tRNS", Recipe(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}),
                     PNG_ALPHA, 4, {{255, 0, 0, 0}, {0, 255, 0, 100}, {0, 0, 255, 255}}};
        c.recipe.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        c.recipe.paletteAlpha = {0, 100};
        cases.push_back(c);
        // Reuses the same file with PNG_SOLID: the tRNS alpha is dropped and only 3 components
        // remain.
        c.name = "palette with tRNS, solid";
        c.trans = PNG_SOLID;
        c.components = 3;
        c.pixels = {{255, 0, 0, -1}, {0, 255, 0, -1}, {0, 0, 255, -1}};
        cases.push_back(c);
    }
    {
        // Only pixels exactly equal to the tRNS grey value of 7 become transparent; the value 8
        // stays at 255.
        DecodeCase c{"grey with tRNS", Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}), PNG_ALPHA, 4,
                     {{7, 7, 7, 0}, {8, 8, 8, 255}}};
        c.recipe.hasTransColor = true;
        c.recipe.transColor.gray = 7;
        cases.push_back(c);
    }
    {
        // Pixel (1, 2, 4) differs from the tRNS colour only in blue and stays opaque, so all three
        // channels must match for a pixel to become transparent.
        DecodeCase c{"rgb with tRNS", Recipe(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}),
                     PNG_ALPHA, 4, {{1, 2, 3, 0}, {1, 2, 4, 255}}};
        c.recipe.hasTransColor = true;
        c.recipe.transColor.red = 1;
        c.recipe.transColor.green = 2;
        c.recipe.transColor.blue = 3;
        cases.push_back(c);
    }
    return cases;
}

// gtest uses this to print a parameter as its name instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ExpandsToEightBitRgbOrRgba)
{
    const DecodeCase& c = GetParam();
    auto bytes = EncodePng(c.recipe);
    pngImage image;
    ASSERT_EQ(pngDecode(bytes.data(), bytes.size(), c.trans, 0, &image), 1);
    EXPECT_EQ(image.Width, c.recipe.width);
    EXPECT_EQ(image.Height, c.recipe.height);
    // Depth is compared with the file's bit depth, not 8, even though the data is expanded to 8
    // bits.
    EXPECT_EQ(image.Depth, static_cast<unsigned>(c.recipe.depth));
    ASSERT_EQ(image.Components, c.components);
    ASSERT_EQ(c.pixels.size(), static_cast<size_t>(image.Width) * image.Height);
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        const unsigned char* p = image.Data + i * image.Components;
        Rgba got{p[0], p[1], p[2], image.Components == 4 ? p[3] : -1};
        EXPECT_EQ(got, c.pixels[i]) << "pixel " << i;
    }
    pngFree(&image);
    // pngFree must reset Data to null.
    EXPECT_EQ(image.Data, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Decode, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                             // Test names may hold only letters, digits and '_', so "rgba8 keeps
                             // alpha" becomes rgba8_keeps_alpha.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(DecodePng, InterlacedGivesTheSamePixelsAsProgressive)
{
    // 9 x 7 is not a multiple of 8, so several Adam7 passes cover partial blocks.
    PngRecipe recipe = Recipe(9, 7, PNG_COLOR_TYPE_RGBA, 8, {});
    for (unsigned i = 0; i < 9 * 7 * 4; ++i)
        recipe.samples.push_back((i * 37 + 11) % 256);
    auto plain = EncodePng(recipe);
    recipe.interlace = true;
    auto interlaced = EncodePng(recipe);
    // Makes sure the interlace flag really changed the encoded file.
    ASSERT_NE(plain, interlaced);
    pngImage a, b;
    ASSERT_EQ(pngDecode(plain.data(), plain.size(), PNG_ALPHA, 0, &a), 1);
    ASSERT_EQ(pngDecode(interlaced.data(), interlaced.size(), PNG_ALPHA, 0, &b), 1);
    std::vector<unsigned char> pa(a.Data, a.Data + 9 * 7 * 4), pb(b.Data, b.Data + 9 * 7 * 4);
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(pa, std::vector<unsigned char>(recipe.samples.begin(), recipe.samples.end()));
    pngFree(&a);
    pngFree(&b);
}

// Every prefix and a set of damaged copies of a good file fail cleanly or
// decode; none reads outside its buffer (the sanitizer build watches that).
TEST(DecodePng, BadBytesFailWithAZeroedImage)
{
    PngRecipe recipe = Recipe(5, 4, PNG_COLOR_TYPE_RGB, 8, {});
    // The samples i * 4 go up to 236, so they fit in a byte.
    for (unsigned i = 0; i < 5 * 4 * 3; ++i)
        recipe.samples.push_back(i * 4);
    const auto good = EncodePng(recipe);

    struct Bad {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Bad> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"signature only", std::vector<unsigned char>(good.begin(), good.begin() + 8)});
    bad.push_back({"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}});
    bad.push_back({"cut in the middle of the data",
                   std::vector<unsigned char>(good.begin(), good.end() - 20)});
    {
        auto b = good;
        b[16] = b[17] = b[18] = b[19] = 0; // IHDR width

        bad.push_back({"zero width", b});
    }
    {
        auto b = good;
        b[29] ^= 0xFF; // IHDR CRC
        bad.push_back({"IHDR checksum", b});
    }
    {
        auto b = good;
        b[b.size() - 20] ^= 0x55; // inside the compressed data
        bad.push_back({"damaged data", b});
    }
    for (const Bad& b : bad) {
        pngImage image;
        // Width is preset to 77 so that the later check for 0 shows that a failed decode clears
        // the image.
        image.Width = 77;
        EXPECT_EQ(pngDecode(b.bytes.data(), b.bytes.size(), PNG_ALPHA, 0, &image), 0) << b.name;
        EXPECT_EQ(image.Data, nullptr) << b.name;
        EXPECT_EQ(image.Width, 0u) << b.name;
    }
    // Cut anywhere before the end of the image data: refused. Only the
    // closing IEND chunk may be missing, the pixels being all there.
    const size_t iend = good.size() - 12;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        pngImage image;
        int ok = pngDecode(good.data(), cut, PNG_ALPHA, 0, &image);
        EXPECT_EQ(ok, cut >= iend ? 1 : 0) << "prefix of " << cut << " bytes";
        if (ok) {
            // The 60 bytes are 5 x 4 pixels of 3 components each.
            EXPECT_EQ(std::vector<unsigned char>(image.Data, image.Data + 60),
                      std::vector<unsigned char>(recipe.samples.begin(), recipe.samples.end()));
        }
        // pngFree is also called after a failed decode, on the cleared image.
        pngFree(&image);
    }
    pngImage image;
    // Null data with a non-zero size, a null output image, transparency mode 5, a missing file and
    // a null path must all return 0.
    EXPECT_EQ(pngDecode(nullptr, 100, PNG_ALPHA, 0, &image), 0);
    EXPECT_EQ(pngDecode(good.data(), good.size(), PNG_ALPHA, 0, nullptr), 0);
    EXPECT_EQ(pngDecode(good.data(), good.size(), 5, 0, &image), 0) << "unknown transparency mode";
    EXPECT_EQ(pngDecodeFile("/nonexistent/vorn.png", PNG_ALPHA, &image), 0);
    EXPECT_EQ(pngDecodeFile(nullptr, PNG_ALPHA, &image), 0);
}

TEST(DecodePng, SidesAboveTheLimitAreRefused)
{
    // A 40-pixel side is refused when the limit is 39 and accepted when it is 40. Other tests pass
    // 0 for the limit and decode normally.
    PngRecipe recipe = Recipe(40, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned>(80, 9));
    auto bytes = EncodePng(recipe);
    pngImage image;
    EXPECT_EQ(pngDecode(bytes.data(), bytes.size(), PNG_ALPHA, 39, &image), 0);
    EXPECT_EQ(pngDecode(bytes.data(), bytes.size(), PNG_ALPHA, 40, &image), 1);
    pngFree(&image);
}

TEST(DecodePng, FileAndMemoryAgree)
{
    PngRecipe recipe = Recipe(3, 2, PNG_COLOR_TYPE_RGBA, 8, {});
    for (unsigned i = 0; i < 24; ++i)
        recipe.samples.push_back(i * 10);
    auto bytes = EncodePng(recipe);
    std::string path = VornTest::WriteTempFile("agree.png", bytes.data(), bytes.size());
    pngImage image;
    // pngDecodeFile takes no size limit and gives the same bytes as decoding from memory.
    ASSERT_EQ(pngDecodeFile(path.c_str(), PNG_ALPHA, &image), 1);
    EXPECT_EQ(std::vector<unsigned char>(image.Data, image.Data + 24),
              std::vector<unsigned char>(recipe.samples.begin(), recipe.samples.end()));
    pngFree(&image);
}

// One grey sample of 128 in a file whose gAMA says 1/2.2.
int DecodedGrey(const std::vector<unsigned char>& bytes)
{
    pngImage image;
    // Returns -1 on failure, a value no expected sample can match.
    if (!pngDecode(bytes.data(), bytes.size(), PNG_ALPHA, 0, &image))
        return -1;
    int v = image.Data[0];
    pngFree(&image);
    return v;
}

// Changing VIEWING_GAMMA between calls must change the result, so the value must not be cached. A
// tolerance of 1 allows for rounding in the gamma tables: (128 / 255)^2.2 * 255 is about 56, and
// (128 / 255)^0.5 * 255 is about 180.7.
TEST(DecodePng, ViewingGammaIsReadOnEveryLoad)
{
    PngRecipe recipe = Recipe(1, 1, PNG_COLOR_TYPE_GRAY, 8, {128});
    const auto noChunk = EncodePng(recipe);
    recipe.gamma = 1 / 2.2;
    const auto withChunk = EncodePng(recipe);

    VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
    EXPECT_EQ(DecodedGrey(withChunk), 128) << "display 2.2 against file 1/2.2: unchanged";
    EXPECT_EQ(DecodedGrey(noChunk), 128);

    // Display gamma 2.2 / 2.2 = 1: the sample is raised to 2.2.
    VornTest::SetEnvironment("VIEWING_GAMMA", "2.2");
    EXPECT_NEAR(DecodedGrey(withChunk), 56, 1);
    EXPECT_EQ(DecodedGrey(noChunk), 128) << "no gAMA chunk, no correction";

    // Display gamma 2.2 / 0.5 = 4.4: the sample is raised to 1 / 2.
    VornTest::SetEnvironment("VIEWING_GAMMA", "0.5");
    EXPECT_NEAR(DecodedGrey(withChunk), 180, 1);

    // None of these values is used: "abc" and "" do not parse as numbers, and "0" and "-3" are not
    // above 0. Each is expected to fall back to a display gamma of 2.2, leaving the sample at 128.
    for (const char* ignored : {"abc", "0", "-3", ""}) {
        VornTest::SetEnvironment("VIEWING_GAMMA", ignored);
        EXPECT_EQ(DecodedGrey(withChunk), 128) << "VIEWING_GAMMA=" << ignored;
    }
    // Unset again so that later tests see the default display gamma.
    VornTest::SetEnvironment("VIEWING_GAMMA", nullptr);
}

} // namespace
