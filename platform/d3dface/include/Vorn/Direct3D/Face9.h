/// \file
/// Vorn::Direct3D::Face9: Direct3D 9 as the engine's Direct3D code sees it.
#pragma once
#include <Cg/cgD3D9.h>
#include <d3d9.h>
#include <d3dx9.h>

namespace Vorn {
/// The code the Direct3D back-ends, D3DX and the Cg runtime's Direct3D layers
/// share, written once over a face: Face9 or Face8.
namespace Direct3D {

/// Direct3D 9, D3DX 9 and the Cg runtime's Direct3D 9 layer through their
/// published interfaces: the names, the record types, and each call whose form
/// differs from Direct3D 8's as one small function. Header-only.
struct Face9 {
    /// The version's number.
    static constexpr int kVersion = 9;
    /// Title of the renderer's message boxes.
    static constexpr const char kErrorTitle[] = "Erreur DX9";
    /// Title of the Cg manager's message boxes.
    static constexpr const char kCgTitle[] = "CG D3D9";

    ///@{
    /// This version's interface or record.
    using Direct3D = IDirect3D9;
    using Device = IDirect3DDevice9;
    using BaseTexture = IDirect3DBaseTexture9;
    using Texture = IDirect3DTexture9;
    using VertexBuffer = IDirect3DVertexBuffer9;
    using IndexBuffer = IDirect3DIndexBuffer9;
    using Light = D3DLIGHT9;
    using Material = D3DMATERIAL9;
    using Caps = D3DCAPS9;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Mesh = ID3DXMesh;
    using Sprite = ID3DXSprite;
    using MatrixStack = ID3DXMatrixStack;
    ///@}
    /// What a buffer's Lock hands out.
    using LockBytes = void*;

    /// The Direct3D object, or null.
    static Direct3D* CreateDirect3D() { return Direct3DCreate9(D3D_SDK_VERSION); }

    /// The presentation fields only this version has, or names otherwise:
    /// frames go out as soon as they are drawn.
    static void SetPresentation(D3DPRESENT_PARAMETERS& parameters)
    {
        parameters.MultiSampleQuality = 0;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }

    /// CreateTexture without the shared handle this version adds.
    static HRESULT CreateTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, Texture** texture)
    {
        return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
    }

    /// CreateVertexBuffer without the shared handle this version adds.
    static HRESULT CreateVertexBuffer(Device* device, UINT bytes, DWORD usage, DWORD fvf,
                                      D3DPOOL pool, VertexBuffer** buffer)
    {
        return device->CreateVertexBuffer(bytes, usage, fvf, pool, buffer, nullptr);
    }

    /// CreateIndexBuffer without the shared handle this version adds.
    static HRESULT CreateIndexBuffer(Device* device, UINT bytes, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, IndexBuffer** buffer)
    {
        return device->CreateIndexBuffer(bytes, usage, format, pool, buffer, nullptr);
    }

    /// Selects a fixed-function vertex format.
    static HRESULT SetVertexFormat(Device* device, DWORD fvf) { return device->SetFVF(fvf); }

    /// Whether a vertex format takes the vertex shader's place, so that a
    /// vertex program must be bound again after one: not here.
    static constexpr bool kFormatTakesVertexShader = false;

    /// Back to fixed-function vertex processing: no shader; the format stays.
    static HRESULT UseFixedFunctionVertices(Device* device, DWORD)
    {
        return device->SetVertexShader(nullptr);
    }

    /// Stream 0 and its stride, from the buffer's start.
    static HRESULT SetStream(Device* device, VertexBuffer* buffer, UINT offset, UINT stride)
    {
        return device->SetStreamSource(0, buffer, offset, stride);
    }

    /// Stream 0, its offset and stride.
    static HRESULT GetStream(Device* device, VertexBuffer** buffer, UINT* offset, UINT* stride)
    {
        return device->GetStreamSource(0, buffer, offset, stride);
    }

