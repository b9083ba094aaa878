// A created Direct3D 8 renderer on the test's window, and the back buffer read
// back through the device. Tests that include this link Vorn_Direct3D8.
#pragma once
#include <Vorn/Direct3D8.h>
#include <VornTest/BackBuffer.h>
#include <VornTest/RendererTest.h>

namespace VornTest {

// Direct3D 8 has no GetRenderTargetData: CopyRects into an image surface of
// the back buffer's format, then LockRect. Empty when any step fails.
inline BackBuffer ReadBackBuffer(IDirect3DDevice8* device)
{
    BackBuffer out;
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* copy = nullptr;
    D3DSURFACE_DESC desc;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return out;
    back->GetDesc(&desc);
    if (SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)) &&
        SUCCEEDED(device->CopyRects(back, nullptr, 0, copy, nullptr))) {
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

using Direct3D8Test = RendererTest<Direct3D8>;

} // namespace VornTest
