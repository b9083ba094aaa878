/// \file
/// Vorn::Direct3D::VertexBuffers, a Direct3D renderer's vertex buffers.
#pragma once

namespace Vorn {
namespace Direct3D {

/// Vertex buffers of one Direct3D renderer of a Face. A handle is the
/// Direct3D vertex buffer itself (default pool, exactly the bytes given); the
/// manager only counts the live ones, and its destructor warns when some were
/// never deleted.
///
/// Drawing: StreamSource(handle, stride, format) sets stream 0 and the vertex
/// format, then Draw, or DrawIndexed with an index buffer bound.
template <class Face>
class VertexBuffers {
public:
    /// No buffers.
    VertexBuffers();
    /// Releases nothing; warns when buffers are still alive.
    ~VertexBuffers();
    /// Copies the count.
    VertexBuffers(const VertexBuffers& other) = default;
    /// Copies the count.
    VertexBuffers& operator=(const VertexBuffers& other) = default;

    /// Makes a buffer of count * size bytes, filled from data (null: zeros);
    /// dynamic 1 (and only 1) asks for a dynamic, write-only buffer. Null,
    /// after a message box, on failure.
    typename Face::VertexBuffer* Create(void* data, int count, int size, unsigned long format,
                                        int dynamic, typename Face::Device* device);
    /// Rewrites the first count * size bytes; the buffer keeps its size. A null
    /// handle or data does nothing; a failed write shows a message box.
    void Update(void* handle, void* data, int count, int size, typename Face::Device* device);
    /// Sets stream 0 to the buffer with its stride, and the vertex format of format.
    void StreamSource(void* handle, int stride, unsigned long format,
                      typename Face::Device* device);
    /// Draws primitiveCount primitives of a PrimitiveCode through the bound
    /// indices, which reach vertexCount vertices; an unknown code draws nothing.
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive,
                     typename Face::Device* device);
    /// Draws primitiveCount primitives of a PrimitiveCode from the stream's
    /// start; an unknown code draws nothing.
    void Draw(int primitiveCount, unsigned long primitive, typename Face::Device* device);
    /// Releases a buffer; null does nothing.
    void Delete(void* handle);
    /// The engine's vertex-format flag word as a Direct3D FVF code.
    unsigned long GetFVF(unsigned long format);

    int liveCount; ///< buffers made and not yet deleted
};

} // namespace Direct3D
} // namespace Vorn