    /// The indices to draw with; they count from the stream's first vertex.
    static HRESULT SetIndices(Device* device, IndexBuffer* indices)
    {
        return device->SetIndices(indices);
    }

    /// DrawIndexedPrimitive with no base vertex.
    static HRESULT DrawIndexed(Device* device, D3DPRIMITIVETYPE type, UINT minVertex,
                               UINT vertices, UINT startIndex, UINT primitives)
    {
        return device->DrawIndexedPrimitive(type, 0, minVertex, vertices, startIndex, primitives);
    }

    /// Where a stage's addressing and filters live: its sampler states.
    static HRESULT SetSampling(Device* device, DWORD stage, DWORD state, DWORD value)
    {
        return device->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    }

    /// Reads what SetSampling sets.
    static HRESULT GetSampling(Device* device, DWORD stage, DWORD state, DWORD* value)
    {
        return device->GetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    }

    /// The mip filter's state among the sampling states.
    static constexpr DWORD kMipFilter = D3DSAMP_MIPFILTER;

    /// The fog mode: the table's alone.
    static void SetFogMode(Device* device, DWORD mode)
    {
        device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    }

    /// Shader constants from the first register on: four floats each.
    static HRESULT SetShaderConstants(Device* device, bool vertex, UINT first, const float* rows,
                                      UINT count)
    {
        return vertex ? device->SetVertexShaderConstantF(first, rows, count)
                      : device->SetPixelShaderConstantF(first, rows, count);
    }

    /// A texture from an image file, as D3DX makes it by default.
    static HRESULT LoadTexture(Device* device, const char* file, Texture** texture)
    {
        return D3DXCreateTextureFromFileA(device, file, texture);
    }

    /// Starts a sprite batch that keeps the device's states as the
    /// application set them (blending, alpha test ...).
    static HRESULT BeginSprite(Sprite* sprite)
    {
        return sprite->Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
    }

    /// Draws a cell of a texture with its top-left corner at (x, y), unscaled.
    static HRESULT DrawSprite(Sprite* sprite, Texture* texture, const RECT& cell, float x, float y)
    {
        const D3DXVECTOR3 position(x, y, 0.0f);
        return sprite->Draw(texture, &cell, nullptr, &position, 0xFFFFFFFF);
    }

    /// Whether the font's cell sizes come only with a sprite to write with:
    /// this version's text keeps them without one.
    static constexpr bool kCellSizesNeedSprite = false;

    /// The Cg runtime's Direct3D 9 layer, under the names both faces share.
    struct Cg {
        /// cgD3D9SetDevice.
        static HRESULT SetDevice(Device* device) { return cgD3D9SetDevice(device); }
        /// cgD3D9GetLatestVertexProfile.
        static CGprofile GetLatestVertexProfile() { return cgD3D9GetLatestVertexProfile(); }
        /// cgD3D9GetLatestPixelProfile.
        static CGprofile GetLatestPixelProfile() { return cgD3D9GetLatestPixelProfile(); }
        /// cgD3D9LoadProgram with parameter shadowing and no assembly flags.
        static HRESULT LoadProgram(CGprogram program) { return cgD3D9LoadProgram(program, CG_TRUE, 0); }
        /// cgD3D9BindProgram.
        static HRESULT BindProgram(CGprogram program) { return cgD3D9BindProgram(program); }
        /// cgD3D9SetUniform.
        static HRESULT SetUniform(CGparameter parameter, const void* values)
        {
            return cgD3D9SetUniform(parameter, values);
        }
        /// cgD3D9SetUniformMatrix.
        static HRESULT SetUniformMatrix(CGparameter parameter, const D3DMATRIX* matrix)
        {
            return cgD3D9SetUniformMatrix(parameter, matrix);
        }
        /// cgD3D9SetTexture.
        static HRESULT SetTexture(CGparameter parameter, BaseTexture* texture)
        {
            return cgD3D9SetTexture(parameter, texture);
        }
    };
};

} // namespace Direct3D
} // namespace Vorn
