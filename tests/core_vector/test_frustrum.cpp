// The frustum on its own: planes from fixed matrices, no back-end involved.
#include "fixed_matrix_renderer.h"
#include "frustum_cases.h"

#include <Vorn/Core/Frustrum.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Vorn::Frustrum;
using VornTest::FixedMatrixRenderer;
using VornTest::Shape;

namespace {

// A perspective projection as GLU builds it: computed in double, stored as float.
void Perspective(float out[16], double fovDegrees, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(fovDegrees * M_PI / 360.0);
    const double values[16] = {f / aspect, 0, 0, 0,
                               0, f, 0, 0,
                               0, 0, (zFar + zNear) / (zNear - zFar), 2 * zFar * zNear / (zNear - zFar),
                               0, 0, -1, 0};
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(values[i]);
}

// A look-at model-view (row r = camera axis r, translation in 3, 7, 11).
void LookAt(float out[16], const float side[3], const float up[3], const float back[3],
            const float eye[3])
{
    const float* axes[3] = {side, up, back};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[4 * r + c] = axes[r][c];
        out[4 * r + 3] = -(axes[r][0] * eye[0] + axes[r][1] * eye[1] + axes[r][2] * eye[2]);
    }
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

class CoreFrustrum : public ::testing::Test {
protected:
    // The reference view: eye (0, 0, 5) looking toward -z, +y up.
    void SetUp() override
    {
        Perspective(renderer.projection, 90.0, 1.0, 0.1f, 1000.0f);
        static const float side[3] = {1, 0, 0}, up[3] = {0, 1, 0}, back[3] = {0, 0, 1},
                           eye[3] = {0, 0, 5};
        LookAt(renderer.modelView, side, up, back, eye);
    }
    FixedMatrixRenderer renderer;
    Frustrum frustum;
};

TEST_F(CoreFrustrum, ReadsTheModelViewThenTheProjection)
{
    frustum.Compute(&renderer);
    EXPECT_EQ(renderer.requested, (std::vector<unsigned long>{1, 0}));
}

TEST_F(CoreFrustrum, ReferenceViewPlanesAndCases)
{
    frustum.Compute(&renderer);
    VornTest::ExpectPlanes(frustum, VornTest::kReferencePlanes);
    VornTest::ExpectReferenceCases(frustum);
}

// Eye (5, 0, 0) looking toward -x: the camera's right is world -z. A rotated
// view catches a product taken in the wrong order or a matrix left untransposed.
TEST_F(CoreFrustrum, RotatedViewGivesWorldPlanes)
{
    static const float side[3] = {0, 0, -1}, up[3] = {0, 1, 0}, back[3] = {1, 0, 0},
                       eye[3] = {5, 0, 0};
    LookAt(renderer.modelView, side, up, back, eye);
    frustum.Compute(&renderer);
    const float h = 0.70710678f, d = 3.5355339f;
    const float expected[6][4] = {
        {-h, 0, h, d}, {-h, 0, -h, d}, {-h, h, 0, d}, {-h, -h, 0, d}, {1, 0, 0, 995}, {-1, 0, 0, 4.9f},
    };
    VornTest::ExpectPlanes(frustum, expected);
    EXPECT_TRUE(frustum.IsPointInFrustum(0, 0, 0));
    EXPECT_TRUE(frustum.IsPointInFrustum(0, 0, -4));
    EXPECT_FALSE(frustum.IsPointInFrustum(0, 0, -6));
    EXPECT_FALSE(frustum.IsPointInFrustum(6, 0, 0));
}

// With both matrices the identity the volume is the cube [-1, 1]^3 and every
// plane is exact, so the boundaries can be tested to the last bit.
class UnitFrustrum : public ::testing::Test {
protected:
    void SetUp() override { frustum.Compute(&renderer); }
    FixedMatrixRenderer renderer; // identity matrices
    Frustrum frustum;
};

TEST_F(UnitFrustrum, PlanesAreTheUnitCubeFaces)
{
    const float expected[6][4] = {
        {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1},
    };
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(frustum.planes[p][i], expected[p][i]) << "plane " << p << " element " << i;
}

TEST_F(UnitFrustrum, Boundaries)
{
    const float justBelowOne = 0.99999994f;     // the float before 1
    const float justAboveOne = 1.00000012f;     // the float after 1
    const float halfStepBelowOne = 2.98023224e-8f; // 2^-25
    const float stepBelowOne = 5.96046448e-8f;     // 2^-24
    const VornTest::VolumeCase cases[] = {
        // A point on a plane is outside, whichever plane it is.
        {Shape::Point, 1, 0, 0, 0, false},
        {Shape::Point, -1, 0, 0, 0, false},
        {Shape::Point, 0, 1, 0, 0, false},
        {Shape::Point, 0, -1, 0, 0, false},
        {Shape::Point, 0, 0, 1, 0, false},
        {Shape::Point, 0, 0, -1, 0, false},
        {Shape::Point, justBelowOne, 0, 0, 0, true},
        {Shape::Point, 0, 0, -justBelowOne, 0, true},
        // A sphere touching a plane from outside is outside; straddling is inside.
        {Shape::Sphere, 2, 0, 0, 1, false},
        {Shape::Sphere, 2, 0, 0, justAboveOne, true},
        {Shape::Sphere, 0, 0, -3, 2, false},
        {Shape::Sphere, 0, 0, 0, 0, true},
        // Outside near an edge (0.71 from the corner, radius 0.6) but not wholly
        // behind either plane: counted inside.
        {Shape::Sphere, 1.5f, 1.5f, 0, 0.6f, true},
        // A cube whose face lies on a plane is outside.
        {Shape::Cube, 2, 0, 0, 1, false},
        {Shape::Cube, 0, -2, 0, 1, false},
        {Shape::Cube, 2, 0, 0, justAboveOne, true},
        {Shape::Cube, 0, 0, 0, 5, true}, // the volume inside a cube
        // Corners are formed in float: 1 - 2^-25 rounds to 1, which lies on the
        // right plane, while 1 - 2^-24 is a float just inside.
        {Shape::Cube, 1, 0, 0, halfStepBelowOne, false},
        {Shape::Cube, 1, 0, 0, stepBelowOne, true},
    };
    static const char* const shapes[] = {"point", "sphere", "cube"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << shapes[static_cast<int>(c.shape)] << " (" << c.x << ", "
                                        << c.y << ", " << c.z << ") size " << c.size);
        EXPECT_EQ(VornTest::Classify(frustum, c), c.inside);
    }
}

