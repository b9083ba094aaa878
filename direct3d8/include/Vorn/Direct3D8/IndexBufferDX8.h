/// \file
/// IndexBufferDX8, the Direct3D 8 renderer's index buffers.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3d8.h>

/// Index buffers of one Direct3D 8 renderer: the engine's 32-bit indices stored
/// as 16-bit ones (an index above 65535 wraps), in the default pool. A handle
/// is the IDirect3DIndexBuffer8 itself; the manager only counts the live ones.
class VORN_DIRECT3D8_API IndexBufferDX8 {
public:
    /// No buffers.
    IndexBufferDX8();
    /// Releases nothing; warns when buffers are still alive.
    ~IndexBufferDX8();
    /// Copies the count.
    IndexBufferDX8(const IndexBufferDX8& other) = default;
    /// Copies the count.
    IndexBufferDX8& operator=(const IndexBufferDX8& other) = default;

    /// Makes an index buffer of count indices (null indices: zeros) on the
    /// device; null, after a message box, for a negative count, no device or
    /// a failed creation.
    IDirect3DIndexBuffer8* Create(unsigned int* indices, int count, IDirect3DDevice8* device);
    /// Makes the buffer the device's indices. A null handle is refused with a
    /// message; the previous buffer stays bound.
    void Bind(void* handle, IDirect3DDevice8* device);
    /// Clears the device's indices.
    void UnBind(IDirect3DDevice8* device);
    /// Releases a buffer; null does nothing.
    void Delete(void* handle);

    int liveCount; ///< buffers made and not yet deleted
};
