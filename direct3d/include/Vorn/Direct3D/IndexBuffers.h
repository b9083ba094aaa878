/// \file
/// Vorn::Direct3D::IndexBuffers, a Direct3D renderer's index buffers.
#pragma once

namespace Vorn {
namespace Direct3D {

/// Index buffers of one Direct3D renderer of a Face: the engine's 32-bit
/// indices stored as 16-bit ones (an index above 65535 wraps), in the default
/// pool. A handle is the Direct3D index buffer itself; the manager only counts
/// the live ones.
template <class Face>
class IndexBuffers {
public:
    /// No buffers.
    IndexBuffers();
    /// Releases nothing; warns when buffers are still alive.
    ~IndexBuffers();
    /// Copies the count.
    IndexBuffers(const IndexBuffers& other) = default;
    /// Copies the count.
    IndexBuffers& operator=(const IndexBuffers& other) = default;

    /// Makes an index buffer of count indices (null indices: zeros) on the
    /// device; null, after a message box, for a negative count, no device or
    /// a failed creation.
    typename Face::IndexBuffer* Create(unsigned int* indices, int count,
                                       typename Face::Device* device);
    /// Makes the buffer the device's indices. A null handle is refused with a
    /// message; the previous buffer stays bound.
    void Bind(void* handle, typename Face::Device* device);
    /// Clears the device's indices.
    void UnBind(typename Face::Device* device);
    /// Releases a buffer; null does nothing.
    void Delete(void* handle);

    int liveCount; ///< buffers made and not yet deleted
};

} // namespace Direct3D
} // namespace Vorn
