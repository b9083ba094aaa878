// Load_JPEG and Load_PNG through the texture manager: texels read back and
// compared with what the files hold, and the boxes bad files give.
#include "JpegFixture.h"
#include "PngFixture.h"

#include <VornTest/OpenGLTest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

using VornTest::EncodeJpeg;
using VornTest::GetInteger;
using VornTest::JpegRecipe;
using VornTest::Messages;

namespace {

using Bytes = std::vector<unsigned char>;

class Loaders : public VornTest::OpenGLTest {
protected:
    // One level of the bound texture as RGBA, top row first.
    Bytes Level(int level, int* w = nullptr, int* h = nullptr)
    {
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &th);
        if (w)
            *w = tw;
        if (h)
            *h = th;
        Bytes raw(static_cast<size_t>(tw) * th * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (!raw.empty())
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        return raw;
    }
    int Param(GLenum name)
    {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        return v;
    }
    int InternalFormat()
    {
        GLint v = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
        return v;
    }
};

::testing::AssertionResult Near(const Bytes& texels, int w, int x, int y, int r, int g, int b,
                                int tolerance = 16)
{
    const unsigned char* p = &texels[(static_cast<size_t>(y) * w + x) * 4];
    if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance ||
        std::abs(p[2] - b) > tolerance)
        return ::testing::AssertionFailure() << "texel " << x << "," << y << " is " << int(p[0])
                                             << " " << int(p[1]) << " " << int(p[2]);
    return ::testing::AssertionSuccess();
}

TEST_F(Loaders, ColourJpegTakesGlusPowerOfTwoWithTheTopRowAtTZero)
{
    unsigned int* handle = Load("quarters.jpg", EncodeJpeg(VornTest::Quarters(100, 75)));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(gl.textures.textureCount, 1);
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int>(*handle));
    int w = 0, h = 0;
    Bytes texels = Level(0, &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(InternalFormat(), 3) << "GLU passes the component count through";
    EXPECT_TRUE(Near(texels, w, 0, 0, 255, 0, 0));
    EXPECT_TRUE(Near(texels, w, w - 1, 0, 0, 255, 0));
    EXPECT_TRUE(Near(texels, w, 0, h - 1, 0, 0, 255));
    EXPECT_TRUE(Near(texels, w, w - 1, h - 1, 255, 255, 255));
    int lw = 0;
    Level(7, &lw);
    EXPECT_EQ(lw, 1) << "GLU built the whole chain";
    // No parameter is set: the GL defaults stay.
    EXPECT_EQ(Param(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(Param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(Param(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    gl.textures.Delete(handle);
}

// Decoded rows are packed back to back; a row whose length is not a multiple
// of 4 bytes must still land in its own texture row.
TEST_F(Loaders, JpegRowsOfAnyWidthLandInTheirOwnRows)
{
    const unsigned sizes[][2] = {{2, 8}, {1, 4}, {2, 2}};
    for (const auto& size : sizes) {
        const unsigned w = size[0], h = size[1];
        JpegRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        // Greys are exact at quality 100; one grey per row.
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w * 3; ++x)
                recipe.samples.push_back(static_cast<unsigned char>(y % 2 ? 220 : 30 + 20 * y));
        unsigned int* handle = Load("narrow.jpg", EncodeJpeg(recipe));
        ASSERT_NE(handle, nullptr);
        int tw = 0, th = 0;
        Bytes texels = Level(0, &tw, &th);
        ASSERT_EQ(tw, static_cast<int>(w));
        ASSERT_EQ(th, static_cast<int>(h));
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                const int v = recipe.samples[(y * w + x) * 3];
                EXPECT_TRUE(Near(texels, tw, x, y, v, v, v, 3)) << w << "x" << h;
            }
        gl.textures.Delete(handle);
    }
    EXPECT_EQ(GetInteger(GL_UNPACK_ALIGNMENT), 4) << "the application's unpack state is back";
}

// Sizes that are not powers of two are scaled to the one GLU picks; every
// picture row survives, the first and the last included, whichever side
// changes (GLU's own scaling loses or blends the edge rows).
TEST_F(Loaders, RescaledJpegKeepsEveryRow)
{
    const unsigned sizes[][2] = {{100, 64}, {6, 4}, {3, 2}, {64, 48}, {100, 75}};
    for (const auto& size : sizes) {
        const unsigned w = size[0], h = size[1];
        JpegRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        // Dark top half, bright bottom half, in flat greys.
        for (unsigned y = 0; y < h; ++y)
            recipe.samples.insert(recipe.samples.end(), w * 3,
                                  static_cast<unsigned char>(y < h / 2 ? 40 : 210));
        unsigned int* handle = Load("rescaled.jpg", EncodeJpeg(recipe));
        ASSERT_NE(handle, nullptr);
        int tw = 0, th = 0;
        Bytes texels = Level(0, &tw, &th);
        for (int x : {0, tw / 2, tw - 1}) {
            EXPECT_TRUE(Near(texels, tw, x, 0, 40, 40, 40, 12)) << w << "x" << h << " top";
            EXPECT_TRUE(Near(texels, tw, x, th - 1, 210, 210, 210, 12))
                << w << "x" << h << " bottom row, column " << x;
        }
        gl.textures.Delete(handle);
    }
}

TEST_F(Loaders, JpegOtherThanRgbOrYCbCrIsRefusedWithTheRgbBox)
{
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE input, stored;
    };
    const Case cases[] = {
        {"grey", 1, JCS_GRAYSCALE, JCS_UNKNOWN},
        {"CMYK", 4, JCS_CMYK, JCS_CMYK},
        {"YCCK", 4, JCS_CMYK, JCS_YCCK},
    };
    for (const Case& c : cases) {
        JpegRecipe recipe;
        recipe.components = c.components;
        recipe.input = c.input;
        recipe.stored = c.stored;
        recipe.samples.assign(8 * 8 * c.components, 100);
        Vorn::Platform::ClearMessageBoxLog();
        EXPECT_EQ(Load("refused.jpg", EncodeJpeg(recipe)), nullptr) << c.name;
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"Erreur: Erreur : l'image doit etre de type RGB"})
            << c.name;
        ASSERT_EQ(Vorn::Platform::MessageBoxLog().size(), 1u);
        EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].style, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(gl.textures.textureCount, 0);
}

