// TextGL on a real context: metrics, where the glyphs land (pixels read back
// and vertices captured), and the state Write leaves behind.
#include "PngFixture.h"

#include <GL/glpng.h>
#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using VornTest::GetInteger;
using VornTest::Messages;
using VornTest::ReadPixel;

namespace {

using Rgb = std::array<int, 3>;

// Colour of cell k of the test strip; every cell is flat, neighbours differ.
Rgb CellColour(int k)
{
    return {k * 16, 255 - k * 16, k % 2 ? 255 : 0};
}

// A 256 x 16 strip of 16 cells, opaque.
std::vector<unsigned char> Strip()
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            Rgb c = CellColour(x / 16);
            pixels.insert(pixels.end(), {static_cast<unsigned char>(c[0]),
                                         static_cast<unsigned char>(c[1]),
                                         static_cast<unsigned char>(c[2]), 255});
        }
    return VornTest::EncodePng8(256, 16, true, pixels);
}

const Rgb kBackground{0, 0, 0};

class Text : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        VornTest::WindowTest::SetUp();
        ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
        Vorn::Platform::SetMessageBoxEcho(false);
        gl.ClearColor(0, 0, 0);
        auto strip = Strip();
        font = VornTest::WriteTempFile("strip.png", strip.data(), strip.size());
    }
    void TearDown() override
    {
        gl.Delete();
        Vorn::Platform::SetMessageBoxEcho(true);
        VornTest::WindowTest::TearDown();
    }
    void CreateFont() { gl.CreateText(const_cast<char*>(font.c_str()), 16, 65); }

    ::testing::AssertionResult PixelIs(int x, int y, Rgb expected, int tolerance = 16)
    {
        auto p = ReadPixel(x, y, height);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - expected[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << p[0] << " " << p[1] << " "
                       << p[2] << ", expected " << expected[0] << " " << expected[1] << " "
                       << expected[2];
        return ::testing::AssertionSuccess();
    }

    OpenGL gl;
    std::string font;
};

// One captured vertex: window position (y from the top) and texture s, t.
struct Vertex {
    float x, y, s, t;
};

// Runs draw in feedback mode and returns the polygons GL was given, their
// vertices in window pixels from the top-left corner.
template <typename Draw>
std::vector<std::vector<Vertex>> Capture(int windowHeight, Draw draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<std::vector<Vertex>> polygons;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const GLint n = static_cast<GLint>(buffer[i++]);
        std::vector<Vertex> polygon;
        for (GLint v = 0; v < n; ++v, i += 11) // x y z, r g b a, s t r q
            polygon.push_back({buffer[i], windowHeight - buffer[i + 1], buffer[i + 7],
                               buffer[i + 8]});
        polygons.push_back(polygon);
    }
    return polygons;
}

// The distinct vertices GL was given, whatever triangles it cut the quads
// into.
std::vector<Vertex> Corners(const std::vector<std::vector<Vertex>>& polygons)
{
    std::vector<Vertex> corners;
    for (const auto& polygon : polygons)
        for (const Vertex& v : polygon) {
            auto same = [&](const Vertex& c) {
                return c.x == v.x && c.y == v.y && c.s == v.s && c.t == v.t;
            };
            if (std::none_of(corners.begin(), corners.end(), same))
                corners.push_back(v);
        }
    return corners;
}

