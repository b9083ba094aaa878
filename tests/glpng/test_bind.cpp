// pngBind on a real context: what reaches GL, level by level.
#include "PngFixture.h"

#include <GL/glpng.h>
#include <VornTest/GL.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <string>
#include <vector>

using VornTest::EncodePng;
using VornTest::EncodePng8;
using VornTest::GetInteger;
using VornTest::PngRecipe;

namespace {

// Each test gets a window with a WGL context made current, so pngBind and the glGet* checks run
// against a real GL implementation; TearDown undoes SetUp in reverse order.
class PngBind : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides the window whose device context is taken
        // here. A fatal ASSERT below ends SetUp early and the test body is skipped, but TearDown
        // still runs.
        VornTest::WindowTest::SetUp();
        dc = GetDC(window);
        // Asks for a double-buffered RGBA window format with 24 colour and 24 depth bits.
        // ChoosePixelFormat returns the closest match, or 0 if none. The format has to be set on
        // the DC before wglCreateContext can make a context for it.
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 24;
        int format = ChoosePixelFormat(dc, &pfd);
        ASSERT_NE(format, 0);
        ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
    }
    void TearDown() override
    {
        // The context is released before it is deleted. The null check covers a SetUp that stopped
        // before wglCreateContext succeeded.
        wglMakeCurrent(nullptr, nullptr);
        if (context)
            wglDeleteContext(context);
        ReleaseDC(window, dc);
        VornTest::WindowTest::TearDown();
    }

    std::string File(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        // The returned path is what the test passes to pngBind.
        return VornTest::WriteTempFile(name, bytes.data(), bytes.size());
    }

    // RGBA texels of one level of the bound texture, top row first.
    std::vector<unsigned char> Level(int level, int* w = nullptr, int* h = nullptr)
    {
        // For a level that was never defined, GL reports 0 x 0, so the vector stays empty and
        // glGetTexImage is skipped. Tests use an empty result to show that a level does not exist.
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (w)
            *w = width;
        if (h)
            *h = height;
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
        // Sets the pack alignment to 1 so the rows come back with no padding, matching the width *
        // height * 4 buffer. This pack setting is left in place afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (!texels.empty())
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    HDC dc = nullptr;
    HGLRC context = nullptr;
};

// Fills the buffer with the bytes (i * 53 + 7) mod 256, for example 7, 60, 113, 166. Because 53 is
// odd, any 256 consecutive bytes are all different, so a swapped row or channel shows up.
std::vector<unsigned char> Pattern(unsigned w, unsigned h, unsigned components)
{
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * components);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>((i * 53 + 7) % 256);
    return p;
}

