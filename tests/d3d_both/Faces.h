// One Direct3D back-end seen through the renderer interface, from a unit of
// its own: the two faces' headers never meet in one unit.
#pragma once
#include <Vorn/Engine3D.h>

#include <Cg/cg.h>

#include <cstdint>
#include <memory>

struct Face {
    const char* name;
    std::unique_ptr<Vorn::Engine3D> (*make)();
    CGprofile (*vertexProfile)(Vorn::Engine3D&); // what the Cg manager chose
    CGprofile (*pixelProfile)(Vorn::Engine3D&);
    uint32_t (*centre)(Vorn::Engine3D&);         // 0xRRGGBB, before EndDraw
    CGprofile latestVertex, latestPixel;         // what this face's device runs
};

Face Direct3D9Face();
Face Direct3D8Face();
