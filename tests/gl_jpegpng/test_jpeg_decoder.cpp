// The JPEG decoder alone, no GL: colour spaces, pixels, and bad bytes.
#include "JpegDecoder.h"
#include "JpegFixture.h"
#include "PngFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using VornTest::EncodeJpeg;
using VornTest::JpegRecipe;

namespace {

JpegImage DecodeBytes(const std::vector<unsigned char>& bytes, size_t maxPixels = 0)
{
    // fmemopen refuses a zero-sized buffer: an empty temporary file instead.
    std::FILE* file = bytes.empty() ? std::tmpfile()
                                    : fmemopen(const_cast<unsigned char*>(bytes.data()),
                                               bytes.size(), "rb");
    if (!file) {
        ADD_FAILURE() << "cannot open the bytes as a file";
        return {};
    }
    JpegImage image = DecodeJpeg(file, maxPixels);
    std::fclose(file);
    return image;
}

JpegRecipe Flat(unsigned w, unsigned h, int components, J_COLOR_SPACE input, unsigned char value)
{
    JpegRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.components = components;
    recipe.input = input;
    recipe.samples.assign(static_cast<size_t>(w) * h * components, value);
    return recipe;
}

TEST(JpegDecoder, OnlyRgbAndYCbCrFilesAreDecoded)
{
    struct Case {
        const char* name;
        JpegRecipe recipe;
        JpegImage::Status status;
    };
    JpegRecipe rgb = Flat(16, 8, 3, JCS_RGB, 90);
    rgb.stored = JCS_RGB;
    JpegRecipe cmyk = Flat(16, 8, 4, JCS_CMYK, 90);
    cmyk.stored = JCS_CMYK;
    JpegRecipe ycck = cmyk;
    ycck.stored = JCS_YCCK;
    JpegRecipe progressive = Flat(16, 8, 3, JCS_RGB, 90);
    progressive.progressive = true;
    const Case cases[] = {
        {"YCbCr", Flat(16, 8, 3, JCS_RGB, 90), JpegImage::Decoded},
        {"progressive YCbCr", progressive, JpegImage::Decoded},
        {"RGB", rgb, JpegImage::Decoded},
        {"grey", Flat(16, 8, 1, JCS_GRAYSCALE, 90), JpegImage::NotRGB},
        {"CMYK", cmyk, JpegImage::NotRGB},
        {"YCCK", ycck, JpegImage::NotRGB},
        {"unknown", Flat(16, 8, 2, JCS_UNKNOWN, 90), JpegImage::NotRGB},
    };
    for (const Case& c : cases) {
        JpegImage image = DecodeBytes(EncodeJpeg(c.recipe));
        EXPECT_EQ(image.status, c.status) << c.name;
        EXPECT_TRUE(image.messages.empty()) << c.name;
        if (c.status == JpegImage::Decoded) {
            EXPECT_EQ(image.width, 16u) << c.name;
            EXPECT_EQ(image.height, 8u) << c.name;
            ASSERT_EQ(image.pixels.size(), 16u * 8 * 3) << c.name;
            for (unsigned char v : image.pixels)
                ASSERT_NEAR(v, 90, 2) << c.name;
        } else {
            EXPECT_TRUE(image.pixels.empty()) << c.name;
        }
    }
}

TEST(JpegDecoder, RowsComeTopFirstAtTheStoredSize)
{
    JpegImage image = DecodeBytes(EncodeJpeg(VornTest::Quarters(100, 75)));
    ASSERT_EQ(image.status, JpegImage::Decoded);
    ASSERT_EQ(image.width, 100u);
    ASSERT_EQ(image.height, 75u);
    ASSERT_EQ(image.pixels.size(), 100u * 75 * 3);
    auto near = [&](unsigned x, unsigned y, int r, int g, int b) {
        const unsigned char* p = &image.pixels[(y * 100 + x) * 3];
        return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    };
    EXPECT_TRUE(near(0, 0, 255, 0, 0));
    EXPECT_TRUE(near(99, 0, 0, 255, 0));
    EXPECT_TRUE(near(0, 74, 0, 0, 255));
    EXPECT_TRUE(near(99, 74, 255, 255, 255));
    EXPECT_TRUE(near(30, 20, 255, 0, 0));
    EXPECT_TRUE(near(70, 60, 255, 255, 255));
}

// What libjpeg says about bad files comes back as text; a fatal error ends
// the decoding, never the process.
TEST(JpegDecoder, BadBytesReportLibjpegsTextAndNeverEndTheProcess)
{
    VornTest::PngRecipe png;
    png.samples = {1, 2, 3};
    const auto pngBytes = VornTest::EncodePng(png);
    JpegImage notJpeg = DecodeBytes(pngBytes);
    EXPECT_EQ(notJpeg.status, JpegImage::LibraryError);
    EXPECT_EQ(notJpeg.messages, std::vector<std::string>{"Not a JPEG file: starts with 0x89 0x50"});
    EXPECT_TRUE(notJpeg.pixels.empty());

    JpegImage empty = DecodeBytes({});
    EXPECT_EQ(empty.status, JpegImage::LibraryError);
    EXPECT_EQ(empty.messages, std::vector<std::string>{"Empty input file"});

    // Cut in the middle of the picture: one warning shown, the rest filled in.
    const auto good = EncodeJpeg(VornTest::RedOverNoise(64, 64, 8));
    JpegImage cut =
        DecodeBytes(std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
    EXPECT_EQ(cut.status, JpegImage::Decoded);
    EXPECT_EQ(cut.width, 64u);
    EXPECT_EQ(cut.pixels.size(), 64u * 64 * 3);
    ASSERT_EQ(cut.messages.size(), 1u);
    EXPECT_EQ(cut.messages[0], "Premature end of JPEG file");
    EXPECT_GE(cut.warnings, 1);

    // Every prefix: decoded with at most its first warning, or refused with
    // libjpeg's text as the last message.
    for (size_t n = 0; n < good.size(); n += 7) {
        JpegImage image = DecodeBytes(std::vector<unsigned char>(good.begin(), good.begin() + n));
        if (image.status == JpegImage::Decoded) {
            EXPECT_LE(image.messages.size(), 1u) << n;
            EXPECT_EQ(image.pixels.size(), 64u * 64 * 3) << n;
        } else {
            EXPECT_EQ(image.status, JpegImage::LibraryError) << n;
            EXPECT_GE(image.messages.size(), 1u) << n;
            EXPECT_LE(image.messages.size(), 2u) << n;
            EXPECT_TRUE(image.pixels.empty()) << n;
        }
    }
}

TEST(JpegDecoder, PixelLimitRefusesBeforeDecoding)
{
    const auto bytes = EncodeJpeg(Flat(40, 10, 3, JCS_RGB, 50));
    EXPECT_EQ(DecodeBytes(bytes, 399).status, JpegImage::TooLarge);
    EXPECT_TRUE(DecodeBytes(bytes, 399).pixels.empty());
    EXPECT_EQ(DecodeBytes(bytes, 400).status, JpegImage::Decoded);
}

} // namespace
