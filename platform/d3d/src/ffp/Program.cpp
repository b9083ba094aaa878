// The generator's frame: key, vertex position and colours, alpha test, and
// the GL compile and link. The pieces fill in between (see Pipeline.h).
#include "Pipeline.h"

#include <cstdio>

namespace vorn_d3d {
namespace ffp {

size_t KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : k.words) {
        h ^= w;
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

GLint Program::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void Program::ReadActiveUniforms() {
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string n(name, static_cast<size_t>(length));
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        active[n] = {glGetUniformLocation(id, name), type, size};
    }
}

namespace {

const char* CompareOp(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER: return nullptr;
    case D3DCMP_LESS: return "<";
    case D3DCMP_EQUAL: return "==";
    case D3DCMP_LESSEQUAL: return "<=";
    case D3DCMP_GREATER: return ">";
    case D3DCMP_NOTEQUAL: return "!=";
    case D3DCMP_GREATEREQUAL: return ">=";
    default: return "";  // always
    }
}

bool Pretransformed(DWORD fvf) { return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW; }

DWORD AlphaTestFunc(const DeviceState& s) {
    if (!s.rs(D3DRS_ALPHATESTENABLE)) return D3DCMP_ALWAYS;
    DWORD f = s.rs(D3DRS_ALPHAFUNC);
    return (f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS) ? f : DWORD(D3DCMP_ALWAYS);
}

} // namespace

void BuildKey(const DeviceState& state, const DrawInputs& in, Key& key) {
    key.words.clear();
    key.Add(in.fvf);
    key.Add((in.customVertex ? 1u : 0u) | (in.customPixel ? 2u : 0u) | (state.rs(D3DRS_SPECULARENABLE) ? 4u : 0u));
    key.Add(AlphaTestFunc(state));
    LightingKey(state, in, key);
    FogKey(state, in, key);
    TextureStagesKey(state, in, key);
}

std::string VertexStage(const DeviceState& state, const DrawInputs& in) {
    const DWORD fvf = in.fvf;
    const bool rhw = Pretransformed(fvf);
    StageText vs;
    vs.body += "    vec4 vd_position = vec4(gl_Vertex.xyz, 1.0);\n";
    vs.body += (fvf & D3DFVF_NORMAL) ? "    vec3 vd_normal = gl_Normal;\n" : "    vec3 vd_normal = vec3(0.0);\n";
    vs.body += "    vec4 vd_eyePosition = vd_WorldView * vd_position;\n"
               "    vec3 vd_eyeNormal = mat3(vd_WorldView) * vd_normal;\n";
    vs.body += (fvf & D3DFVF_DIFFUSE) ? "    vec4 vd_diffuse = gl_Color;\n" : "    vec4 vd_diffuse = vec4(1.0);\n";
    vs.body += (fvf & D3DFVF_SPECULAR) ? "    vec4 vd_specular = gl_SecondaryColor;\n"
                                       : "    vec4 vd_specular = vec4(0.0);\n";
    LightingVertex(state, in, vs);
    TextureStagesVertex(state, in, vs);
    FogVertex(state, in, vs);
    vs.body += "    gl_FrontColor = vd_diffuse;\n    gl_BackColor = vd_diffuse;\n"
               "    gl_FrontSecondaryColor = vd_specular;\n    gl_BackSecondaryColor = vd_specular;\n";
    if (rhw) {
        // Screen pixels to clip space; 1/rhw as w keeps interpolation perspective-correct.
        vs.body +=
            "    float vd_w = gl_Vertex.w == 0.0 ? 1.0 : 1.0 / gl_Vertex.w;\n"
            "    vec2 vd_ndc = vec2((gl_Vertex.x - vd_Viewport.x) / vd_Viewport.z * 2.0 - 1.0,\n"
            "                       1.0 - (gl_Vertex.y - vd_Viewport.y) / vd_Viewport.w * 2.0);\n"
            "    float vd_z = (gl_Vertex.z - vd_DepthRange.x) / max(vd_DepthRange.y - vd_DepthRange.x, 1e-6);\n"
            "    vec4 vd_clip = vec4(vd_ndc * vd_w, vd_z * vd_w, vd_w);\n";
    } else {
        vs.body += "    vec4 vd_clip = vd_WorldViewProj * vd_position;\n";
    }
    vs.body += "    vd_clip.xy += vd_PixelOffset * vd_clip.w;\n    gl_Position = vd_clip;\n";
    if (fvf & D3DFVF_PSIZE) vs.body += "    gl_PointSize = vd_pointSize;\n";

    std::string src = "#version 120\n"
                      "uniform mat4 vd_WorldViewProj;\nuniform mat4 vd_WorldView;\nuniform mat4 vd_View;\n"
                      "uniform vec4 vd_Viewport;\nuniform vec2 vd_DepthRange;\nuniform vec2 vd_PixelOffset;\n"
                      "uniform vec4 vd_TextureFactor;\n";
    if (fvf & D3DFVF_PSIZE) src += "attribute float vd_pointSize;\n";
    src += vs.declarations;
    src += "void main() {\n" + vs.body + "}\n";
    return src;
}

std::string FragmentStage(const DeviceState& state, const DrawInputs& in) {
    StageText fs;
    fs.body += "    vec4 vd_diffuse = gl_Color;\n    vec4 vd_specular = gl_SecondaryColor;\n"
               "    vec4 vd_current = vd_diffuse;\n    vec4 vd_temp = vec4(0.0);\n";
    TextureStagesFragment(state, in, fs);
    if (state.rs(D3DRS_SPECULARENABLE)) fs.body += "    vd_current.rgb = clamp(vd_current.rgb + vd_specular.rgb, 0.0, 1.0);\n";
    FogFragment(state, in, fs);
    const char* op = CompareOp(AlphaTestFunc(state));
    if (!op) {
        fs.body += "    discard;\n";
    } else if (*op) {
        // Direct3D compares the 8-bit alpha with the 8-bit reference.
        fs.body += "    float vd_alpha = floor(clamp(vd_current.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        fs.body += std::string("    if (!(vd_alpha ") + op + " vd_AlphaRef)) discard;\n";
    }
    fs.body += "    gl_FragColor = vd_current;\n";
    return "#version 120\nuniform float vd_AlphaRef;\nuniform vec4 vd_TextureFactor;\n" + fs.declarations +
           "void main() {\n" + fs.body + "}\n";
}

void UploadPieceUniforms(const DeviceState& state, const DrawInputs& in, Program& program) {
    LightingUniforms(state, program);
    FogUniforms(state, in, program);
    TextureStagesUniforms(state, program);
}

GLuint CompileStage(GLenum type, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
            glGetShaderInfoLog(shader, length, nullptr, &text[0]);
            *log = text.c_str();
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(GLuint vs, GLuint fs, std::string* log) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 6, "vd_pointSize");
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, &text[0]);
            *log = text.c_str();
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace ffp
} // namespace vorn_d3d
