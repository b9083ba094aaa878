/// \file
/// IndexBufferDX9, the Direct3D 9 renderer's index buffers.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <d3d9.h>

/// Index buffers of one Direct3D 9 renderer: the engine's 32-bit indices stored
/// as 16-bit ones (an index above 65535 wraps), in the default pool. A handle
/// is the IDirect3DIndexBuffer9 itself; the manager only counts the live ones.
class VORN_DIRECT3D9_API IndexBufferDX9 {
public:
    /// No buffers.
    IndexBufferDX9();
    /// Releases nothing; warns when buffers are still alive.
    ~IndexBufferDX9();
    /// Copies the count.
    IndexBufferDX9(const IndexBufferDX9& other) = default;
    /// Copies the count.
    IndexBufferDX9& operator=(const IndexBufferDX9& other) = default;

    /// Makes an index buffer of count indices (null indices: zeros) on the
    /// device; null, after a message box, for a negative count, no device or
    /// a failed creation.
    IDirect3DIndexBuffer9* Create(unsigned int* indices, int count, IDirect3DDevice9* device);
    /// Makes the buffer the device's indices. A null handle is refused with a
    /// message; the previous buffer stays bound.
    void Bind(void* handle, IDirect3DDevice9* device);
    /// Clears the device's indices.
    void UnBind(IDirect3DDevice9* device);
    /// Releases a buffer; null does nothing.
    void Delete(void* handle);

    int liveCount; ///< buffers made and not yet deleted
};
