// The OpenGL layer of cgGL.h. Each loaded program is a GLSL shader object; the bound
// vertex and fragment programs of the enabled profiles are linked together on demand
// (one GL program per pair, cached), and a stage whose profile is disabled is left
// to fixed-function processing. Parameter values live in the core runtime and are
// sent to every linked program when it becomes current, and at once to the current one.
#include "CgRuntime.h"

#include <Cg/cgGL.h>
#include <VornWin32/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

using namespace vorn::cg;

namespace {

const int kFirstVertexUnit = 8;  // vertex-program samplers start here, fragment ones at 0

struct ShaderData {
    GLuint shader = 0;
    std::map<const CgParameterRec*, int> units;  // sampler -> texture unit
};

struct Linked {
    GLuint program = 0;
    std::map<const CgParameterRec*, GLint> locations;
    std::map<const CgParameterRec*, unsigned> sentVersion;
};

struct BufferData {
    GLuint object = 0;
    bool owned = true;          // made here, so deleted here
    unsigned int sentVersion = ~0u;
};

struct LayerState {
    bool debug = false;
    CgProgramRec* bound[2] = {nullptr, nullptr};  // vertex, fragment
    bool enabled[2] = {false, false};
    std::map<std::pair<CgProgramRec*, CgProgramRec*>, Linked> linked;
    Linked* current = nullptr;
    std::pair<CgProgramRec*, CgProgramRec*> currentKey{nullptr, nullptr};
};

LayerState& state() {
    static LayerState s;
    return s;
}

int stageOf(CGprofile p) { return isVertexProfile(p) ? 0 : 1; }

bool isGlProfile(CGprofile p) {
    switch (p) {
    case CG_PROFILE_GLSLV: case CG_PROFILE_GLSLF: case CG_PROFILE_ARBVP1: case CG_PROFILE_ARBFP1:
    case CG_PROFILE_VP20: case CG_PROFILE_FP20: case CG_PROFILE_VP30: case CG_PROFILE_FP30:
    case CG_PROFILE_VP40: case CG_PROFILE_FP40:
        return true;
    default:
        return false;
    }
}

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    size_t len = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += len)
        if ((p == all || p[-1] == ' ') && (p[len] == ' ' || p[len] == '\0')) return true;
    return false;
}

// GLSL stages offered by the current context.
bool stageSupported(int stage) {
    if (!glGetString(GL_VERSION)) return false;  // no current context
    if (!hasExtension("GL_ARB_shading_language_100") || !hasExtension("GL_ARB_shader_objects")) return false;
    return hasExtension(stage == 0 ? "GL_ARB_vertex_shader" : "GL_ARB_fragment_shader");
}

ShaderData* dataOf(CgProgramRec* p) { return static_cast<ShaderData*>(p->layerState.get()); }

void collectLeaves(CgParameterRec* p, std::vector<CgParameterRec*>& out) {
    if (!p->info->uniform) return;
    if (p->children.empty()) {
        out.push_back(p);
        return;
    }
    for (CgParameterRec* c : p->children) collectLeaves(c, out);
}

void sendValue(const CgParameterRec* p, GLint loc, const ShaderData* owner) {
    if (loc < 0) return;
    const Type& t = p->info->type;
    if (t.isSampler()) {
        auto it = owner->units.find(p);
        if (it != owner->units.end()) glUniform1i(loc, it->second);
        return;
    }
    const std::vector<float>& v = p->values;
    if (v.empty()) return;
    if (t.isMatrix()) {
        // row-major Cg data is column-major data of the GLSL matRxC that holds it
        const float* d = v.data();
        switch (t.rows * 10 + t.cols) {
        case 22: glUniformMatrix2fv(loc, 1, GL_FALSE, d); break;
        case 23: glUniformMatrix2x3fv(loc, 1, GL_FALSE, d); break;
        case 24: glUniformMatrix2x4fv(loc, 1, GL_FALSE, d); break;
        case 32: glUniformMatrix3x2fv(loc, 1, GL_FALSE, d); break;
        case 33: glUniformMatrix3fv(loc, 1, GL_FALSE, d); break;
        case 34: glUniformMatrix3x4fv(loc, 1, GL_FALSE, d); break;
        case 42: glUniformMatrix4x2fv(loc, 1, GL_FALSE, d); break;
        case 43: glUniformMatrix4x3fv(loc, 1, GL_FALSE, d); break;
        case 44: glUniformMatrix4fv(loc, 1, GL_FALSE, d); break;
        default: break;
        }
        return;
    }
    if (t.base == Base::Int || t.base == Base::Bool) {
        GLint iv[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < v.size() && i < 4; ++i) iv[i] = static_cast<GLint>(v[i]);
        switch (v.size()) {
        case 1: glUniform1iv(loc, 1, iv); break;
        case 2: glUniform2iv(loc, 1, iv); break;
        case 3: glUniform3iv(loc, 1, iv); break;
        default: glUniform4iv(loc, 1, iv); break;
        }
        return;
    }
    switch (v.size()) {
    case 1: glUniform1fv(loc, 1, v.data()); break;
    case 2: glUniform2fv(loc, 1, v.data()); break;
    case 3: glUniform3fv(loc, 1, v.data()); break;
    default: glUniform4fv(loc, 1, v.data()); break;
    }
}

