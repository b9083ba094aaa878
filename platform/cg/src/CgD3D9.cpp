// The Direct3D 9 layer of cgD3D9.h: a loaded program is a shader the device
// made from the program's shader bytecode (see CgD3DLayer.h).
#include <Cg/cgD3D9.h>
#include <Vorn/Direct3D/Face9.h>

// after the face's Direct3D header, which the layer's template uses
#include "CgD3DLayer.h"

using namespace vorn::cg;
using namespace vorn::cg::d3d;

namespace {

bool isD3D9Profile(CGprofile p) { return p >= CG_PROFILE_VS_1_1 && p <= CG_PROFILE_PS_3_0; }

// The names and the device calls that differ are the engine's face of
// Direct3D 9; the layer adds its shaders, error codes and profiles.
struct Face9 : Vorn::Direct3D::Face9 {
    struct Shaders {
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
    };
    struct LoadArgs {};

    static constexpr HRESULT kInvalidParam = CGD3D9ERR_INVALIDPARAM;
    static constexpr HRESULT kInvalidProfile = CGD3D9ERR_INVALIDPROFILE;
    static constexpr HRESULT kNoDevice = CGD3D9ERR_NODEVICE;
    static constexpr HRESULT kNotLoaded = CGD3D9ERR_NOTLOADED;
    static constexpr HRESULT kNotSampler = CGD3D9ERR_NOTSAMPLER;
    static constexpr HRESULT kNotUniform = CGD3D9ERR_NOTUNIFORM;
    static constexpr HRESULT kNullValue = CGD3D9ERR_NULLVALUE;
    static constexpr HRESULT kNotMatrix = CGD3D9ERR_NOTMATRIX;

    static bool profileOk(CGprofile p) { return isD3D9Profile(p); }

    static HRESULT create(Device* device, const CgProgramRec& program, bool vertex, const LoadArgs&, Shaders& out,
                          std::string& why) {
        const DWORD* code = reinterpret_cast<const DWORD*>(program.result.bytecode.data());
        if (program.result.bytecode.empty()) {
            why = "the program has no shader bytecode";
            return D3DERR_INVALIDCALL;
        }
        HRESULT hr = vertex ? device->CreateVertexShader(code, &out.vs) : device->CreatePixelShader(code, &out.ps);
        if (FAILED(hr)) why = vertex ? "CreateVertexShader failed" : "CreatePixelShader failed";
        return hr;
    }
    static HRESULT bind(Device* device, const CgProgramRec&, bool vertex, Shaders& s, std::string&) {
        return vertex ? device->SetVertexShader(s.vs) : device->SetPixelShader(s.ps);
    }
    static void release(Device*, Shaders& s) {
        if (s.vs) s.vs->Release();
        if (s.ps) s.ps->Release();
        s = Shaders();
    }
    static void setConstants(Device* device, bool vertex, int first, const float* rows, int count) {
        SetShaderConstants(device, vertex, static_cast<UINT>(first), rows, static_cast<UINT>(count));
    }
    // A vertex program's sampler n reads the vertex texture stage n.
    static int deviceStage(bool vertex, int sampler) {
        return vertex ? static_cast<int>(D3DVERTEXTEXTURESAMPLER0) + sampler : sampler;
    }
};

using Layer9 = Layer<Face9>;
Layer9& layer() { return Layer9::instance(); }

CGprofile latest(bool vertex) {
    IDirect3DDevice9* device = layer().device();
    if (!device) return CG_PROFILE_UNKNOWN;
    D3DCAPS9 caps;
    if (FAILED(device->GetDeviceCaps(&caps))) return CG_PROFILE_UNKNOWN;
    if (vertex) {
        DWORD v = caps.VertexShaderVersion;
        if (v >= D3DVS_VERSION(3, 0)) return CG_PROFILE_VS_3_0;
        if (v >= D3DVS_VERSION(2, 0)) return CG_PROFILE_VS_2_0;
        if (v >= D3DVS_VERSION(1, 1)) return CG_PROFILE_VS_1_1;
        return CG_PROFILE_UNKNOWN;
    }
    DWORD p = caps.PixelShaderVersion;
    if (p >= D3DPS_VERSION(3, 0)) return CG_PROFILE_PS_3_0;
    if (p >= D3DPS_VERSION(2, 0)) return CG_PROFILE_PS_2_0;
    if (p >= D3DPS_VERSION(1, 1)) return CG_PROFILE_PS_1_1;
    return CG_PROFILE_UNKNOWN;
}

}  // namespace

