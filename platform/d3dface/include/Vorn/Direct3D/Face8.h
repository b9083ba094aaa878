/// \file
/// Vorn::Direct3D::Face8: Direct3D 8 as the engine's Direct3D code sees it.
#pragma once
#include <Cg/cgD3D8.h>
#include <d3d8.h>
#include <d3dx8.h>

namespace Vorn {
namespace Direct3D {

/// Direct3D 8, D3DX 8 and the Cg runtime's Direct3D 8 layer through their
/// published interfaces: the names, the record types, and each call whose form
/// differs from Direct3D 9's as one small function, under Face9's names.
/// Header-only.
struct Face8 {
    /// The version's number.
    static constexpr int kVersion = 8;
    /// Title of the renderer's message boxes.
    static constexpr const char kErrorTitle[] = "Erreur DX8";
    /// Title of the Cg manager's message boxes.
    static constexpr const char kCgTitle[] = "CG D3D8";

    ///@{
    /// This version's interface or record.
    using Direct3D = IDirect3D8;
    using Device = IDirect3DDevice8;
    using BaseTexture = IDirect3DBaseTexture8;
    using Texture = IDirect3DTexture8;
    using VertexBuffer = IDirect3DVertexBuffer8;
    using IndexBuffer = IDirect3DIndexBuffer8;
    using Light = D3DLIGHT8;
    using Material = D3DMATERIAL8;
    using Caps = D3DCAPS8;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Mesh = ID3DXMesh8;
    using Sprite = ID3DXSprite8;
    using MatrixStack = ID3DXMatrixStack;
    ///@}
    /// What a buffer's Lock hands out.
    using LockBytes = BYTE*;

    /// The Direct3D object, or null.
    static Direct3D* CreateDirect3D() { return Direct3DCreate8(D3D_SDK_VERSION); }

    /// The presentation fields this version names otherwise: the full-screen
    /// interval is the default one.
    static void SetPresentation(D3DPRESENT_PARAMETERS& parameters)
    {
        parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    /// CreateTexture: no shared handle in this version.
    static HRESULT CreateTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, Texture** texture)
    {
        return device->CreateTexture(width, height, levels, usage, format, pool, texture);
    }

    /// CreateVertexBuffer: no shared handle in this version.
    static HRESULT CreateVertexBuffer(Device* device, UINT bytes, DWORD usage, DWORD fvf,
                                      D3DPOOL pool, VertexBuffer** buffer)
    {
        return device->CreateVertexBuffer(bytes, usage, fvf, pool, buffer);
    }

    /// CreateIndexBuffer: no shared handle in this version.
    static HRESULT CreateIndexBuffer(Device* device, UINT bytes, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, IndexBuffer** buffer)
    {
        return device->CreateIndexBuffer(bytes, usage, format, pool, buffer);
    }

    /// Selects a fixed-function vertex format: an FVF is a vertex shader
    /// handle here.
    static HRESULT SetVertexFormat(Device* device, DWORD fvf) { return device->SetVertexShader(fvf); }

    /// Whether a vertex format takes the vertex shader's place, so that a
    /// vertex program must be bound again after one: here it does.
    static constexpr bool kFormatTakesVertexShader = true;

    /// Back to fixed-function vertex processing: the stream's format, since 0
    /// would leave no format at all.
    static HRESULT UseFixedFunctionVertices(Device* device, DWORD format)
    {
        return device->SetVertexShader(format);
    }

    /// Stream 0 and its stride; streams have no offset here.
    static HRESULT SetStream(Device* device, VertexBuffer* buffer, UINT, UINT stride)
    {
        return device->SetStreamSource(0, buffer, stride);
    }

    /// Stream 0 and its stride; the offset reads 0.
    static HRESULT GetStream(Device* device, VertexBuffer** buffer, UINT* offset, UINT* stride)
    {
        *offset = 0;
        return device->GetStreamSource(0, buffer, stride);
    }

    /// The indices to draw with, counting from the stream's first vertex: the
    /// base vertex goes with them here.
    static HRESULT SetIndices(Device* device, IndexBuffer* indices)
    {
        return device->SetIndices(indices, 0);
    }