::testing::AssertionResult HasCorner(const std::vector<Vertex>& corners, Vertex expected)
{
    for (const Vertex& c : corners)
        if (std::abs(c.x - expected.x) < 1e-3f && std::abs(c.y - expected.y) < 1e-3f &&
            c.s == expected.s && c.t == expected.t)
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no vertex at (" << expected.x << ", " << expected.y
                                         << ") with s " << expected.s << ", t " << expected.t;
}

TEST_F(Text, CreateTextSetsTheMetricsAndLoadsTheStripAsIs)
{
    CreateFont();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FLOAT_EQ(gl.text.glyphWidth, 17.25f);
    EXPECT_EQ(gl.text.lineHeight, 18);
    EXPECT_EQ(gl.text.imageWidth, 256);
    EXPECT_EQ(gl.text.glyphCount, 16);
    EXPECT_EQ(gl.text.firstChar, 65);
    ASSERT_NE(gl.text.fontTexture, 0u);
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0) << "CreateText leaves nothing bound";

    glBindTexture(GL_TEXTURE_2D, gl.text.fontTexture);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
    EXPECT_EQ(v, GL_RGBA);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &v);
    EXPECT_EQ(v, 0) << "no mipmaps";
    const std::pair<GLenum, GLint> params[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                               {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                               {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                               {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
    for (const auto& [name, expected] : params) {
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        EXPECT_EQ(v, expected) << std::hex << name;
    }
}

// "AB\nD" at (10, 20): A over x 10..27.25 and y 20..38, B over x
// 27.25..44.5, D on the next line from where the pen stopped: x 44.5..61.75,
// y 38..56.
TEST_F(Text, GlyphsLandOnTheirPixelSpans)
{
    CreateFont();
    // Linear filtering blends a quad's edge pixels with the next cell; nearest
    // shows plainly which quad covered each pixel.
    glBindTexture(GL_TEXTURE_2D, gl.text.fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BeginDraw();
    gl.Write("AB\nD", 10, 20);
    const Rgb a = CellColour(0), b = CellColour(1), d = CellColour(3);
    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {10, 20, a}, {26, 20, a}, {10, 37, a}, {26, 37, a}, {18, 28, a},
        {27, 20, b}, {43, 20, b}, {27, 37, b}, {43, 37, b}, {35, 28, b},
        {45, 38, d}, {61, 38, d}, {45, 55, d}, {61, 55, d}, {53, 47, d},
        {9, 20, kBackground},  {10, 19, kBackground}, {45, 20, kBackground},
        {10, 38, kBackground}, {43, 38, kBackground}, {62, 47, kBackground},
        {53, 56, kBackground}, {44, 19, kBackground},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(PixelIs(p.x, p.y, p.colour, 0));
}

// Each corner carries its own texture coordinates: the top of the quad is
// t = 0, its right side s1.
TEST_F(Text, QuadsCarryTheExactCornersAndCellCoordinates)
{
    CreateFont();
    gl.BeginDraw();
    auto corners = Corners(Capture(height, [&] { gl.Write("AB\nD", 10, 20); }));
    struct Glyph {
        float x0, x1, y0, y1, s0, s1;
    };
    const Glyph glyphs[] = {
        {10, 27.25f, 20, 38, 0, 0.0625f},
        {27.25f, 44.5f, 20, 38, 0.0625f, 0.125f},
        {44.5f, 61.75f, 38, 56, 0.1875f, 0.25f},
    };
    EXPECT_EQ(corners.size(), 10u) << "A's right edge is B's left edge, same s";
    for (const Glyph& g : glyphs) {
        EXPECT_TRUE(HasCorner(corners, {g.x1, g.y0, g.s1, 0}));
        EXPECT_TRUE(HasCorner(corners, {g.x1, g.y1, g.s1, 1}));
        EXPECT_TRUE(HasCorner(corners, {g.x0, g.y1, g.s0, 1}));
        EXPECT_TRUE(HasCorner(corners, {g.x0, g.y0, g.s0, 0}));
    }
}

// Codes past the strip, and codes 128..255 (negative as signed bytes), wrap
// around the strip.
TEST_F(Text, CharactersWrapAroundTheStripAsSignedBytes)
{
    CreateFont();
    struct Case {
        char c;
        float s0;
        int cell;
    };
    const Case cases[] = {
        {'Q', 1.0f, 0},                             // 81 - 65 = 16
        {'@', -0.0625f, 15},                        // 64 - 65 = -1
        {static_cast<char>(0xC1), -8.0f, 0},        // -63 - 65 = -128
        {static_cast<char>(0xFF), -4.125f, 14},     // -1 - 65 = -66
    };
    for (const Case& c : cases) {
        const char text[2] = {c.c, 0};
        gl.BeginDraw();
        auto corners = Corners(Capture(height, [&] { gl.Write(text, 10, 20); }));
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_TRUE(HasCorner(corners, {10, 20, c.s0, 0})) << int(static_cast<unsigned char>(c.c));
        EXPECT_TRUE(HasCorner(corners, {27.25f, 38, c.s0 + 0.0625f, 1}))
            << int(static_cast<unsigned char>(c.c));
        gl.Write(text, 10, 20);
        EXPECT_TRUE(PixelIs(18, 28, CellColour(c.cell))) << int(static_cast<unsigned char>(c.c));
    }
}

// The orthographic space is the window's outer rectangle, not the viewport.
TEST_F(Text, PixelsAreThoseOfTheWindowRectangle)
{
    CreateFont();
    gl.BeginDraw();
    glViewport(0, 0, 32, 32);
    gl.Write("A", 10, 20);
    // Halved: x 5..13.6, y 10..19 of the 32 x 32 viewport at the bottom left.
    EXPECT_TRUE(PixelIs(6, height - 32 + 11, CellColour(0)));
    EXPECT_TRUE(PixelIs(12, height - 32 + 18, CellColour(0)));
    EXPECT_TRUE(PixelIs(14, height - 32 + 11, kBackground));
    EXPECT_TRUE(PixelIs(10, 20, kBackground));
}

// Lighting and culling are put back as they were, each alone and together.
TEST_F(Text, LightingAndCullingComeBackAsTheyWere)
{
    CreateFont();
    for (int lighting = 0; lighting < 2; ++lighting)
        for (int culling = 0; culling < 2; ++culling) {
            lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            gl.BeginDraw();
            gl.Write("AB", 10, 20);
            EXPECT_EQ(glIsEnabled(GL_LIGHTING), lighting ? GL_TRUE : GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE), culling ? GL_TRUE : GL_FALSE);
            // Drawn either way: Write turns both off while it draws.
            EXPECT_TRUE(PixelIs(18, 28, CellColour(0))) << lighting << culling;
        }
}

// Whatever was bound and enabled, Write ends with texturing off, nothing
// bound and the model-view matrix current; the matrices themselves are back.
TEST_F(Text, WriteLeavesTexturingOffAndTheMatricesAsTheyWere)
{
    CreateFont();
    const float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    gl.View(const_cast<float*>(camera));
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    float modelview[16], projection[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const int modelviewDepth = GetInteger(GL_MODELVIEW_STACK_DEPTH);
    const int projectionDepth = GetInteger(GL_PROJECTION_STACK_DEPTH);

    for (const char* text : {"", "AB\nD"}) {
        gl.Write(text, 10, 20);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << '"' << text << '"';
        EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
        EXPECT_EQ(GetInteger(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, modelview));
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, projection));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// An empty string changes nothing that lasts: the same state before and
// after, starting from the renderer's own.
TEST_F(Text, EmptyStringChangesNoLastingState)
{
    CreateFont();
    auto snapshot = [] {
        std::vector<float> s;
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        s.insert(s.end(), m, m + 16);
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        s.insert(s.end(), m, m + 16);
        for (GLenum cap : {GL_TEXTURE_2D, GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND})
            s.push_back(glIsEnabled(cap));
        for (GLenum name : {GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D, GL_MODELVIEW_STACK_DEPTH,
                            GL_PROJECTION_STACK_DEPTH})
            s.push_back(static_cast<float>(GetInteger(name)));
        return s;
    };
    const float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    gl.View(const_cast<float*>(camera));
    const auto before = snapshot();
    gl.Write("", 10, 20);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Text, MissingFontShowsItsNameAndDrawsPlainQuads)
{
    const std::string missing = "/nonexistent/vorn/font.png";
    gl.CreateText(const_cast<char*>(missing.c_str()), 16, 65);
    EXPECT_EQ(Messages(), std::vector<std::string>{"TextureGL Text Error: " + missing});
    ASSERT_EQ(Vorn::Platform::MessageBoxLog().size(), 1u);
    EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].owner, nullptr);
    EXPECT_EQ(Vorn::Platform::MessageBoxLog()[0].style, MB_OK);
    EXPECT_EQ(gl.text.fontTexture, 0u);
    // Metrics from an empty record: 20 / 16 wide, 2 high.
    EXPECT_FLOAT_EQ(gl.text.glyphWidth, 1.25f);
    EXPECT_EQ(gl.text.lineHeight, 2);

    gl.BeginDraw();
    glColor3f(1, 1, 0);
    gl.Write("AA", 10, 20);
    // Untextured quads in the current colour: x 10..11.25 and 11.25..12.5
    // (pixel centres 10.5 and 11.5), y 20..22.
    EXPECT_TRUE(PixelIs(10, 20, {255, 255, 0}, 0));
    EXPECT_TRUE(PixelIs(11, 21, {255, 255, 0}, 0));
    EXPECT_TRUE(PixelIs(13, 20, kBackground, 0));
    EXPECT_TRUE(PixelIs(9, 20, kBackground, 0));
    EXPECT_TRUE(PixelIs(10, 22, kBackground, 0));
}

// Fonts are PNG images on OpenGL: a TGA font shows its name in the box, and
// stderr says why it was not read.
TEST_F(Text, AFontThatIsNoPngSaysWhyOnStderr)
{
    // An uncompressed 2 x 1 TGA: readable as a texture, not as a font here.
    const unsigned char tga[18 + 6] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0,
                                       255, 255, 255, 0, 0, 0};
    std::string file = VornTest::WriteTempFile("font.tga", tga, sizeof tga);
    testing::internal::CaptureStderr();
    gl.CreateText(&file[0], 2, 65);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Messages(), std::vector<std::string>{"TextureGL Text Error: " + file});
    EXPECT_NE(err.find("TextGL: " + file + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("fonts are PNG images on OpenGL"), std::string::npos) << err;
}

TEST_F(Text, WriteBeforeCreateTextDrawsNothing)
{
    EXPECT_EQ(gl.text.glyphCount, 0);
    EXPECT_EQ(gl.text.fontTexture, 0u);
    gl.BeginDraw();
    glColor3f(1, 1, 1);
    auto polygons = Capture(height, [&] { gl.Write("AB\nD", 10, 20); });
    EXPECT_TRUE(polygons.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl.DeleteText(); // deleting texture 0 is harmless
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A second CreateText replaces the font without deleting the first;
// DeleteText deletes the current one and forgets its name, which GL may hand
// out again.
TEST_F(Text, SecondFontLeavesTheFirstAndDeleteTextDeletesTheCurrent)
{
    CreateFont();
    const GLuint first = gl.text.fontTexture;
    CreateFont();
    const GLuint second = gl.text.fontTexture;
    ASSERT_NE(first, second);
    EXPECT_TRUE(glIsTexture(first));
    gl.DeleteText();
    EXPECT_FALSE(glIsTexture(second));
    EXPECT_TRUE(glIsTexture(first));
    EXPECT_EQ(gl.text.fontTexture, 0u);
    glDeleteTextures(1, &first);
}

} // namespace

// The demo's committed strip: its metrics, and "A" drawn texel for texel
// where the quad maps the cell (nearest filtering, so each pixel shows one
// texel of the strip).
TEST_F(Text, CommittedFontDrawsItsGlyphsInPlace)
{
    char path[] = VORN_DEMO_FONT;
    gl.CreateText(path, 128, 32);
    ASSERT_NE(gl.text.fontTexture, 0u);
    EXPECT_EQ(gl.text.imageWidth, 1024);
    EXPECT_EQ(gl.text.lineHeight, 18);
    EXPECT_FLOAT_EQ(gl.text.glyphWidth, 1044.0f / 128);

    pngImage strip;
    ASSERT_EQ(pngDecodeFile(path, PNG_ALPHA, &strip), 1);
    ASSERT_EQ(strip.Components, 4u);
    ASSERT_EQ(strip.Height, 16u);

    glBindTexture(GL_TEXTURE_2D, gl.text.fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BeginDraw();
    gl.Write("A", 10, 20);

    const float w = gl.text.glyphWidth, h = 18;
    int inked = 0, checked = 0;
    for (int py = 20; py < 38; ++py)
        for (int px = 10; px < 10 + static_cast<int>(w); ++px) {
            // Texel under the pixel centre, in the cell of 'A' (code 65).
            const float tx = (px + 0.5f - 10) / w * 8, ty = (py + 0.5f - 20) / h * 16;
            if (tx - static_cast<int>(tx) < 0.02f || tx - static_cast<int>(tx) > 0.98f ||
                ty - static_cast<int>(ty) < 0.02f || ty - static_cast<int>(ty) > 0.98f)
                continue; // too close to a texel edge to call
            const size_t column = (65 - 32) * 8 + static_cast<size_t>(tx);
            const unsigned char* texel = strip.Data + (static_cast<size_t>(ty) * 1024 + column) * 4;
            const int expected = texel[3] ? texel[0] : 0; // transparent texels are black
            EXPECT_TRUE(PixelIs(px, py, {expected, expected, expected}, 0));
            inked += expected == 255;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    EXPECT_GT(inked, 10) << "the glyph has ink";
    pngFree(&strip);
}
