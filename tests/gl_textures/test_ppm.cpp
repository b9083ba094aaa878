// PPM files built here, loaded through CreateTexture and read back.
#include "TextureTest.h"

using namespace TextureTest;
using VornTest::Messages;

namespace {

using Ppm = Fixture;

// The string's characters are copied as bytes without a terminator, so escapes such as "\x01"
// arrive unchanged.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(Ppm, AsciiRasterPutsTheTopLeftPixelAtTheOrigin)
{
    // The P3 samples may wrap across lines. Out-of-range values keep only their low 8 bits instead
    // of being clamped.
    unsigned int* t = Load("p3.ppm", Text("P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  300 256 7\n"));
    ASSERT_NE(t, nullptr);
    // Samples keep their low 8 bits: 300 -> 44, 256 -> 0.
    EXPECT_EQ(Texels(), (std::vector<Texel>{{255, 0, 0, 255}, {0, 255, 0, 255},
                                            {0, 0, 255, 255}, {44, 0, 7, 255}}));
    EXPECT_TRUE(Messages().empty());
    Release(t);
}

TEST_F(Ppm, BinaryRasterStartsRightAfterOneWhitespace)
{
    // The '\n' ending the header is the single separator. The pushed byte, even whitespace, is the
    // first pixel's red: ' ' gives 32.
    for (char first : {' ', '\n'}) {
        Bytes file = Text("P6 2 1 255\n");
        file.push_back(static_cast<uint8_t>(first));
        append(file, {2, 3, 4, 5, 6});
        unsigned int* t = Load("p6.ppm", file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Texels(), (std::vector<Texel>{{static_cast<uint8_t>(first), 2, 3, 255}, {4, 5, 6, 255}}));
        Release(t);
    }
}

TEST_F(Ppm, CommentsBeforeTheWidthAndBeforeTheMaximum)
{
    // Comment lines may come before the size and before the maximum. A '\r' also ends the maximum.
    Bytes file = Text("P6\n# made by hand\n#second line\n1 1\n# max follows\n255\r");
    append(file, {9, 8, 7});
    unsigned int* t = Load("comments.ppm", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{9, 8, 7, 255}}));
    Release(t);
}

TEST_F(Ppm, SamplesAreNeverRescaled)
{
    // 16-bit samples read one byte at a time: the pixels come out scrambled.
    Bytes wide = Text("P6 2 1 65535\n");
    append(wide, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4});
    unsigned int* t = Load("wide.ppm", wide);
    ASSERT_NE(t, nullptr);
    // The maximum 65535 changes nothing. Six bytes fill the two pixels and the last six bytes go
    // unread.
    EXPECT_EQ(Texels(), (std::vector<Texel>{{0x12, 0x34, 0x56, 255}, {0x78, 0x9A, 0xBC, 255}}));
    Release(t);

    // A maximum of 15 leaves the 15 at 15 instead of scaling it to 255.
    t = Load("dim.ppm", Text("P3 1 1 15 15 7 1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{15, 7, 1, 255}}));
    Release(t);
}

TEST_F(Ppm, ShortBinaryRasterReadsWhite)
{
    Bytes file = Text("P6 2 2 255\n");
    append(file, {1, 2, 3, 4});
    unsigned int* t = Load("short.ppm", file);
    ASSERT_NE(t, nullptr);
    // A 2 x 2 raster needs 12 bytes and only 4 are given. Every missing sample reads 255.
    EXPECT_EQ(Texels(), (std::vector<Texel>{{1, 2, 3, 255}, {4, 255, 255, 255},
                                            {255, 255, 255, 255}, {255, 255, 255, 255}}));
    Release(t);
}

struct BadPpm {
    const char* what;
    std::string bytes;
    const char* message;
};

TEST_F(Ppm, BadFilesEndInTheLoaderMessage)
{
    const char* notPpm = "Ce fichier: %s n'est pas un .ppm. Load_Ppm";
    const BadPpm cases[] = {
        {"grey P5", "P5 1 1 255\n\x01", notPpm},
        {"bitmap P1", "P1 1 1\n1", notPpm},
        {"lower-case magic", "p6 1 1 255\n\x01\x02\x03", notPpm},
        {"one byte", "P", notPpm},
        {"header ends in a comment", "P6\n# no line feed", notPpm},
        {"no height", "P6 4", notPpm},
        {"no maximum", "P6 1 1 ", notPpm},
        {"comment between width and height", "P6 1 #x\n1 255\n\x01\x02\x03", notPpm},
        {"zero width", "P6 0 1 255\n", notPpm},
        {"huge size", "P6 100000 100000 255\n\x01\x02\x03", "Ce fichier: %s est trop grand. Load_Ppm"},
        {"size past 32 bits", "P6 99999999999 1 255\n\x01", "Ce fichier: %s est trop grand. Load_Ppm"},
        {"ascii raster ends early", "P3 2 1 255 1 2 3 4 5", "Ce fichier: %s est incomplet. Load_Ppm"},
        {"ascii raster with a word", "P3 1 1 255 1 two 3", "Ce fichier: %s est incomplet. Load_Ppm"},
        {"ascii claim beyond the file", "P3 4000 4000 255 1 2 3", "Ce fichier: %s est incomplet. Load_Ppm"},
    };
    for (const auto& c : cases) {
        Vorn::Platform::ClearMessageBoxLog();
        std::string path = File("bad.ppm", Text(c.bytes));
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << c.what;
        std::string text = c.message;
        // Each case ends in exactly one box: "Erreur: " followed by the message with the file's
        // path in place of %s.
        text.replace(text.find("%s"), 2, path);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Erreur: " + text}) << c.what;
    }
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(gl.textures.Create("/nonexistent/missing.ppm"), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Erreur: Ce fichier: /nonexistent/missing.ppm n'existe pas. Load_Ppm"});
    EXPECT_EQ(gl.textures.textureCount, 0);
}

} // namespace
