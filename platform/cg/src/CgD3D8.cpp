// Cg's Direct3D 8 layer: the Direct3D 9 layer run on the core device behind
// the Direct3D 8 one, with the profiles Direct3D 8 offers (shader model 1).
#include <Cg/cgD3D9.h>
#define VORN_D3D8_BESIDE_D3D9
#include <Cg/cgD3D8.h>
#include <VornD3D/Face8.h>

#include "CgD3DCommon.h"

namespace {

// Each entry acts on the Direct3D 8 layer's own state, then hands the
// Direct3D 9 layer back its own.
struct Face8 {
    int previous = vorn::cg::d3d::selectLayer(1);
    ~Face8() { vorn::cg::d3d::selectLayer(previous); }
};

IDirect3DDevice8*& device8() {
    static IDirect3DDevice8* device = nullptr;
    return device;
}

}  // namespace

extern "C" {

HRESULT cgD3D8SetDevice(IDirect3DDevice8* device) {
    Face8 face;
    HRESULT hr = cgD3D9SetDevice(vorn_d3d::CoreDevice(device));
    if (SUCCEEDED(hr)) device8() = device;
    return hr;
}

IDirect3DDevice8* cgD3D8GetDevice(void) { return device8(); }

CGprofile cgD3D8GetLatestVertexProfile(void) {
    IDirect3DDevice8* device = device8();
    D3DCAPS8 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return CG_PROFILE_UNKNOWN;
    return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) ? CG_PROFILE_VS_1_1 : CG_PROFILE_UNKNOWN;
}

CGprofile cgD3D8GetLatestPixelProfile(void) {
    IDirect3DDevice8* device = device8();
    D3DCAPS8 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return CG_PROFILE_UNKNOWN;
    DWORD p = caps.PixelShaderVersion;
    if (p >= D3DPS_VERSION(1, 3)) return CG_PROFILE_PS_1_3;
    if (p >= D3DPS_VERSION(1, 2)) return CG_PROFILE_PS_1_2;
    if (p >= D3DPS_VERSION(1, 1)) return CG_PROFILE_PS_1_1;
    return CG_PROFILE_UNKNOWN;
}

// Usage and declaration describe Direct3D 8 bytecode shaders; ours come from GLSL.
HRESULT cgD3D8LoadProgram(CGprogram program, CGbool paramShadowing, DWORD assemFlags, DWORD, const DWORD*) {
    Face8 face;
    return cgD3D9LoadProgram(program, paramShadowing, assemFlags);
}

HRESULT cgD3D8UnloadProgram(CGprogram program) {
    Face8 face;
    return cgD3D9UnloadProgram(program);
}
HRESULT cgD3D8BindProgram(CGprogram program) {
    Face8 face;
    return cgD3D9BindProgram(program);
}
HRESULT cgD3D8SetUniform(CGparameter param, const void* floats) {
    Face8 face;
    return cgD3D9SetUniform(param, floats);
}
HRESULT cgD3D8SetUniformMatrix(CGparameter param, const D3DMATRIX* matrix) {
    Face8 face;
    return cgD3D9SetUniformMatrix(param, matrix);
}
HRESULT cgD3D8SetTexture(CGparameter param, IDirect3DBaseTexture8* texture) {
    Face8 face;
    return cgD3D9SetTexture(param, vorn_d3d::CoreTexture(texture));
}

}  // extern "C"
