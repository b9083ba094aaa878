// Shader bytecode to GLSL: the device's reader of the published token
// streams (vs_1_1, vs_2_0, vs_3_0, ps_1_1..ps_1_4, ps_2_0, ps_3_0).
//
// A pure function: tokens in, GLSL 1.20 text or the reason for refusing out.
// It needs no device and no GL, so tests and the fuzzer call it alone. It
// reads the stream front to back and never past `maxTokens` nor past the end
// token.
//
// A translated vertex shader replaces the device's generated vertex stage, a
// pixel shader its fragment stage; the other stage stays generated, so they
// link through the compatibility built-ins: a vertex stage reads gl_Vertex,
// gl_Normal, gl_Color, gl_SecondaryColor, gl_MultiTexCoord0..7 (the FVF
// elements) and writes gl_Position in Direct3D clip space (y up, z 0..1),
// gl_FrontColor, gl_FrontSecondaryColor, gl_TexCoord[0..7], gl_FogFragCoord; a
// fragment stage reads gl_Color, gl_SecondaryColor and gl_TexCoord[].
//
// What the GLSL expects of the device:
//   uniform vec4 vd_vc[n] / vd_pc[n]     float constants, n = floatConstants
//   uniform ivec4 vd_vi[16] / vd_pi[16]  integer constants (intConstants)
//   uniform bool vd_vb[16] / vd_pb[16]   boolean constants (boolConstants)
//   uniform sampler* vd_ps<s>            the texture of stage s (samplers[s])
//   uniform sampler* vd_vs<s>            vs_3_0: the texture of D3DVERTEXTEXTURESAMPLER0 + s
//   attribute vec4 vd_pointSize          the point-size element (attribute 6)
//   uniform vec2 vd_PixelOffset          vertex stages: the device's pixel shift
//   uniform float vd_AlphaRef; uniform int vd_AlphaFunc
//                                        pixel stages: the alpha test after the shader
//   uniform ivec2 vd_Fog; uniform vec3 ffp_FogParams, ffp_FogColor
//                                        pixel stages below ps_3_0: the fog blend after
//                                        the shader (a ps_3_0 does its own)
// `def`, `defi` and `defb` values are written into the text: in that shader
// they win over the device's registers.
#pragma once
#include <d3d9types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn_d3d {
namespace shader {

// Direct3D 8 binds vertex registers by its declaration, not by dcl: the
// element each v register reads (usage 0xFF: none).
struct InputBinding {
    BYTE usage = 0xFF;
    BYTE index = 0;
};

struct Options {
    const InputBinding* inputs = nullptr;  // 16 entries, or null: dcl decides
};

enum SamplerKind : uint8_t { kNoSampler = 0, kSampler2D, kSamplerCube, kSamplerVolume };

struct Translation {
    bool vertex = false;
    DWORD version = 0;
    size_t tokenCount = 0;     // the whole stream, the end token included
    std::string glsl;
    int floatConstants = 0;    // size of the float constant array to upload
    bool intConstants = false;
    bool boolConstants = false;
    SamplerKind samplers[16] = {};  // what each sampler is read as (a vertex shader's: 0..3)
    bool writesPointSize = false;
    // vs_3_0 and ps_3_0 meet by semantic. The varyings a vs_3_0 writes for
    // semantics GL has no built-in for, and those a ps_3_0 reads: an input no
    // vertex stage feeds reads 0, once the program is built with
    // "#define VD_UNFED_<name>" after the version line (UnfedInputDefines).
    std::vector<std::string> varyingsOut, varyingsIn;
};

// The defines that zero the inputs of `pixel` that `vertex` (null: a
// generated stage, or one below vs_3_0) does not write; empty when it feeds
// them all. WithDefines puts them after the version line of `glsl`.
std::string UnfedInputDefines(const Translation& pixel, const Translation* vertex);
std::string WithDefines(const std::string& glsl, const std::string& defines);

// The longest stream the device scans for its end token.
constexpr size_t kMaxShaderTokens = 1u << 20;

// Reads `tokens` (at most `maxTokens` of them). False with *error set when
// the stream is not one this device runs.
bool TranslateShader(const DWORD* tokens, size_t maxTokens, const Options& options, Translation* out,
                     std::string* error);

} // namespace shader
} // namespace vorn_d3d
