// BMP files through Load_BMP: the picture's top row lands at t = 0 whatever
// order the file stores its rows in.
#include "TextureTest.h"

#include "BmpWriter.h"

using namespace TextureTest;
using VornTest::Messages;

namespace {

using Bmp = Fixture;

// Eight distinct colours with indices 0 to 7 in order; the first four are the top row, the last
// four the bottom row.
BmpWriter::Picture Picture4x2()
{
    BmpWriter::Picture p;
    p.width = 4;
    p.height = 2;
    p.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
                 {10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {0, 0, 0}};
    p.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    return p;
}

// Since Texels returns row t = 0 first, the expected texels are simply the colours in listed
// order, each opaque.
std::vector<Texel> TopRowFirst(const BmpWriter::Picture& p)
{
    std::vector<Texel> out;
    for (const auto& c : p.colours)
        out.push_back({c[0], c[1], c[2], 255});
    return out;
}

TEST_F(Bmp, TopRowLandsAtTheOriginForEitherRowOrder)
{
    const BmpWriter::Picture picture = Picture4x2();
    // Three encodings of one picture: the default variant, the same with its rows stored top-down,
    // and an 8-bit file whose palette is the colour list, so index i picks colour i.
    BmpWriter::Variant bottomUp, topDown, paletted;
    topDown.topDown = true;
    paletted.bits = 8;
    paletted.palette = picture.colours;
    // Every encoding must give identical texels, leave its texture bound and be released before
    // the next one.
    for (const auto* v : {&bottomUp, &topDown, &paletted}) {
        unsigned int* t = Load("picture.bmp", BmpWriter::Write(picture, *v));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Texels(), TopRowFirst(picture));
        EXPECT_EQ(Bound(), *t);
        Release(t);
    }
    // Checked once after the loop: none of the three loads may raise a box.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Bmp, OddWidthRowsArePackedForTheUpload)
{
    // Rows of 3 pixels are 9 bytes: GL must not read them as 12.
    BmpWriter::Picture p;
    p.width = 3;
    p.height = 3;
    // Row y has red and green at 100 * y (0, 100, 200) and blue 0, so any row read with the wrong
    // stride mixes levels inside a row.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p.colours.push_back({static_cast<uint8_t>(100 * y), static_cast<uint8_t>(100 * y), 0});
    unsigned int* t = Load("odd.bmp", BmpWriter::Write(p, BmpWriter::Variant{}));
    ASSERT_NE(t, nullptr);
    int w = 0, h = 0;
    std::vector<Texel> texels = Texels(&w, &h);
    ASSERT_EQ(w, 4); // GLU scales to powers of two
    ASSERT_EQ(h, 4);
    // Every scaled row is one grey level across: no row shifted into another.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Texel& texel = texels[static_cast<size_t>(y) * w + x];
            EXPECT_EQ(texel, texels[static_cast<size_t>(y) * w]) << x << "," << y;
            EXPECT_EQ(texel[2], 0);
        }
    // Texel 0 is on row t = 0, from picture row 0 (level 0); texel 15 ends row 3, from picture row
    // 2 (level 200).
    EXPECT_EQ(texels[0][0], 0); // the edge rows keep their own colour
    EXPECT_EQ(texels[15][0], 200);
    Release(t);
}

TEST_F(Bmp, RescaledImagesKeepEveryRow)
{
    // GLU rounds 3 to 4 and 6 to 8; the height stays: each texture row keeps
    // its picture row's grey level.
    const int sizes[][2] = {{3, 2}, {6, 4}, {5, 4}};
    for (const auto& size : sizes) {
        BmpWriter::Picture p;
        p.width = size[0];
        p.height = size[1];
        // Row y gets red 50 + 60 * y (50, 110, 170, 230 for four rows); the heights 2 and 4 are
        // already powers of two, so texture row y must be picture row y exactly.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.colours.push_back({static_cast<uint8_t>(50 + 60 * y), 0, 0});
        unsigned int* t = Load("scaled.bmp", BmpWriter::Write(p, BmpWriter::Variant{}));
        ASSERT_NE(t, nullptr);
        int w = 0, h = 0;
        std::vector<Texel> texels = Texels(&w, &h);
        EXPECT_EQ(h, p.height) << size[0] << "x" << size[1];
        // A power of two has one bit set: 8 & 7 = 0, while 6 & 5 = 4.
        EXPECT_EQ(w & (w - 1), 0) << w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(texels[static_cast<size_t>(y) * w + x], (Texel{50 + 60 * y, 0, 0, 255}))
                    << size[0] << "x" << size[1] << " at " << x << "," << y;
        Release(t);
    }
}

struct BadBmp {
    const char* what;
    BmpWriter::Bytes bytes;
    const char* readerBox;
};

TEST_F(Bmp, FailuresShowTheReaderBoxThenTheLoaderBox)
{
    BmpWriter::Bytes good = BmpWriter::Write(Picture4x2(), BmpWriter::Variant{});
    // Drops the last 8 bytes, so the file ends inside its pixel data.
    BmpWriter::Bytes cut(good.begin(), good.end() - 8);
    BmpWriter::Bytes huge = good;
    // Byte 18 keeps the picture's own width byte 4; bytes 19 to 21 raise the rest of the field.
    huge[19] = huge[20] = 0xFF;
    huge[21] = 0x7F; // width 0x7FFFFF04
    const BadBmp cases[] = {
        {"not a bitmap", {'P', '6', ' ', '1', ' ', '1'}, "Error: Unknown DIB file format."},
        {"pixels cut short", cut, "Error: Image file conversion error."},
        {"huge", huge, "Error: Out of memory."},
    };
    for (const auto& c : cases) {
        // Cleared for every case, so Messages holds only the boxes this one file caused.
        Vorn::Platform::ClearMessageBoxLog();
        std::string path = File("bad.bmp", c.bytes);
        // Each failure shows two boxes: the reader's own text, then the loader's French message
        // naming the path.
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << c.what;
        EXPECT_EQ(Messages(), (std::vector<std::string>{
                                  c.readerBox, "Erreur: Ce fichier: " + path + " n'est pas un .bmp. Load_BMP"}))
            << c.what;
    }
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(gl.textures.Create("/nonexistent/missing.bmp"), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Error: Failed to open DIB file /nonexistent/missing.bmp.\n",
                              "Erreur: Ce fichier: /nonexistent/missing.bmp n'est pas un .bmp. Load_BMP"}));
    // Only the missing-file case is checked for owners: the reader's box belongs to the test
    // window, the loader's has none.
    EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].owner, window);
    EXPECT_EQ(Vorn::Platform::MessageBoxLog()[1].owner, nullptr);
    // No failed load may leave a texture behind.
    EXPECT_EQ(gl.textures.textureCount, 0);
}

} // namespace
