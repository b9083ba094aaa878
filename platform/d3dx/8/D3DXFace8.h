// Direct3D 8 as the shared D3DX code sees it: the interfaces it works on and
// the calls whose form differs from Direct3D 9's.
#pragma once
#include <d3dx8.h>

#include "SpriteSetting.h"

namespace vorn_d3dx8 {

using vorn_d3dx::Place;
using vorn_d3dx::SpriteSetting;

struct Face8 {
    using Device = IDirect3DDevice8;
    using BaseTexture = IDirect3DBaseTexture8;
    using Texture = IDirect3DTexture8;
    using VertexBuffer = IDirect3DVertexBuffer8;
    using IndexBuffer = IDirect3DIndexBuffer8;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Caps = D3DCAPS8;
    using Mesh = ID3DXMesh8;
    using Bytes = BYTE*; // what a buffer's Lock hands out

    static HRESULT CreateTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, Texture** texture)
    {
        return device->CreateTexture(width, height, levels, usage, format, pool, texture);
    }

    static HRESULT CreateVertexBuffer(Device* device, UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      VertexBuffer** buffer)
    {
        return device->CreateVertexBuffer(bytes, usage, fvf, pool, buffer);
    }

    static HRESULT CreateIndexBuffer(Device* device, UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IndexBuffer** buffer)
    {
        return device->CreateIndexBuffer(bytes, usage, format, pool, buffer);
    }

    // An FVF is a vertex shader handle here.
    static HRESULT SetFVF(Device* device, DWORD fvf) { return device->SetVertexShader(fvf); }

    // Streams have no offset: it reads as 0.
    static HRESULT GetStream(Device* device, VertexBuffer** buffer, UINT* offset, UINT* stride)
    {
        *offset = 0;
        return device->GetStreamSource(0, buffer, stride);
    }

    static HRESULT SetStream(Device* device, VertexBuffer* buffer, UINT, UINT stride)
    {
        return device->SetStreamSource(0, buffer, stride);
    }

    // The base vertex goes with the indices here.
    static HRESULT DrawIndexedTriangles(Device* device, IndexBuffer* indices, UINT minVertex, UINT vertices,
                                        UINT startIndex, UINT triangles)
    {
        device->SetIndices(indices, 0);
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, minVertex, vertices, startIndex, triangles);
    }

    // Addressing and filtering are stage 0's states.
    static HRESULT GetSamplerState(Device* device, DWORD state, DWORD* value)
    {
        return device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
    }

    static HRESULT SetSamplerState(Device* device, DWORD state, DWORD value)
    {
        return device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
    }

    // The sprite's states beside those both faces have.
    static constexpr SpriteSetting kSpriteStates[] = {
        {Place::Sampler0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    };

    // Fixed-function drawing of pre-transformed vertices of this FVF.
    static void UseFixedFunction(Device* device, DWORD fvf)
    {
        device->SetPixelShader(0);
        device->SetVertexShader(fvf);
    }

    // The shader handles (or FVF) that UseFixedFunction replaces, read back so
    // that they can be put back.
    class Shaders {
    public:
        void Capture(Device* device)
        {
            Release();
            device->GetVertexShader(&vertexShader_);
            device->GetPixelShader(&pixelShader_);
        }

        void Restore(Device* device)
        {
            device->SetVertexShader(vertexShader_);
            device->SetPixelShader(pixelShader_);
            Release();
        }

        void Release()
        {
            vertexShader_ = 0;
            pixelShader_ = 0;
        }

    private:
        DWORD vertexShader_ = 0;
        DWORD pixelShader_ = 0;
    };
};

} // namespace vorn_d3dx8