// libjpeg's standard error exit would end the process here: the loader shows
// libjpeg's text, fails, and the next load works.
TEST_F(Loaders, PngNamedJpgShowsLibjpegsBoxAndTheProcessLivesOn)
{
    VornTest::PngRecipe png;
    png.samples = {1, 2, 3};
    EXPECT_EQ(Load("disguised.jpg", VornTest::EncodePng(png)), nullptr);
    const std::string notJpeg = "JPEG Library Error: Not a JPEG file: starts with 0x89 0x50";
    ASSERT_EQ(Messages(), std::vector<std::string>{notJpeg});
    const auto& box = Vorn::Platform::MessageBoxLog()[0];
    EXPECT_EQ(box.owner, GetActiveWindow());
    EXPECT_NE(box.owner, nullptr);
    EXPECT_EQ(box.style, MB_OK | MB_ICONERROR);
    EXPECT_EQ(gl.textures.textureCount, 0);

    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_EQ(Load("empty.jpeg", {}), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"JPEG Library Error: Empty input file"});

    unsigned int* handle = Load("after.jpg", EncodeJpeg(VornTest::Quarters(16, 16)));
    ASSERT_NE(handle, nullptr);
    gl.textures.Delete(handle);
}

TEST_F(Loaders, TruncatedJpegShowsOneWarningAndStillLoads)
{
    Bytes good = EncodeJpeg(VornTest::RedOverNoise(64, 64, 8));
    unsigned int* handle = Load("cut.jpg", Bytes(good.begin(), good.begin() + good.size() / 2));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"JPEG Library Error: Premature end of JPEG file"});
    int w = 0;
    Bytes texels = Level(0, &w);
    EXPECT_EQ(w, 64);
    EXPECT_TRUE(Near(texels, w, 0, 0, 255, 0, 0)) << "the top was in the file";
    gl.textures.Delete(handle);
}

