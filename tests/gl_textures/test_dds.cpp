// DDS files written here, uploaded block for block, read back both as the
// compressed bytes and as texels GL decompressed.
#include "TextureTest.h"

#include "DdsWriter.h"

#include <GL/glext.h>
#include <VornWin32/gl.h>

#include <cstring>

using namespace TextureTest;
using VornTest::Messages;

namespace {

using Dds = Fixture;

// RGB565 values: red fills the top 5 bits, green the middle 6, blue the low 5.
const uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

// A file to write (fourCC, size, level count) and what GL must then report: the compressed format
// and each level's byte size.
struct Chain {
    const char* fourCC;
    int width, height, count;
    GLenum format;
    std::vector<size_t> sizes;
};

TEST_F(Dds, EveryLevelIsUploadedAsStored)
{
    // DXT1 takes 8 bytes per 4 x 4 block, DXT3 and DXT5 take 16, and a level smaller than 4 x 4
    // still fills one block: 256 x 256 DXT1 is 64 x 64 blocks x 8 = 32768, while 4 x 4, 2 x 2 and
    // 1 x 1 are 8 each.
    const Chain chains[] = {
        {"DXT1", 256, 256, 9, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {32768, 8192, 2048, 512, 128, 32, 8, 8, 8}},
        {"DXT3", 64, 64, 7, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, {4096, 1024, 256, 64, 16, 16, 16}},
        // The height reaches 1 first and stays there while the width halves.
        {"DXT5", 16, 4, 5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, {64, 32, 16, 16, 16}},
    };
    for (const auto& c : chains) {
        const DdsWriter::Bytes file =
            DdsWriter::File(c.fourCC, c.width, c.height, c.count, {kRed, kGreen, kBlue, kWhite});
        unsigned int* t = Load("chain.dds", file);
        ASSERT_NE(t, nullptr) << c.fourCC;
        EXPECT_EQ(Bound(), *t);
        EXPECT_TRUE(Messages().empty());
        // Level data starts after the 4-byte magic and the 124-byte descriptor; the levels follow
        // one another, so the offset grows by each level's size.
        size_t offset = 128;
        int w = c.width, h = c.height;
        for (int level = 0; level < c.count; ++level) {
            GLint size = 0, format = 0, lw = 0, lh = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &lw);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &lh);
            EXPECT_EQ(static_cast<size_t>(size), c.sizes[level]) << c.fourCC << " level " << level;
            EXPECT_EQ(static_cast<GLenum>(format), c.format);
            EXPECT_EQ(lw, w) << c.fourCC << " level " << level;
            EXPECT_EQ(lh, h) << c.fourCC << " level " << level;
            std::vector<uint8_t> stored(static_cast<size_t>(size));
            glGetCompressedTexImage(GL_TEXTURE_2D, level, stored.data());
            // Stops the case before std::equal could read past the end of the file.
            ASSERT_LE(offset + stored.size(), file.size());
            EXPECT_TRUE(std::equal(stored.begin(), stored.end(), file.begin() + offset))
                << c.fourCC << " level " << level;
            offset += stored.size();
            // Halving stops at 1, as the DXT5 chain needs: 16 x 4, 8 x 2, 4 x 1, 2 x 1, 1 x 1.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        GLint beyond = 0;
        // GL reports width 0 for a level never given, so this proves no level past the count was
        // uploaded.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.count, GL_TEXTURE_WIDTH, &beyond);
        EXPECT_EQ(beyond, 0) << c.fourCC;
        Release(t);
    }
}

TEST_F(Dds, BlocksDecompressInRowOrderWithTheirAlpha)
{
    // 8 x 8: four blocks, first block row at t = 0.
    struct Case {
        const char* fourCC;
        int alpha;
    } cases[] = {{"DXT1", 255}, {"DXT3", 0x88}, {"DXT5", 77}};
    for (const auto& c : cases) {
        unsigned int* t = Load("blocks.dds", DdsWriter::File(c.fourCC, 8, 8, 2, {kRed, kGreen, kBlue, kWhite},
                                                             static_cast<uint8_t>(c.alpha)));
        ASSERT_NE(t, nullptr) << c.fourCC;
        std::vector<Texel> texels = Texels();
        // 8 x 8 is 64 texels: index 0 is the top-left corner, 7 top-right, 56 bottom-left and 63
        // bottom-right, one per block.
        ASSERT_EQ(texels.size(), 64u);
        EXPECT_EQ(texels[0], (Texel{255, 0, 0, c.alpha})) << c.fourCC;
        EXPECT_EQ(texels[7], (Texel{0, 255, 0, c.alpha})) << c.fourCC;
        EXPECT_EQ(texels[56], (Texel{0, 0, 255, c.alpha})) << c.fourCC;
        EXPECT_EQ(texels[63], (Texel{255, 255, 255, c.alpha})) << c.fourCC;
        // Level 1 is the file's own (green), not an average GL made.
        std::vector<uint8_t> level1(4 * 4 * 4);
        glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
        EXPECT_EQ((Texel{level1[0], level1[1], level1[2], level1[3]}), (Texel{0, 255, 0, c.alpha}))
            << c.fourCC;
        Release(t);
    }
}