BufferData* bufferData(CgBufferRec* b) {
    if (!b->layerState) {
        auto d = std::make_shared<BufferData>();
        glGenBuffers(1, &d->object);
        b->layerState = d;
        b->onDestroy = [](CgBufferRec* buf) {
            BufferData* bd = static_cast<BufferData*>(buf->layerState.get());
            if (bd && bd->owned) glDeleteBuffers(1, &bd->object);
            buf->layerState.reset();
        };
    }
    return static_cast<BufferData*>(b->layerState.get());
}

void uploadBuffer(CgBufferRec* b) {
    BufferData* d = bufferData(b);
    if (d->sentVersion == b->version || b->mapped) return;
    GLint previous = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
    glBindBuffer(GL_UNIFORM_BUFFER, d->object);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(b->data.size()), b->data.empty() ? nullptr : b->data.data(),
                 b->usage >= CG_BUFFER_USAGE_DYNAMIC_DRAW ? GL_DYNAMIC_DRAW
                 : b->usage >= CG_BUFFER_USAGE_STATIC_DRAW ? GL_STATIC_DRAW : GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(previous));
    d->sentVersion = b->version;
}

void onBufferChanged(CgBufferRec* b) {
    if (b->layerState) uploadBuffer(b);  // only buffers GL has seen live in GL
}

// Uniform blocks: the vertex program's BUFFER[n] meets binding point n, the
// fragment program's 16 + n.
const int kBufferSlots = 16;

void bindBuffers(Linked& l, CgProgramRec* prog, int stage) {
    const char* prefix = stage == 0 ? "vs_buffer" : "fs_buffer";
    for (auto& [index, buffer] : prog->buffers) {
        if (!liveBuffer(buffer)) continue;
        std::string block = prefix + std::to_string(index);
        GLuint where = glGetUniformBlockIndex(l.program, block.c_str());
        if (where == GL_INVALID_INDEX) continue;
        GLuint slot = static_cast<GLuint>(stage * kBufferSlots + index);
        glUniformBlockBinding(l.program, where, slot);
        uploadBuffer(buffer);
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, bufferData(buffer)->object);
    }
}

// Sends what changed since the linked program last saw it. The program is current.
void sync(Linked& l, CgProgramRec* vs, CgProgramRec* fs) {
    for (CgProgramRec* prog : {vs, fs}) {
        if (!prog) continue;
        if (!prog->buffers.empty()) bindBuffers(l, prog, prog == vs ? 0 : 1);
        std::vector<CgParameterRec*> leaves;
        for (CgParameterRec* top : prog->top) collectLeaves(top, leaves);
        for (CgParameterRec* p : leaves) {
            auto sent = l.sentVersion.find(p);
            bool sampler = p->info->type.isSampler();
            if (sent != l.sentVersion.end() && sent->second == p->version && !sampler) continue;
            if (sampler && sent != l.sentVersion.end()) continue;  // units never change
            auto loc = l.locations.find(p);
            GLint where = loc != l.locations.end() ? loc->second
                                                   : glGetUniformLocation(l.program, p->info->glslName.c_str());
            l.locations[p] = where;
            sendValue(p, where, dataOf(prog));
            l.sentVersion[p] = p->version;
        }
    }
}

// GL's own complaint about a program, in the listing's "file(line) : error" form.
void setListing(CgProgramRec* p, const std::string& text) {
    if (liveContext(p->context)) p->context->listing = p->fileName + text;
}