// A header that claims more pixels than any loader takes is refused before
// libjpeg makes up the missing picture.
TEST_F(Loaders, JpegClaimingTooManyPixelsIsRefused)
{
    Bytes bytes = EncodeJpeg(VornTest::Quarters(16, 16));
    // SOF0: FF C0, length (2), precision (1), height (2), width (2).
    size_t sof = 0;
    while (sof + 8 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0))
        ++sof;
    ASSERT_LT(sof + 8, bytes.size());
    bytes[sof + 5] = 0xFF; // 65280 x 65280
    bytes[sof + 6] = 0x00;
    bytes[sof + 7] = 0xFF;
    bytes[sof + 8] = 0x00;
    const std::string path = File("huge.jpg", bytes);
    EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Erreur: Ce fichier: " + path + " est trop grand. Load_Jpeg"});
}

TEST_F(Loaders, MissingFilesNameTheirLoader)
{
    const std::string jpeg = "/nonexistent/vorn/missing.jpg";
    const std::string png = "/nonexistent/vorn/missing.png";
    EXPECT_EQ(gl.textures.Create(jpeg.c_str()), nullptr);
    EXPECT_EQ(gl.textures.Create(png.c_str()), nullptr);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Erreur: Ce fichier: " + jpeg + " n'existe pas. Load_Jpeg",
                                        "Erreur: Ce fichier: " + png + " n'existe pas. Load_PNG"}));
}

TEST_F(Loaders, PngKeepsItsAlphaOrStaysRgbWithAFullChain)
{
    struct Case {
        const char* name;
        bool alpha;
        int format;
    };
    const Case cases[] = {{"rgba", true, GL_RGBA}, {"rgb", false, GL_RGB}};
    for (const Case& c : cases) {
        const unsigned comps = c.alpha ? 4 : 3;
        Bytes pixels;
        for (unsigned i = 0; i < 8 * 4 * comps; ++i)
            pixels.push_back(static_cast<unsigned char>(i * 29 % 256));
        unsigned int* handle = Load("picture.png", VornTest::EncodePng8(8, 4, c.alpha, pixels));
        ASSERT_NE(handle, nullptr) << c.name;
        EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int>(*handle));
        EXPECT_EQ(InternalFormat(), c.format) << c.name;
        int w = 0, h = 0;
        Bytes texels = Level(0, &w, &h);
        ASSERT_EQ(w, 8);
        ASSERT_EQ(h, 4);
        for (unsigned i = 0; i < 8 * 4; ++i)
            for (unsigned ch = 0; ch < 4; ++ch)
                EXPECT_EQ(texels[i * 4 + ch], ch < comps ? pixels[i * comps + ch] : 255)
                    << c.name << " texel " << i;
        int lw = 0, lh = 0;
        Level(3, &lw, &lh);
        EXPECT_EQ(lw, 1) << c.name;
        EXPECT_EQ(lh, 1) << c.name;
        EXPECT_EQ(Param(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(Param(GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(Param(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        gl.textures.Delete(handle);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Loaders, CorruptPngGivesTheSameBoxAsAMissingOne)
{
    Bytes good = VornTest::EncodePng8(4, 4, true, Bytes(64, 9));
    const Bytes bad[] = {Bytes(good.begin(), good.begin() + good.size() / 2), Bytes(30, 'x'), {}};
    for (const Bytes& bytes : bad) {
        Vorn::Platform::ClearMessageBoxLog();
        std::string path = File("corrupt.png", bytes);
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr);
        const std::string box = "Erreur: Ce fichier: " + path + " n'existe pas. Load_PNG";
        EXPECT_EQ(Messages(), std::vector<std::string>{box});
        ASSERT_EQ(Vorn::Platform::MessageBoxLog().size(), 1u);
        EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].owner, nullptr);
        EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].style, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(gl.textures.textureCount, 0);
}

} // namespace
