// The names the shared Direct3D code (direct3d_common/*.inc) uses, made from
// the face's number: a back-end's ThisBackend.h defines VORN_D3D_VERSION and
// includes its renderer and Cg layer headers, then this.
#pragma once

#define VORN_D3D_PASTE2(a, b) a##b
#define VORN_D3D_PASTE(a, b) VORN_D3D_PASTE2(a, b)
#define VORN_D3D_TEXT2(v) #v
#define VORN_D3D_TEXT(v) VORN_D3D_TEXT2(v)
// Name9 or Name8, by the face.
#define VORN_D3D_FACE(name) VORN_D3D_PASTE(name, VORN_D3D_VERSION)
// cgD3D9Name or cgD3D8Name.
#define VORN_D3D_CG(name) VORN_D3D_PASTE(VORN_D3D_FACE(cgD3D), name)

using ThisRenderer = VORN_D3D_FACE(Direct3D);
using ThisCg = VORN_D3D_FACE(VornCgD3D);
using ThisDevice = VORN_D3D_FACE(IDirect3DDevice);
using ThisBaseTexture = VORN_D3D_FACE(IDirect3DBaseTexture);
using ThisD3DLight = VORN_D3D_FACE(D3DLIGHT);
using ThisD3DMaterial = VORN_D3D_FACE(D3DMATERIAL);
using ThisD3DCaps = VORN_D3D_FACE(D3DCAPS);
using ThisVertexBuffers = VORN_D3D_FACE(VertexBufferDX);
using ThisIndexBuffers = VORN_D3D_FACE(IndexBufferDX);
using ThisTextures = VORN_D3D_FACE(TextureDX);
using ThisText = VORN_D3D_FACE(TextDX);
using ThisD3DVertexBuffer = VORN_D3D_FACE(IDirect3DVertexBuffer);
using ThisD3DIndexBuffer = VORN_D3D_FACE(IDirect3DIndexBuffer);
using ThisD3DTexture = VORN_D3D_FACE(IDirect3DTexture);

constexpr const char kErrorTitle[] = "Erreur DX" VORN_D3D_TEXT(VORN_D3D_VERSION);
constexpr const char kCgTitle[] = "CG D3D" VORN_D3D_TEXT(VORN_D3D_VERSION);

// Internal to each back-end, like everything these names lead to.
namespace {

struct ThisCgLayer {
    static HRESULT SetDevice(ThisDevice* device) { return VORN_D3D_CG(SetDevice)(device); }
    static CGprofile GetLatestVertexProfile() { return VORN_D3D_CG(GetLatestVertexProfile)(); }
    static CGprofile GetLatestPixelProfile() { return VORN_D3D_CG(GetLatestPixelProfile)(); }
    // With parameter shadowing and no assembly flags (and, in 8, no usage or
    // declaration).
    static HRESULT LoadProgram(CGprogram program)
    {
#if VORN_D3D_VERSION == 8
        return cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr);
#else
        return cgD3D9LoadProgram(program, CG_TRUE, 0);
#endif
    }
    static HRESULT BindProgram(CGprogram program) { return VORN_D3D_CG(BindProgram)(program); }
    static HRESULT SetUniform(CGparameter parameter, const void* values)
    {
        return VORN_D3D_CG(SetUniform)(parameter, values);
    }
    static HRESULT SetUniformMatrix(CGparameter parameter, const D3DMATRIX* matrix)
    {
        return VORN_D3D_CG(SetUniformMatrix)(parameter, matrix);
    }
    static HRESULT SetTexture(CGparameter parameter, ThisBaseTexture* texture)
    {
        return VORN_D3D_CG(SetTexture)(parameter, texture);
    }
};

} // namespace