// The GL program of a vertex and fragment pair, linked on first use.
Linked* linkPair(CgProgramRec* vs, CgProgramRec* fs) {
    LayerState& s = state();
    std::pair<CgProgramRec*, CgProgramRec*> key(vs, fs);
    auto it = s.linked.find(key);
    if (it != s.linked.end()) return &it->second;
    Linked l;
    l.program = glCreateProgram();
    if (vs) {
        glAttachShader(l.program, dataOf(vs)->shader);
        for (const AttributeBinding& a : vs->result.attributes)
            glBindAttribLocation(l.program, static_cast<GLuint>(a.index), a.name.c_str());
    }
    if (fs) glAttachShader(l.program, dataOf(fs)->shader);
    glLinkProgram(l.program);
    GLint ok = 0;
    glGetProgramiv(l.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(l.program, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(l.program, len, nullptr, &log[0]);
        setListing(vs ? vs : fs, "(0) : error C1050: cannot link the programs: " + log + "\n");
        glDeleteProgram(l.program);
        return nullptr;
    }
    return &s.linked.emplace(key, std::move(l)).first->second;
}

// Makes the GL program of the bound, enabled stages current (or none).
void update() {
    LayerState& s = state();
    CgProgramRec* vs = s.enabled[0] ? s.bound[0] : nullptr;
    CgProgramRec* fs = s.enabled[1] ? s.bound[1] : nullptr;
    std::pair<CgProgramRec*, CgProgramRec*> key(vs, fs);
    if (!vs && !fs) {
        if (s.current) glUseProgram(0);
        s.current = nullptr;
        s.currentKey = key;
        return;
    }
    Linked* l = linkPair(vs, fs);
    if (!l) {
        glUseProgram(0);
        s.current = nullptr;
        s.currentKey = std::pair<CgProgramRec*, CgProgramRec*>(nullptr, nullptr);
        raiseError(CG_PROGRAM_BIND_ERROR, (vs ? vs : fs)->context);
        return;
    }
    auto it = s.linked.find(key);
    s.current = &it->second;
    s.currentKey = key;
    glUseProgram(it->second.program);
    sync(it->second, vs, fs);
    if (s.debug) {
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) {
            std::fprintf(stderr, "cgGL: GL error 0x%04x after binding %s\n", e, (vs ? vs : fs)->fileName.c_str());
            raiseError(CG_PROGRAM_BIND_ERROR, (vs ? vs : fs)->context);
        }
    }
}

void onProgramUpdate(CgProgramRec* prog) {
    LayerState& s = state();
    if (!s.current || (prog != s.currentKey.first && prog != s.currentKey.second)) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != s.current->program) return;
    sync(*s.current, s.currentKey.first, s.currentKey.second);
}

void onParameterChanged(CgParameterRec* p) {
    LayerState& s = state();
    if (!s.current) return;
    CgProgramRec* prog = p->program;
    if (prog != s.currentKey.first && prog != s.currentKey.second) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != s.current->program) return;  // someone else's program is in use
    sync(*s.current, s.currentKey.first, s.currentKey.second);
}

void forget(CgProgramRec* p) {
    LayerState& s = state();
    for (auto it = s.linked.begin(); it != s.linked.end();) {
        if (it->first.first == p || it->first.second == p) {
            if (s.current == &it->second) {
                glUseProgram(0);
                s.current = nullptr;
                s.currentKey = std::pair<CgProgramRec*, CgProgramRec*>(nullptr, nullptr);
            }
            glDeleteProgram(it->second.program);
            it = s.linked.erase(it);
        } else {
            ++it;
        }
    }
    for (CgProgramRec*& b : s.bound)
        if (b == p) b = nullptr;
    if (ShaderData* d = dataOf(p)) glDeleteShader(d->shader);
    p->layerState.reset();
}

void installHooks();

bool glProgram(CGprogram p) {
    if (!liveProgram(p)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return false;
    }
    installHooks();
    if (!isGlProfile(p->profile)) {
        raiseError(CG_INVALID_PROFILE_ERROR);
        return false;
    }
    return true;
}

bool liveParam(CGparameter p) {
    if (!liveParameter(p)) {
        raiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    return true;
}

void invert4(const double m[16], double out[16], bool& ok) {
    // cofactor expansion, m and out column-major
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    ok = det != 0.0;
    for (int i = 0; i < 16; ++i) out[i] = ok ? inv[i] / det : 0.0;
}

GLenum targetOf(Base b) {
    switch (b) {
    case Base::Sampler1D: return GL_TEXTURE_1D;
    case Base::Sampler3D: return GL_TEXTURE_3D;
    case Base::SamplerCube: return GL_TEXTURE_CUBE_MAP;
    case Base::SamplerRect: return GL_TEXTURE_RECTANGLE_ARB;
    case Base::Sampler1DArray: return GL_TEXTURE_1D_ARRAY;
    case Base::Sampler2DArray: return GL_TEXTURE_2D_ARRAY;
    default: return GL_TEXTURE_2D;
    }
}

int unitOf(const CgParameterRec* param) {
    // another layer's program keeps its own state in layerState
    if (!param->program || !isGlProfile(param->program->profile)) return -1;
    ShaderData* d = dataOf(param->program);
    if (!d) return -1;
    auto it = d->units.find(param);
    return it == d->units.end() ? -1 : it->second;
}

int unitHook(const CgParameterRec* p) { return unitOf(p); }

void installHooks() {
    parameterChanged = onParameterChanged;
    programUpdate = onProgramUpdate;
    samplerUnit = unitHook;
    bufferChanged = onBufferChanged;
}

// With texture management on, a program's samplers are bound with it and unbound
// when it leaves.
void manageTextures(CgProgramRec* prog, bool on) {
    if (!prog || !liveContext(prog->context) || !prog->context->manageTextures) return;
    std::vector<CgParameterRec*> leaves;
    for (CgParameterRec* top : prog->top) collectLeaves(top, leaves);
    for (CgParameterRec* p : leaves) {
        if (!p->info->type.isSampler()) continue;
        if (on) cgGLEnableTextureParameter(p);
        else cgGLDisableTextureParameter(p);
    }
}

}  // namespace