    /// DrawIndexedPrimitive: the base vertex is SetIndices' here.
    static HRESULT DrawIndexed(Device* device, D3DPRIMITIVETYPE type, UINT minVertex,
                               UINT vertices, UINT startIndex, UINT primitives)
    {
        return device->DrawIndexedPrimitive(type, minVertex, vertices, startIndex, primitives);
    }

    /// Where a stage's addressing and filters live: its texture-stage states.
    static HRESULT SetSampling(Device* device, DWORD stage, DWORD state, DWORD value)
    {
        return device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state),
                                            value);
    }

    /// Reads what SetSampling sets.
    static HRESULT GetSampling(Device* device, DWORD stage, DWORD state, DWORD* value)
    {
        return device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state),
                                            value);
    }

    /// The mip filter's state among the sampling states.
    static constexpr DWORD kMipFilter = D3DTSS_MIPFILTER;

    /// The fog mode: this version takes the vertex fog mode as well.
    static void SetFogMode(Device* device, DWORD mode)
    {
        device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, mode);
    }

    /// Shader constants from the first register on: four floats each.
    static HRESULT SetShaderConstants(Device* device, bool vertex, UINT first, const float* rows,
                                      UINT count)
    {
        return vertex ? device->SetVertexShaderConstant(first, rows, count)
                      : device->SetPixelShaderConstant(first, rows, count);
    }

    /// A texture from an image file: the managed pool first, D3DX's default
    /// loader only when that fails.
    static HRESULT LoadTexture(Device* device, const char* file, Texture** texture)
    {
        D3DXIMAGE_INFO info;
        const HRESULT answer = D3DXCreateTextureFromFileExA(
            device, file, 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
            D3DX_DEFAULT, 0, &info, nullptr, texture);
        return SUCCEEDED(answer) ? answer : D3DXCreateTextureFromFileA(device, file, texture);
    }

    /// Starts a sprite batch; this version's sprite takes no flags and draws
    /// with states of its own.
    static HRESULT BeginSprite(Sprite* sprite) { return sprite->Begin(); }

    /// Draws a cell of a texture with its top-left corner at (x, y), unscaled.
    static HRESULT DrawSprite(Sprite* sprite, Texture* texture, const RECT& cell, float x, float y)
    {
        const D3DXVECTOR2 translation(x, y);
        return sprite->Draw(texture, &cell, nullptr, nullptr, 0.0f, &translation, 0xFFFFFFFF);
    }

    /// Whether the font's cell sizes come only with a sprite to write with:
    /// this version's text leaves them unset without one.
    static constexpr bool kCellSizesNeedSprite = true;

    /// The Cg runtime's Direct3D 8 layer, under the names both faces share.
    struct Cg {
        /// cgD3D8SetDevice.
        static HRESULT SetDevice(Device* device) { return cgD3D8SetDevice(device); }
        /// cgD3D8GetLatestVertexProfile.
        static CGprofile GetLatestVertexProfile() { return cgD3D8GetLatestVertexProfile(); }
        /// cgD3D8GetLatestPixelProfile.
        static CGprofile GetLatestPixelProfile() { return cgD3D8GetLatestPixelProfile(); }
        /// cgD3D8LoadProgram with parameter shadowing, and no assembly flags,
        /// usage or vertex declaration.
        static HRESULT LoadProgram(CGprogram program)
        {
            return cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr);
        }
        /// cgD3D8BindProgram.
        static HRESULT BindProgram(CGprogram program) { return cgD3D8BindProgram(program); }
        /// cgD3D8SetUniform.
        static HRESULT SetUniform(CGparameter parameter, const void* values)
        {
            return cgD3D8SetUniform(parameter, values);
        }
        /// cgD3D8SetUniformMatrix.
        static HRESULT SetUniformMatrix(CGparameter parameter, const D3DMATRIX* matrix)
        {
            return cgD3D8SetUniformMatrix(parameter, matrix);
        }
        /// cgD3D8SetTexture.
        static HRESULT SetTexture(CGparameter parameter, BaseTexture* texture)
        {
            return cgD3D8SetTexture(parameter, texture);
        }
    };
};

} // namespace Direct3D
} // namespace Vorn
