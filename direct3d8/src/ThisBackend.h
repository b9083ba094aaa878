// This back-end's names for the code the Direct3D back-ends share
// (direct3d_common/*.inc): its classes, record types, titles and Cg layer.
#pragma once
#include <Vorn/Direct3D8/Renderer.h>

#include <Cg/cgD3D8.h>

#define VORN_D3D_VERSION 8

using ThisRenderer = Direct3D8;
using ThisCg = VornCgD3D8;
using ThisDevice = IDirect3DDevice8;
using ThisBaseTexture = IDirect3DBaseTexture8;
using ThisD3DLight = D3DLIGHT8;
using ThisD3DMaterial = D3DMATERIAL8;
using ThisD3DCaps = D3DCAPS8;
using ThisVertexBuffers = VertexBufferDX8;
using ThisIndexBuffers = IndexBufferDX8;
using ThisTextures = TextureDX8;
using ThisText = TextDX8;
using ThisD3DVertexBuffer = IDirect3DVertexBuffer8;
using ThisD3DIndexBuffer = IDirect3DIndexBuffer8;
using ThisD3DTexture = IDirect3DTexture8;

constexpr const char kErrorTitle[] = "Erreur DX8";
constexpr const char kCgTitle[] = "CG D3D8";

// Internal to each back-end, like everything these names lead to.
namespace {

struct ThisCgLayer {
    static HRESULT SetDevice(ThisDevice* device) { return cgD3D8SetDevice(device); }
    static CGprofile GetLatestVertexProfile() { return cgD3D8GetLatestVertexProfile(); }
    static CGprofile GetLatestPixelProfile() { return cgD3D8GetLatestPixelProfile(); }
    // with parameter shadowing, no assembly flags (and, in 8, no usage or declaration)
    static HRESULT LoadProgram(CGprogram program) { return cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr); }
    static HRESULT BindProgram(CGprogram program) { return cgD3D8BindProgram(program); }
    static HRESULT SetUniform(CGparameter parameter, const void* values) { return cgD3D8SetUniform(parameter, values); }
    static HRESULT SetUniformMatrix(CGparameter parameter, const D3DMATRIX* matrix)
    {
        return cgD3D8SetUniformMatrix(parameter, matrix);
    }
    static HRESULT SetTexture(CGparameter parameter, ThisBaseTexture* texture) { return cgD3D8SetTexture(parameter, texture); }
};

} // namespace
