// TGA files built here, loaded through CreateTexture and read back texel by texel.
#include "TextureTest.h"

using namespace TextureTest;
using VornTest::Messages;

namespace {

using Tga = Fixture;

TEST_F(Tga, TrueColourAfterTheImageIdField)
{
    // The 18-byte header plus the 5-byte id field gives 23. Pixel data starts only after the id
    // field.
    Bytes file = TgaHeader(2, 2, 2, 24, /*idLength*/ 5);
    append(file, {'h', 'e', 'l', 'l', 'o'});
    ASSERT_EQ(file.size(), 23u);
    append(file, {10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    unsigned int* t = Load("id.tga", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{30, 20, 10, 255}, {3, 2, 1, 255},
                                            {6, 5, 4, 255}, {9, 8, 7, 255}}));
    EXPECT_TRUE(Messages().empty());
    Release(t);
}

TEST_F(Tga, SixteenBitPixelsMoveFiveBitsToTheTop)
{
    Bytes file = TgaHeader(2, 2, 2, 16);
    // Each 5-bit field moves up 3 bits, so 31 becomes 248 and the low three bits stay zero. 0x801F
    // keeps only its blue.
    for (unsigned v : {0x7FFFu, 0x7C00u, 0x03E0u, 0x801Fu}) // top bit ignored
        put16(file, v);
    unsigned int* t = Load("rgb555.tga", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{248, 248, 248, 255}, {248, 0, 0, 255},
                                            {0, 248, 0, 255}, {0, 0, 248, 255}}));
    Release(t);
}

TEST_F(Tga, RunPacketsRepeatOnePixelAndRawPacketsCopy)
{
    // Row 0: one run of four 32-bit pixels; row 1: a raw packet of two and a run of two.
    Bytes file = TgaHeader(10, 4, 2, 32);
    // 0x83 has its top bit set: a run of 3 + 1 = 4 copies of one pixel. 0x01 is a raw packet of 2
    // pixels, and 0x81 is a run of 2.
    append(file, {0x83, 30, 20, 10, 77});
    append(file, {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 9, 9, 0});
    unsigned int* t = Load("runs.tga", file);
    ASSERT_NE(t, nullptr);
    const Texel run{10, 20, 30, 77};
    EXPECT_EQ(Texels(), (std::vector<Texel>{run, run, run, run, {3, 2, 1, 4}, {7, 6, 5, 8},
                                            {9, 9, 9, 0}, {9, 9, 9, 0}}));
    Release(t);
}

TEST_F(Tga, ColourMapsAreReadAsTriplets)
{
    // 24-bit map of three entries, indices 2, 0, 1, 2.
    Bytes mapped = TgaHeader(1, 2, 2, 8, 0, 1, 3, 24);
    // Index 2 picks the bytes 7, 8, 9, which read back as {9, 8, 7}, blue first.
    append(mapped, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    append(mapped, {2, 0, 1, 2});
    unsigned int* t = Load("map24.tga", mapped);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{9, 8, 7, 255}, {3, 2, 1, 255},
                                            {6, 5, 4, 255}, {9, 8, 7, 255}}));
    Release(t);

    // 16-bit map of two entries takes 4 bytes, but entry k is still read as
    // the triplet at 3k: entry 1 reaches into the pixel data.
    Bytes map16 = TgaHeader(1, 2, 2, 8, 0, 1, 2, 16);
    append(map16, {11, 12, 13, 14});
    append(map16, {0, 1, 1, 0});
    t = Load("map16.tga", map16);
    ASSERT_NE(t, nullptr);
    // Entry 0 is bytes 11, 12, 13. Entry 1 starts at byte 3, taking 14 and then the first two
    // index bytes 0 and 1, which reverse to {1, 0, 14}.
    const Texel e0{13, 12, 11, 255}, e1{1, 0, 14, 255};
    EXPECT_EQ(Texels(), (std::vector<Texel>{e0, e1, e1, e0}));
    Release(t);

    // Run-length indices (type 9) and grey through the map (type 11).
    for (int type : {9, 11}) {
        Bytes runs = TgaHeader(type, 2, 2, 8, 0, 1, 2, 24);
        append(runs, {1, 2, 3, 4, 5, 6});
        // 0x81 repeats index 1 twice, giving b b. 0x01 copies the two indices 0 and 1, giving a b.
        // Type 11 reads the same way.
        append(runs, {0x81, 1, 0x01, 0, 1});
        t = Load("map-rle.tga", runs);
        ASSERT_NE(t, nullptr) << type;
        const Texel a{3, 2, 1, 255}, b{6, 5, 4, 255};
        EXPECT_EQ(Texels(), (std::vector<Texel>{b, b, a, b})) << type;
        Release(t);
    }
}

TEST_F(Tga, GreyWithoutAColourMapIsTheByteItself)
{
    // Type 3 copies each byte into red, green and blue.
    Bytes file = TgaHeader(3, 2, 2, 8);
    append(file, {0, 64, 128, 255});
    unsigned int* t = Load("grey.tga", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{0, 0, 0, 255}, {64, 64, 64, 255},
                                            {128, 128, 128, 255}, {255, 255, 255, 255}}));
    Release(t);
}

