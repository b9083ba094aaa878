// The Direct3D 9 layer of cgD3D9.h. A loaded program is a shader object of the
// device made from the program's GLSL (VornD3D/Shaders.h); parameter values live
// in the core runtime and are copied into the shader object whenever they change,
// the object keeping them for the device's next draw.
#include "CgD3DCommon.h"

#include <Cg/cgD3D9.h>
#include <VornD3D/Shaders.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vorn::cg;
using namespace vorn::cg::d3d;

namespace {

struct Loaded {
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    bool shadowing = true;
    std::map<const CgParameterRec*, int> units;  // sampler -> texture stage
    std::map<const CgParameterRec*, IDirect3DBaseTexture9*> textures;  // shadowed, referenced
    std::map<const CgParameterRec*, unsigned> sent;  // version copied into the shader object
};

struct Layer {
    IDirect3DDevice9* device = nullptr;
    std::set<CgProgramRec*> loaded;
    HRESULT lastError = D3D_OK;
};

// One layer's state for each face: the Direct3D 8 layer runs this one on its
// own state, so a device set through one face never unloads the other's
// programs.
Layer layers[2];
int current = 0;

Layer& layer() { return layers[current]; }

HRESULT fail(HRESULT hr) {
    layer().lastError = hr;
    return hr;
}

HRESULT ok() {
    layer().lastError = D3D_OK;
    return D3D_OK;
}

bool isD3D9Profile(CGprofile p) { return p >= CG_PROFILE_VS_1_1 && p <= CG_PROFILE_PS_3_0; }

Loaded* loadedOf(CgProgramRec* p) {
    if (!p || !isD3D9Profile(p->profile)) return nullptr;
    for (const Layer& l : layers)
        if (l.loaded.count(p)) return static_cast<Loaded*>(p->layerState.get());
    return nullptr;
}

template <class Shader>
void sendTo(Shader* shader, const Uniform& u) {
    if (u.name.empty()) return;
    if (!u.ints.empty())
        VornD3D::SetShaderUniformInt(shader, u.name.c_str(), u.ints.data(), static_cast<UINT>(u.ints.size()));
    else
        VornD3D::SetShaderUniform(shader, u.name.c_str(), u.floats.data(), static_cast<UINT>(u.floats.size()));
}

void send(CgProgramRec* prog, const CgParameterRec* p) {
    Loaded* d = loadedOf(prog);
    if (!d) return;
    const Uniform u = uniformOf(p, d->units);
    if (d->vs) sendTo(d->vs, u);
    if (d->ps) sendTo(d->ps, u);
    d->sent[p] = p->version;
}

// Copies what changed since the shader object last saw it.
void sync(CgProgramRec* prog) {
    Loaded* d = loadedOf(prog);
    if (!d) return;
    std::vector<CgParameterRec*> leaves;
    for (CgParameterRec* top : prog->top) uniformLeaves(top, leaves);
    for (CgParameterRec* p : leaves) {
        auto it = d->sent.find(p);
        if (it == d->sent.end() || it->second != p->version) send(prog, p);
    }
}

void onParameterChanged(CgParameterRec* p) {
    if (p->program && loadedOf(p->program)) send(p->program, p);
}

void onProgramUpdate(CgProgramRec* prog) { sync(prog); }

int onSamplerUnit(const CgParameterRec* p) {
    Loaded* d = p->program ? loadedOf(p->program) : nullptr;
    if (!d) return -1;
    auto it = d->units.find(p);
    return it == d->units.end() ? -1 : it->second;
}

void installHooks() {
    static const LayerHooks hooks = [] {
        LayerHooks h;
        h.parameterChanged = onParameterChanged;
        h.programUpdate = onProgramUpdate;
        h.samplerUnit = onSamplerUnit;
        return h;
    }();
    addLayer(&hooks);
}

void unload(CgProgramRec* prog) {
    Loaded* d = loadedOf(prog);
    if (!d) return;
    for (auto& t : d->textures)
        if (t.second) t.second->Release();
    if (d->vs) d->vs->Release();
    if (d->ps) d->ps->Release();
    for (Layer& l : layers) l.loaded.erase(prog);
    prog->layerState.reset();
}

void unloadAll() {
    std::set<CgProgramRec*> all = layer().loaded;
    for (CgProgramRec* p : all) unload(p);
}

CgParameterRec* leafParam(CGparameter param, HRESULT& hr) {
    if (!liveParameter(param)) {
        raiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        hr = CGD3D9ERR_INVALIDPARAM;
        return nullptr;
    }
    if (!param->info->uniform) {
        hr = CGD3D9ERR_NOTUNIFORM;
        return nullptr;
    }
    hr = D3D_OK;
    return param;
}

// The sampler's stage, for the calls that address it on the device.
HRESULT samplerStage(CGparameter param, Loaded*& d, int& stage) {
    HRESULT hr;
    CgParameterRec* p = leafParam(param, hr);
    if (!p) return hr;
    if (!p->info->type.isSampler()) return CGD3D9ERR_NOTSAMPLER;
    d = p->program ? loadedOf(p->program) : nullptr;
    if (!d) return CGD3D9ERR_NOTLOADED;
    auto it = d->units.find(p);
    if (it == d->units.end()) return CGD3D9ERR_NOTSAMPLER;
    stage = it->second;
    return D3D_OK;
}

CGprofile latest(bool vertex) {
    IDirect3DDevice9* device = layer().device;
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

HRESULT setMatrix(CgParameterRec* p, const D3DMATRIX& m) {
    return setMatrixRows(p, m.m) ? D3D_OK : CGD3D9ERR_NOTMATRIX;
}

}  // namespace

namespace vorn { namespace cg { namespace d3d {
int selectLayer(int face) {
    const int previous = current;
    current = face;
    return previous;
}
}}}  // namespace vorn::cg::d3d

extern "C" {

HRESULT cgD3D9SetDevice(IDirect3DDevice9* device) {
    installHooks();
    Layer& l = layer();
    if (device != l.device) unloadAll();
    l.device = device;
    return ok();
}

IDirect3DDevice9* cgD3D9GetDevice(void) { return layer().device; }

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
    installHooks();
    if (!liveProgram(program)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return fail(CGD3D9ERR_INVALIDPARAM);
    }
    if (!isD3D9Profile(program->profile)) {
        raiseError(CG_INVALID_PROFILE_ERROR, program->context);
        return fail(CGD3D9ERR_INVALIDPROFILE);
    }
    IDirect3DDevice9* device = layer().device;
    if (!device) return fail(CGD3D9ERR_NODEVICE);
    if (loadedOf(program)) unload(program);  // loading again starts afresh
    const bool vertex = isVertexProfile(program->profile);
    auto d = std::make_shared<Loaded>();
    d->device = device;
    d->shadowing = paramShadowing != CG_FALSE;
    std::string glsl = deviceGlsl(program->result.glsl, vertex);
    std::string log;
    HRESULT hr = vertex ? VornD3D::CreateVertexShaderFromGLSL(device, glsl.c_str(), &d->vs, &log)
                        : VornD3D::CreatePixelShaderFromGLSL(device, glsl.c_str(), &d->ps, &log);
    if (FAILED(hr)) {
        if (liveContext(program->context))
            program->context->listing = program->fileName + "(0) : error C1051: the device refused the program: " + log + "\n";
        raiseError(CG_PROGRAM_LOAD_ERROR, program->context);
        return fail(hr);
    }
    d->units = samplerStages(program);
    program->layerState = d;
    program->onDestroy = unload;
    layer().loaded.insert(program);
    sync(program);
    return ok();
}

HRESULT cgD3D9UnloadProgram(CGprogram program) {
    if (!liveProgram(program)) return fail(CGD3D9ERR_INVALIDPARAM);
    if (!loadedOf(program)) return fail(CGD3D9ERR_NOTLOADED);
    unload(program);
    return ok();
}

CGbool cgD3D9IsProgramLoaded(CGprogram program) {
    return liveProgram(program) && loadedOf(program) ? CG_TRUE : CG_FALSE;
}

HRESULT cgD3D9BindProgram(CGprogram program) {
    if (!liveProgram(program)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return fail(CGD3D9ERR_INVALIDPARAM);
    }
    Loaded* d = loadedOf(program);
    if (!d) {
        raiseError(CG_PROGRAM_NOT_LOADED_ERROR, program->context);
        return fail(CGD3D9ERR_NOTLOADED);
    }
    sync(program);
    HRESULT hr = d->vs ? d->device->SetVertexShader(d->vs) : d->device->SetPixelShader(d->ps);
    if (FAILED(hr)) return fail(hr);
    // shadowed textures come back with their program
    if (d->shadowing)
        for (auto& t : d->textures) {
            auto u = d->units.find(t.first);
            if (u != d->units.end()) d->device->SetTexture(static_cast<DWORD>(u->second), t.second);
        }
    return ok();
}

HRESULT cgD3D9EnableParameterShadowing(CGprogram program, CGbool enable) {
    Loaded* d = liveProgram(program) ? loadedOf(program) : nullptr;
    if (!d) return fail(CGD3D9ERR_NOTLOADED);
    d->shadowing = enable != CG_FALSE;
    return ok();
}

CGbool cgD3D9IsParameterShadowingEnabled(CGprogram program) {
    Loaded* d = liveProgram(program) ? loadedOf(program) : nullptr;
    return d && d->shadowing ? CG_TRUE : CG_FALSE;
}

HRESULT cgD3D9SetUniform(CGparameter param, const void* floats) {
    HRESULT hr;
    CgParameterRec* p = leafParam(param, hr);
    if (!p) return fail(hr);
    if (!floats) return fail(CGD3D9ERR_NULLVALUE);
    size_t n = valueCount(p);
    if (n == 0) return fail(CGD3D9ERR_INVALIDPARAM);
    cgSetParameterValuefr(p, static_cast<int>(n), static_cast<const float*>(floats));
    return ok();
}

HRESULT cgD3D9SetUniformArray(CGparameter param, DWORD offset, DWORD numItems, const void* values) {
    HRESULT hr;
    CgParameterRec* p = leafParam(param, hr);
    if (!p) return fail(hr);
    if (!values) return fail(CGD3D9ERR_NULLVALUE);
    if (!p->info->type.isArray()) return fail(CGD3D9ERR_INVALIDPARAM);
    if (static_cast<size_t>(offset) + numItems > p->children.size()) return fail(CGD3D9ERR_OUTOFRANGE);
    const float* f = static_cast<const float*>(values);
    for (DWORD i = 0; i < numItems; ++i) {
        CgParameterRec* e = p->children[offset + i];
        size_t n = valueCount(e);
        cgSetParameterValuefr(e, static_cast<int>(n), f);
        f += n;
    }
    return ok();
}


HRESULT cgD3D9SetUniformMatrix(CGparameter param, const D3DMATRIX* matrix) {
    HRESULT hr;
    CgParameterRec* p = leafParam(param, hr);
    if (!p) return fail(hr);
    if (!matrix) return fail(CGD3D9ERR_NULLVALUE);
    hr = setMatrix(p, *matrix);
    return FAILED(hr) ? fail(hr) : ok();
}

HRESULT cgD3D9SetUniformMatrixArray(CGparameter param, DWORD offset, DWORD numItems, const D3DMATRIX* matrices) {
    HRESULT hr;
    CgParameterRec* p = leafParam(param, hr);
    if (!p) return fail(hr);
    if (!matrices) return fail(CGD3D9ERR_NULLVALUE);
    if (!p->info->type.isArray()) return fail(CGD3D9ERR_INVALIDPARAM);
    if (static_cast<size_t>(offset) + numItems > p->children.size()) return fail(CGD3D9ERR_OUTOFRANGE);
    for (DWORD i = 0; i < numItems; ++i) {
        hr = setMatrix(p->children[offset + i], matrices[i]);
        if (FAILED(hr)) return fail(hr);
    }
    return ok();
}

HRESULT cgD3D9SetTexture(CGparameter param, IDirect3DBaseTexture9* texture) {
    Loaded* d = nullptr;
    int stage = 0;
    HRESULT hr = samplerStage(param, d, stage);
    if (FAILED(hr)) return fail(hr);
    if (d->shadowing) {
        IDirect3DBaseTexture9*& held = d->textures[param];
        if (texture) texture->AddRef();
        if (held) held->Release();
        held = texture;
    }
    hr = d->device->SetTexture(static_cast<DWORD>(stage), texture);
    return FAILED(hr) ? fail(hr) : ok();
}

HRESULT cgD3D9SetSamplerState(CGparameter param, D3DSAMPLERSTATETYPE type, DWORD value) {
    Loaded* d = nullptr;
    int stage = 0;
    HRESULT hr = samplerStage(param, d, stage);
    if (FAILED(hr)) return fail(hr);
    hr = d->device->SetSamplerState(static_cast<DWORD>(stage), type, value);
    return FAILED(hr) ? fail(hr) : ok();
}

HRESULT cgD3D9SetTextureWrapMode(CGparameter param, DWORD value) {
    Loaded* d = nullptr;
    int stage = 0;
    HRESULT hr = samplerStage(param, d, stage);
    if (FAILED(hr)) return fail(hr);
    D3DRENDERSTATETYPE wrap = static_cast<D3DRENDERSTATETYPE>(stage < 8 ? D3DRS_WRAP0 + stage : D3DRS_WRAP8 + stage - 8);
    hr = d->device->SetRenderState(wrap, value);
    return FAILED(hr) ? fail(hr) : ok();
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
