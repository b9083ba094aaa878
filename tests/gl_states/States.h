// A created OpenGL renderer on the test window, and a few drawing helpers.
#pragma once
#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <GL/gl.h>

#include <array>

namespace GLStates {

class RendererTest : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        VornTest::WindowTest::SetUp();
        ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
    }
    void TearDown() override
    {
        gl.Delete();
        VornTest::WindowTest::TearDown();
    }

    // Identity projection and model-view: clip space is the window.
    static void FlatSpace()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // A rectangle from x0 to x1, y0 to y1 at depth z, wound counter-clockwise
    // on screen unless clockwise is asked for.
    static void Quad(float x0, float y0, float x1, float y1, float z = 0.0f, bool clockwise = false)
    {
        glBegin(GL_QUADS);
        if (clockwise) {
            glVertex3f(x0, y0, z), glVertex3f(x0, y1, z), glVertex3f(x1, y1, z), glVertex3f(x1, y0, z);
        } else {
            glVertex3f(x0, y0, z), glVertex3f(x1, y0, z), glVertex3f(x1, y1, z), glVertex3f(x0, y1, z);
        }
        glEnd();
    }
    std::array<int, 4> Pixel(int x, int y) { return VornTest::ReadPixel(x, y, height); }

    OpenGL gl;
};

} // namespace GLStates