extern "C" {

HRESULT cgD3D9SetDevice(IDirect3DDevice9* device) { return layer().setDevice(device); }
IDirect3DDevice9* cgD3D9GetDevice(void) { return layer().device(); }

CGprofile cgD3D9GetLatestVertexProfile(void) { return latest(true); }
CGprofile cgD3D9GetLatestPixelProfile(void) { return latest(false); }

CGbool cgD3D9IsProfileSupported(CGprofile profile) {
    if (!isD3D9Profile(profile)) return CG_FALSE;
    CGprofile best = latest(isVertexProfile(profile));
    return best != CG_PROFILE_UNKNOWN && profile <= best ? CG_TRUE : CG_FALSE;
}

const char** cgD3D9GetOptimalOptions(CGprofile) {
    static const char* none[] = {nullptr};
    return none;
}

HRESULT cgD3D9LoadProgram(CGprogram program, CGbool paramShadowing, DWORD) {
    return layer().load(program, paramShadowing != CG_FALSE, Face9::LoadArgs());
}

HRESULT cgD3D9UnloadProgram(CGprogram program) {
    Layer9& l = layer();
    if (!liveProgram(program)) return l.fail(CGD3D9ERR_INVALIDPARAM);
    if (!l.loadedOf(program)) return l.fail(CGD3D9ERR_NOTLOADED);
    l.unload(program);
    return l.ok();
}

CGbool cgD3D9IsProgramLoaded(CGprogram program) {
    return liveProgram(program) && layer().loadedOf(program) ? CG_TRUE : CG_FALSE;
}

HRESULT cgD3D9BindProgram(CGprogram program) { return layer().bind(program); }

HRESULT cgD3D9EnableParameterShadowing(CGprogram program, CGbool enable) {
    Layer9& l = layer();
    Layer9::Loaded* d = liveProgram(program) ? l.loadedOf(program) : nullptr;
    if (!d) return l.fail(CGD3D9ERR_NOTLOADED);
    d->shadowing = enable != CG_FALSE;
    return l.ok();
}

CGbool cgD3D9IsParameterShadowingEnabled(CGprogram program) {
    Layer9::Loaded* d = liveProgram(program) ? layer().loadedOf(program) : nullptr;
    return d && d->shadowing ? CG_TRUE : CG_FALSE;
}

HRESULT cgD3D9SetUniform(CGparameter param, const void* floats) { return layer().setUniform(param, floats); }

HRESULT cgD3D9SetUniformArray(CGparameter param, DWORD offset, DWORD numItems, const void* values) {
    Layer9& l = layer();
    HRESULT hr;
    CgParameterRec* p = l.uniformParam(param, hr);
    if (!p) return l.fail(hr);
    if (!values) return l.fail(CGD3D9ERR_NULLVALUE);
    if (!p->info->type.isArray()) return l.fail(CGD3D9ERR_INVALIDPARAM);
    if (static_cast<size_t>(offset) + numItems > p->children.size()) return l.fail(CGD3D9ERR_OUTOFRANGE);
    const float* f = static_cast<const float*>(values);
    for (DWORD i = 0; i < numItems; ++i) {
        CgParameterRec* e = p->children[offset + i];
        size_t n = valueCount(e);
        cgSetParameterValuefr(e, static_cast<int>(n), f);
        f += n;
    }
    return l.ok();
}

HRESULT cgD3D9SetUniformMatrix(CGparameter param, const D3DMATRIX* matrix) {
    return layer().setUniformMatrix(param, matrix);
}

HRESULT cgD3D9SetUniformMatrixArray(CGparameter param, DWORD offset, DWORD numItems, const D3DMATRIX* matrices) {
    Layer9& l = layer();
    HRESULT hr;
    CgParameterRec* p = l.uniformParam(param, hr);
    if (!p) return l.fail(hr);
    if (!matrices) return l.fail(CGD3D9ERR_NULLVALUE);
    if (!p->info->type.isArray()) return l.fail(CGD3D9ERR_INVALIDPARAM);
    if (static_cast<size_t>(offset) + numItems > p->children.size()) return l.fail(CGD3D9ERR_OUTOFRANGE);
    for (DWORD i = 0; i < numItems; ++i)
        if (!setMatrixRows(p->children[offset + i], matrices[i].m)) return l.fail(CGD3D9ERR_NOTMATRIX);
    return l.ok();
}

HRESULT cgD3D9SetTexture(CGparameter param, IDirect3DBaseTexture9* texture) {
    return layer().setTexture(param, texture);
}

HRESULT cgD3D9SetSamplerState(CGparameter param, D3DSAMPLERSTATETYPE type, DWORD value) {
    Layer9& l = layer();
    Layer9::Loaded* d = nullptr;
    int stage = 0;
    HRESULT hr = l.samplerStage(param, d, stage);
    if (FAILED(hr)) return l.fail(hr);
    hr = d->device->SetSamplerState(static_cast<DWORD>(stage), type, value);
    return FAILED(hr) ? l.fail(hr) : l.ok();
}

HRESULT cgD3D9SetTextureWrapMode(CGparameter param, DWORD value) {
    Layer9& l = layer();
    Layer9::Loaded* d = nullptr;
    int stage = 0;
    HRESULT hr = l.samplerStage(param, d, stage);
    if (FAILED(hr)) return l.fail(hr);
    if (stage >= 16) return l.fail(D3DERR_INVALIDCALL);  // vertex texture stages have no wrap state
    D3DRENDERSTATETYPE wrap = static_cast<D3DRENDERSTATETYPE>(stage < 8 ? D3DRS_WRAP0 + stage : D3DRS_WRAP8 + stage - 8);
    hr = d->device->SetRenderState(wrap, value);
    return FAILED(hr) ? l.fail(hr) : l.ok();
}

HRESULT cgD3D9GetLastError(void) { return layer().lastError; }

const char* cgD3D9TranslateHRESULT(HRESULT hr) {
    switch (hr) {
    case D3D_OK: return "D3D_OK";
    case CGD3D9ERR_NOTLOADED: return "CGD3D9ERR_NOTLOADED: the program is not loaded";
    case CGD3D9ERR_NODEVICE: return "CGD3D9ERR_NODEVICE: no device is set";
    case CGD3D9ERR_NOTSAMPLER: return "CGD3D9ERR_NOTSAMPLER: the parameter is not a sampler";
    case CGD3D9ERR_INVALIDPROFILE: return "CGD3D9ERR_INVALIDPROFILE: not a Direct3D 9 profile";
    case CGD3D9ERR_NULLVALUE: return "CGD3D9ERR_NULLVALUE: a null value was passed";
    case CGD3D9ERR_OUTOFRANGE: return "CGD3D9ERR_OUTOFRANGE: the items run past the array";
    case CGD3D9ERR_NOTUNIFORM: return "CGD3D9ERR_NOTUNIFORM: the parameter is not uniform";
    case CGD3D9ERR_NOTMATRIX: return "CGD3D9ERR_NOTMATRIX: the parameter is not a matrix";
    case CGD3D9ERR_INVALIDPARAM: return "CGD3D9ERR_INVALIDPARAM: not a live parameter or program";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    default: return "unknown HRESULT";
    }
}

}  // extern "C"
