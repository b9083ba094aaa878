// The Direct3D 9 layer on the system's Direct3D. Our compiler does not yet
// write Direct3D shader bytecode, the only form a real device runs, so this
// layer offers no profile: programs cannot be made for it, and the calls that
// need a loaded program say so.
#include <Cg/cgD3D9.h>

namespace {

IDirect3DDevice9* device = nullptr;
HRESULT lastError = D3D_OK;

HRESULT result(HRESULT hr) {
    lastError = hr;
    return hr;
}

}  // namespace

extern "C" {

HRESULT cgD3D9SetDevice(IDirect3DDevice9* d) {
    device = d;
    return result(D3D_OK);
}
IDirect3DDevice9* cgD3D9GetDevice(void) { return device; }
CGprofile cgD3D9GetLatestVertexProfile(void) { return CG_PROFILE_UNKNOWN; }
CGprofile cgD3D9GetLatestPixelProfile(void) { return CG_PROFILE_UNKNOWN; }
CGbool cgD3D9IsProfileSupported(CGprofile) { return CG_FALSE; }
const char** cgD3D9GetOptimalOptions(CGprofile) {
    static const char* none[] = {nullptr};
    return none;
}
HRESULT cgD3D9LoadProgram(CGprogram, CGbool, DWORD) { return result(CGD3D9ERR_INVALIDPROFILE); }
HRESULT cgD3D9UnloadProgram(CGprogram) { return result(CGD3D9ERR_NOTLOADED); }
CGbool cgD3D9IsProgramLoaded(CGprogram) { return CG_FALSE; }
HRESULT cgD3D9BindProgram(CGprogram) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9EnableParameterShadowing(CGprogram, CGbool) { return result(CGD3D9ERR_NOTLOADED); }
CGbool cgD3D9IsParameterShadowingEnabled(CGprogram) { return CG_FALSE; }
HRESULT cgD3D9SetUniform(CGparameter, const void*) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9SetUniformArray(CGparameter, DWORD, DWORD, const void*) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9SetUniformMatrix(CGparameter, const D3DMATRIX*) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9SetUniformMatrixArray(CGparameter, DWORD, DWORD, const D3DMATRIX*) {
    return result(CGD3D9ERR_NOTLOADED);
}
HRESULT cgD3D9SetTexture(CGparameter, IDirect3DBaseTexture9*) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9SetSamplerState(CGparameter, D3DSAMPLERSTATETYPE, DWORD) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9SetTextureWrapMode(CGparameter, DWORD) { return result(CGD3D9ERR_NOTLOADED); }
HRESULT cgD3D9GetLastError(void) { return lastError; }
const char* cgD3D9TranslateHRESULT(HRESULT hr) {
    switch (hr) {
    case D3D_OK: return "D3D_OK";
    case CGD3D9ERR_NOTLOADED: return "CGD3D9ERR_NOTLOADED: the program is not loaded";
    case CGD3D9ERR_INVALIDPROFILE: return "CGD3D9ERR_INVALIDPROFILE: no Direct3D 9 profile on this device";
    default: return "unknown HRESULT";
    }
}

}  // extern "C"
