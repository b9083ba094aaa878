// The generated fixed-function pipeline: one GLSL program per shape of state,
// cached by a key of that shape.
//
// How a program is made (Program.cpp): the key is built by appending words
// from each piece; on a miss the vertex and fragment stages are written from
// the same state, piece by piece, then linked. The pieces, each in its own
// file, are three functions each (key, GLSL, uniforms):
//   Lighting.cpp       vertex colours from lights and material
//   Fog.cpp            fog factor (vertex) and fog blend (fragment)
//   TextureStages.cpp  texture coordinates (vertex) and the stage cascade (fragment)
//   Samplers.cpp       sampler states on the bound GL textures
// A piece must put in the key everything it reads when writing its GLSL.
//
// GLSL contract (version 120, compatibility built-ins, so that Cg-made stages
// link with generated ones):
//  vertex stage, in main(), before the pieces run:
//    vec4 vd_position    object-space position (w 1), or screen position for XYZRHW
//    vec3 vd_normal      object-space normal (0 without D3DFVF_NORMAL)
//    vec4 vd_eyePosition position times World times View
//    vec3 vd_eyeNormal   normal times World times View (not normalised)
//    vec4 vd_diffuse     vertex diffuse (white without D3DFVF_DIFFUSE)
//    vec4 vd_specular    vertex specular (black without D3DFVF_SPECULAR)
//  the lighting piece may rewrite vd_diffuse and vd_specular, the texture
//  piece writes gl_TexCoord[], the fog piece gl_FogFragCoord; the core then
//  writes gl_FrontColor / gl_FrontSecondaryColor and gl_Position.
//  fragment stage:
//    vec4 vd_diffuse, vd_specular (gl_Color, gl_SecondaryColor)
//    vec4 vd_current     starts as vd_diffuse; the texture piece computes it
//  then the core adds the specular colour (D3DRS_SPECULARENABLE), the fog
//  piece blends, and the core runs the alpha test and writes gl_FragColor.
//  Core uniforms: vd_WorldViewProj, vd_WorldView, vd_View (mat4, Direct3D row
//  vectors: p * M is written M * p in GLSL since they are sent untransposed),
//  vd_TextureFactor (vec4), vd_AlphaRef (float, 0..255).
#pragma once
#include "../GL.h"
#include "../State.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn_d3d {
namespace ffp {

// What a draw adds to the state block: the vertex layout and the GL target
// of the texture on each stage (0 when none).
struct DrawInputs {
    DWORD fvf;
    GLenum textureTargets[kMaxStages];
    bool customVertex;    // a bound vertex shader replaces the generated vertex stage
    bool customPixel;
    bool fogAfterPixel;   // the bound pixel shader is bytecode below ps_3_0: fixed-function fog follows it
};

struct Key {
    std::vector<uint32_t> words;
    void Add(uint32_t w) { words.push_back(w); }
    bool operator==(const Key& o) const { return words == o.words; }
};
struct KeyHash {
    size_t operator()(const Key& k) const;
};

// GLSL being written: declarations (uniforms, functions) and statements in main().
struct StageText {
    std::string declarations;
    std::string body;
};

class Program {
public:
    GLuint id = 0;
    // Uniform location by name, looked up once; -1 when the program has none.
    GLint Uniform(const char* name);
    GLint worldViewProj = -1, worldView = -1, view = -1, viewport = -1, depthRange = -1, pixelOffset = -1,
          alphaRef = -1, textureFactor = -1, alphaFunc = -1;
    // Bytecode stages: the float, integer and boolean constant arrays of the
    // vertex [0] and pixel [1] stage, and the device's constants last sent.
    GLint constants[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    uint64_t constantVersion[2] = {0, 0};
    uint64_t shaderSerial[2] = {0, 0};  // custom stages linked in (0: generated)
    uint64_t shaderUniformVersion[2] = {0, 0};  // their values last sent
    struct Active {
        GLint location;
        GLenum type;
        GLint size;
    };
    // Active uniforms by name (arrays without their "[0]"), read at link.
    std::unordered_map<std::string, Active> active;
    void ReadActiveUniforms();

private:
    std::unordered_map<std::string, GLint> uniforms_;
};

// Pieces. Each reads only the state and inputs, and puts in the key what it reads.
void LightingKey(const DeviceState& state, const DrawInputs& in, Key& key);
void LightingVertex(const DeviceState& state, const DrawInputs& in, StageText& vs);
void LightingUniforms(const DeviceState& state, Program& program);

void FogKey(const DeviceState& state, const DrawInputs& in, Key& key);
void FogVertex(const DeviceState& state, const DrawInputs& in, StageText& vs);
void FogFragment(const DeviceState& state, const DrawInputs& in, StageText& fs);
void FogUniforms(const DeviceState& state, const DrawInputs& in, Program& program);

void TextureStagesKey(const DeviceState& state, const DrawInputs& in, Key& key);
void TextureStagesVertex(const DeviceState& state, const DrawInputs& in, StageText& vs);
void TextureStagesFragment(const DeviceState& state, const DrawInputs& in, StageText& fs);
void TextureStagesUniforms(const DeviceState& state, Program& program);

// Sampler states of `sampler` onto the texture bound on the active unit.
void ApplySampler(const DWORD* samplerStates, GLenum target, DWORD levelCount);

// Builds the key of the state at a draw.
void BuildKey(const DeviceState& state, const DrawInputs& in, Key& key);
// Writes both stages (the custom ones are left out by the caller).
std::string VertexStage(const DeviceState& state, const DrawInputs& in);
std::string FragmentStage(const DeviceState& state, const DrawInputs& in);
// Uploads every uniform of the pieces (the core matrices are the device's).
void UploadPieceUniforms(const DeviceState& state, const DrawInputs& in, Program& program);

// GL helpers
GLuint CompileStage(GLenum type, const std::string& source, std::string* log);
GLuint LinkProgram(GLuint vs, GLuint fs, std::string* log);

// Float colour of a D3DCOLOR (B, G, R, A in memory; A in the top byte).
inline void ColorToFloats(DWORD c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

} // namespace ffp
} // namespace vorn_d3d
