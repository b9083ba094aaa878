// Cg's Direct3D 8 layer: the shared layer (CgD3DLayer.h) on a Direct3D 8
// device, with the profiles Direct3D 8 offers (shader model 1). Direct3D 8
// binds a vertex shader to a vertex declaration; without one given at load,
// the layer declares the vertex format current when the program is bound,
// making one shader per format.
#include <Cg/cgD3D8.h>
#include <Vorn/Direct3D/Face8.h>

// after the face's Direct3D header, which the layer's template uses
#include "CgD3DLayer.h"

#include <algorithm>

using namespace vorn::cg;
using namespace vorn::cg::d3d;

namespace {

bool isD3D8Profile(CGprofile p) {
    return p == CG_PROFILE_VS_1_1 || p == CG_PROFILE_PS_1_1 || p == CG_PROFILE_PS_1_2 || p == CG_PROFILE_PS_1_3;
}

// The declaration of an FVF code: its elements in their order, each in the
// register Direct3D 8 names for it (what shader model 1 programs read).
bool declarationOf(DWORD fvf, std::vector<DWORD>& out) {
    out.clear();
    out.push_back(D3DVSD_STREAM(0));
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3)); break;
    case D3DFVF_XYZRHW: out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT4)); break;
    case D3DFVF_XYZB1:
        out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3));
        out.push_back(D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT1));
        break;
    case D3DFVF_XYZB2:
        out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3));
        out.push_back(D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT2));
        break;
    case D3DFVF_XYZB3:
        out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3));
        out.push_back(D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT3));
        break;
    case D3DFVF_XYZB4:
        out.push_back(D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3));
        out.push_back(D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT4));
        break;
    default: return false;  // no position: nothing to declare a program's vertices by
    }
    if (fvf & D3DFVF_NORMAL) out.push_back(D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3));
    if (fvf & D3DFVF_PSIZE) out.push_back(D3DVSD_REG(D3DVSDE_PSIZE, D3DVSDT_FLOAT1));
    if (fvf & D3DFVF_DIFFUSE) out.push_back(D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR));
    if (fvf & D3DFVF_SPECULAR) out.push_back(D3DVSD_REG(D3DVSDE_SPECULAR, D3DVSDT_D3DCOLOR));
    const DWORD count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < count && i < 8; ++i) {
        static const DWORD types[4] = {D3DVSDT_FLOAT2, D3DVSDT_FLOAT3, D3DVSDT_FLOAT4, D3DVSDT_FLOAT1};
        const DWORD size = (fvf >> (16 + 2 * i)) & 3;  // D3DFVF_TEXCOORDSIZEn's two bits
        out.push_back(D3DVSD_REG(D3DVSDE_TEXCOORD0 + i, types[size]));
    }
    out.push_back(D3DVSD_END());
    return true;
}

// The names and the device calls that differ are the engine's face of
// Direct3D 8; the layer adds its shaders, error codes and profiles.
struct Face8 : Vorn::Direct3D::Face8 {
    struct Shaders {
        DWORD ps = 0;
        DWORD declared = 0;               // made from the declaration given at load
        std::map<DWORD, DWORD> byFormat;  // vertex format -> shader
        std::vector<uint32_t> code;       // vertex programs: the stream Direct3D 8 takes
        DWORD usage = 0;
    };
    struct LoadArgs {
        DWORD usage = 0;
        const DWORD* declaration = nullptr;
    };

    static constexpr HRESULT kInvalidParam = CGD3D8ERR_INVALIDPARAM;
    static constexpr HRESULT kInvalidProfile = CGD3D8ERR_INVALIDPROFILE;
    static constexpr HRESULT kNoDevice = CGD3D8ERR_NODEVICE;
    static constexpr HRESULT kNotLoaded = CGD3D8ERR_NOTLOADED;
    static constexpr HRESULT kNotSampler = CGD3D8ERR_NOTSAMPLER;
    static constexpr HRESULT kNotUniform = CGD3D8ERR_NOTUNIFORM;
    static constexpr HRESULT kNullValue = CGD3D8ERR_NULLVALUE;
    static constexpr HRESULT kNotMatrix = CGD3D8ERR_NOTMATRIX;

    static bool profileOk(CGprofile p) { return isD3D8Profile(p); }

    static HRESULT create(Device* device, const CgProgramRec& program, bool vertex, const LoadArgs& args, Shaders& out,
                          std::string& why) {
        if (!vertex) {
            if (program.result.bytecode.empty()) {
                why = "the program has no shader bytecode";
                return D3DERR_INVALIDCALL;
            }
            HRESULT hr = device->CreatePixelShader(reinterpret_cast<const DWORD*>(program.result.bytecode.data()), &out.ps);
            if (FAILED(hr)) why = "CreatePixelShader failed";
            return hr;
        }
        // Direct3D 8's vertex shaders declare their inputs apart from the code.
        CompileResult again = compileWithoutDeclarations(program);
        if (!again.ok || again.bytecode.empty()) {
            why = "the program does not compile for Direct3D 8: " + again.listing;
            return D3DERR_INVALIDCALL;
        }
        out.code = std::move(again.bytecode);
        out.usage = args.usage;
        if (!args.declaration) return D3D_OK;  // declared by the format at bind
        HRESULT hr = device->CreateVertexShader(args.declaration, reinterpret_cast<const DWORD*>(out.code.data()),
                                                &out.declared, out.usage);
        if (FAILED(hr)) why = "CreateVertexShader failed with the declaration given";
        return hr;
    }

