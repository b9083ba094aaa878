#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <d3d9.h>

// Index buffers of one Direct3D 9 renderer: the engine's 32-bit indices stored
// as 16-bit ones (an index above 65535 wraps), in the default pool. A handle
// is the IDirect3DIndexBuffer9 itself; the manager only counts the live ones.
class VORN_DIRECT3D9_API IndexBufferDX9 {
public:
    IndexBufferDX9();
    // Releases nothing; warns when buffers are still alive.
    ~IndexBufferDX9();
    IndexBufferDX9(const IndexBufferDX9& other) = default;
    IndexBufferDX9& operator=(const IndexBufferDX9& other) = default;

    IDirect3DIndexBuffer9* Create(unsigned int* indices, int count, IDirect3DDevice9* device);
    // A null handle is refused with a message; the previous buffer stays bound.
    void Bind(void* handle, IDirect3DDevice9* device);
    void UnBind(IDirect3DDevice9* device);
    void Delete(void* handle);

    int liveCount;
};