// Binds a 4 x 2 RGBA file without mipmaps. It expects the new name to stay bound, the wrap and
// filter arguments to be applied as passed, the internal format to be RGBA, and level 0 to match
// the file rows in order. It also expects no level 1, and info to hold the size, 8-bit depth and 8
// alpha bits.
TEST_F(PngBind, UploadsTopRowFirstWithTheRequestedSampling)
{
    auto pixels = Pattern(4, 2, 4);
    std::string path = File("rgba.png", EncodePng8(4, 2, true, pixels));
    pngInfo info{};
    GLuint name = pngBind(path.c_str(), PNG_NOMIPMAPS, PNG_ALPHA, &info, GL_CLAMP_TO_EDGE,
                          GL_NEAREST, GL_LINEAR);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int>(name));
    GLint value = 0;
    // The single wrap argument is expected on both S and T.
    const std::pair<GLenum, GLint> params[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                               {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                               {GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                               {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
    for (const auto& [pname, expected] : params) {
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
        EXPECT_EQ(value, expected) << std::hex << pname;
    }
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_RGBA);
    int w = 0, h = 0;
    EXPECT_EQ(Level(0, &w, &h), pixels) << "glGetTexImage's first row is t = 0";
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Level(1).size(), 0u) << "no mipmaps asked for";
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Depth, 8u);
    EXPECT_EQ(info.Alpha, 8u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture's format follows the file: alpha kept when there is some, RGB
// otherwise.
TEST_F(PngBind, InternalFormatFollowsTheFile)
{
    // trans is the transparency mode passed to pngBind; format and alphaBits are the expected
    // internal format and info.Alpha.
    struct Case {
        const char* name;
        PngRecipe recipe;
        int trans;
        GLint format;
        unsigned alphaBits;
    };
    PngRecipe rgb;
    rgb.width = 2;
    rgb.samples = {1, 2, 3, 4, 5, 6};
    PngRecipe rgba = rgb;
    rgba.colorType = PNG_COLOR_TYPE_RGBA;
    rgba.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    PngRecipe palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.samples = {0, 1};
    palette.palette = {{9, 9, 9}, {200, 100, 50}};
    PngRecipe paletteAlpha = palette;
    paletteAlpha.paletteAlpha = {128};
    PngRecipe grey;
    grey.width = 2;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.samples = {0, 77};
    // Alpha survives only when the file has it and PNG_ALPHA is asked for. An RGBA file bound with
    // PNG_SOLID, and palette or grey files without tRNS, all give RGB with 0 alpha bits.
    const Case cases[] = {
        {"rgb", rgb, PNG_ALPHA, GL_RGB, 0},
        {"rgba", rgba, PNG_ALPHA, GL_RGBA, 8},
        {"rgba solid", rgba, PNG_SOLID, GL_RGB, 0},
        {"palette", palette, PNG_ALPHA, GL_RGB, 0},
        {"palette tRNS", paletteAlpha, PNG_ALPHA, GL_RGBA, 8},
        {"grey", grey, PNG_ALPHA, GL_RGB, 0},
    };
    for (const Case& c : cases) {
        std::string path = File("format.png", EncodePng(c.recipe));
        pngInfo info{};
        GLuint name = pngBind(path.c_str(), PNG_NOMIPMAPS, c.trans, &info, GL_REPEAT, GL_LINEAR,
                              GL_LINEAR);
        ASSERT_NE(name, 0u) << c.name;
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, c.format) << c.name;
        EXPECT_EQ(info.Alpha, c.alphaBits) << c.name;
        // The texture is deleted after each case so the cases do not pile up textures.
        glDeleteTextures(1, &name);
    }
    // What a palette and a grey file put in the texels.
    std::string path = File("palette.png", EncodePng(paletteAlpha));
    // Mipmap mode 0 and a null info pointer are both accepted. The texels show the palette
    // expanded to RGB and the tRNS entry turned into alpha.
    ASSERT_NE(pngBind(path.c_str(), 0, PNG_ALPHA, nullptr, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
    EXPECT_EQ(Level(0), (std::vector<unsigned char>{9, 9, 9, 128, 200, 100, 50, 255}));
    path = File("grey.png", EncodePng(grey));
    ASSERT_NE(pngBind(path.c_str(), 0, PNG_ALPHA, nullptr, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
    // Each grey sample is repeated into R, G and B. Alpha reads back as 255 because GL fills it in
    // for an RGB texture.
    EXPECT_EQ(Level(0), (std::vector<unsigned char>{0, 0, 0, 255, 77, 77, 77, 255}));
}

// An 8 x 2 RGBA file with BUILDMIPMAPS. Each level is checked against a rounded box average of the
// level above it, as read back from GL.
TEST_F(PngBind, BuildMipmapsAveragesTwoByTwoDownToOneTexel)
{
    auto pixels = Pattern(8, 2, 4);
    std::string path = File("chain.png", EncodePng8(8, 2, true, pixels));
    GLuint name = pngBind(path.c_str(), PNG_BUILDMIPMAPS, PNG_ALPHA, nullptr, GL_REPEAT,
                          GL_LINEAR, GL_LINEAR);
    ASSERT_NE(name, 0u);
    // 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    int w = 8, h = 2;
    std::vector<unsigned char> above = Level(0);
    ASSERT_EQ(above, pixels);
    for (int level = 1; level <= 3; ++level) {
        int lw = 0, lh = 0;
        std::vector<unsigned char> got = Level(level, &lw, &lh);
        // A side of 1 stays 1. So 4 x 1 becomes 2 x 1, and from then on only the two texels across
        // are averaged.
        const int ew = w > 1 ? w / 2 : 1, eh = h > 1 ? h / 2 : 1;
        ASSERT_EQ(lw, ew) << "level " << level;
        ASSERT_EQ(lh, eh) << "level " << level;
        // sx and sy are the number of source texels per axis. The divisor n = sx * sy is 4 for the
        // 8 x 2 to 4 x 1 step and 2 after that.
        const int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < sy; ++dy)
                        for (int dx = 0; dx < sx; ++dx)
                            sum += above[((y * sy + dy) * w + x * sx + dx) * 4 + c];
                    const int n = sx * sy;
                    // Rounded mean: four texels summing to 10 give (10 + 2) / 4 = 3. The check
                    // demands an exact match with this rounding.
                    EXPECT_EQ(got[(y * ew + x) * 4 + c], (sum + n / 2) / n)
                        << "level " << level << " texel " << x << "," << y << " channel " << c;
                }
        // The next level is compared with the level just read back, so a small difference does not
        // add up over the chain.
        above = got;
        w = ew;
        h = eh;
    }
    EXPECT_EQ(Level(4).size(), 0u) << "the chain stops at 1 x 1";
}

// Sides that are not powers of two go to the nearest one, as GLU picks it;
// the picture keeps its place (top stays top, left stays left).
TEST_F(PngBind, OtherSizesAreResampledToPowersOfTwo)
{
    // w and h give the file's size; tw and th give the texture size expected for it.
    struct Case {
        unsigned w, h;
        int tw, th;
    };
    // Expected sizes: 100 goes to 128, 75 to 64, 3 to 4, 5 to 4 and 17 to 16. 6, midway between 4
    // and 8, is expected to go to 8. Sides of 1 and 2 are kept.
    const Case cases[] = {{100, 75, 128, 64}, {3, 1, 4, 1}, {5, 6, 4, 8}, {17, 2, 16, 2}};
    for (const Case& c : cases) {
        // Top half red, bottom half blue; a green first column.
        std::vector<unsigned char> pixels;
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned x = 0; x < c.w; ++x) {
                // With one row, c.h / 2 is 0 and no row would count as top. The extra test makes
                // that single row red, so the top-right check still has red to find.
                bool top = y < c.h / 2 || c.h == 1;
                pixels.insert(pixels.end(),
                              {static_cast<unsigned char>(x == 0 ? 0 : top ? 255 : 0),
                               static_cast<unsigned char>(x == 0 ? 255 : 0),
                               static_cast<unsigned char>(x == 0 ? 0 : top ? 0 : 255)});
            }
        std::string path = File("npot.png", EncodePng8(c.w, c.h, false, pixels));
        pngInfo info{};
        ASSERT_NE(pngBind(path.c_str(), PNG_NOMIPMAPS, PNG_ALPHA, &info, GL_REPEAT, GL_LINEAR,
                          GL_LINEAR),
                  0u);
        int w = 0, h = 0;
        auto texels = Level(0, &w, &h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
        // info reports the file's size, not the resampled texture's size.
        EXPECT_EQ(info.Width, c.w);
        EXPECT_EQ(info.Height, c.h);
        // Shrinking blends a little of the next column in: near, not equal.
        auto nearColour = [&](int x, int y, std::vector<int> rgb) {
            // Texel row 0 is the top of the picture, so y = 0 checks the top edge.
            const unsigned char* p = &texels[(static_cast<size_t>(y) * w + x) * 4];
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(p[ch] - rgb[ch]) > 40)
                    return ::testing::AssertionFailure()
                           << c.w << "x" << c.h << " texel " << x << "," << y << " channel " << ch
                           << " is " << int(p[ch]);
            return ::testing::AssertionSuccess();
        };
        // The top-left texel must be green, the top-right red, and the bottom-right blue. The
        // bottom check is skipped for one-row files, which have no blue.
        EXPECT_TRUE(nearColour(0, 0, {0, 255, 0}));
        EXPECT_TRUE(nearColour(w - 1, 0, {255, 0, 0}));
        if (c.h > 1) {
            EXPECT_TRUE(nearColour(w - 1, h - 1, {0, 0, 255}));
        }
    }
}

// Rows are packed back to back whatever the unpack state, which is left as
// the application set it.
TEST_F(PngBind, IgnoresAndRestoresTheUnpackState)
{
    // At 8-byte alignment each 9-byte row would be padded, and a row length of 7 pixels would read
    // 21 bytes per row. Either setting would shift the rows if pngBind used it.
    auto pixels = Pattern(3, 2, 3); // 9-byte rows
    std::string path = File("rows.png", EncodePng8(3, 2, false, pixels));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    ASSERT_NE(pngBind(path.c_str(), PNG_NOMIPMAPS, PNG_SOLID, nullptr, GL_REPEAT, GL_LINEAR,
                      GL_LINEAR),
              0u);
    // The application's unpack values must read back unchanged after the call.
    EXPECT_EQ(GetInteger(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_EQ(GetInteger(GL_UNPACK_ROW_LENGTH), 7);
    // 3 is resampled to 4 wide: check the two exact corners of each row.
    int w = 0;
    auto texels = Level(0, &w);
    ASSERT_EQ(w, 4);
    // Only columns 0 and 3 are compared, because those map straight onto the first and last source
    // pixels; the texels between them are blends.
    for (int y = 0; y < 2; ++y) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(texels[(y * 4 + 0) * 4 + c], pixels[(y * 3 + 0) * 3 + c]);
            EXPECT_EQ(texels[(y * 4 + 3) * 4 + c], pixels[(y * 3 + 2) * 3 + c]);
        }
    }
}

// A texture is bound first. Each failing call must return 0, leave that binding in place, and
// leave the sentinel values in info untouched.
TEST_F(PngBind, FailureReturnsZeroAndLeavesTheBindingAndInfoAlone)
{
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);
    auto good = EncodePng8(2, 2, true, Pattern(2, 2, 4));
    // Half of a good file: the signature and header are intact, but the image data is cut short.
    auto cut = std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2);
    const std::string goodPath = File("good.png", good);
    struct Case {
        const char* name;
        std::string path;
        int mipmap;
        int trans;
    };
    // Cases: a missing file, a truncated file, 40 bytes of 'x', and a good file with a mipmap mode
    // of 3 or a transparency mode of 2, which the tests treat as invalid.
    const Case cases[] = {
        {"missing", "/nonexistent/vorn/missing.png", PNG_NOMIPMAPS, PNG_ALPHA},
        {"corrupt", File("cut.png", cut), PNG_NOMIPMAPS, PNG_ALPHA},
        {"not a PNG", File("text.png", std::vector<unsigned char>(40, 'x')), PNG_BUILDMIPMAPS,
         PNG_ALPHA},
        {"unknown mipmap mode", goodPath, 3, PNG_ALPHA},
        {"unknown transparency mode", goodPath, PNG_NOMIPMAPS, 2},
    };
    for (const Case& c : cases) {
        // Sentinel values; the checks below expect Width to be 11 and Alpha to be 14.
        pngInfo info{11, 12, 13, 14};
        EXPECT_EQ(pngBind(c.path.c_str(), c.mipmap, c.trans, &info, GL_REPEAT, GL_LINEAR,
                          GL_LINEAR),
                  0u)
            << c.name;
        EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int>(before)) << c.name;
        EXPECT_EQ(info.Width, 11u) << c.name;
        EXPECT_EQ(info.Alpha, 14u) << c.name;
    }
    // A null path also returns 0.
    EXPECT_EQ(pngBind(nullptr, 0, PNG_ALPHA, nullptr, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);

    // No current context: nothing to bind to.
    wglMakeCurrent(nullptr, nullptr);
    // After the context is released, binding a good file must still return 0. TearDown then
    // releases the context a second time.
    EXPECT_EQ(pngBind(goodPath.c_str(), 0, PNG_ALPHA, nullptr, GL_REPEAT, GL_LINEAR, GL_LINEAR),
              0u);
}

} // namespace
