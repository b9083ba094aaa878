/// \file
/// VertexBufferDX8, the Direct3D 8 renderer's vertex buffers.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3d8.h>

/// Vertex buffers of one Direct3D 8 renderer. A handle is the
/// IDirect3DVertexBuffer8 itself (default pool, exactly the bytes given); the
/// manager only counts the live ones, and its destructor warns when some were
/// never deleted.
///
/// Drawing: StreamSource(handle, stride, format) sets the FVF and stream 0,
/// then Draw, or DrawIndexed with an index buffer bound.
class VORN_DIRECT3D8_API VertexBufferDX8 {
public:
    /// No buffers.
    VertexBufferDX8();
    /// Releases nothing; warns when buffers are still alive.
    ~VertexBufferDX8();
    /// Copies the count.
    VertexBufferDX8(const VertexBufferDX8& other) = default;
    /// Copies the count.
    VertexBufferDX8& operator=(const VertexBufferDX8& other) = default;

    /// Makes a buffer of count * size bytes, filled from data (null: zeros);
    /// dynamic 1 (and only 1) asks for a dynamic, write-only buffer. Null,
    /// after a message box, on failure.
    IDirect3DVertexBuffer8* Create(void* data, int count, int size, unsigned long format,
                                   int dynamic, IDirect3DDevice8* device);
    /// Rewrites the first count * size bytes; the buffer keeps its size. A null
    /// handle or data does nothing; a failed write shows a message box.
    void Update(void* handle, void* data, int count, int size, IDirect3DDevice8* device);
    /// Sets stream 0 to the buffer with its stride, and the FVF of format.
    void StreamSource(void* handle, int stride, unsigned long format, IDirect3DDevice8* device);
    /// Draws primitiveCount primitives of a PrimitiveCode through the bound
    /// indices, which reach vertexCount vertices; an unknown code draws nothing.
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive,
                     IDirect3DDevice8* device);
    /// Draws primitiveCount primitives of a PrimitiveCode from the stream's
    /// start; an unknown code draws nothing.
    void Draw(int primitiveCount, unsigned long primitive, IDirect3DDevice8* device);
    /// Releases a buffer; null does nothing.
    void Delete(void* handle);
    /// The engine's vertex-format flag word as a Direct3D FVF code.
    unsigned long GetFVF(unsigned long format);

    int liveCount; ///< buffers made and not yet deleted
};
