/// \file
/// Vorn::Frustrum, the view volume's planes for skipping what cannot be seen.
#pragma once

namespace Vorn {

class Engine3D;

/// The six planes of the view volume, for skipping objects that cannot be seen.
///
/// Call Compute once per frame after View (and after any change of projection),
/// then test points, cubes and spheres. The planes are in the space where the
/// model-view matrix starts: world space when only the view is in force. They do
/// not follow later matrix changes.
///
/// The tests are conservative: something outside the volume but not wholly
/// behind one single plane (near an edge or a corner) still counts as inside.
class Frustrum {
public:
    /// Row of each plane in planes.
    enum { Right, Left, Bottom, Top, Far, Near };

    /// Planes cleared; Compute must still run before the tests.
    Frustrum();
    /// Copies the six planes.
    Frustrum& operator=(const Frustrum& other);

    /// Takes the planes from a renderer's current matrices: the model-view,
    /// then the projection, through GetMatrix.
    void Compute(Engine3D* renderer);

    /// Whether a point is strictly inside every plane: a point on a plane is outside.
    bool IsPointInFrustum(float x, float y, float z);
    /// Whether a cube of centre (x, y, z) and half-edge size may be seen: false
    /// only when all eight corners are outside (or on) one and the same plane.
    bool IsBoundingCubeInFrustum(float x, float y, float z, float size);
    /// Whether a sphere may be seen: false when it is wholly behind some plane
    /// (touching counts as behind).
    bool IsBoundingSphereInFrustum(float x, float y, float z, float radius);

    /// (a, b, c, d) per plane in the order of the enum: unit normal pointing
    /// inside, so a x + b y + c z + d is the signed distance, positive inside.
    float planes[6][4];
};

} // namespace Vorn
