// A created Direct3D 9 renderer on the test's window, and the back buffer read
// back through the device. Tests that include this link Vorn_Direct3D9.
#pragma once
#include <Vorn/Direct3D9.h>
#include <VornTest/BackBuffer.h>
#include <VornTest/RendererTest.h>

namespace VornTest {

// Through GetRenderTargetData into a system-memory surface, then LockRect.
// Empty when any step fails.
inline BackBuffer ReadBackBuffer(IDirect3DDevice9* device)
{
    BackBuffer out;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return out;
    back->GetDesc(&desc);
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            out = FromLockedRows(locked.pBits, locked.Pitch, static_cast<int>(desc.Width),
                                 static_cast<int>(desc.Height), desc.Format == D3DFMT_R5G6B5);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    back->Release();
    return out;
}

using Direct3D9Test = RendererTest<Direct3D9>;

} // namespace VornTest
