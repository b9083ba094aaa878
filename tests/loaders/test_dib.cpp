// The DIB reader on bitmaps written here, without GL: every variant must give
// the same 24-bit picture, bottom row first.
#include "BmpWriter.h"

#include <Vorn/Platform.h>
#include <VornWin32/dib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace BmpWriter;

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kYellow{255, 255, 0}, kCyan{0, 255, 255};
const std::vector<Rgb> kPalette{kBlack, kRed, kGreen, kBlue, kWhite, kYellow, kCyan};

// 3 x 2, so that every depth needs row padding.
Picture Colours()
{
    Picture p;
    p.width = 3;
    p.height = 2;
    p.indices = {1, 2, 3, 4, 5, 6}; // top row red green blue, bottom row white yellow cyan
    for (int k : p.indices)
        p.colours.push_back(kPalette[k]);
    return p;
}

struct Decoded {
    DIBStatus status = DIB_OK;
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // as delivered
};

Decoded Decode(const Bytes& file)
{
    DIBImage* image = nullptr;
    Decoded out;
    out.status = DecodeDIB(file.data(), file.size(), &image);
    if (image) {
        out.width = image->width;
        out.height = image->height;
        for (int i = 0; i < image->width * image->height; ++i)
            out.pixels.push_back({image->data[3 * i], image->data[3 * i + 1], image->data[3 * i + 2]});
        std::free(image->data);
        std::free(image);
    }
    return out;
}

// The picture bottom row first, as the reader delivers it.
std::vector<Rgb> BottomFirst(const Picture& p)
{
    std::vector<Rgb> out;
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x)
            out.push_back(p.colours[static_cast<size_t>(y) * p.width + x]);
    return out;
}

struct VariantCase {
    const char* name;
    Variant variant;
};

TEST(DIBReader, EveryVariantGivesThePicture)
{
    const std::array<uint32_t, 3> rgb565{0xF800, 0x07E0, 0x001F};
    const std::array<uint32_t, 3> bgrx{0x000000FF, 0x0000FF00, 0x00FF0000};
    auto paletted = [&](int bits, uint32_t header = 40) {
        Variant v;
        v.headerSize = header;
        v.bits = bits;
        v.palette = kPalette;
        v.colorsUsed = header == 12 ? 0 : static_cast<uint32_t>(kPalette.size());
        return v;
    };
    auto fields = [](int bits, std::array<uint32_t, 3> masks, uint32_t header = 40) {
        Variant v;
        v.headerSize = header;
        v.bits = bits;
        v.compression = 3;
        v.masks = masks;
        return v;
    };
    Variant topDown;
    topDown.topDown = true;
    Variant plain16, plain32, core24;
    plain16.bits = 16;
    plain32.bits = 32;
    core24.headerSize = 12;
    const VariantCase cases[] = {
        {"24-bit", Variant{}},
        {"24-bit top-down", topDown},
        {"8-bit palette", paletted(8)},
        {"4-bit palette", paletted(4)},
        {"16-bit 5-5-5", plain16},
        {"16-bit 5-6-5 bit fields", fields(16, rgb565)},
        {"32-bit", plain32},
        {"32-bit bit fields", fields(32, bgrx)},
        {"V4 header, 32-bit bit fields", fields(32, bgrx, 108)},
        {"V5 header, 16-bit 5-6-5", fields(16, rgb565, 124)},
        {"V5 header, 8-bit palette", paletted(8, 124)},
        {"OS/2 core header, 8-bit palette", paletted(8, 12)},
        {"OS/2 core header, 4-bit palette", paletted(4, 12)},
        {"OS/2 core header, 24-bit", core24},
    };
    const Picture picture = Colours();
    for (const auto& c : cases) {
        Decoded d = Decode(Write(picture, c.variant));
        ASSERT_EQ(d.status, DIB_OK) << c.name;
        EXPECT_EQ(d.width, 3) << c.name;
        EXPECT_EQ(d.height, 2) << c.name;
        EXPECT_EQ(d.pixels, BottomFirst(picture)) << c.name;
    }
}

TEST(DIBReader, OneBitPalette)
{
    Picture p;
    p.width = 10; // crosses a byte
    p.height = 2;
    for (int k = 0; k < 20; ++k) {
        p.indices.push_back((k * 7 / 3) % 2);
        p.colours.push_back(p.indices.back() ? kYellow : kBlue);
    }
    Variant v;
    v.bits = 1;
    v.palette = {kBlue, kYellow};
    Decoded d = Decode(Write(p, v));
    ASSERT_EQ(d.status, DIB_OK);
    EXPECT_EQ(d.pixels, BottomFirst(p));
}

TEST(DIBReader, BitFieldsScaleToEightBits)
{
    // One pixel of each: 5-5-5 with every channel 16, 5-6-5 with 16, 32, 16.
    Variant v555;
    v555.bits = 16;
    Variant v565;
    v565.bits = 16;
    v565.compression = 3;
    v565.masks = {0xF800, 0x07E0, 0x001F};
    Bytes a = Assemble(v555, 1, 1, {0x10, 0x42, 0, 0});
    Bytes b = Assemble(v565, 1, 1, {0x10, 0x84, 0, 0});
    EXPECT_EQ(Decode(a).pixels, (std::vector<Rgb>{{132, 132, 132}}));
    EXPECT_EQ(Decode(b).pixels, (std::vector<Rgb>{{132, 130, 132}}));
}

