#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3d8.h>

// Vertex buffers of one Direct3D 8 renderer. A handle is the
// IDirect3DVertexBuffer8 itself (default pool, exactly the bytes given); the
// manager only counts the live ones, and its destructor warns when some were
// never deleted.
//
// Drawing: StreamSource(handle, stride, format) sets the FVF and stream 0,
// then Draw, or DrawIndexed with an index buffer bound.
class VORN_DIRECT3D8_API VertexBufferDX8 {
public:
    VertexBufferDX8();
    // Releases nothing; warns when buffers are still alive.
    ~VertexBufferDX8();
    VertexBufferDX8(const VertexBufferDX8& other) = default;
    VertexBufferDX8& operator=(const VertexBufferDX8& other) = default;

    // count * size bytes; dynamic 1 (and only 1) asks for a dynamic,
    // write-only buffer.
    IDirect3DVertexBuffer8* Create(void* data, int count, int size, unsigned long format,
                                   int dynamic, IDirect3DDevice8* device);
    // Rewrites the first count * size bytes; the buffer keeps its size.
    void Update(void* handle, void* data, int count, int size, IDirect3DDevice8* device);
    void StreamSource(void* handle, int stride, unsigned long format, IDirect3DDevice8* device);
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive,
                     IDirect3DDevice8* device);
    void Draw(int primitiveCount, unsigned long primitive, IDirect3DDevice8* device);
    void Delete(void* handle);
    // The engine's vertex-format flag word as a Direct3D FVF code.
    unsigned long GetFVF(unsigned long format);

    int liveCount;
};
