// This back-end's names for the code the Direct3D back-ends share
// (direct3d_common/*.inc): its classes, record types, titles and Cg layer.
#pragma once
#include <Vorn/Direct3D9/Renderer.h>

#include <Cg/cgD3D9.h>

#define VORN_D3D_VERSION 9

using ThisRenderer = Direct3D9;
using ThisCg = VornCgD3D9;
using ThisDevice = IDirect3DDevice9;
using ThisBaseTexture = IDirect3DBaseTexture9;
using ThisD3DLight = D3DLIGHT9;
using ThisD3DMaterial = D3DMATERIAL9;
using ThisD3DCaps = D3DCAPS9;
using ThisVertexBuffers = VertexBufferDX9;
using ThisIndexBuffers = IndexBufferDX9;
using ThisTextures = TextureDX9;
using ThisText = TextDX9;
using ThisD3DVertexBuffer = IDirect3DVertexBuffer9;
using ThisD3DIndexBuffer = IDirect3DIndexBuffer9;
using ThisD3DTexture = IDirect3DTexture9;

constexpr const char kErrorTitle[] = "Erreur DX9";
constexpr const char kCgTitle[] = "CG D3D9";

// Internal to each back-end, like everything these names lead to.
namespace {

struct ThisCgLayer {
    static HRESULT SetDevice(ThisDevice* device) { return cgD3D9SetDevice(device); }
    static CGprofile GetLatestVertexProfile() { return cgD3D9GetLatestVertexProfile(); }
    static CGprofile GetLatestPixelProfile() { return cgD3D9GetLatestPixelProfile(); }
    // with parameter shadowing, no assembly flags (and, in 8, no usage or declaration)
    static HRESULT LoadProgram(CGprogram program) { return cgD3D9LoadProgram(program, CG_TRUE, 0); }
    static HRESULT BindProgram(CGprogram program) { return cgD3D9BindProgram(program); }
    static HRESULT SetUniform(CGparameter parameter, const void* values) { return cgD3D9SetUniform(parameter, values); }
    static HRESULT SetUniformMatrix(CGparameter parameter, const D3DMATRIX* matrix)
    {
        return cgD3D9SetUniformMatrix(parameter, matrix);
    }
    static HRESULT SetTexture(CGparameter parameter, ThisBaseTexture* texture) { return cgD3D9SetTexture(parameter, texture); }
};

} // namespace
