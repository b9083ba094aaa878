// Render states read back from a real context after each operation.
#include "States.h"

#include <string>
#include <vector>

using VornTest::GetFloat;
using VornTest::GetInteger;
using VornTest::Messages;

namespace {

using GLStates::RendererTest;
using States = RendererTest;

TEST_F(States, EnableAndDisableSwitchEachState)
{
    // The table has no code 1 because that code drives the depth write mask; Enable, Disable,
    // Enable checks each switch both ways and again after a disable.
    struct Case {
        unsigned long code;
        GLenum cap;
    } cases[] = {{0, GL_LIGHTING},   {2, GL_DEPTH_TEST}, {3, GL_BLEND},
                 {4, GL_ALPHA_TEST}, {5, GL_FOG},        {6, GL_STENCIL_TEST}};
    for (const auto& c : cases) {
        gl.Enable(c.code);
        EXPECT_TRUE(glIsEnabled(c.cap)) << "Enable(" << c.code << ")";
        gl.Disable(c.code);
        EXPECT_FALSE(glIsEnabled(c.cap)) << "Disable(" << c.code << ")";
        gl.Enable(c.code);
        EXPECT_TRUE(glIsEnabled(c.cap)) << "Enable(" << c.code << ") again";
    }
}

TEST_F(States, DepthWriteIsTheMaskAndLeavesTheTestAlone)
{
    // Run with the depth test on and off to show that code 1 changes only GL_DEPTH_WRITEMASK.
    for (bool test : {true, false}) {
        if (test)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        gl.Disable(1);
        EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), test ? GL_TRUE : GL_FALSE);
        gl.Enable(1);
        EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), test ? GL_TRUE : GL_FALSE);
    }
}

TEST_F(States, UnknownStateCodesAreIgnoredSilently)
{
    const GLenum caps[] = {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST,
                           GL_FOG, GL_STENCIL_TEST, GL_CULL_FACE};
    std::vector<GLboolean> before;
    for (GLenum cap : caps)
        before.push_back(glIsEnabled(cap));
    // Codes 7 and 1000 are outside the table; before[] holds every cap so any change shows, and
    // the empty message log shows no box was raised.
    gl.Enable(7);
    gl.Disable(7);
    gl.Enable(1000);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(glIsEnabled(caps[i]), before[i]) << i;
    // Still on from set-up, so the unknown codes did not fall through to the depth-mask case.
    EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(States, CullingModes)
{
    // GL_CULL_FACE_MODE stays GL_BACK, so mode 1 (front GL_CW) culls counter-clockwise faces and
    // mode 2 (front GL_CCW) culls clockwise ones.
    gl.CullingMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    gl.CullingMode(1);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CW);
    gl.CullingMode(2);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_BACK) << "only the winding ever changes";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(States, BadCullingAndFillCodesSayInAndChangeNothing)
{
    // 3 and 99 are outside 0 to 2: each logs one message and keeps the enable state and winding of
    // the previous valid call.
    gl.CullingMode(1);
    gl.CullingMode(3);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CW);
    gl.CullingMode(0);
    gl.CullingMode(99);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    // 1 gives GL_LINE; 3 is rejected with a message, and both faces keep GL_LINE.
    gl.FillMode(1);
    gl.FillMode(3);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_EQ(modes[1], GL_LINE);

    const std::vector<std::string> expected = {
        "Erreur GL: Error Param glFrontFace CullingMode !",
        "Erreur GL: Error Param glFrontFace CullingMode !",
        "Erreur GL: Error Param glPolygonMode FillMode !",
    };
    // Three messages in call order; the valid calls add none.
    EXPECT_EQ(Messages(), expected);
    // Every logged box has no owner window and only an OK button.
    for (const auto& box : Vorn::Platform::MessageBoxLog()) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OK));
    }
}

TEST_F(States, FillModesForBothFaces)
{
    const GLenum expected[] = {GL_POINT, GL_LINE, GL_FILL};
    // 0 comes back at the end to show that GL_POINT is set again after GL_FILL; the code indexes
    // expected directly.
    for (unsigned long code : {0ul, 1ul, 2ul, 0ul}) {
        gl.FillMode(code);
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], static_cast<GLint>(expected[code])) << code;
        EXPECT_EQ(modes[1], static_cast<GLint>(expected[code])) << code;
    }
}

