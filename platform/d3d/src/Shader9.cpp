#include "Shader9.h"

#include "Debug.h"
#include "Device9.h"
#include "ffp/Pipeline.h"

#include <VornD3D/Shaders.h>
#include <Vorn/Platform.h>

#include <cstring>

namespace vorn_d3d {

uint64_t NextShaderSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

template <class Interface>
Shader9<Interface>::~Shader9() {
    if (this->device_) {
        this->device_->ForgetShader(stage.serial);
        this->device_->Enter();
        if (stage.shader) glDeleteShader(stage.shader);
    }
}

// The tokens as given; for a shader made from GLSL, its source stands for
// the function.
template <class Interface>
HRESULT Shader9<Interface>::GetFunction(void* data, UINT* size) {
    if (!size) return Refuse(D3DERR_INVALIDCALL, "GetFunction", "null size");
    const bool bytecode = !stage.tokens.empty();
    UINT need = bytecode ? static_cast<UINT>(stage.tokens.size() * sizeof(DWORD))
                         : static_cast<UINT>(stage.source.size() + 1);
    if (data) {
        if (*size < need) return Refuse(D3DERR_INVALIDCALL, "GetFunction", "buffer of %u bytes, %u needed", *size, need);
        std::memcpy(data, bytecode ? static_cast<const void*>(stage.tokens.data()) : stage.source.c_str(), need);
    }
    *size = need;
    return D3D_OK;
}

template class Shader9<IDirect3DVertexShader9>;
template class Shader9<IDirect3DPixelShader9>;

namespace {

template <class Object, class Interface>
HRESULT Create(IDirect3DDevice9* device, const char* source, Interface** out, std::string* log, bool vertex) {
    const char* call = vertex ? "CreateVertexShaderFromGLSL" : "CreatePixelShaderFromGLSL";
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null out pointer");
    *out = nullptr;
    Device9* d = dynamic_cast<Device9*>(device);
    if (!d || !source) return Refuse(D3DERR_INVALIDCALL, call, "null or foreign device, or null source");
    if (Vorn::Platform::IsFailing(vertex ? "VertexShaders" : "PixelShaders"))
        return Refuse(D3DERR_NOTAVAILABLE, call, "the device offers no %s shaders", vertex ? "vertex" : "pixel");
    d->Enter();
    std::string message;
    GLuint shader = ffp::CompileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source, &message);
    if (!shader) {
        if (log) *log = message;
        return Refuse(D3DERR_INVALIDCALL, call, "GLSL does not compile: %s", message.c_str());
    }
    if (log) log->clear();
    Object* object = new Object(d, vertex ? ChildKind::VertexShader : ChildKind::PixelShader,
                                vertex ? IID_IDirect3DVertexShader9 : IID_IDirect3DPixelShader9);
    object->stage.shader = shader;
    object->stage.serial = NextShaderSerial();
    object->stage.source = source;
    *out = object;
    return D3D_OK;
}

ShaderStage* StageOf(IDirect3DVertexShader9* s) {
    auto* o = dynamic_cast<VertexShader9*>(s);
    return o ? &o->stage : nullptr;
}
ShaderStage* StageOf(IDirect3DPixelShader9* s) {
    auto* o = dynamic_cast<PixelShader9*>(s);
    return o ? &o->stage : nullptr;
}

HRESULT SetFloats(ShaderStage* stage, const char* name, const float* values, UINT count) {
    if (!stage || !name || !values || count == 0 || count > 16)
        return Refuse(D3DERR_INVALIDCALL, "SetShaderUniform", "null shader, name or values, or %u floats", count);
    ShaderStage::Value& v = stage->uniforms[name];
    v.floats.assign(values, values + count);
    v.ints.clear();
    ++stage->uniformVersion;
    return D3D_OK;
}

HRESULT SetInts(ShaderStage* stage, const char* name, const int* values, UINT count) {
    if (!stage || !name || !values || count == 0 || count > 16)
        return Refuse(D3DERR_INVALIDCALL, "SetShaderUniformInt", "null shader, name or values, or %u values", count);
    ShaderStage::Value& v = stage->uniforms[name];
    v.ints.assign(values, values + count);
    v.floats.clear();
    ++stage->uniformVersion;
    return D3D_OK;
}

} // namespace
} // namespace vorn_d3d

namespace VornD3D {
using namespace vorn_d3d;

HRESULT CreateVertexShaderFromGLSL(IDirect3DDevice9* device, const char* source, IDirect3DVertexShader9** out,
                                   std::string* log) {
    return Create<VertexShader9>(device, source, out, log, true);
}
HRESULT CreatePixelShaderFromGLSL(IDirect3DDevice9* device, const char* source, IDirect3DPixelShader9** out,
                                  std::string* log) {
    return Create<PixelShader9>(device, source, out, log, false);
}
HRESULT SetShaderUniform(IDirect3DVertexShader9* s, const char* name, const float* values, UINT count) {
    return SetFloats(StageOf(s), name, values, count);
}
HRESULT SetShaderUniform(IDirect3DPixelShader9* s, const char* name, const float* values, UINT count) {
    return SetFloats(StageOf(s), name, values, count);
}
HRESULT SetShaderUniformInt(IDirect3DVertexShader9* s, const char* name, const int* values, UINT count) {
    return SetInts(StageOf(s), name, values, count);
}
HRESULT SetShaderUniformInt(IDirect3DPixelShader9* s, const char* name, const int* values, UINT count) {
    return SetInts(StageOf(s), name, values, count);
}

} // namespace VornD3D
