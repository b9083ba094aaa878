// What the cases every back-end shares (tests/backends) ask of a Direct3D
// one, the same on both faces: the managers' counts and a back-buffer pixel.
// A back-end's Backend struct derives from this after including its face's
// test header, which gives ReadBackBuffer for its device.
#pragma once
#include "HandleCounts.h"

#include <cstdint>

struct SharedReads {
    using Counts = VornTest::HandleCounts;
    template <class R>
    static Counts CountsOf(R& r)
    {
        return {r.vertexBuffers.liveCount, r.indexBuffers.liveCount, r.textures.textureCount,
                r.shaders.programCount, r.shaders.paramCount};
    }
    // 0xRRGGBB of the back buffer, before EndDraw.
    template <class R>
    static uint32_t Pixel(R& r, int x, int y)
    {
        return VornTest::ReadBackBuffer(r.device).At(x, y) & 0xFFFFFF;
    }
};