TEST_F(States, BlendFactorsWithTheirFallbacks)
{
    // Unknown codes fall back to GL_SRC_ALPHA as source and GL_ONE_MINUS_SRC_ALPHA as destination,
    // each argument on its own: in {1, 7} the valid source GL_ONE is kept.
    struct Case {
        unsigned long source, destination;
        GLenum glSource, glDestination;
    } cases[] = {
        {2, 3, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {99, 99, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {0, 1, GL_ZERO, GL_ONE},
        {4, 5, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
        {5, 4, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {6, 9, GL_DST_COLOR, GL_SRC_COLOR},
        {7, 10, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {8, 0, GL_SRC_ALPHA_SATURATE, GL_ZERO},
        // Each argument falls back on codes only the other one takes.
        {9, 6, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {10, 8, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {1, 7, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        // Reset to a pair no case expects, so an ignored call would read back GL_ONE, GL_ZERO.
        glBlendFunc(GL_ONE, GL_ZERO);
        gl.BlendingFunc(c.source, c.destination);
        EXPECT_EQ(GetInteger(GL_BLEND_SRC), static_cast<int>(c.glSource))
            << "BlendingFunc(" << c.source << ", " << c.destination << ")";
        EXPECT_EQ(GetInteger(GL_BLEND_DST), static_cast<int>(c.glDestination))
            << "BlendingFunc(" << c.source << ", " << c.destination << ")";
    }
}

TEST_F(States, AlphaFunctionsWithAlwaysForUnknownCodes)
{
    const GLenum expected[] = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS, GL_ALWAYS};
    for (unsigned long code = 0; code <= 9; ++code) {
        // Reset to GL_NEVER and 0, so the function and the reference must both come from
        // AlphaFunc; codes 0, 8 and 9 all give GL_ALWAYS.
        glAlphaFunc(GL_NEVER, 0.0f);
        gl.AlphaFunc(code, 0.5f);
        EXPECT_EQ(GetInteger(GL_ALPHA_TEST_FUNC), static_cast<int>(expected[code])) << code;
        EXPECT_EQ(GetFloat(GL_ALPHA_TEST_REF), 0.5f) << code;
    }
}

TEST_F(States, FogOverloadsActOnTheirOwnCodesOnly)
{
    // The int overload with code 1 maps 7, 5 and 6 to GL_LINEAR, GL_EXP and GL_EXP2.
    gl.FogFunc(1, 7);
    EXPECT_EQ(GetInteger(GL_FOG_MODE), GL_LINEAR);
    gl.FogFunc(1, 5);
    EXPECT_EQ(GetInteger(GL_FOG_MODE), GL_EXP);
    gl.FogFunc(1, 6);
    EXPECT_EQ(GetInteger(GL_FOG_MODE), GL_EXP2);
    // Unknown modes, and int values given for other parameters, do nothing.
    for (int mode : {4, 8, 0, -1})
        gl.FogFunc(1, mode);
    // An int given for the colour or start code, and a float given for the mode code, match no
    // overload's codes, so the mode stays GL_EXP2 and the start stays at GL's 0.
    gl.FogFunc(0, 4);
    gl.FogFunc(2, 50);
    gl.FogFunc(1, 7.0f);
    EXPECT_EQ(GetInteger(GL_FOG_MODE), GL_EXP2);
    EXPECT_EQ(GetFloat(GL_FOG_START), 0.0f);

    // The float overload sets start, end and density for codes 2, 3 and 4.
    gl.FogFunc(2, 3.5f);
    gl.FogFunc(3, 40.0f);
    gl.FogFunc(4, 0.25f);
    EXPECT_EQ(GetFloat(GL_FOG_START), 3.5f);
    EXPECT_EQ(GetFloat(GL_FOG_END), 40.0f);
    EXPECT_EQ(GetFloat(GL_FOG_DENSITY), 0.25f);

    float colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    float other[4] = {1, 1, 1, 1};
    gl.FogFunc(0, 0.9f);  // float overload: not its code
    gl.FogFunc(2, other); // pointer overload: not its code
    EXPECT_EQ(GetFloat(GL_FOG_START), 3.5f);
    // The pointer overload takes code 0 as the fog colour.
    gl.FogFunc(0, colour);
    float read[4];
    glGetFloatv(GL_FOG_COLOR, read);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i], colour[i]) << "all four floats, alpha included: " << i;
}

TEST_F(States, StencilFunctionMaskAndOperations)
{
    // Code 3 maps to GL_EQUAL; the reference and mask go through unchanged.
    gl.StencilFunc(3, 5, 0x0F);
    EXPECT_EQ(GetInteger(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetInteger(GL_STENCIL_REF), 5);
    EXPECT_EQ(GetInteger(GL_STENCIL_VALUE_MASK), 0x0F);
    gl.StencilFunc(8, 1, 0xFF);
    EXPECT_EQ(GetInteger(GL_STENCIL_FUNC), GL_ALWAYS);
    // Outside 1 to 8 the code goes to GL as it is.
    gl.StencilFunc(GL_GEQUAL, 2, 0x3);
    EXPECT_EQ(GetInteger(GL_STENCIL_FUNC), GL_GEQUAL);
    EXPECT_EQ(GetInteger(GL_STENCIL_REF), 2);

    gl.StencilMask(0x3C);
    EXPECT_EQ(GetInteger(GL_STENCIL_WRITEMASK), 0x3C);

    struct Case {
        unsigned long fail, depthFail, pass;
        GLenum glFail, glDepthFail, glPass;
    } cases[] = {
        {1, 1, 3, GL_KEEP, GL_KEEP, GL_INCR},
        {0, 2, 5, GL_ZERO, GL_REPLACE, GL_INVERT},
        {4, 3, 1, GL_DECR, GL_INCR, GL_KEEP},
    };
    // Operation codes: 0 zero, 1 keep, 2 replace, 3 incr, 4 decr, 5 invert.
    for (const auto& c : cases) {
        gl.StencilOp(c.fail, c.depthFail, c.pass);
        EXPECT_EQ(GetInteger(GL_STENCIL_FAIL), static_cast<int>(c.glFail));
        EXPECT_EQ(GetInteger(GL_STENCIL_PASS_DEPTH_FAIL), static_cast<int>(c.glDepthFail));
        EXPECT_EQ(GetInteger(GL_STENCIL_PASS_DEPTH_PASS), static_cast<int>(c.glPass));
    }
    // An unknown operation code changes none of the three.
    gl.StencilOp(1, 9, 2);
    EXPECT_EQ(GetInteger(GL_STENCIL_FAIL), GL_DECR);
    EXPECT_EQ(GetInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
    EXPECT_EQ(GetInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_KEEP);
    glGetError(); // the rejected call's error, not looked at by the renderer
}

TEST_F(States, TeapotLeavesCounterClockwiseFrontFaces)
{
    // Mode 1 sets the winding to GL_CW; the cube, sphere and torus keep it, Teapot leaves GL_CCW,
    // and culling stays enabled.
    gl.CullingMode(1);
    // The other shapes keep the winding the culling mode chose.
    gl.Cube(1.0f);
    gl.Sphere(1.0f, 8, 8);
    gl.Torus(0.2f, 1.0f, 8, 8);
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CW);
    gl.Teapot(1.0f);
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST(StatesWithoutContext, ColorRGBAPacksAlphaBlueGreenRed)
{
    OpenGL gl; // no context needed, and none is touched
    // Alpha goes in the top byte, then blue, green and red; each channel is times 255, truncated:
    // 0.5 gives 0x7F, 0.25 gives 0x3F, 0.999 gives 254 (0xFE), 0.004 gives 1 and 0.1 gives 25
    // (0x19).
    struct Case {
        float r, g, b, a;
        unsigned long packed;
    } cases[] = {
        {1, 0, 0, 1, 0xFF0000FFul},
        {0, 0, 1, 0.5f, 0x7FFF0000ul},
        {0.5f, 0.25f, 0, 1, 0xFF003F7Ful},
        {1, 1, 1, 1, 0xFFFFFFFFul},
        {0, 0, 0, 0, 0ul},
        {0.999f, 0.004f, 0.5f, 0.1f, 0x197F01FEul}, // truncated, never rounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(gl.ColorRGBA(c.r, c.g, c.b, c.a), c.packed)
            << c.r << " " << c.g << " " << c.b << " " << c.a;
}

TEST(StatesWithoutContext, ShapesWithoutAContextDoNotEndTheProcess)
{
    // freeglut would end the process here had the back-end called it.
    OpenGL gl;
    // No Create call is made first; the test asks only that the process goes on and no message box
    // is raised.
    gl.Cube(1.0f);
    gl.Teapot(1.0f);
    gl.Sphere(1.0f, 4, 4);
    gl.Torus(0.5f, 1.0f, 4, 4);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
