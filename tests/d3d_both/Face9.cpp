// The Direct3D 9 back-end for the cases that load both.
#include <VornTest/Direct3D9Test.h>

#include "Faces.h"

Face Direct3D9Face()
{
    Face f;
    f.name = "Direct3D9";
    f.make = [] { return std::unique_ptr<Vorn::Engine3D>(new Direct3D9); };
    f.vertexProfile = [](Vorn::Engine3D& r) { return static_cast<Direct3D9&>(r).shaders.vertexProfile; };
    f.pixelProfile = [](Vorn::Engine3D& r) { return static_cast<Direct3D9&>(r).shaders.pixelProfile; };
    f.centre = [](Vorn::Engine3D& r) {
        const auto pixels = VornTest::ReadBackBuffer(static_cast<Direct3D9&>(r).device);
        return pixels.width ? pixels.At(pixels.width / 2, pixels.height / 2) & 0xFFFFFF : 0xDEADBEEF;
    };
    f.latestVertex = CG_PROFILE_VS_3_0;
    f.latestPixel = CG_PROFILE_PS_3_0;
    return f;
}