TEST(DIBReader, RunLengthBitmaps)
{
    Variant rle8;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = kPalette;
    // 4 x 3, bottom line first.
    const Bytes runs8 = {
        3, 5, 0, 0,                   // yellow x3, end of line (last pixel left black)
        0, 3, 1, 2, 3, 0, 1, 4, 0, 0, // stored red green blue (padded), one white
        0, 2, 1, 0, 2, 6, 0, 1,       // move right 1, cyan x2, end of bitmap
    };
    Decoded d = Decode(Assemble(rle8, 4, 3, runs8));
    ASSERT_EQ(d.status, DIB_OK);
    EXPECT_EQ(d.pixels, (std::vector<Rgb>{kYellow, kYellow, kYellow, kBlack, kRed, kGreen, kBlue,
                                          kWhite, kBlack, kCyan, kCyan, kBlack}));

    Variant rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    const Bytes runs4 = {
        6, 0x12, 0, 0,          // red green alternating; the two past the edge are dropped
        0, 3, 0x34, 0x50, 0, 1, // stored blue white yellow, end of bitmap
    };
    d = Decode(Assemble(rle4, 4, 2, runs4));
    ASSERT_EQ(d.status, DIB_OK);
    EXPECT_EQ(d.pixels, (std::vector<Rgb>{kRed, kGreen, kRed, kGreen, kBlue, kWhite, kYellow, kBlack}));

    // A delta that leaves the picture ends it; so does running out of lines.
    d = Decode(Assemble(rle8, 2, 2, {2, 1, 0, 2, 0, 9}));
    ASSERT_EQ(d.status, DIB_OK);
    EXPECT_EQ(d.pixels, (std::vector<Rgb>{kRed, kRed, kBlack, kBlack}));
}

struct BadCase {
    const char* name;
    Bytes file;
    DIBStatus status;
};

Bytes Patched(Bytes file, size_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        file.at(at++) = b;
    return file;
}

TEST(DIBReader, BadFilesAreRefusedWithTheirReason)
{
    const Bytes good = Write(Colours(), Variant{});
    Variant rle8;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = kPalette;
    Variant topDownRle = rle8;
    topDownRle.topDown = true;
    Variant manyColours;
    manyColours.bits = 8;
    manyColours.palette = kPalette;
    Bytes paletteCut = Write(Colours(), manyColours);
    paletteCut = Patched(paletteCut, 46, {0, 1}); // says 256 colours
    paletteCut = Patched(paletteCut, 10, {0, 0, 0, 0}); // and no offset to bound them
    paletteCut.resize(60);

    const BadCase cases[] = {
        {"empty", {}, DIB_UNKNOWN_FORMAT},
        {"not BM", Patched(good, 0, {'M', 'B'}), DIB_UNKNOWN_FORMAT},
        {"unknown header size", Patched(good, 14, {64}), DIB_UNKNOWN_FORMAT},
        {"header cut short", Bytes(good.begin(), good.begin() + 30), DIB_CONVERSION_ERROR},
        {"pixels cut short", Bytes(good.begin(), good.end() - 4), DIB_CONVERSION_ERROR},
        {"zero width", Patched(good, 18, {0, 0, 0, 0}), DIB_CONVERSION_ERROR},
        {"zero height", Patched(good, 22, {0, 0, 0, 0}), DIB_CONVERSION_ERROR},
        {"huge", Patched(good, 18, {0xFF, 0xFF, 0xFF, 0x7F}), DIB_OUT_OF_MEMORY},
        {"huge top-down", Patched(good, 18, {0, 0, 1, 0, 0, 0, 0, 0x80}), DIB_OUT_OF_MEMORY},
        {"2-bit", Patched(good, 28, {2}), DIB_CONVERSION_ERROR},
        {"embedded JPEG", Patched(good, 30, {4}), DIB_CONVERSION_ERROR},
        {"pixel offset beyond the end", Patched(good, 10, {0xFF, 0xFF, 0, 0}), DIB_CONVERSION_ERROR},
        {"palette beyond the end", paletteCut, DIB_CONVERSION_ERROR},
        {"runs end before the last line", Assemble(rle8, 2, 2, {2, 1, 0, 0, 2, 1}), DIB_CONVERSION_ERROR},
        {"stored pixels beyond the end", Assemble(rle8, 4, 1, {0, 4, 1, 2}), DIB_CONVERSION_ERROR},
        {"delta without its bytes", Assemble(rle8, 4, 1, {0, 2, 1}), DIB_CONVERSION_ERROR},
        {"top-down runs", Assemble(topDownRle, 2, 1, {2, 1, 0, 1}), DIB_CONVERSION_ERROR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.file).status, c.status) << c.name;
}

TEST(DIBReader, LoadShowsOneErrorBoxOwnedByTheActiveWindow)
{
    Vorn::Platform::SetMessageBoxEcho(false);
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(LoadDIBImage("/nonexistent/picture.bmp"), nullptr);
    const Bytes notBmp = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string path = ::testing::TempDir() + "vorn-dib-not.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(notBmp.data(), 1, notBmp.size(), f);
    std::fclose(f);
    EXPECT_EQ(LoadDIBImage(path.c_str()), nullptr);
    const auto& log = Vorn::Platform::MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].title, "Error");
    EXPECT_EQ(log[0].text, "Failed to open DIB file /nonexistent/picture.bmp.\n");
    EXPECT_EQ(log[0].owner, GetActiveWindow());
    EXPECT_EQ(log[1].text, "Unknown DIB file format.");
    std::remove(path.c_str());
    Vorn::Platform::SetMessageBoxEcho(true);
}

} // namespace
