// Shared by the buffer tests of both paths: a renderer on a 64x64 window,
// vertex layouts, colour words packed by hand, and framebuffer read-back.
#pragma once
#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifndef VORN_EXPECT_ARB
#error "VORN_EXPECT_ARB must say which path the program runs"
#endif

namespace BufferTest {

constexpr bool kExpectARB = VORN_EXPECT_ARB != 0;

// The OpenGL colour word: bytes R, G, B, A in memory.
inline uint32_t Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Format 0x002 | 0x008, natural stride 16.
struct PosColor {
    float x, y, z;
    uint32_t color;
};
// Format 0x001 | 0x008, natural stride 20.
struct ScreenColor {
    float x, y, z, rhw;
    uint32_t color;
};
// Format 0x002 | 0x004 | 0x010 | 0x020 with 0 bytes of padding: stride 40.
struct TwoSets {
    float x, y, z;
    float nx, ny, nz;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(PosColor) == 16 && sizeof(ScreenColor) == 20 && sizeof(TwoSets) == 40,
              "vertex layouts are packed");

using Image = std::vector<uint8_t>;

// The whole back buffer, bottom row first.
inline Image ReadImage(int width, int height)
{
    Image rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Pixels of another colour than (r, g, b).
inline int CountNot(const Image& image, uint8_t r, uint8_t g, uint8_t b)
{
    int n = 0;
    for (size_t i = 0; i + 3 < image.size(); i += 4)
        if (image[i] != r || image[i + 1] != g || image[i + 2] != b)
            ++n;
    return n;
}

// Where the current stream's bytes start, as GL sees array pointers: offsets
// into the bound buffer object on the ARB path, the block itself otherwise.
inline const uint8_t* StreamBase(void* handle)
{
    VertexBufferGL* manager = VertexBufferGL::getVertexBufferGL();
    if (manager->useARB)
        return nullptr;
    return static_cast<const uint8_t*>(manager->blocks[*static_cast<unsigned int*>(handle)]);
}

// The scene both paths must draw alike: every primitive code, an indexed
// draw, a dynamic buffer rewritten between two frames, a pre-transformed
// overlay and a texture read through the second coordinate set. Leaves the
// second frame in the back buffer and deletes what it made.
void DrawScene(OpenGL& gl, int width, int height);

// A renderer made on the window of a WindowTest, with identity matrices so
// that positions are in clip space; face culling off, so strips and fans
// draw whatever their winding.
class Fixture : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        VornTest::WindowTest::SetUp();
        gl = std::make_unique<OpenGL>();
        ASSERT_EQ(gl->Create(window, width, height, 0, 32), 0);
        manager = VertexBufferGL::getVertexBufferGL();
        ASSERT_EQ(manager->useARB, kExpectARB) << "this program runs the other path";
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        gl->ClearColor(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        if (gl) {
            for (void* handle : vertexBuffers)
                gl->DeleteVertexBuffer(handle);
            for (void* handle : indexBuffers)
                gl->DeleteIndexBuffer(handle);
            gl->Delete();
            gl.reset();
        }
        VornTest::WindowTest::TearDown();
    }
    // A buffer deleted at tear-down.
    template <typename Vertex>
    void* Vertices(const std::vector<Vertex>& data, int dynamic = 0, unsigned long format = 0)
    {
        void* handle = gl->CreateVertexBuffer(const_cast<Vertex*>(data.data()),
                                              static_cast<int>(data.size()), sizeof(Vertex),
                                              format, dynamic);
        if (handle)
            vertexBuffers.push_back(handle);
        return handle;
    }
    void* Indices(const std::vector<unsigned int>& data)
    {
        void* handle = gl->CreateIndexBuffer(const_cast<unsigned int*>(data.data()),
                                             static_cast<int>(data.size()));
        if (handle)
            indexBuffers.push_back(handle);
        return handle;
    }
    std::unique_ptr<OpenGL> gl;
    VertexBufferGL* manager = nullptr;
    std::vector<void*> vertexBuffers;
    std::vector<void*> indexBuffers;
};

} // namespace BufferTest
