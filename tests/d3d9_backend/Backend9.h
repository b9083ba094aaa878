// What the cases both Direct3D back-ends share need of the Direct3D 9 one:
// its classes, how its device reads back, and the names it goes by. A unit
// includes this, then one of the shared case files.
#pragma once
#include <VornTest/Direct3D9Test.h>

#include "Presentation.h"
#include "SharedReads.h"

#include <cstring>

// Suite names say which back-end ran: Direct3D9Test, Direct3D9BufferTest ...
#define D3D_SUITE(name) Direct3D9##name

// The failure switches of D3DX are ours: a build on the system's D3DX 9 has
// none.
#if defined(VORN_TEST_SYSTEM_D3DX9)
#define VORN_OUR_D3DX_ONLY() GTEST_SKIP() << "our D3DX's failure switches"
#else
#define VORN_OUR_D3DX_ONLY() static_cast<void>(0)
#endif

struct Backend : SharedReads {
    using Renderer = Direct3D9;
    using Fixture = VornTest::Direct3D9Test;
    using Device = IDirect3DDevice9;
    using VertexBuffer = IDirect3DVertexBuffer9;
    using IndexBuffer = IDirect3DIndexBuffer9;
    using Texture = IDirect3DTexture9;
    using BaseTexture = IDirect3DBaseTexture9;
    using Light = D3DLIGHT9;
    using Material = D3DMATERIAL9;

    static constexpr const char* kErrorTitle = "Erreur DX9";
    static constexpr const char* kCgTitle = "CG D3D9";
    static constexpr const char* kNoContext = "Pas de device";
    static constexpr const char* kCreateSwitch = "Direct3DCreate9";
    static constexpr const char* kDeviceSwitch = "IDirect3D9::CreateDevice";
    static constexpr bool kReadsPresentation = true;

    // Write draws with the device's states: point filtering, each glyph
    // pixel exactly its texel.
    static constexpr int kGlyphEdgeTolerance = 0;

    // Addressing and filtering are sampler states.
    static constexpr DWORD kAddressU = D3DSAMP_ADDRESSU;
    static constexpr DWORD kAddressV = D3DSAMP_ADDRESSV;
    static constexpr DWORD kMagFilter = D3DSAMP_MAGFILTER;
    static constexpr DWORD kMinFilter = D3DSAMP_MINFILTER;
    static constexpr DWORD kMipFilter = D3DSAMP_MIPFILTER;
    static DWORD TextureParameter(Device* device, DWORD stage, DWORD state)
    {
        DWORD value = 0xDEADBEEF;
        device->GetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(state), &value);
        return value;
    }

    static VornTest::Presentation Presented(Device* device)
    {
        D3DPRESENT_PARAMETERS p;
        std::memset(&p, 0xCD, sizeof p);
        IDirect3DSwapChain9* chain = nullptr;
        if (SUCCEEDED(device->GetSwapChain(0, &chain))) {
            chain->GetPresentParameters(&p);
            chain->Release();
        }
        return VornTest::PresentationOf(p);
    }
    static D3DFORMAT BackBufferFormat(Device* device)
    {
        IDirect3DSurface9* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return D3DFMT_UNKNOWN;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        back->Release();
        return desc.Format;
    }
    static D3DFORMAT DepthFormat(Device* device)
    {
        IDirect3DSurface9* depth = nullptr;
        if (FAILED(device->GetDepthStencilSurface(&depth)))
            return D3DFMT_UNKNOWN;
        D3DSURFACE_DESC desc;
        depth->GetDesc(&desc);
        depth->Release();
        return desc.Format;
    }

    static DWORD VertexFormat(Device* device)
    {
        DWORD fvf = 0xDEADBEEF;
        device->GetFVF(&fvf);
        return fvf;
    }
    struct Stream {
        void* buffer;
        UINT offset, stride;
    };
    static Stream StreamZero(Device* device)
    {
        IDirect3DVertexBuffer9* bound = nullptr;
        Stream s = {nullptr, 99, 0};
        if (SUCCEEDED(device->GetStreamSource(0, &bound, &s.offset, &s.stride)) && bound) {
            s.buffer = bound;
            bound->Release(); // only compared
        }
        return s;
    }
    static void* Indices(Device* device)
    {
        IDirect3DIndexBuffer9* bound = nullptr;
        if (FAILED(device->GetIndices(&bound)) || !bound)
            return nullptr;
        bound->Release(); // only compared
        return bound;
    }
    // The first `size` bytes of a vertex or index buffer.
    template <class Buffer>
    static bool ReadBytes(Buffer* buffer, void* out, size_t size)
    {
        void* p = nullptr;
        if (FAILED(buffer->Lock(0, 0, &p, D3DLOCK_READONLY)))
            return false;
        std::memcpy(out, p, size);
        buffer->Unlock();
        return true;
    }
    static Texture* CreateTexture(Device* device, UINT width, UINT height, D3DFORMAT format)
    {
        Texture* texture = nullptr;
        device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
        return texture;
    }
};
