#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

using VornTest::GetInteger;
using VornTest::Messages;
using VornTest::ReadPixel;

namespace {

class OpenGLFrame : public VornTest::WindowTest {
protected:
    void TearDown() override
    {
        if (created)
            gl.Delete();
        VornTest::WindowTest::TearDown();
    }
    void Create(int fullScreen = 0)
    {
        ASSERT_EQ(gl.Create(window, width, height, fullScreen, 32), 0);
        created = true;
    }
    void Matrix(unsigned int pname, float out[16]) { glGetFloatv(pname, out); }

    OpenGL gl;
    bool created = false;
};

TEST_F(OpenGLFrame, CreateAndReshapeSetTheSize)
{
    EXPECT_EQ(gl.GetSizeX(), 800);
    EXPECT_EQ(gl.GetSizeY(), 600);
    Create();
    EXPECT_EQ(gl.GetSizeX(), 64);
    EXPECT_EQ(gl.GetSizeY(), 64);
    EXPECT_EQ(gl.hWnd, window);
    gl.Reshape(1024, 768);
    EXPECT_EQ(gl.GetSizeX(), 1024);
    EXPECT_EQ(gl.GetSizeY(), 768);
    float p[16];
    Matrix(GL_PROJECTION_MATRIX, p);
    // gluPerspective: element (0,0) is f / aspect, (1,1) is f = cot(fov / 2).
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p[0], 768.0f / 1024.0f, 1e-6f);
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_PROJECTION);
}

TEST_F(OpenGLFrame, InitialState)
{
    Create();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(GetInteger(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_EQ(GetInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // The pixel format asked for 32 stencil bits and got the most there is.
    EXPECT_EQ(GetInteger(GL_STENCIL_BITS), 8);
    EXPECT_EQ(GetInteger(GL_DEPTH_BITS), 24);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    EXPECT_EQ(VertexBufferGL::getVertexBufferGL()->hWnd, window);
}

TEST_F(OpenGLFrame, ProjectionFieldsReachGLOnlyThroughReshape)
{
    gl.SetProjection(60, 1, 500);
    Create();
    float p[16];
    Matrix(GL_PROJECTION_MATRIX, p);
    const float f60 = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(p[5], f60, 1e-5f);
    EXPECT_NEAR(p[10], (500.0f + 1.0f) / (1.0f - 500.0f), 1e-5f);

    gl.SetProjection(90, 0.1f, 1000);
    Matrix(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], f60, 1e-5f) << "SetProjection after Create waits for Reshape";
    gl.Reshape(width, height);
    Matrix(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1.0f, 1e-5f);
}

TEST_F(OpenGLFrame, ClearColorTruncatesFieldsAndClearsExactly)
{
    Create();
    gl.ClearColor(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(gl.backGroundR, 255);
    EXPECT_EQ(gl.backGroundG, 127);
    EXPECT_EQ(gl.backGroundB, 0);
    float c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_EQ(c[1], 0.5f);
    gl.BeginDraw();
    auto p = ReadPixel(10, 10, height);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 0);
}

TEST_F(OpenGLFrame, BackgroundBeforeCreateIsTheFirstClearColour)
{
    gl.SetBackGroundRBG(0, 64, 255);
    Create();
    gl.BeginDraw();
    auto p = ReadPixel(1, 1, height);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 64);
    EXPECT_EQ(p[2], 255);
    // After Create the fields no longer reach GL.
    gl.SetBackGroundRBG(255, 0, 0);
    gl.BeginDraw();
    EXPECT_EQ(ReadPixel(1, 1, height)[0], 0);
}

TEST_F(OpenGLFrame, EndDrawPresentsToTheWindow)
{
    Create();
    gl.ClearColor(0.0f, 1.0f, 0.0f);
    gl.BeginDraw();
    gl.EndDraw();
    glFinish();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Vorn::Platform::CaptureWindow(window, rgba, &w, &h));
    ASSERT_EQ(w, width);
    EXPECT_EQ(rgba[(h / 2 * w + w / 2) * 4 + 1], 255);
    EXPECT_EQ(rgba[(h / 2 * w + w / 2) * 4 + 0], 0);
}

TEST_F(OpenGLFrame, GetMatrixAfterViewHasTranslationInElementEleven)
{
    Create();
    const float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    gl.View(const_cast<float*>(camera));
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    float m[16];
    gl.GetMatrix(m, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[4 * r + c], r == c ? 1.0f : 0.0f, 1e-6f);
    EXPECT_NEAR(m[11], -5.0f, 1e-6f);
    EXPECT_NEAR(m[3], 0.0f, 1e-6f);
    EXPECT_EQ(m[15], 1.0f);

    gl.GetMatrix(m, 0);
    float p[16];
    Matrix(GL_PROJECTION_MATRIX, p);
    EXPECT_EQ(m[11], p[14]) << "projection comes back transposed";
    EXPECT_EQ(m[14], p[11]);

    float untouched[16];
    for (float& v : untouched)
        v = 42;
    gl.GetMatrix(untouched, 7);
    EXPECT_EQ(untouched[0], 42);
}