    static HRESULT bind(Device* device, const CgProgramRec&, bool vertex, Shaders& s, std::string& why) {
        if (!vertex) return device->SetPixelShader(s.ps);
        if (s.declared) return device->SetVertexShader(s.declared);
        DWORD current = 0;
        device->GetVertexShader(&current);
        for (const auto& made : s.byFormat)
            if (made.second == current) return device->SetVertexShader(current);  // bound already
        auto it = s.byFormat.find(current);
        if (it == s.byFormat.end()) {
            std::vector<DWORD> declaration;
            if (!declarationOf(current, declaration)) {
                why = "no vertex format with a position is set to declare the program's vertices by";
                return D3DERR_INVALIDCALL;
            }
            DWORD handle = 0;
            HRESULT hr = device->CreateVertexShader(declaration.data(), reinterpret_cast<const DWORD*>(s.code.data()),
                                                    &handle, s.usage);
            if (FAILED(hr)) {
                why = "CreateVertexShader failed for the current vertex format";
                return hr;
            }
            it = s.byFormat.emplace(current, handle).first;
        }
        return device->SetVertexShader(it->second);
    }

    static void release(Device* device, Shaders& s) {
        if (s.ps) device->DeletePixelShader(s.ps);
        if (s.declared) device->DeleteVertexShader(s.declared);
        for (const auto& made : s.byFormat) device->DeleteVertexShader(made.second);
        s = Shaders();
    }
    static void setConstants(Device* device, bool vertex, int first, const float* rows, int count) {
        SetShaderConstants(device, vertex, static_cast<UINT>(first), rows, static_cast<UINT>(count));
    }
    static int deviceStage(bool, int sampler) { return sampler; }  // no vertex textures in Direct3D 8
};

using Layer8 = Layer<Face8>;
Layer8& layer() { return Layer8::instance(); }

}  // namespace

extern "C" {

HRESULT cgD3D8SetDevice(IDirect3DDevice8* device) { return layer().setDevice(device); }
IDirect3DDevice8* cgD3D8GetDevice(void) { return layer().device(); }

CGprofile cgD3D8GetLatestVertexProfile(void) {
    IDirect3DDevice8* device = layer().device();
    D3DCAPS8 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return CG_PROFILE_UNKNOWN;
    return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) ? CG_PROFILE_VS_1_1 : CG_PROFILE_UNKNOWN;
}

CGprofile cgD3D8GetLatestPixelProfile(void) {
    IDirect3DDevice8* device = layer().device();
    D3DCAPS8 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return CG_PROFILE_UNKNOWN;
    DWORD p = caps.PixelShaderVersion;
    if (p >= D3DPS_VERSION(1, 3)) return CG_PROFILE_PS_1_3;
    if (p >= D3DPS_VERSION(1, 2)) return CG_PROFILE_PS_1_2;
    if (p >= D3DPS_VERSION(1, 1)) return CG_PROFILE_PS_1_1;
    return CG_PROFILE_UNKNOWN;
}

HRESULT cgD3D8LoadProgram(CGprogram program, CGbool paramShadowing, DWORD, DWORD vshaderUsage,
                          const DWORD* vertexDeclaration) {
    Face8::LoadArgs args;
    args.usage = vshaderUsage;
    args.declaration = vertexDeclaration;
    return layer().load(program, paramShadowing != CG_FALSE, args);
}

HRESULT cgD3D8UnloadProgram(CGprogram program) {
    Layer8& l = layer();
    if (!liveProgram(program)) return l.fail(CGD3D8ERR_INVALIDPARAM);
    if (!l.loadedOf(program)) return l.fail(CGD3D8ERR_NOTLOADED);
    l.unload(program);
    return l.ok();
}

HRESULT cgD3D8BindProgram(CGprogram program) { return layer().bind(program); }
HRESULT cgD3D8SetUniform(CGparameter param, const void* floats) { return layer().setUniform(param, floats); }
HRESULT cgD3D8SetUniformMatrix(CGparameter param, const D3DMATRIX* matrix) {
    return layer().setUniformMatrix(param, matrix);
}
HRESULT cgD3D8SetTexture(CGparameter param, IDirect3DBaseTexture8* texture) {
    return layer().setTexture(param, texture);
}
HRESULT cgD3D8GetLastError(void) { return layer().lastError; }

}  // extern "C"