extern "C" {

CGbool cgGLIsProfileSupported(CGprofile profile) {
    if (!isGlProfile(profile)) return CG_FALSE;
    return stageSupported(stageOf(profile)) ? CG_TRUE : CG_FALSE;
}

CGprofile cgGLGetLatestProfile(CGGLenum profileType) {
    if (profileType == CG_GL_VERTEX) return stageSupported(0) ? CG_PROFILE_GLSLV : CG_PROFILE_UNKNOWN;
    if (profileType == CG_GL_FRAGMENT) return stageSupported(1) ? CG_PROFILE_GLSLF : CG_PROFILE_UNKNOWN;
    raiseError(CG_INVALID_ENUMERANT_ERROR);
    return CG_PROFILE_UNKNOWN;
}

void cgGLSetOptimalOptions(CGprofile) {}

void cgGLEnableProfile(CGprofile profile) {
    if (!isGlProfile(profile)) {
        raiseError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    state().enabled[stageOf(profile)] = true;
    update();
}

void cgGLDisableProfile(CGprofile profile) {
    if (!isGlProfile(profile)) {
        raiseError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    state().enabled[stageOf(profile)] = false;
    update();
}

void cgGLLoadProgram(CGprogram program) {
    if (liveProgram(program) && !program->domains.empty()) {
        for (CgProgramRec* d : program->domains) cgGLLoadProgram(d);
        return;
    }
    if (!glProgram(program)) return;
    if (program->layerState) return;  // loaded already
    int stage = stageOf(program->profile);
    if (!stageSupported(stage)) {
        raiseError(CG_UNSUPPORTED_GL_EXTENSION_ERROR);
        return;
    }
    GLuint shader = glCreateShader(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = program->result.glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(shader, len, nullptr, &log[0]);
        setListing(program, "(0) : error C1051: the GL driver refused the program: " + log + "\n");
        glDeleteShader(shader);
        raiseError(CG_PROGRAM_LOAD_ERROR);
        return;
    }
    auto data = std::make_shared<ShaderData>();
    data->shader = shader;
    // A sampler with a TEXUNITn semantic gets unit n; the others take free units in order.
    std::vector<CgParameterRec*> leaves;
    for (CgParameterRec* top : program->top) collectLeaves(top, leaves);
    std::set<int> taken;
    for (CgParameterRec* p : leaves) {
        const std::string& sem = p->info->semantic;
        if (p->info->type.isSampler() && sem.compare(0, 7, "TEXUNIT") == 0 && sem.size() > 7 && sem.size() <= 9) {
            int u = std::atoi(sem.c_str() + 7);
            if (u >= 0 && u < 32) {
                data->units[p] = u;
                taken.insert(u);
            }
        }
    }
    int unit = stage == 0 ? kFirstVertexUnit : 0;
    for (CgParameterRec* p : leaves) {
        if (!p->info->type.isSampler() || data->units.count(p)) continue;
        while (taken.count(unit)) ++unit;
        data->units[p] = unit;
        taken.insert(unit++);
    }
    program->layerState = data;
    program->onDestroy = forget;
}

CGbool cgGLIsProgramLoaded(CGprogram program) {
    if (!liveProgram(program)) return CG_FALSE;
    if (!program->domains.empty()) {
        for (CgProgramRec* d : program->domains)
            if (!d->layerState) return CG_FALSE;
        return CG_TRUE;
    }
    return program->layerState ? CG_TRUE : CG_FALSE;
}

void cgGLBindProgram(CGprogram program) {
    if (liveProgram(program) && !program->domains.empty()) {
        for (CgProgramRec* d : program->domains) {
            if (!d->layerState || !isGlProfile(d->profile)) {
                raiseError(d->layerState ? CG_INVALID_PROFILE_ERROR : CG_PROGRAM_NOT_LOADED_ERROR, program->context);
                return;
            }
        }
        for (CgProgramRec* d : program->domains) {
            manageTextures(state().bound[stageOf(d->profile)], false);
            state().bound[stageOf(d->profile)] = d;
            manageTextures(d, true);
        }
        update();
        return;
    }
    if (!glProgram(program)) return;
    if (!program->layerState) {
        raiseError(CG_PROGRAM_NOT_LOADED_ERROR, program->context);
        return;
    }
    CgProgramRec*& slot = state().bound[stageOf(program->profile)];
    if (slot != program) manageTextures(slot, false);
    slot = program;
    manageTextures(program, true);
    update();
}

void cgGLUnbindProgram(CGprofile profile) {
    if (!isGlProfile(profile)) {
        raiseError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    CgProgramRec*& slot = state().bound[stageOf(profile)];
    manageTextures(slot, false);
    slot = nullptr;
    update();
}

unsigned int cgGLGetCurrentProgramObject(void) { return state().current ? state().current->program : 0; }

void cgGLSetParameter1f(CGparameter param, float x) { cgSetParameter1f(param, x); }
void cgGLSetParameter2f(CGparameter param, float x, float y) { cgSetParameter2f(param, x, y); }
void cgGLSetParameter3f(CGparameter param, float x, float y, float z) { cgSetParameter3f(param, x, y, z); }
void cgGLSetParameter4f(CGparameter param, float x, float y, float z, float w) {
    cgSetParameter4f(param, x, y, z, w);
}
void cgGLSetParameter1fv(CGparameter param, const float* v) { cgSetParameter1fv(param, v); }
void cgGLSetParameter2fv(CGparameter param, const float* v) { cgSetParameter2fv(param, v); }
void cgGLSetParameter3fv(CGparameter param, const float* v) { cgSetParameter3fv(param, v); }
void cgGLSetParameter4fv(CGparameter param, const float* v) { cgSetParameter4fv(param, v); }
void cgGLSetMatrixParameterfr(CGparameter param, const float* matrix) { cgSetMatrixParameterfr(param, matrix); }
void cgGLSetMatrixParameterfc(CGparameter param, const float* matrix) { cgSetMatrixParameterfc(param, matrix); }

void cgGLSetStateMatrixParameter(CGparameter param, CGGLenum matrix, CGGLenum transform) {
    if (!liveParam(param)) return;
    const Type& t = param->info->type;
    if (!t.isMatrix() || t.rows != 4 || t.cols != 4) {
        raiseError(CG_NOT_4x4_MATRIX_ERROR);
        return;
    }
    if (matrix < CG_GL_MODELVIEW_MATRIX || matrix > CG_GL_MODELVIEW_PROJECTION_MATRIX ||
        transform < CG_GL_MATRIX_IDENTITY || transform > CG_GL_MATRIX_INVERSE_TRANSPOSE) {
        raiseError(CG_INVALID_ENUMERANT_ERROR);
        return;
    }
    // GL hands matrices column-major: g[c*4+r] is row r, column c
    double g[16];
    if (matrix == CG_GL_MODELVIEW_PROJECTION_MATRIX) {
        double mv[16], p[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * mv[c * 4 + k];
                g[c * 4 + r] = s;
            }
    } else {
        GLenum which = matrix == CG_GL_MODELVIEW_MATRIX ? GL_MODELVIEW_MATRIX
                       : matrix == CG_GL_PROJECTION_MATRIX ? GL_PROJECTION_MATRIX
                                                           : GL_TEXTURE_MATRIX;
        glGetDoublev(which, g);
    }
    if (transform == CG_GL_MATRIX_INVERSE || transform == CG_GL_MATRIX_INVERSE_TRANSPOSE) {
        double inv[16];
        bool ok = false;
        invert4(g, inv, ok);  // a singular matrix gives zeros
        std::memcpy(g, inv, sizeof g);
    }
    bool transpose = transform == CG_GL_MATRIX_TRANSPOSE || transform == CG_GL_MATRIX_INVERSE_TRANSPOSE;
    float rowMajor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rowMajor[r * 4 + c] = static_cast<float>(transpose ? g[r * 4 + c] : g[c * 4 + r]);
    cgSetMatrixParameterfr(param, rowMajor);
}

void cgGLSetTextureParameter(CGparameter param, unsigned int texobj) {
    if (!liveParam(param)) return;
    if (!param->info->type.isSampler()) {
        raiseError(CG_NOT_SAMPLER_PARAM_ERROR, param->context);
        return;
    }
    // connected samplers follow; those already enabled rebind at once
    setTextureConnected(param, texobj, [](CgParameterRec* p) {
        if (p->textureEnabled) cgGLEnableTextureParameter(p);
    });
}

unsigned int cgGLGetTextureParameter(CGparameter param) {
    if (!liveParam(param)) return 0;
    return param->texture;
}


void cgGLEnableTextureParameter(CGparameter param) {
    if (!liveParam(param)) return;
    if (!param->info->type.isSampler()) {
        raiseError(CG_NOT_SAMPLER_PARAM_ERROR);
        return;
    }
    int unit = unitOf(param);
    if (unit < 0) {
        raiseError(CG_PROGRAM_NOT_LOADED_ERROR);
        return;
    }
    param->textureEnabled = true;
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(targetOf(param->info->type.base), param->texture);
    glActiveTexture(static_cast<GLenum>(active));
}

void cgGLDisableTextureParameter(CGparameter param) {
    if (!liveParam(param)) return;
    if (!param->info->type.isSampler()) {
        raiseError(CG_NOT_SAMPLER_PARAM_ERROR);
        return;
    }
    int unit = unitOf(param);
    param->textureEnabled = false;
    if (unit < 0) return;
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(targetOf(param->info->type.base), 0);
    glActiveTexture(static_cast<GLenum>(active));
}

unsigned int cgGLGetTextureEnum(CGparameter param) {
    if (!liveParam(param)) return 0;
    int unit = unitOf(param);
    if (unit < 0) {
        raiseError(CG_NOT_SAMPLER_PARAM_ERROR);
        return 0;
    }
    return static_cast<unsigned int>(GL_TEXTURE0 + unit);
}

void cgGLSetDebugMode(CGbool debug) { state().debug = debug != CG_FALSE; }

void cgGLSetManageTextureParameters(CGcontext context, CGbool flag) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    context->manageTextures = flag != CG_FALSE;
}

CGbool cgGLGetManageTextureParameters(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return CG_FALSE;
    }
    return context->manageTextures ? CG_TRUE : CG_FALSE;
}

void cgGLEnableProgramProfiles(CGprogram program) {
    if (!liveProgram(program)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    if (program->domains.empty()) cgGLEnableProfile(program->profile);
    for (CgProgramRec* d : program->domains) cgGLEnableProfile(d->profile);
}

void cgGLDisableProgramProfiles(CGprogram program) {
    if (!liveProgram(program)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    if (program->domains.empty()) cgGLDisableProfile(program->profile);
    for (CgProgramRec* d : program->domains) cgGLDisableProfile(d->profile);
}

GLuint cgGLGetProgramID(CGprogram program) {
    if (!liveProgram(program)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return 0;
    }
    if (program->domains.empty()) {
        ShaderData* d = dataOf(program);
        if (!d) raiseError(CG_PROGRAM_NOT_LOADED_ERROR, program->context);
        return d ? d->shader : 0;
    }
    // a combined program is one GL program object
    CgProgramRec* stages[2] = {nullptr, nullptr};
    for (CgProgramRec* d : program->domains) {
        if (!d->layerState) {
            raiseError(CG_PROGRAM_NOT_LOADED_ERROR, program->context);
            return 0;
        }
        stages[stageOf(d->profile)] = d;
    }
    Linked* l = linkPair(stages[0], stages[1]);
    return l ? l->program : 0;
}

namespace {

// The fixed-function array or generic attribute a vertex input reads.
bool vertexInput(CGparameter param, std::string& name) {
    if (!liveParam(param)) return false;
    const ParamInfo& i = *param->info;
    if (i.uniform || !i.isIn || !param->program || !isVertexProfile(param->program->profile) ||
        !param->children.empty() || i.glslName.empty()) {
        raiseError(CG_INVALID_PARAMETER_ERROR, param->context);
        return false;
    }
    name = i.glslName;
    return true;
}

int suffixNumber(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.compare(0, n, prefix) != 0 || s.size() == n) return -1;
    return std::atoi(s.c_str() + n);
}

void clientState(CGparameter param, bool enable) {
    std::string name;
    if (!vertexInput(param, name)) return;
    GLenum array = 0;
    if (name == "gl_Vertex") array = GL_VERTEX_ARRAY;
    else if (name == "gl_Normal") array = GL_NORMAL_ARRAY;
    else if (name == "gl_Color") array = GL_COLOR_ARRAY;
    else if (name == "gl_SecondaryColor") array = GL_SECONDARY_COLOR_ARRAY;
    else if (name == "gl_FogCoord") array = GL_FOG_COORD_ARRAY;
    if (array) {
        if (enable) glEnableClientState(array);
        else glDisableClientState(array);
        return;
    }
    int unit = suffixNumber(name, "gl_MultiTexCoord");
    if (unit >= 0) {
        GLint previous = GL_TEXTURE0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &previous);
        glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        if (enable) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(static_cast<GLenum>(previous));
        return;
    }
    int attr = suffixNumber(name, "cg_ATTR");
    if (attr >= 0) {
        if (enable) glEnableVertexAttribArray(static_cast<GLuint>(attr));
        else glDisableVertexAttribArray(static_cast<GLuint>(attr));
        return;
    }
    raiseError(CG_INVALID_PARAMETER_ERROR, param->context);
}

}  // namespace

void cgGLSetParameterPointer(CGparameter param, GLint fsize, GLenum type, GLsizei stride, const GLvoid* pointer) {
    std::string name;
    if (!vertexInput(param, name)) return;
    if (fsize < 1 || fsize > 4) {
        raiseError(CG_INVALID_DIMENSION_ERROR, param->context);
        return;
    }
    if (name == "gl_Vertex") {
        glVertexPointer(fsize, type, stride, pointer);
    } else if (name == "gl_Normal") {
        if (fsize != 3) {
            raiseError(CG_INVALID_DIMENSION_ERROR, param->context);
            return;
        }
        glNormalPointer(type, stride, pointer);
    } else if (name == "gl_Color") {
        glColorPointer(fsize, type, stride, pointer);
    } else if (name == "gl_SecondaryColor") {
        glSecondaryColorPointer(fsize, type, stride, pointer);
    } else if (name == "gl_FogCoord") {
        glFogCoordPointer(type, stride, pointer);
    } else if (suffixNumber(name, "gl_MultiTexCoord") >= 0) {
        GLint previous = GL_TEXTURE0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &previous);
        glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + suffixNumber(name, "gl_MultiTexCoord")));
        glTexCoordPointer(fsize, type, stride, pointer);
        glClientActiveTexture(static_cast<GLenum>(previous));
    } else if (suffixNumber(name, "cg_ATTR") >= 0) {
        GLboolean normalized = type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE;
        glVertexAttribPointer(static_cast<GLuint>(suffixNumber(name, "cg_ATTR")), fsize, type, normalized, stride, pointer);
    } else {
        raiseError(CG_INVALID_PARAMETER_ERROR, param->context);
    }
}

