// The reference view shared by the core and the OpenGL frustum tests: 90
// degrees, aspect 1, near 0.1, far 1000, eye (0, 0, 5) looking at the origin
// with +y up.
#pragma once
#include <Vorn/Core/Frustrum.h>

#include <gtest/gtest.h>

namespace VornTest {

// Right, left, bottom, top, far, near.
inline const float kReferencePlanes[6][4] = {
    {-0.70710678f, 0.0f, -0.70710678f, 3.5355339f},
    {0.70710678f, 0.0f, -0.70710678f, 3.5355339f},
    {0.0f, 0.70710678f, -0.70710678f, 3.5355339f},
    {0.0f, -0.70710678f, -0.70710678f, 3.5355339f},
    {0.0f, 0.0f, 1.0f, 995.0f},
    {0.0f, 0.0f, -1.0f, 4.9f},
};

inline void ExpectPlanes(const Vorn::Frustrum& frustum, const float expected[6][4])
{
    static const char* const names[6] = {"right", "left", "bottom", "top", "far", "near"};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(names[p]);
        for (int i = 0; i < 4; ++i) {
            // The far plane comes from K's row 3 minus row 2, which nearly cancel
            // in float (1 - 1.0002): its distance is only good to about 1e-4
            // of itself (994.93 for 995).
            const float tolerance =
                (p == Vorn::Frustrum::Far && i == 3) ? 1e-4f * 995.0f : 0.5e-4f;
            EXPECT_NEAR(frustum.planes[p][i], expected[p][i], tolerance) << "element " << i;
        }
    }
}

enum class Shape { Point, Sphere, Cube };

struct VolumeCase {
    Shape shape;
    float x, y, z, size; // size: radius or half-edge; unused for points
    bool inside;
};

inline bool Classify(Vorn::Frustrum& frustum, const VolumeCase& c)
{
    switch (c.shape) {
    case Shape::Point:
        return frustum.IsPointInFrustum(c.x, c.y, c.z);
    case Shape::Sphere:
        return frustum.IsBoundingSphereInFrustum(c.x, c.y, c.z, c.size);
    case Shape::Cube:
        return frustum.IsBoundingCubeInFrustum(c.x, c.y, c.z, c.size);
    }
    return false;
}

inline const VolumeCase kReferenceCases[] = {
    {Shape::Point, 0, 0, 0, 0, true},
    {Shape::Point, 4, 0, 0, 0, true},
    {Shape::Point, 6, 0, 0, 0, false},
    {Shape::Point, 0, 0, 5, 0, false},    // the eye
    {Shape::Point, 0, 0, 4.95f, 0, false}, // closer than the near plane
    {Shape::Point, 0, 0, -996, 0, false},  // beyond the far plane
    {Shape::Sphere, 6, 0, 0, 1, true},     // reaches into the volume
    {Shape::Sphere, 6.5f, 0, 0, 1, false}, // 1.06 behind the right plane
    {Shape::Sphere, 0, 0, 10, 4, false},   // behind the eye
    {Shape::Cube, 6, 0, 0, 1, true},       // corner (5, y, -1) is inside
    {Shape::Cube, 8, 0, 0, 1, false},
    {Shape::Cube, 0, 0, 20, 1, false},
};

inline void ExpectReferenceCases(Vorn::Frustrum& frustum)
{
    static const char* const shapes[] = {"point", "sphere", "cube"};
    for (const VolumeCase& c : kReferenceCases) {
        SCOPED_TRACE(testing::Message() << shapes[static_cast<int>(c.shape)] << " (" << c.x
                                        << ", " << c.y << ", " << c.z << ") size " << c.size);
        EXPECT_EQ(Classify(frustum, c), c.inside);
    }
}

} // namespace VornTest
