// The frustum on the OpenGL renderer: the matrices come from GL itself.
#include "frustum_cases.h"

#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <gtest/gtest.h>

namespace {

class GLFrustrum : public VornTest::WindowTest {
protected:
    // A 64 x 64 window: aspect 1.
    void SetUp() override
    {
        VornTest::WindowTest::SetUp();
        gl.SetProjection(90.0f, 0.1f, 1000.0f);
        ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
        created = true;
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        gl.View(camera);
    }
    void TearDown() override
    {
        if (created)
            gl.Delete();
        VornTest::WindowTest::TearDown();
    }
    OpenGL gl;
    bool created = false;
    Vorn::Frustrum frustum;
};

TEST_F(GLFrustrum, ReferenceViewPlanesAndCases)
{
    frustum.Compute(&gl);
    VornTest::ExpectPlanes(frustum, VornTest::kReferencePlanes);
    VornTest::ExpectReferenceCases(frustum);
    EXPECT_TRUE(VornTest::Messages().empty());
}

// The planes are in the space where the model-view starts: with a model
// transform in force, in that model's own coordinates.
TEST_F(GLFrustrum, PlanesAreInTheModelSpaceInForce)
{
    float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    const struct {
        const char* transform;
        void (*apply)(OpenGL&);
        float x, y, z;
        bool inside;
    } cases[] = {
        // Moved 10 along x: model (-10, 0, 0) is the world origin.
        {"translate", [](OpenGL& r) { r.Translatef(10, 0, 0); }, -10, 0, 0, true},
        {"translate", [](OpenGL& r) { r.Translatef(10, 0, 0); }, 0, 0, 0, false},
        // A quarter turn about y (radians): model (x, y, z) is world (z, y, -x).
        {"rotate", [](OpenGL& r) { r.Rotatef(1.5707964f, 0, 1, 0); }, 4, 0, 0, true},
        {"rotate", [](OpenGL& r) { r.Rotatef(1.5707964f, 0, 1, 0); }, 0, 0, 6, false},
        {"rotate", [](OpenGL& r) { r.Rotatef(1.5707964f, 0, 1, 0); }, -6, 0, 0, false},
        {"rotate", [](OpenGL& r) { r.Rotatef(1.5707964f, 0, 1, 0); }, 0, 0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transform << ", model point (" << c.x << ", " << c.y
                                        << ", " << c.z << ")");
        gl.View(camera);
        c.apply(gl);
        frustum.Compute(&gl);
        EXPECT_EQ(frustum.IsPointInFrustum(c.x, c.y, c.z), c.inside);
    }
}

} // namespace
