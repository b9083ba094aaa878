// A wide field of cubes and spheres on the ground, far larger than the view:
// the frustum skips what the camera cannot see and the report says how many
// were drawn.
#include "Demo.h"

#include <string>

namespace {

constexpr int kColumns = 13; // x from -30 to 30
constexpr int kRows = 8;     // z from 4 back to -38
constexpr float kGround = -3.4f; // just under the band the other pieces use
constexpr float kHalfEdge = 0.3f;
constexpr float kRadius = 0.35f;

int drawnLastFrame = 0;

void Draw(Vorn::Engine3D& renderer, Demo::Context&, int)
{
    // Right after View the model-view is the view alone: the planes are world planes.
    Vorn::Frustrum frustum;
    frustum.Compute(&renderer);

    Vorn::Light lamp(0, 1);
    float fromAbove[3] = {-0.5f, 1.0f, 0.8f};
    lamp.Position(fromAbove);
    renderer.Light(lamp.Get());
    Vorn::Materiel slate, amber;
    float slateColour[4] = {0.45f, 0.55f, 0.75f, 1.0f};
    float amberColour[4] = {0.95f, 0.7f, 0.2f, 1.0f};
    slate.Diffuse(slateColour);
    slate.Ambient(slateColour);
    amber.Diffuse(amberColour);
    amber.Ambient(amberColour);

    int drawn = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x = -30.0f + 5.0f * column;
            const float z = 4.0f - 6.0f * row;
            const bool cube = (row + column) % 2 == 0;
            const bool visible =
                cube ? frustum.IsBoundingCubeInFrustum(x, kGround, z, kHalfEdge)
                     : frustum.IsBoundingSphereInFrustum(x, kGround, z, kRadius);
            if (!visible)
                continue;
            ++drawn;
            renderer.Materiel(cube ? slate.Set() : amber.Set());
            renderer.PushMatrix();
            renderer.Translatef(x, kGround, z);
            if (cube)
                renderer.Cube(2.0f * kHalfEdge);
            else
                renderer.Sphere(kRadius, 16, 12);
            renderer.PopMatrix();
        }
    }
    drawnLastFrame = drawn;
    renderer.Disable(Vorn::STATE_LIGHTING);
}

void Teardown(Vorn::Engine3D&, Demo::Context& context)
{
    const int total = kColumns * kRows;
    if (drawnLastFrame == 0 || drawnLastFrame == total)
        context.Fail("the frustum kept " + std::to_string(drawnLastFrame) + " of " + std::to_string(total));
    context.report.push_back("culling: " + std::to_string(drawnLastFrame) + " of " +
                             std::to_string(total) + " objects drawn, " +
                             std::to_string(total - drawnLastFrame) + " outside the frustum");
}

Demo::Register piece({"culling", 40, nullptr, Draw, Teardown, nullptr});

} // namespace
