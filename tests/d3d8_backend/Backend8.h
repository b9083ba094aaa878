// What the cases both Direct3D back-ends share need of the Direct3D 8 one:
// its classes, how its device reads back, and the names it goes by. A unit
// includes this, then one of the shared case files.
#pragma once
#include <VornTest/Direct3D8Test.h>

#include "Presentation.h"
#include "SharedReads.h"

#include <cstring>

// Suite names say which back-end ran: Direct3D8Test, Direct3D8BufferTest ...
#define D3D_SUITE(name) Direct3D8##name
// D3DX 8 is always ours.
#define VORN_OUR_D3DX_ONLY() static_cast<void>(0)

// Direct3D 8 cannot give its presentation parameters back: on our Direct3D
// they are read from the core device behind it, in a unit of its own
// (CorePresent.cpp); the system's has no such way.
#if !defined(_WIN32)
VornTest::Presentation CorePresentation(IDirect3DDevice8* device);
#endif

struct Backend : SharedReads {
    using Renderer = Direct3D8;
    using Fixture = VornTest::Direct3D8Test;
    using Device = IDirect3DDevice8;
    using VertexBuffer = IDirect3DVertexBuffer8;
    using IndexBuffer = IDirect3DIndexBuffer8;
    using Texture = IDirect3DTexture8;
    using BaseTexture = IDirect3DBaseTexture8;
    using Light = D3DLIGHT8;
    using Material = D3DMATERIAL8;

    static constexpr const char* kErrorTitle = "Erreur DX8";
    static constexpr const char* kCgTitle = "CG D3D8";
    static constexpr const char* kNoContext = "Pas de device";
    static constexpr const char* kCreateSwitch = "Direct3DCreate8";
    static constexpr const char* kDeviceSwitch = "IDirect3D8::CreateDevice";
    static constexpr bool kReadsPresentation = VornTest::kStandIns;

    // Write's sprite draws with its own states, linear filtering among them,
    // and on our Direct3D a pre-transformed pixel samples 1/256 texel right of
    // the texel's centre: a cell's last column takes up to 1/255 of the next
    // cell (the system's takes none).
    static constexpr int kGlyphEdgeTolerance = 1;

    // Addressing and filtering are texture stage states.
    static constexpr DWORD kAddressU = D3DTSS_ADDRESSU;
    static constexpr DWORD kAddressV = D3DTSS_ADDRESSV;
    static constexpr DWORD kMagFilter = D3DTSS_MAGFILTER;
    static constexpr DWORD kMinFilter = D3DTSS_MINFILTER;
    static constexpr DWORD kMipFilter = D3DTSS_MIPFILTER;
    static DWORD TextureParameter(Device* device, DWORD stage, DWORD state)
    {
        DWORD value = 0xDEADBEEF;
        device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), &value);
        return value;
    }

    static VornTest::Presentation Presented(Device* device)
    {
#if defined(_WIN32)
        static_cast<void>(device);
        return {};
#else
        return CorePresentation(device);
#endif
    }
    static D3DFORMAT BackBufferFormat(Device* device)
    {
        IDirect3DSurface8* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return D3DFMT_UNKNOWN;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        back->Release();
        return desc.Format;
    }
    static D3DFORMAT DepthFormat(Device* device)
    {
        IDirect3DSurface8* depth = nullptr;
        if (FAILED(device->GetDepthStencilSurface(&depth)))
            return D3DFMT_UNKNOWN;
        D3DSURFACE_DESC desc;
        depth->GetDesc(&desc);
        depth->Release();
        return desc.Format;
    }

    // SetVertexShader with an FVF code selects the fixed-function format.
    static DWORD VertexFormat(Device* device)
    {
        DWORD fvf = 0xDEADBEEF;
        device->GetVertexShader(&fvf);
        return fvf;
    }
    struct Stream {
        void* buffer;
        UINT offset, stride; // no offset in Direct3D 8: always 0
    };
    static Stream StreamZero(Device* device)
    {
        IDirect3DVertexBuffer8* bound = nullptr;
        Stream s = {nullptr, 0, 0};
        if (SUCCEEDED(device->GetStreamSource(0, &bound, &s.stride)) && bound) {
            s.buffer = bound;
            bound->Release(); // only compared
        }
        return s;
    }
    static void* Indices(Device* device)
    {
        IDirect3DIndexBuffer8* bound = nullptr;
        UINT base = 0;
        if (FAILED(device->GetIndices(&bound, &base)) || !bound)
            return nullptr;
        bound->Release(); // only compared
        return bound;
    }
    // The first `size` bytes of a vertex or index buffer.
    template <class Buffer>
    static bool ReadBytes(Buffer* buffer, void* out, size_t size)
    {
        BYTE* p = nullptr;
        if (FAILED(buffer->Lock(0, 0, &p, D3DLOCK_READONLY)))
            return false;
        std::memcpy(out, p, size);
        buffer->Unlock();
        return true;
    }
    static Texture* CreateTexture(Device* device, UINT width, UINT height, D3DFORMAT format)
    {
        Texture* texture = nullptr;
        device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture);
        return texture;
    }
};