void cgGLEnableClientState(CGparameter param) { clientState(param, true); }
void cgGLDisableClientState(CGparameter param) { clientState(param, false); }

void cgGLSetParameter1d(CGparameter param, double x) { cgSetParameter1d(param, x); }
void cgGLSetParameter2d(CGparameter param, double x, double y) { cgSetParameter2d(param, x, y); }
void cgGLSetParameter3d(CGparameter param, double x, double y, double z) { cgSetParameter3d(param, x, y, z); }
void cgGLSetParameter4d(CGparameter param, double x, double y, double z, double w) {
    cgSetParameter4d(param, x, y, z, w);
}
void cgGLSetParameter1dv(CGparameter param, const double* v) { cgSetParameter1dv(param, v); }
void cgGLSetParameter2dv(CGparameter param, const double* v) { cgSetParameter2dv(param, v); }
void cgGLSetParameter3dv(CGparameter param, const double* v) { cgSetParameter3dv(param, v); }
void cgGLSetParameter4dv(CGparameter param, const double* v) { cgSetParameter4dv(param, v); }
void cgGLGetParameter1f(CGparameter param, float* v) { cgGetParameterValuefr(param, 1, v); }
void cgGLGetParameter2f(CGparameter param, float* v) { cgGetParameterValuefr(param, 2, v); }
void cgGLGetParameter3f(CGparameter param, float* v) { cgGetParameterValuefr(param, 3, v); }
void cgGLGetParameter4f(CGparameter param, float* v) { cgGetParameterValuefr(param, 4, v); }
void cgGLGetParameter1d(CGparameter param, double* v) { cgGetParameterValuedr(param, 1, v); }
void cgGLGetParameter2d(CGparameter param, double* v) { cgGetParameterValuedr(param, 2, v); }
void cgGLGetParameter3d(CGparameter param, double* v) { cgGetParameterValuedr(param, 3, v); }
void cgGLGetParameter4d(CGparameter param, double* v) { cgGetParameterValuedr(param, 4, v); }
void cgGLSetMatrixParameterdr(CGparameter param, const double* matrix) { cgSetMatrixParameterdr(param, matrix); }
void cgGLSetMatrixParameterdc(CGparameter param, const double* matrix) { cgSetMatrixParameterdc(param, matrix); }
void cgGLGetMatrixParameterfr(CGparameter param, float* matrix) { cgGetMatrixParameterfr(param, matrix); }
void cgGLGetMatrixParameterfc(CGparameter param, float* matrix) { cgGetMatrixParameterfc(param, matrix); }
void cgGLGetMatrixParameterdr(CGparameter param, double* matrix) { cgGetMatrixParameterdr(param, matrix); }
void cgGLGetMatrixParameterdc(CGparameter param, double* matrix) { cgGetMatrixParameterdc(param, matrix); }

}  // extern "C"

