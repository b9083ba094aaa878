// Direct3D 9 as the shared D3DX code sees it: the interfaces it works on and
// the calls whose form differs from Direct3D 8's.
#pragma once
#include <d3dx9.h>

#include "SpriteSetting.h"

namespace vorn_d3dx {

struct Face9 {
    using Device = IDirect3DDevice9;
    using BaseTexture = IDirect3DBaseTexture9;
    using Texture = IDirect3DTexture9;
    using VertexBuffer = IDirect3DVertexBuffer9;
    using IndexBuffer = IDirect3DIndexBuffer9;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Caps = D3DCAPS9;
    using Mesh = ID3DXMesh;
    using Bytes = void*; // what a buffer's Lock hands out

    static HRESULT CreateTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, Texture** texture)
    {
        return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
    }

    static HRESULT CreateVertexBuffer(Device* device, UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      VertexBuffer** buffer)
    {
        return device->CreateVertexBuffer(bytes, usage, fvf, pool, buffer, nullptr);
    }

    static HRESULT CreateIndexBuffer(Device* device, UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IndexBuffer** buffer)
    {
        return device->CreateIndexBuffer(bytes, usage, format, pool, buffer, nullptr);
    }

    static HRESULT SetFVF(Device* device, DWORD fvf) { return device->SetFVF(fvf); }

    static HRESULT GetStream(Device* device, VertexBuffer** buffer, UINT* offset, UINT* stride)
    {
        return device->GetStreamSource(0, buffer, offset, stride);
    }

    static HRESULT SetStream(Device* device, VertexBuffer* buffer, UINT offset, UINT stride)
    {
        return device->SetStreamSource(0, buffer, offset, stride);
    }

    // Indices count from the stream's first vertex.
    static HRESULT DrawIndexedTriangles(Device* device, IndexBuffer* indices, UINT minVertex, UINT vertices,
                                        UINT startIndex, UINT triangles)
    {
        device->SetIndices(indices);
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, minVertex, vertices, startIndex, triangles);
    }

    static HRESULT GetSamplerState(Device* device, DWORD state, DWORD* value)
    {
        return device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    }

    static HRESULT SetSamplerState(Device* device, DWORD state, DWORD value)
    {
        return device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    }

    // The sprite's states beside those both faces have.
    static constexpr SpriteSetting kSpriteStates[] = {
        {Place::Render, D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
        {Place::Render, D3DRS_SRGBWRITEENABLE, FALSE},
        {Place::Sampler0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    };

    // Fixed-function drawing of pre-transformed vertices of this FVF.
    static void UseFixedFunction(Device* device, DWORD fvf)
    {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetFVF(fvf);
    }

    // The shaders, declaration or FVF that UseFixedFunction replaces, read back
    // so that they can be put back.
    class Shaders {
    public:
        Shaders() = default;
        Shaders(const Shaders&) = delete;
        Shaders& operator=(const Shaders&) = delete;
        ~Shaders() { Release(); }

        void Capture(Device* device)
        {
            Release();
            device->GetFVF(&fvf_);
            device->GetVertexDeclaration(&declaration_);
            device->GetVertexShader(&vertexShader_);
            device->GetPixelShader(&pixelShader_);
        }

        void Restore(Device* device)
        {
            device->SetVertexShader(vertexShader_);
            device->SetPixelShader(pixelShader_);
            if (fvf_ != 0 || !declaration_)
                device->SetFVF(fvf_);
            else
                device->SetVertexDeclaration(declaration_);
            Release();
        }

        void Release()
        {
            if (declaration_)
                declaration_->Release();
            if (vertexShader_)
                vertexShader_->Release();
            if (pixelShader_)
                pixelShader_->Release();
            declaration_ = nullptr;
            vertexShader_ = nullptr;
            pixelShader_ = nullptr;
            fvf_ = 0;
        }

    private:
        DWORD fvf_ = 0;
        IDirect3DVertexDeclaration9* declaration_ = nullptr;
        IDirect3DVertexShader9* vertexShader_ = nullptr;
        IDirect3DPixelShader9* pixelShader_ = nullptr;
    };
};

} // namespace vorn_d3dx