TEST_F(Tga, RowsStayInFileOrderWhateverTheOrigin)
{
    // The origin bit 0x20 in the second file makes no difference: both files load the same texels.
    const Bytes rows = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}; // first stored row, then second
    Bytes bottomLeft = TgaHeader(2, 2, 2, 24, 0, 0, 0, 0, 0x00);
    Bytes topLeft = TgaHeader(2, 2, 2, 24, 0, 0, 0, 0, 0x20);
    append(bottomLeft, rows);
    append(topLeft, rows);
    unsigned int* a = Load("bottom-left.tga", bottomLeft);
    ASSERT_NE(a, nullptr);
    std::vector<Texel> fromBottomLeft = Texels();
    unsigned int* b = Load("top-left.tga", topLeft);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Texels(), fromBottomLeft);
    EXPECT_EQ(fromBottomLeft[0], (Texel{1, 1, 1, 255})); // t = 0 is the first stored row
    EXPECT_EQ(fromBottomLeft[2], (Texel{2, 2, 2, 255}));
    Release(a);
    Release(b);
}

TEST_F(Tga, LargerImagesGetTheirWholeMipmapChain)
{
    Bytes file = TgaHeader(2, 8, 4, 32);
    for (int i = 0; i < 32; ++i)
        append(file, {0, 0, static_cast<uint8_t>(8 * i), 255});
    unsigned int* t = Load("chain.tga", file);
    ASSERT_NE(t, nullptr);
    std::vector<Texel> texels = Texels();
    ASSERT_EQ(texels.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(texels[i], (Texel{8 * i, 0, 0, 255}));
    GLint w = 0;
    // Level widths go 8, 4, 2, 1, so level 3 exists and is 1 wide.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);
    Release(t);
}

struct BadFile {
    const char* what;
    Bytes bytes;
};

Bytes with(Bytes head, const Bytes& tail)
{
    append(head, tail);
    return head;
}

TEST_F(Tga, BadFilesEndInTheLoaderMessage)
{
    // The header takes 18 bytes, so 17 is cut short. A 2 x 2 image at 24 bits needs 12 bytes and
    // only 11 are given. A run of 3 cannot fit a row 2 wide.
    const BadFile cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(17, 0)},
        {"type 5", with(TgaHeader(5, 1, 1, 24), {1, 2, 3})},
        {"type 0, no image data", TgaHeader(0, 1, 1, 24)},
        {"type 12", with(TgaHeader(12, 1, 1, 24), {1, 2, 3})},
        {"8-bit true colour", with(TgaHeader(2, 1, 1, 8), {1, 2, 3, 4})},
        {"colour-mapped without a map", with(TgaHeader(1, 1, 1, 8), {0})},
        {"huge size, tiny data", with(TgaHeader(2, 32767, 32767, 32), {1, 2, 3, 4})},
        {"huge run-length image", with(TgaHeader(10, 32767, 32767, 24), Bytes(4096, 0xFF))},
        {"negative width", with(TgaHeader(2, -2, 1, 24), Bytes(6, 1))},
        {"zero height", with(TgaHeader(2, 2, 0, 24), Bytes(6, 1))},
        {"pixel data short by one byte", with(TgaHeader(2, 2, 2, 24), Bytes(11, 1))},
        {"run past the end of its row", with(TgaHeader(10, 2, 2, 24), {0x82, 1, 2, 3, 0x80, 4, 5, 6})},
        {"raw packet past its row", with(TgaHeader(10, 2, 2, 24), {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3})},
        {"runs stop early", with(TgaHeader(10, 2, 2, 24), {0x81, 1, 2, 3})},
        {"run header without its pixel", with(TgaHeader(10, 2, 1, 24), {0x81})},
        {"colour map beyond the end", with(TgaHeader(1, 1, 1, 8, 0, 1, 200, 24), {1, 2, 3, 0})},
        {"negative map length", with(TgaHeader(1, 1, 1, 8, 0, 1, -1, 24), {1, 2, 3, 0})},
        {"index beyond the end", with(TgaHeader(1, 2, 1, 8, 0, 1, 1, 24), {1, 2, 3, 0, 200})},
        {"image id beyond the end", with(TgaHeader(2, 1, 1, 24, 255), {1, 2, 3})},
    };
    for (const auto& c : cases) {
        Vorn::Platform::ClearMessageBoxLog();
        std::string path = File("bad.tga", c.bytes);
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << c.what;
        // Every bad file gets the same single box as a missing file, with no detail of the cause.
        EXPECT_EQ(Messages(), std::vector<std::string>{"Erreur: Erreur " + path + ". Load_TGA"})
            << c.what;
    }
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(gl.textures.Create("/nonexistent/missing.tga"), nullptr);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Erreur: Erreur /nonexistent/missing.tga. Load_TGA"});
    EXPECT_EQ(gl.textures.textureCount, 0);
}

} // namespace