TEST_F(OpenGLFrame, MatrixOperationsBeforeViewActOnTheProjection)
{
    Create();
    float before[16], after[16];
    Matrix(GL_MODELVIEW_MATRIX, before);
    gl.Translatef(1, 2, 3);
    Matrix(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]);
    float m[16];
    gl.GetMatrix(m, 0);
    float expected[16];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 0.1f, 1000.0f);
    glTranslatef(1, 2, 3);
    Matrix(GL_PROJECTION_MATRIX, expected);
    EXPECT_NEAR(m[3], expected[12], 1e-5f);
    EXPECT_NEAR(m[11], expected[14], 1e-4f);
}

TEST_F(OpenGLFrame, RotatefTakesRadiansAndMatrixStackWorks)
{
    Create();
    const float camera[9] = {0, 0, 0, 0, 0, -1, 0, 1, 0};
    gl.View(const_cast<float*>(camera));
    gl.PushMatrix();
    gl.Rotatef(3.14159265f, 0, 0, 1);
    float m[16];
    gl.GetMatrix(m, 1);
    EXPECT_NEAR(m[0], -1.0f, 1e-5f);
    EXPECT_NEAR(m[5], -1.0f, 1e-5f);
    EXPECT_NEAR(m[1], 0.0f, 1e-5f);
    gl.Scalef(2, 3, 4);
    gl.GetMatrix(m, 1);
    EXPECT_NEAR(m[5], -3.0f, 1e-5f);
    EXPECT_NEAR(m[10], 4.0f, 1e-5f);
    gl.PopMatrix();
    gl.GetMatrix(m, 1);
    EXPECT_NEAR(m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[10], 1.0f, 1e-6f);
}

TEST_F(OpenGLFrame, DeleteLeavesNoCurrentContextAndNoWindow)
{
    Create();
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    gl.Delete();
    created = false;
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(gl.hWnd, nullptr);
}

TEST_F(OpenGLFrame, CreateFailsCleanlyWithoutAContext)
{
    // A window that no longer exists, then a context that cannot be made.
    HWND gone = Vorn::Platform::CreateAppWindow("gone", 16, 16);
    Vorn::Platform::DestroyAppWindow(gone);
    OpenGL other;
    EXPECT_EQ(other.Create(gone, 16, 16, 0, 32), E_FAIL);

    VORN_STAND_INS_ONLY("a context that cannot be made needs the wglCreateContext switch");
    Vorn::Platform::SetFailure("wglCreateContext", true);
    EXPECT_EQ(gl.Create(window, width, height, 0, 32), E_FAIL);
    Vorn::Platform::SetFailure("wglCreateContext", false);
    EXPECT_EQ(gl.GetSizeX(), width) << "the five values are stored before the context is tried";
}

TEST_F(OpenGLFrame, FullScreenPaths)
{
    VORN_STAND_INS_ONLY("the display modes are Xvfb's, and the blind path needs the EnumDisplaySettingsA switch");
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));

    // The current screen size is a mode the server has: no message.
    {
        OpenGL full;
        ASSERT_EQ(full.Create(window, static_cast<int>(mode.dmPelsWidth),
                              static_cast<int>(mode.dmPelsHeight), 1, 32), 0);
        EXPECT_TRUE(Messages().empty());
        full.Delete();
    }
    HWND second = Vorn::Platform::CreateAppWindow("second", 32, 32);
    {
        OpenGL odd;
        ASSERT_EQ(odd.Create(second, 123, 45, 1, 32), 0) << "a refused mode still creates";
        EXPECT_EQ(Messages(), std::vector<std::string>{"Erreur: Taille d'écran incorrect."});
        odd.Delete();
    }
    Vorn::Platform::DestroyAppWindow(second);
    Vorn::Platform::ClearMessageBoxLog();

    HWND third = Vorn::Platform::CreateAppWindow("third", 32, 32);
    Vorn::Platform::SetFailure("EnumDisplaySettingsA", true);
    {
        OpenGL blind;
        ASSERT_EQ(blind.Create(third, 32, 32, 1, 32), 0);
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"Erreur: Impossible de trouver les tailles d'écran."});
        blind.Delete();
    }
    Vorn::Platform::SetFailure("EnumDisplaySettingsA", false);
    Vorn::Platform::DestroyAppWindow(third);

    // Windowed: the mode is not even looked at.
    Vorn::Platform::ClearMessageBoxLog();
    Vorn::Platform::SetFailure("EnumDisplaySettingsA", true);
    Create(0);
    Vorn::Platform::SetFailure("EnumDisplaySettingsA", false);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(OpenGLFrame, CopiesShareTheContext)
{
    Create();
    OpenGL copy(gl);
    EXPECT_EQ(copy.hDC, gl.hDC);
    EXPECT_EQ(copy.hRC, gl.hRC);
    EXPECT_EQ(copy.GetSizeX(), gl.GetSizeX());
    OpenGL assigned;
    assigned = gl;
    EXPECT_EQ(assigned.hRC, gl.hRC);
    EXPECT_EQ(assigned.hWnd, window);
}

} // namespace
