// The cases every back-end shares, on the OpenGL one.
#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include "HandleCounts.h"

#include <cstdint>

// Adapter that the shared case files read: it gives the renderer type, the message-box titles they
// expect, and how handle counts and back-buffer pixels are read from an OpenGL renderer.
struct Backend {
    using Renderer = OpenGL;
    using Counts = VornTest::HandleCounts;
    static constexpr const char* kErrorTitle = "Erreur GL";
    static constexpr const char* kCgTitle = "CG GL";
    static constexpr const char* kNoContext = "Pas de contexte GL";
    static Counts CountsOf(OpenGL& gl)
    {
        // The vertex-buffer count comes from the VertexBufferGL singleton; the other four come
        // from the renderer's own members.
        return {VertexBufferGL::getVertexBufferGL()->liveCount, gl.indexBuffers.liveCount,
                gl.textures.textureCount, gl.shaders.programCount, gl.shaders.paramCount};
    }
    // 0xRRGGBB of the back buffer, before EndDraw.
    static uint32_t Pixel(OpenGL& gl, int x, int y)
    {
        const auto p = VornTest::ReadPixel(x, y, gl.sizeY);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
};

// Prefixes every suite from the included case files with OpenGL.
#define BACKEND_SUITE(name) OpenGL##name
#include "NullCases.inc"
#include "FailureCases.inc"