namespace {
// Elements offset .. offset+count of an array parameter, `per` values each.
template <typename T>
void setArray(CGparameter param, long offset, long count, const T* v, int per, bool matrix, bool columnMajor) {
    if (!liveParam(param)) return;
    if (!param->info->type.isArray()) {
        raiseError(CG_ARRAY_PARAM_ERROR, param->context);
        return;
    }
    if (offset < 0 || count < 0 || static_cast<size_t>(offset + count) > param->children.size()) {
        raiseError(CG_OUT_OF_ARRAY_BOUNDS_ERROR, param->context);
        return;
    }
    if (!v) {
        raiseError(CG_INVALID_POINTER_ERROR, param->context);
        return;
    }
    for (long i = 0; i < count; ++i) {
        CgParameterRec* e = param->children[static_cast<size_t>(offset + i)];
        if (matrix) {
            int n = static_cast<int>(e->values.size());
            std::vector<float> f(v + i * n, v + (i + 1) * n);
            if (columnMajor) cgSetMatrixParameterfc(e, f.data());
            else cgSetMatrixParameterfr(e, f.data());
        } else {
            float f[4] = {0, 0, 0, 0};
            for (int k = 0; k < per; ++k) f[k] = static_cast<float>(v[i * per + k]);
            cgSetParameter4fv(e, f);
        }
    }
}
}  // namespace

