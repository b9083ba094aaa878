#include "Shader9.h"

#include "Debug.h"
#include "Device9.h"
#include "ffp/Pipeline.h"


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

// The tokens as given.
template <class Interface>
HRESULT Shader9<Interface>::GetFunction(void* data, UINT* size) {
    if (!size) return Refuse(D3DERR_INVALIDCALL, "GetFunction", "null size");
    UINT need = static_cast<UINT>(stage.tokens.size() * sizeof(DWORD));
    if (data) {
        if (*size < need) return Refuse(D3DERR_INVALIDCALL, "GetFunction", "buffer of %u bytes, %u needed", *size, need);
        std::memcpy(data, stage.tokens.data(), need);
    }
    *size = need;
    return D3D_OK;
}

template class Shader9<IDirect3DVertexShader9>;
template class Shader9<IDirect3DPixelShader9>;

} // namespace vorn_d3d
