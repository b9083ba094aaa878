// Pixels that show the states act, drawn into the back buffer and read back
// before it is presented.
#define GL_GLEXT_PROTOTYPES
#include "States.h"

#include <GL/glext.h>
#include <VornWin32/gl.h>

#include <Vorn/Engine3D.h>

namespace {

using Pixels = GLStates::RendererTest;

// Probe coordinates the tests below use as the centres of the left half, the right half and the
// middle.
constexpr int kLeft = 16, kRight = 48, kMiddle = 32;

// Near-black counts as background: each of red, green and blue under 8, alpha ignored.
bool IsBackground(const std::array<int, 4>& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

TEST_F(Pixels, LitSphereIsBrighterOnTheSideFacingTheLight)
{
    // Run once with the light on +x and once on -x, so the bright side has to follow the light
    // rather than a fixed side.
    for (float side : {1.0f, -1.0f}) {
        gl.BeginDraw();
        const float camera[9] = {0, 0, 4, 0, 0, 0, 0, 1, 0};
        gl.View(const_cast<float*>(camera));
        Vorn::Light sun(0, 1);
        float from[3] = {side, 0, 0}; // directional, shining from this side
        sun.Position(from);
        gl.Light(sun.Get());
        Vorn::Materiel material;
        gl.Materiel(material.Set());
        gl.Sphere(2.0f, 32, 32);

        // Plus or minus 10 pixels: with side 1 the lit probe is x 42 and the dark one x 22; with
        // side -1 they swap.
        const int offset = static_cast<int>(10 * side);
        const auto lit = Pixel(kMiddle + offset, kMiddle);
        const auto dark = Pixel(kMiddle - offset, kMiddle);
        // The far side gets the scene ambient only: 0.2 of white.
        EXPECT_NEAR(dark[0], 51, 3) << side;
        // The lit side must beat the dark side by more than 60 of 255.
        EXPECT_GT(lit[0], dark[0] + 60) << side;
        EXPECT_EQ(lit[0], lit[2]) << "white light on a white material";
        // A corner pixel lies outside the sphere and must stay the clear colour.
        EXPECT_TRUE(IsBackground(Pixel(2, 2)));
    }
}

TEST_F(Pixels, CullingModeRemovesTheFacesOfOneWinding)
{
    // Code 0 draws both windings, 1 drops the counter-clockwise quad and 2 the clockwise one; this
    // matches the GL_CW and GL_CCW front faces, with back faces culled, that the state tests read
    // back.
    struct Case {
        unsigned long code;
        bool counterClockwiseShows, clockwiseShows;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        // Each pass starts with BeginDraw, whose clear keeps one case's quads from showing up in
        // the next case's probes.
        gl.BeginDraw();
        FlatSpace();
        gl.CullingMode(c.code);
        glColor3f(1, 1, 1);
        Quad(-1, -1, 0, 1, 0, false); // left half, counter-clockwise on screen
        Quad(0, -1, 1, 1, 0, true);   // right half, clockwise
        EXPECT_EQ(!IsBackground(Pixel(kLeft, kMiddle)), c.counterClockwiseShows) << c.code;
        EXPECT_EQ(!IsBackground(Pixel(kRight, kMiddle)), c.clockwiseShows) << c.code;
    }
}

TEST_F(Pixels, AlphaTestMasksFragmentsThatFail)
{
    struct Case {
        bool enabled;
        unsigned long code;
        bool lowShows, highShows;
    } cases[] = {{true, 5, false, true},   // greater than one half
                 {true, 2, true, false},   // less than one half
                 {true, 0, true, true},    // unknown code: always
                 {false, 1, true, true}};  // test off: "never" does not matter
    for (const auto& c : cases) {
        gl.BeginDraw();
        FlatSpace();
        if (c.enabled)
            gl.Enable(4);
        else
            gl.Disable(4);
        gl.AlphaFunc(c.code, 0.5f);
        // Alpha 0.25 on the left and 0.75 on the right sit on either side of the 0.5 reference, so
        // each comparison keeps exactly one quad.
        glColor4f(1, 1, 1, 0.25f);
        Quad(-1, -1, 0, 1);
        glColor4f(1, 1, 1, 0.75f);
        Quad(0, -1, 1, 1);
        EXPECT_EQ(!IsBackground(Pixel(kLeft, kMiddle)), c.lowShows) << c.code;
        EXPECT_EQ(!IsBackground(Pixel(kRight, kMiddle)), c.highShows) << c.code;
    }
}

TEST_F(Pixels, StencilTestDrawsOnlyWhereTheFirstPassMarked)
{
    struct Case {
        // A write mask of 0xFF lets the first pass mark the stencil; 0x00 blocks it, so the second
        // pass finds only the cleared zeros and the left half stays red.
        unsigned long writeMask;
        bool leftTurnsGreen;
    } cases[] = {{0xFF, true}, {0x00, false}};
    for (const auto& c : cases) {
        gl.BeginDraw(); // stencil cleared to 0
        FlatSpace();
        gl.Enable(6);
        gl.StencilMask(c.writeMask);
        // First pass: code 8 is GL_ALWAYS with reference 1, and the ops keep, keep, replace write
        // 1 under the red left quad, through the write mask.
        gl.StencilFunc(8, 1, 0xFF);
        gl.StencilOp(1, 1, 2); // replace where drawn
        glColor3f(1, 0, 0);
        Quad(-1, -1, 0, 1);
        // Second pass: code 3 is GL_EQUAL against 1, so the full-window green quad shows only
        // where the stencil holds 1; all-keep leaves the marks alone.
        gl.StencilFunc(3, 1, 0xFF);
        gl.StencilOp(1, 1, 1);
        glColor3f(0, 1, 0);
        Quad(-1, -1, 1, 1);
        const auto left = Pixel(kLeft, kMiddle);
        EXPECT_EQ(left[1] > 200, c.leftTurnsGreen) << std::hex << c.writeMask;
        EXPECT_EQ(left[0] > 200, !c.leftTurnsGreen) << std::hex << c.writeMask;
        // The right half was never marked, so green fails there in both cases and it stays
        // background.
        EXPECT_TRUE(IsBackground(Pixel(kRight, kMiddle))) << std::hex << c.writeMask;
    }
}

TEST_F(Pixels, StencilIncrementStopsAtTheLargestValue)
{
    gl.BeginDraw();
    FlatSpace();
    gl.Enable(6);
    // Always passes with reference 0; the depth-pass op code 3 is GL_INCR, which saturates instead
    // of wrapping.
    gl.StencilFunc(8, 0, 0xFF);
    gl.StencilOp(1, 1, 3);
    // With an 8-bit stencil, 300 increments would wrap to 300 - 256 = 44; saturation must stop at
    // 255.
    for (int i = 0; i < 300; ++i)
        Quad(-1, -1, 1, 1);
    unsigned char stencil = 0;
    // Byte packing so the single stencil byte is read tightly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(kMiddle, kMiddle, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 255);
}

TEST_F(Pixels, LinearFogBringsAFarObjectToTheFogColour)
{
    gl.BeginDraw();
    glMatrixMode(GL_MODELVIEW); // keep Create's perspective
    glLoadIdentity();
    gl.Enable(5);
    // Mode code 7 is GL_LINEAR; codes 2 and 3 set start 1 and end 10, and code 0 takes the colour
    // pointer.
    gl.FogFunc(1, 7);
    gl.FogFunc(2, 1.0f);
    gl.FogFunc(3, 10.0f);
    float green[4] = {0, 1, 0, 1};
    gl.FogFunc(0, green);
    glColor3f(1, 1, 1);
    // Eye distance 1.5 gives a linear fog factor of (10 - 1.5) / 9, about 0.94, so roughly 241 of
    // white's red survives.
    Quad(-1.5f, -1.5f, 0.0f, 1.5f, -1.5f); // left half, just past the fog start
    // At distance 20, past the end of 10, the factor clamps to 0 and the pixel is pure fog green.
    Quad(0.0f, -20.0f, 20.0f, 20.0f, -20.0f); // right half, beyond the fog end

    const auto near = Pixel(kLeft, kMiddle);
    const auto far = Pixel(kRight, kMiddle);
    EXPECT_GT(near[0], 200) << "little fog near the start";
    EXPECT_LE(far[0], 2);
    EXPECT_GE(far[1], 253);
    EXPECT_LE(far[2], 2);
}

TEST_F(Pixels, ShapesDrawWhateverBuffersAreBoundAndLeaveTheArraysAlone)
{
    // What a vertex-buffer draw leaves behind: a bound array buffer, a bound
    // index buffer, and a vertex array pointing into the first.
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    const float vertices[6] = {0, 0, 0, 1, 1, 1};
    const unsigned int indices[3] = {0, 1, 0};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 12 with offset 0 into the bound array buffer; the loop checks that every shape leaves
    // these exact values.
    glVertexPointer(3, GL_FLOAT, 12, nullptr);

    using Draw = void (*)(OpenGL&);
    // The torus probe sits 6 pixels right of the middle, since the centre pixel lies in its hole.
    const struct {
        const char* name;
        Draw draw;
        int x; // a pixel the shape covers
    } shapes[] = {{"Cube", [](OpenGL& r) { r.Cube(1.5f); }, kMiddle},
                  {"Sphere", [](OpenGL& r) { r.Sphere(1.0f, 16, 16); }, kMiddle},
                  {"Torus", [](OpenGL& r) { r.Torus(0.4f, 0.8f, 16, 16); }, kMiddle + 6},
                  {"Teapot", [](OpenGL& r) { r.Teapot(1.0f); }, kMiddle}};
    for (const auto& shape : shapes) {
        gl.BeginDraw();
        const float camera[9] = {0, 0, 4, 0, 0, 0, 0, 1, 0};
        gl.View(const_cast<float*>(camera));
        glColor3f(1, 1, 1);
        shape.draw(gl);
        EXPECT_FALSE(IsBackground(Pixel(shape.x, kMiddle))) << shape.name;

        // After each shape, both buffer bindings and the vertex-array source must be what the test
        // set, and the normal array must still be off.
        EXPECT_EQ(VornTest::GetInteger(GL_ARRAY_BUFFER_BINDING), static_cast<int>(buffers[0]));
        EXPECT_EQ(VornTest::GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING),
                  static_cast<int>(buffers[1]));
        EXPECT_EQ(VornTest::GetInteger(GL_VERTEX_ARRAY_BUFFER_BINDING),
                  static_cast<int>(buffers[0])) << shape.name;
        EXPECT_EQ(VornTest::GetInteger(GL_VERTEX_ARRAY_STRIDE), 12) << shape.name;
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY)) << shape.name;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << shape.name;
    }
    // Undoes the setup, so later tests on this context start with no buffers bound.
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

} // namespace