extern "C" {

void cgGLSetParameterArray1f(CGparameter param, long offset, long nelements, const float* v) {
    setArray(param, offset, nelements, v, 1, false, false);
}
void cgGLSetParameterArray2f(CGparameter param, long offset, long nelements, const float* v) {
    setArray(param, offset, nelements, v, 2, false, false);
}
void cgGLSetParameterArray3f(CGparameter param, long offset, long nelements, const float* v) {
    setArray(param, offset, nelements, v, 3, false, false);
}
void cgGLSetParameterArray4f(CGparameter param, long offset, long nelements, const float* v) {
    setArray(param, offset, nelements, v, 4, false, false);
}
void cgGLSetMatrixParameterArrayfr(CGparameter param, long offset, long nelements, const float* matrices) {
    setArray(param, offset, nelements, matrices, 0, true, false);
}
void cgGLSetMatrixParameterArrayfc(CGparameter param, long offset, long nelements, const float* matrices) {
    setArray(param, offset, nelements, matrices, 0, true, true);
}

CGbuffer cgGLCreateBuffer(CGcontext context, int size, const void* data, GLenum bufferUsage) {
    CGbufferusage usage = CG_BUFFER_USAGE_STATIC_DRAW;
    switch (bufferUsage) {
    case GL_STREAM_DRAW: usage = CG_BUFFER_USAGE_STREAM_DRAW; break;
    case GL_STREAM_READ: usage = CG_BUFFER_USAGE_STREAM_READ; break;
    case GL_STREAM_COPY: usage = CG_BUFFER_USAGE_STREAM_COPY; break;
    case GL_STATIC_READ: usage = CG_BUFFER_USAGE_STATIC_READ; break;
    case GL_STATIC_COPY: usage = CG_BUFFER_USAGE_STATIC_COPY; break;
    case GL_DYNAMIC_DRAW: usage = CG_BUFFER_USAGE_DYNAMIC_DRAW; break;
    case GL_DYNAMIC_READ: usage = CG_BUFFER_USAGE_DYNAMIC_READ; break;
    case GL_DYNAMIC_COPY: usage = CG_BUFFER_USAGE_DYNAMIC_COPY; break;
    default: break;
    }
    CGbuffer b = cgCreateBuffer(context, size, data, usage);
    if (!b) return nullptr;
    installHooks();
    uploadBuffer(b);
    return b;
}

GLuint cgGLGetBufferObject(CGbuffer buffer) {
    if (!liveBuffer(buffer)) {
        raiseError(CG_INVALID_BUFFER_HANDLE_ERROR);
        return 0;
    }
    installHooks();
    uploadBuffer(buffer);
    return bufferData(buffer)->object;
}

}  // extern "C"
