// Shader objects, made from bytecode (CreateVertexShader / CreatePixelShader)
// translated by shader/Translate.h.
#pragma once
#include "Child.h"
#include "GL.h"
#include "shader/Translate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn_d3d {

struct ShaderStage {
    GLuint shader = 0;
    uint64_t serial = 0;  // never reused, so programs are keyed by it
    struct Value {
        std::vector<float> floats;
        std::vector<int> ints;
    };
    std::map<std::string, Value> uniforms;
    uint64_t uniformVersion = 1;  // bumped by every set
    // The tokens as given, and their translation, made once with the shader.
    std::vector<DWORD> tokens;
    std::shared_ptr<const shader::Translation> translation;
};

uint64_t NextShaderSerial();

template <class Interface>
class Shader9 final : public Counted<Interface> {
public:
    Shader9(Device9* device, ChildKind kind, const IID& iid) : Counted<Interface>(device, kind, iid) {}
    ~Shader9() override;
    void Orphan() override {
        stage.shader = 0;
        DeviceChild::Orphan();
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceOf(this->device_, out); }
    HRESULT GetFunction(void* data, UINT* size) override;

    ShaderStage stage;
};

using VertexShader9 = Shader9<IDirect3DVertexShader9>;
using PixelShader9 = Shader9<IDirect3DPixelShader9>;

} // namespace vorn_d3d
