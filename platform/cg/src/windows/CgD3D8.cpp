// The Direct3D 8 layer on the system's Direct3D: no profile yet, as for
// Direct3D 9 (windows/CgD3D9.cpp).
#include <Cg/cgD3D8.h>

namespace {

// The Direct3D 9 layer's codes: the two layers answer alike.
const HRESULT kNotLoaded = MAKE_HRESULT(1, 0x877, 1);
const HRESULT kInvalidProfile = MAKE_HRESULT(1, 0x877, 4);

IDirect3DDevice8* device = nullptr;

}  // namespace

extern "C" {

HRESULT cgD3D8SetDevice(IDirect3DDevice8* d) {
    device = d;
    return D3D_OK;
}
IDirect3DDevice8* cgD3D8GetDevice(void) { return device; }
CGprofile cgD3D8GetLatestVertexProfile(void) { return CG_PROFILE_UNKNOWN; }
CGprofile cgD3D8GetLatestPixelProfile(void) { return CG_PROFILE_UNKNOWN; }
HRESULT cgD3D8LoadProgram(CGprogram, CGbool, DWORD, DWORD, const DWORD*) { return kInvalidProfile; }
HRESULT cgD3D8UnloadProgram(CGprogram) { return kNotLoaded; }
HRESULT cgD3D8BindProgram(CGprogram) { return kNotLoaded; }
HRESULT cgD3D8SetUniform(CGparameter, const void*) { return kNotLoaded; }
HRESULT cgD3D8SetUniformMatrix(CGparameter, const D3DMATRIX*) { return kNotLoaded; }
HRESULT cgD3D8SetTexture(CGparameter, IDirect3DBaseTexture8*) { return kNotLoaded; }

}  // extern "C"