TEST_F(Dds, ZeroMipMapCountIsOneLevel)
{
    DdsWriter::Bytes file = DdsWriter::File("DXT1", 8, 8, 1, {kGreen});
    // The mip-map count sits at offset 28 (magic plus six 4-byte descriptor fields); its value 1
    // fits in the low byte, so zeroing that byte makes the field 0.
    file[28] = 0;
    unsigned int* t = Load("nomips.dds", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels()[0], (Texel{0, 255, 0, 255}));
    Release(t);
}

TEST_F(Dds, LevelsBeyondTheBufferAreLeftOut)
{
    // 4 x 4 DXT1 with 3 levels: 24 bytes of levels, a buffer of 2 x 8.
    unsigned int* t = Load("small.dds", DdsWriter::File("DXT1", 4, 4, 3, {kRed, kGreen, kBlue}));
    ASSERT_NE(t, nullptr);
    GLint w1 = 0, w2 = 0;
    // Level 1 of a 4 x 4 chain is 2 x 2 and fits the buffer; level 2 does not, so it must be
    // absent, with no box either.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &w2);
    EXPECT_EQ(w1, 2);
    EXPECT_EQ(w2, 0);
    EXPECT_TRUE(Messages().empty());
    Release(t);
}

// Under the default minifying filter a texture without its smaller levels
// would be mipmap-incomplete and draw as if untextured: the chain stops at
// the last level the file gave, and what was loaded is drawn.
TEST_F(Dds, TexturesWithoutTheirSmallerLevelsAreDrawn)
{
    struct Case {
        const char* what;
        DdsWriter::Bytes file;
        int maxLevel;
    };
    DdsWriter::Bytes noCount = DdsWriter::File("DXT1", 8, 8, 1, {kRed});
    noCount[28] = 0;
    const Case cases[] = {
        {"buffer holds 2 of 3 levels", DdsWriter::File("DXT1", 4, 4, 3, {kRed, kGreen, kBlue}), 1},
        {"one level of 8 x 8", DdsWriter::File("DXT5", 8, 8, 1, {kRed}), 0},
        {"mip-map count 0", noCount, 0},
        {"the whole chain", DdsWriter::File("DXT1", 8, 8, 4, {kRed, kGreen, kBlue, kWhite}), 1000},
    };
    for (const Case& c : cases) {
        unsigned int* t = Load("levels.dds", c.file);
        ASSERT_NE(t, nullptr) << c.what;
        // Starting at -1 keeps a failed query from matching an expected 0.
        GLint minFilter = 0, maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR) << c.what;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        // The max level must be the last level loaded; 1000 is GL's default, left as it is when
        // the whole 8 x 8 chain (8, 4, 2, 1) is present.
        EXPECT_EQ(maxLevel, c.maxLevel) << c.what;

        // A quad filling the viewport, its texture larger than the screen
        // area it covers would not matter: level 0 is red in every case.
        glViewport(0, 0, width, height);
        // Identity matrices make vertex coordinates -1 to 1 span the whole viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(0.25f, 0), glVertex2f(1, -1);
        glTexCoord2f(0.25f, 0.25f), glVertex2f(1, 1);
        glTexCoord2f(0, 0.25f), glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
        const auto pixel = VornTest::ReadPixel(width / 2, height / 2, height);
        EXPECT_EQ(pixel, (std::array<int, 4>{255, 0, 0, 255})) << c.what;
        Release(t);
    }
}

// GL would refuse the upload and leave an empty texture behind a valid
// handle: the loader refuses the file as it refuses any it cannot use.
TEST_F(Dds, WiderThanTheGLLimitIsNotValid)
{
    const int limit = VornTest::GetInteger(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(limit, 0);
    // One block row: width / 4 blocks at 8 DXT1 bytes each, all zero.
    const uint32_t width = static_cast<uint32_t>(limit) + 4;
    const uint32_t size = (width / 4) * 8;
    DdsWriter::Bytes file = DdsWriter::Header("DXT1", width, 4, size, 1);
    file.resize(file.size() + size, 0);
    // The loader writes the size and the limit to stderr, not into the box.
    testing::internal::CaptureStderr();
    const std::string path = File("wide.dds", file);
    EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Messages(), std::vector<std::string>{"ERROR: Le fichier " + path + " n'est pas valide, Load_DDS"});
    EXPECT_NE(err.find("Load_DDS: " + path + ": " + std::to_string(width) + " x 4 is over the GL limit of " +
                       std::to_string(limit)),
              std::string::npos)
        << err;
    EXPECT_EQ(gl.textures.textureCount, 0);
}

