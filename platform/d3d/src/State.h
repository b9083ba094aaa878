// The one state block of a device: every setter writes here, every getter
// reads here, and draws apply it to GL and to the generated program.
#pragma once
#include <d3d9.h>

#include <cstring>
#include <vector>

namespace vorn_d3d {

inline constexpr int kMaxStages = 8;        // texture stages and their coordinates sets
inline constexpr int kMaxSamplers = 21;     // 0..15, then the displacement map and 4 vertex samplers
inline constexpr int kMaxTransform = 512;   // D3DTS_WORLDMATRIX(255) is the last
inline constexpr int kMaxActiveLights = 8;
inline constexpr int kMaxStreams = 1;

inline float AsFloat(DWORD v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}
inline DWORD AsDword(float f) {
    DWORD v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// Sampler numbers as the API names them (0..15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0..3)
// to the slot in DeviceState::samplerStates; -1 when there is no such sampler.
// A slot is also the GL texture unit its texture is bound to; nothing reads
// the displacement map's (16).
inline int SamplerSlot(DWORD sampler) {
    if (sampler < 16) return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) return 16 + int(sampler - D3DDMAPSAMPLER);
    return -1;
}
inline constexpr int kDisplacementSlot = 16;
inline constexpr int kVertexSamplerSlot = 17;  // D3DVERTEXTEXTURESAMPLER0

struct LightSlot {
    D3DLIGHT9 light;
    bool set;      // SetLight or LightEnable gave it a value
    bool enabled;
};

struct StreamSource {
    IDirect3DVertexBuffer9* buffer;  // holds a reference
    UINT offset;
    UINT stride;
};

struct DeviceState {
    DWORD renderStates[256];
    D3DMATRIX transforms[kMaxTransform];  // indexed by D3DTRANSFORMSTATETYPE
    DWORD stageStates[kMaxStages][33];    // indexed by D3DTEXTURESTAGESTATETYPE
    DWORD samplerStates[kMaxSamplers][14];
    std::vector<LightSlot> lights;        // grows with the highest index set
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    RECT scissor;
    float clipPlanes[D3DMAXUSERCLIPPLANES][4];
    DWORD fvf;
    StreamSource streams[kMaxStreams];
    IDirect3DIndexBuffer9* indices;             // holds a reference
    IDirect3DBaseTexture9* textures[kMaxSamplers];  // hold references
    IDirect3DVertexShader9* vertexShader;       // hold references
    IDirect3DPixelShader9* pixelShader;

    DWORD rs(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
    float rsf(D3DRENDERSTATETYPE s) const { return AsFloat(renderStates[s]); }
    int EnabledLightCount() const {
        int n = 0;
        for (const LightSlot& l : lights) n += l.enabled ? 1 : 0;
        return n;
    }

    // The documented defaults; depthOn follows EnableAutoDepthStencil.
    void SetDefaults(bool depthOn, UINT width, UINT height);
};

} // namespace vorn_d3d