TEST(Frustrum, ConstructorClearsAndAssignmentCopies)
{
    Frustrum cleared;
    for (const auto& plane : cleared.planes)
        for (float v : plane)
            EXPECT_EQ(v, 0.0f);
    // With zero planes every signed distance is 0: a point is never inside.
    EXPECT_FALSE(cleared.IsPointInFrustum(0, 0, 0));

    FixedMatrixRenderer renderer;
    Frustrum computed;
    computed.Compute(&renderer);
    Frustrum copy;
    EXPECT_EQ(&(copy = computed), &copy);
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(copy.planes[p][i], computed.planes[p][i]);
    EXPECT_TRUE(copy.IsPointInFrustum(0, 0, 0));
}

// Compute takes a snapshot: later matrix changes need another Compute.
TEST_F(CoreFrustrum, PlanesDoNotFollowTheMatrices)
{
    frustum.Compute(&renderer);
    renderer.modelView[3] = -10; // the scene moved 10 to the left
    EXPECT_TRUE(frustum.IsPointInFrustum(4, 0, 0));
    frustum.Compute(&renderer);
    EXPECT_FALSE(frustum.IsPointInFrustum(4, 0, 0));
    EXPECT_TRUE(frustum.IsPointInFrustum(14, 0, 0));
}

} // namespace
