// A window, a Direct3D 9 device on it, and the back buffer read back through
// the device's own API (GetRenderTargetData into a SYSTEMMEM plain surface).
#pragma once
#include <d3d9.h>

#include <VornTest/FaceDeviceTest.h>

#include <cstring>
#include <vector>

struct XyzrhwColor {
    float x, y, z, rhw;
    D3DCOLOR color;
};
inline constexpr DWORD kXyzrhwColor = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct XyzColor {
    float x, y, z;
    D3DCOLOR color;
};
inline constexpr DWORD kXyzColor = D3DFVF_XYZ | D3DFVF_DIFFUSE;

inline D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// What the shared device fixture needs of the Direct3D 9 face.
struct Face9 {
    using Direct3D = IDirect3D9;
    using Device = IDirect3DDevice9;
    using Parameters = D3DPRESENT_PARAMETERS;
    static constexpr const char* kWindowTitle = "d3d9 device";
    static IDirect3D9* Create() { return Direct3DCreate9(D3D_SDK_VERSION); }
    static void PresentWithoutWaiting(D3DPRESENT_PARAMETERS& pp) {
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }

    // Through GetRenderTargetData into a SYSTEMMEM plain surface.
    static std::vector<DWORD> Read(IDirect3DDevice9* device, int, int) {
        std::vector<DWORD> pixels;
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        if (!back) return pixels;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        pixels.resize(desc.Width * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                if (desc.Format == D3DFMT_R5G6B5) {
                    WORD v;
                    std::memcpy(&v, row + x * 2, 2);
                    pixels[y * desc.Width + x] = v;
                } else {
                    DWORD v;
                    std::memcpy(&v, row + x * 4, 4);
                    pixels[y * desc.Width + x] = v;
                }
            }
        }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return pixels;
    }
};

class DeviceTest : public VornTest::FaceDeviceTest<Face9> {
protected:
    void Rect(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f) {
        XyzrhwColor v[4] = {{x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color}, {x1, y1, z, 1, color}};
        device->SetFVF(kXyzrhwColor);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    }
};