// Writes value little-endian over four bytes; at() throws rather than writing past the end.
DdsWriter::Bytes Patched(DdsWriter::Bytes file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    return file;
}

struct BadDds {
    const char* what;
    DdsWriter::Bytes bytes;
    std::vector<std::string> boxes; // %s is the file name
};

TEST_F(Dds, BadFilesEndInTheirMessage)
{
    const std::string invalid = "ERROR: Le fichier %s n'est pas valide, Load_DDS";
    const std::string notDxt = "ERROR: Le fichier %s n'utilise pas la compression DXT1, DXT3, ou DXT5, Load_DDS";
    const std::string zero = "ERROR: dwLinearSize est à 0";
    // 8 x 8 with four levels and level 0 red; the cases patch its descriptor fields: height at 12,
    // width at 16, linear size at 20, mip-map count at 28, fourCC at 84.
    const DdsWriter::Bytes good = DdsWriter::File("DXT1", 8, 8, 4, {kRed});
    DdsWriter::Bytes lowerMagic = good;
    std::memcpy(lowerMagic.data(), "dds ", 4);
    const BadDds cases[] = {
        {"DXT2", DdsWriter::File("DXT2", 8, 8, 1, {kRed}), {notDxt}},
        {"uncompressed", Patched(good, 84, 0), {notDxt}},
        {"lower-case magic", lowerMagic, {invalid}},
        {"empty", {}, {invalid}},
        {"descriptor cut short", DdsWriter::Bytes(good.begin(), good.begin() + 100), {invalid}},
        {"linear size 0", Patched(good, 20, 0), {zero, invalid}},
        {"linear size too small for the top level", Patched(good, 20, 8), {invalid}},
        {"absurd linear size, one level", Patched(Patched(good, 20, 0xFFFFFFFF), 28, 1), {}},
        {"absurd linear size, many levels", Patched(good, 20, 0xFFFFFFFF), {}},
        {"more levels than the file holds", Patched(good, 28, 1000), {invalid}},
        {"last level cut short", DdsWriter::Bytes(good.begin(), good.end() - 1), {invalid}},
        {"huge size, small data", Patched(Patched(good, 16, 0x40000000), 12, 0x40000000), {invalid}},
        {"width past a GL size", Patched(Patched(good, 16, 0xFFFFFFF0), 20, 0xFFFFFFFF), {invalid}},
    };
    for (const auto& c : cases) {
        Vorn::Platform::ClearMessageBoxLog();
        std::string path = File("bad.dds", c.bytes);
        unsigned int* t = gl.textures.Create(path.c_str());
        std::vector<std::string> boxes;
        for (std::string box : c.boxes) {
            // Only the first "%s" is replaced by this case's path.
            size_t at = box.find("%s");
            if (at != std::string::npos)
                box.replace(at, 2, path);
            boxes.push_back(box);
        }
        EXPECT_EQ(Messages(), boxes) << c.what;
        if (c.boxes.empty()) { // the file itself is whole: its levels load
            ASSERT_NE(t, nullptr) << c.what;
            EXPECT_EQ(Texels()[0], (Texel{255, 0, 0, 255})) << c.what;
            Release(t);
        } else {
            EXPECT_EQ(t, nullptr) << c.what;
        }
    }
    // Neither a refused file nor a released good one may leave a texture counted.
    EXPECT_EQ(gl.textures.textureCount, 0);
}

TEST_F(Dds, MissingFileAndMissingEntryPoint)
{
    VORN_STAND_INS_ONLY("the entry point is hidden");
    EXPECT_EQ(gl.textures.Create("/nonexistent/missing.dds"), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "ERROR: le fichier /nonexistent/missing.dds n'a pas été trouvé, Load_DDS"});
    // The missing-file box uses the Win32 warning style with a single OK button.
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().style, MB_OK | MB_ICONWARNING);

    const std::string path = File("good.dds", DdsWriter::File("DXT5", 4, 4, 1, {kBlue}));
    // Only the compressed-upload entry point is hidden, so a file that is otherwise whole must now
    // be refused.
    Vorn::Platform::HideGLEntryPoint("glCompressedTexImage2DARB");
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"ERROR: Une ou plusieurs fonction "
                                                   "ARB_texture_compression ont été trouvées, Load_DDS"});
    // Nothing cached: the next call finds the entry point again.
    Vorn::Platform::ShowAllGLExtensions();
    unsigned int* t = gl.textures.Create(path.c_str());
    ASSERT_NE(t, nullptr);
    // Exactly one texture exists after this success, so the refused attempt before it left none.
    EXPECT_EQ(gl.textures.textureCount, 1);
    Release(t);
}

} // namespace
