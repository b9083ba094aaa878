/*
 * Stores the settings every renderer keeps and the defaults they start from: an 800 by 600 window,
 * 32-bit colour, a black background, a 90-degree field of view and depth from 0.1 to 1000.
 */
#include <Vorn/Core/Renderer.h>

namespace Vorn {

Engine3D::Engine3D()
    : sizeX(800), sizeY(600), hWnd(nullptr), fullScreen(0), colorBits(32), backGroundR(0),
      backGroundG(0), backGroundB(0), fov(90.0f), zNear(0.1f), zFar(1000.0f)
{
}

Engine3D::Engine3D(const Engine3D& other) = default;

Engine3D& Engine3D::operator=(const Engine3D& other) = default;

Engine3D::~Engine3D() = default;

void Engine3D::SetBackGroundRBG(int red, int green, int blue)
{
    backGroundR = red;
    backGroundG = green;
    backGroundB = blue;
}

// Only records the three values.
void Engine3D::SetProjection(float fovDegrees, float nearPlane, float farPlane)
{
    fov = fovDegrees;
    zNear = nearPlane;
    zFar = farPlane;
}

int Engine3D::GetSizeX() { return sizeX; }
int Engine3D::GetSizeY() { return sizeY; }

} // namespace Vorn
