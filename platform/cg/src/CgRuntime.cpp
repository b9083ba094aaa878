// The core API of cg.h over the compiler.
#include "CgRuntime.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <map>
#include <fstream>
#include <iterator>
#include <set>

using namespace vorn::cg;

namespace {

// Every live handle with its kind, so a program passed as a context is refused too.
enum class Kind { Context, Program, Parameter, Buffer };

struct LiveSet {
    std::map<const void*, Kind> map;
    void insert(const CgContextRec* p) { map[p] = Kind::Context; }
    void insert(const CgProgramRec* p) { map[p] = Kind::Program; }
    void insert(const CgParameterRec* p) { map[p] = Kind::Parameter; }
    void insert(const CgBufferRec* p) { map[p] = Kind::Buffer; }
    void erase(const void* p) { map.erase(p); }
    bool has(const void* p, Kind k) const {
        auto it = map.find(p);
        return it != map.end() && it->second == k;
    }
};

LiveSet& liveSet() {
    static LiveSet live;
    return live;
}

CGerror g_lastError = CG_NO_ERROR;
CGerror g_firstError = CG_NO_ERROR;
CGerrorCallbackFunc g_callback = nullptr;
CGerrorHandlerFunc g_handler = nullptr;
void* g_handlerData = nullptr;

const size_t kMaxSourceBytes = 16u << 20;

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxSourceBytes) return false;
    f.seekg(0, std::ios::beg);
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return static_cast<bool>(f) || f.eof();
}

struct ProfileName {
    CGprofile profile;
    const char* name;
};
const ProfileName kProfiles[] = {
    {CG_PROFILE_GLSLV, "glslv"}, {CG_PROFILE_GLSLF, "glslf"}, {CG_PROFILE_ARBVP1, "arbvp1"},
    {CG_PROFILE_ARBFP1, "arbfp1"}, {CG_PROFILE_VP20, "vp20"}, {CG_PROFILE_FP20, "fp20"},
    {CG_PROFILE_VP30, "vp30"}, {CG_PROFILE_FP30, "fp30"}, {CG_PROFILE_VP40, "vp40"},
    {CG_PROFILE_FP40, "fp40"}, {CG_PROFILE_VS_1_1, "vs_1_1"}, {CG_PROFILE_VS_2_0, "vs_2_0"},
    {CG_PROFILE_VS_2_X, "vs_2_x"}, {CG_PROFILE_VS_3_0, "vs_3_0"}, {CG_PROFILE_PS_1_1, "ps_1_1"},
    {CG_PROFILE_PS_1_2, "ps_1_2"}, {CG_PROFILE_PS_1_3, "ps_1_3"}, {CG_PROFILE_PS_2_0, "ps_2_0"},
    {CG_PROFILE_PS_2_X, "ps_2_x"}, {CG_PROFILE_PS_3_0, "ps_3_0"},
};

bool isDirect3DProfile(CGprofile p) { return p >= CG_PROFILE_VS_1_1 && p <= CG_PROFILE_PS_3_0; }

// The shader model a Direct3D profile compiles to (the 2_x ones as 2_0).
Target targetOf(CGprofile p) {
    switch (p) {
    case CG_PROFILE_VS_1_1: return Target::VS_1_1;
    case CG_PROFILE_VS_2_0: case CG_PROFILE_VS_2_X: return Target::VS_2_0;
    case CG_PROFILE_VS_3_0: return Target::VS_3_0;
    case CG_PROFILE_PS_1_1: return Target::PS_1_1;
    case CG_PROFILE_PS_1_2: return Target::PS_1_2;
    case CG_PROFILE_PS_1_3: return Target::PS_1_3;
    case CG_PROFILE_PS_2_0: case CG_PROFILE_PS_2_X: return Target::PS_2_0;
    case CG_PROFILE_PS_3_0: return Target::PS_3_0;
    default: return Target::Glsl;
    }
}

CgParameterRec* buildNode(CgProgramRec* prog, const ParamInfo& info, CgParameterRec* parent) {
    auto node = std::make_unique<CgParameterRec>();
    CgParameterRec* raw = node.get();
    raw->program = prog;
    raw->context = prog->context;
    raw->parent = parent;
    raw->info = &info;
    prog->nodes.push_back(std::move(node));
    liveSet().insert(raw);
    if (info.children.empty() && info.type.isNumeric()) {
        raw->values.assign(static_cast<size_t>(info.type.components()), 0.0f);
        for (size_t i = 0; i < raw->values.size() && i < info.defaultValue.size(); ++i)
            raw->values[i] = info.defaultValue[i];
    }
    CgParameterRec* prev = nullptr;
    for (const ParamInfo& c : info.children) {
        CgParameterRec* child = buildNode(prog, c, raw);
        raw->children.push_back(child);
        if (prev) prev->next = child;
        prev = child;
    }
    return raw;
}

// Splits compiler arguments: "-DNAME=V" or "-D" "NAME" are macros; the rest is
// kept to be warned about ("-po" "NAME=V" counts as one).
void parseArgs(const char** args, std::vector<std::string>& defines, std::vector<std::string>& ignored) {
    if (!args) return;
    for (int i = 0; args[i] && i < 1024; ++i) {
        std::string a = args[i];
        if (a.compare(0, 2, "-D") == 0) {
            if (a.size() > 2) defines.push_back(a.substr(2));
            else if (args[i + 1]) defines.push_back(args[++i]);
        } else if (!a.empty()) {
            if (a[0] == '-' && args[i + 1] && args[i + 1][0] != '-' && i + 1 < 1024) a += std::string(" ") + args[++i];
            ignored.push_back(a);
        }
    }
}

void buildParams(CgProgramRec* raw) {
    CgParameterRec* prev = nullptr;
    for (const ParamInfo& p : raw->result.params) {
        CgParameterRec* node = buildNode(raw, p, nullptr);
        raw->top.push_back(node);
        if (prev) prev->next = node;
        prev = node;
    }
}

// A failed compile nobody listens for goes to stderr, so it cannot pass unseen.
void reportUnheard(const std::string& listing) {
    if (g_callback || g_handler || listing.empty()) return;
    std::fputs(listing.c_str(), stderr);
    if (listing.back() != '\n') std::fputc('\n', stderr);
}

// What a program of this profile compiles with; Direct3D profiles give shader
// bytecode and the registers of the parameters.
CompileOptions optionsFor(CGprofile profile, const char* entry, const char** args) {
    CompileOptions options;
    options.stage = isVertexProfile(profile) ? Stage::Vertex : Stage::Fragment;
    options.entry = entry && *entry ? entry : "main";
    parseArgs(args, options.defines, options.ignoredArgs);
    options.target = targetOf(profile);
    options.reader = [](const std::string& path, std::string& contents) { return readFile(path, contents); };
    return options;
}

CGprogram createProgram(CGcontext ctx, const std::string& source, const std::string& fileName, CGprofile profile,
                        const char* entry, const char** args) {
    CompileOptions options = optionsFor(profile, entry, args);
    auto prog = std::make_unique<CgProgramRec>();
    prog->result = compileCg(source, fileName, options);
    ctx->listing = prog->result.listing;
    if (!prog->result.ok) {
        reportUnheard(ctx->listing);
        raiseError(CG_COMPILER_ERROR, ctx);
        return nullptr;
    }
    prog->context = ctx;
    prog->profile = profile;
    prog->source = source;
    prog->entry = options.entry;
    for (int i = 0; args && args[i] && i < 1024; ++i) prog->options.push_back(args[i]);
    prog->fileName = fileName.empty() ? std::string("(source)") : fileName;
    CgProgramRec* raw = prog.release();
    liveSet().insert(raw);
    buildParams(raw);
    ctx->programs.push_back(raw);
    return raw;
}

// The program whose top-level list holds this root parameter.
CgProgramRec* listOwner(const CgParameterRec* root) {
    CgProgramRec* prog = root->program;
    if (prog && prog->combinedIn) return prog->combinedIn;
    return prog;
}

CgParameterRec* nextTop(CgParameterRec* root) {
    CgProgramRec* owner = listOwner(root);
    if (!owner || owner->domains.empty()) return root->next;
    auto it = std::find(owner->top.begin(), owner->top.end(), root);
    if (it == owner->top.end() || ++it == owner->top.end()) return nullptr;
    return *it;
}

CgParameterRec* findPath(const std::vector<CgParameterRec*>& list, const std::string& name) {
    for (CgParameterRec* p : list) {
        if (p->info->path == name) return p;
        const std::string& path = p->info->path;
        if (name.size() > path.size() && name.compare(0, path.size(), path) == 0 &&
            (name[path.size()] == '.' || name[path.size()] == '[')) {
            if (CgParameterRec* c = findPath(p->children, name)) return c;
        }
    }
    return nullptr;
}

CgParameterRec* firstLeaf(CgParameterRec* p) {
    while (p && !p->children.empty()) p = p->children[0];
    return p;
}

CgParameterRec* nextLeaf(CgParameterRec* p, bool globalsOnly) {
    // climb until a node with a next sibling, then descend to its first leaf
    while (p) {
        CgParameterRec* n = p->parent ? p->next : nextTop(p);
        if (n) {
            if (!n->parent && globalsOnly && !n->info->global) {
                p = n;
                continue;
            }
            return firstLeaf(n);
        }
        p = p->parent;
    }
    return nullptr;
}

bool checkParam(CGparameter p) {
    if (!p) {
        raiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    if (!liveParameter(p)) {
        raiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    return true;
}

bool checkProgram(CGprogram p) {
    if (!liveProgram(p)) {
        raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return false;
    }
    return true;
}

std::vector<const LayerHooks*>& otherLayers() {
    static std::vector<const LayerHooks*> layers;
    return layers;
}

// Every layer's programUpdate; each sends only for the programs it has.
void updateProgram(CgProgramRec* p) {
    if (programUpdate) programUpdate(p);
    for (const LayerHooks* l : otherLayers())
        if (l->programUpdate) l->programUpdate(p);
}

void changed(CgParameterRec* p, int depth = 0);

// Copies a source's value into the parameters connected to it.
void pushToSinks(CgParameterRec* p, int depth) {
    for (CgParameterRec* s : p->sinks) {
        if (s->values.size() == p->values.size()) s->values = p->values;
        changed(s, depth + 1);
    }
}

void changed(CgParameterRec* p, int depth) {
    ++p->version;
    if (liveContext(p->context) && p->context->settingMode == CG_IMMEDIATE_PARAMETER_SETTING) {
        if (parameterChanged) parameterChanged(p);
        for (const LayerHooks* l : otherLayers())
            if (l->parameterChanged) l->parameterChanged(p);
    }
    if (depth < 64) pushToSinks(p, depth);  // connection chains cannot loop; the bound is a guard
}

void setValues(CGparameter p, const float* v, size_t n) {
    if (!checkParam(p)) return;
    if (!v) {
        raiseError(CG_INVALID_POINTER_ERROR, p->context);
        return;
    }
    if (p->values.empty()) {
        raiseError(CG_INVALID_PARAMETER_ERROR, p->context);
        return;
    }
    size_t count = std::min(n, p->values.size());
    std::copy(v, v + count, p->values.begin());
    changed(p);
}

template <typename T>
void setConverted(CGparameter p, const T* v, size_t n) {
    if (!v) {
        setValues(p, nullptr, 0);
        return;
    }
    float f[16];
    n = std::min<size_t>(n, 16);
    for (size_t i = 0; i < n; ++i) f[i] = static_cast<float>(v[i]);
    setValues(p, f, n);
}

void collectValueLeaves(CgParameterRec* p, std::vector<CgParameterRec*>& out) {
    if (p->children.empty()) {
        if (!p->values.empty()) out.push_back(p);
        return;
    }
    for (CgParameterRec* c : p->children) collectValueLeaves(c, out);
}

// Index in a leaf's row-major values of its i-th value in the order asked for.
size_t orderIndex(const CgParameterRec* leaf, size_t i, bool columnMajor) {
    const Type& t = leaf->info->type;
    if (!columnMajor || !t.isMatrix()) return i;
    size_t r = i % static_cast<size_t>(t.rows), c = i / static_cast<size_t>(t.rows);
    return r * static_cast<size_t>(t.cols) + c;
}

template <typename T>
void setValueArray(CGparameter p, int n, const T* v, bool columnMajor) {
    if (!checkParam(p)) return;
    if (!v || n < 0) {
        raiseError(CG_INVALID_POINTER_ERROR, p->context);
        return;
    }
    // A leaf, the common case of a matrix or vector set per draw, takes no list.
    if (p->children.empty() && !p->values.empty()) {
        if (static_cast<size_t>(n) < p->values.size()) {
            raiseError(CG_NOT_ENOUGH_DATA_ERROR, p->context);
            return;
        }
        for (size_t i = 0; i < p->values.size(); ++i) p->values[orderIndex(p, i, columnMajor)] = static_cast<float>(v[i]);
        changed(p);
        return;
    }
    std::vector<CgParameterRec*> leaves;
    collectValueLeaves(p, leaves);
    size_t total = 0;
    for (CgParameterRec* l : leaves) total += l->values.size();
    if (leaves.empty()) {
        raiseError(CG_NON_NUMERIC_PARAMETER_ERROR, p->context);
        return;
    }
    if (static_cast<size_t>(n) < total) {
        raiseError(CG_NOT_ENOUGH_DATA_ERROR, p->context);
        return;
    }
    size_t at = 0;
    for (CgParameterRec* l : leaves) {
        for (size_t i = 0; i < l->values.size(); ++i) l->values[orderIndex(l, i, columnMajor)] = static_cast<float>(v[at++]);
        changed(l);
    }
}

template <typename T>
int getValueArray(CGparameter p, int n, T* v, bool columnMajor) {
    if (!checkParam(p)) return 0;
    if (!v || n < 0) {
        raiseError(CG_INVALID_POINTER_ERROR, p->context);
        return 0;
    }
    std::vector<CgParameterRec*> leaves;
    collectValueLeaves(p, leaves);
    size_t at = 0;
    for (CgParameterRec* l : leaves)
        for (size_t i = 0; i < l->values.size() && at < static_cast<size_t>(n); ++i)
            v[at++] = static_cast<T>(l->values[orderIndex(l, i, columnMajor)]);
    return static_cast<int>(at);
}

template <typename T>
void setMatrix(CGparameter p, const T* m, bool columnMajor) {
    if (!checkParam(p)) return;
    if (!p->info->type.isMatrix()) {
        raiseError(CG_NOT_MATRIX_PARAM_ERROR, p->context);
        return;
    }
    setValueArray(p, static_cast<int>(p->values.size()), m, columnMajor);
}

template <typename T>
void getMatrix(CGparameter p, T* m, bool columnMajor) {
    if (!checkParam(p)) return;
    if (!p->info->type.isMatrix()) {
        raiseError(CG_NOT_MATRIX_PARAM_ERROR, p->context);
        return;
    }
    getValueArray(p, static_cast<int>(p->values.size()), m, columnMajor);
}

void unlink(CgParameterRec* node) {
    if (node->source) {
        auto& list = node->source->sinks;
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
        node->source = nullptr;
    }
    for (CgParameterRec* c : node->children) unlink(c);
}

// A node about to go: nothing may stay connected to it either way.
void detachAll(CgParameterRec* node) {
    if (node->source) {
        auto& list = node->source->sinks;
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
        node->source = nullptr;
    }
    for (CgParameterRec* s : node->sinks) s->source = nullptr;
    node->sinks.clear();
}

// Same kind of value: float, half and fixed may meet, the rest must match.
bool sameShape(const ParamInfo& a, const ParamInfo& b) {
    const Type& x = a.type;
    const Type& y = b.type;
    if (x.arraySize != y.arraySize || a.children.size() != b.children.size()) return false;
    if (x.isStruct() != y.isStruct() || x.isSampler() != y.isSampler()) return false;
    if (x.isSampler() && x.base != y.base && x.base != Base::Sampler && y.base != Base::Sampler) return false;
    if (x.isNumeric() || y.isNumeric()) {
        if (!x.isNumeric() || !y.isNumeric() || x.shape != y.shape || x.components() != y.components()) return false;
        if (x.isMatrix() && x.rows != y.rows) return false;
        if (x.isFloatLike() != y.isFloatLike()) return false;
        if (!x.isFloatLike() && x.base != y.base) return false;
    }
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameShape(a.children[i], b.children[i])) return false;
    return true;
}

void link(CgParameterRec* from, CgParameterRec* to) {
    to->source = from;
    from->sinks.push_back(to);
    for (size_t i = 0; i < from->children.size() && i < to->children.size(); ++i) link(from->children[i], to->children[i]);
}

// The source's current value and texture reach a newly connected tree.
void pullFrom(CgParameterRec* from, CgParameterRec* to) {
    if (from->children.empty()) {
        if (to->values.size() == from->values.size()) to->values = from->values;
        to->texture = from->texture;
        changed(to);
        return;
    }
    for (size_t i = 0; i < from->children.size() && i < to->children.size(); ++i) pullFrom(from->children[i], to->children[i]);
}

bool typeFromCg(CGtype t, Type& out) {
    switch (t) {
    case CG_SAMPLER: out = Type::scalar(Base::Sampler); return true;
    case CG_SAMPLER1D: out = Type::scalar(Base::Sampler1D); return true;
    case CG_SAMPLER2D: out = Type::scalar(Base::Sampler2D); return true;
    case CG_SAMPLER3D: out = Type::scalar(Base::Sampler3D); return true;
    case CG_SAMPLERCUBE: out = Type::scalar(Base::SamplerCube); return true;
    case CG_SAMPLERRECT: out = Type::scalar(Base::SamplerRect); return true;
    case CG_SAMPLER1DARRAY: out = Type::scalar(Base::Sampler1DArray); return true;
    case CG_SAMPLER2DARRAY: out = Type::scalar(Base::Sampler2DArray); return true;
    default: break;
    }
    const int starts[] = {CG_FLOAT, CG_HALF, CG_FIXED, CG_INT, CG_BOOL};
    const Base bases[] = {Base::Float, Base::Half, Base::Fixed, Base::Int, Base::Bool};
    for (int b = 0; b < 5; ++b) {
        int off = static_cast<int>(t) - starts[b];
        if (off < 0 || off >= 13) continue;
        if (off < 4) out = Type::vector(bases[b], off + 1);
        else out = Type::matrix(bases[b], (off - 4) / 3 + 2, (off - 4) % 3 + 2);
        return true;
    }
    return false;
}

ParamInfo createdInfo(const Type& t, const std::string& name) {
    ParamInfo info;
    info.name = name;
    info.path = name;
    info.type = t;
    info.uniform = true;
    info.global = true;
    info.referenced = true;
    if (t.isArray())
        for (int i = 0; i < t.arraySize; ++i) info.children.push_back(createdInfo(t.element(), "[" + std::to_string(i) + "]"));
    return info;
}

// A parameter tree over an info tree the caller keeps alive; its nodes go to `store`.
CgParameterRec* buildOwned(CgContextRec* ctx, CgProgramRec* prog, const ParamInfo& info, CgParameterRec* parent,
                           std::vector<std::unique_ptr<CgParameterRec>>& store) {
    auto node = std::make_unique<CgParameterRec>();
    CgParameterRec* raw = node.get();
    raw->program = prog;
    raw->context = ctx;
    raw->parent = parent;
    raw->info = &info;
    store.push_back(std::move(node));
    liveSet().insert(raw);
    if (info.children.empty() && info.type.isNumeric())
        raw->values.assign(static_cast<size_t>(info.type.components()), 0.0f);
    CgParameterRec* prev = nullptr;
    for (const ParamInfo& c : info.children) {
        CgParameterRec* child = buildOwned(ctx, prog, c, raw, store);
        raw->children.push_back(child);
        if (prev) prev->next = child;
        prev = child;
    }
    return raw;
}

CgProgramRec* cloneProgram(const CgProgramRec* src) {
    auto prog = std::make_unique<CgProgramRec>();
    prog->context = src->context;
    prog->profile = src->profile;
    prog->source = src->source;
    prog->entry = src->entry;
    prog->fileName = src->fileName;
    prog->result = src->result;
    prog->buffers = src->buffers;
    prog->options = src->options;
    CgProgramRec* raw = prog.release();
    liveSet().insert(raw);
    buildParams(raw);
    for (size_t i = 0; i < raw->nodes.size() && i < src->nodes.size(); ++i) {
        raw->nodes[i]->values = src->nodes[i]->values;
        raw->nodes[i]->texture = src->nodes[i]->texture;
    }
    return raw;
}

void destroyProgramRec(CgProgramRec* program) {
    if (program->onDestroy) program->onDestroy(program);
    for (CgProgramRec* d : program->domains) destroyProgramRec(d);
    program->domains.clear();
    CgContextRec* ctx = program->context;
    if (liveContext(ctx)) {
        auto& list = ctx->programs;
        list.erase(std::remove(list.begin(), list.end(), program), list.end());
    }
    for (auto& n : program->nodes) detachAll(n.get());
    for (auto& n : program->nodes) liveSet().erase(n.get());
    liveSet().erase(program);
    delete program;
}

CGdomain domainOf(CGprofile p) {
    if (!isKnownProfile(p)) return CG_UNKNOWN_DOMAIN;
    return isVertexProfile(p) ? CG_VERTEX_DOMAIN : CG_FRAGMENT_DOMAIN;
}

struct ResourceBase {
    const char* name;
    int first;
    int count;
};
const ResourceBase kResources[] = {
    {"TEXUNIT", CG_TEXUNIT0, 16}, {"ATTR", CG_ATTR0, 16}, {"TEX", CG_TEX0, 8}, {"HPOS", CG_HPOS, 1},
    {"COL", CG_COL0, 4}, {"PSIZ", CG_PSIZ, 1}, {"WPOS", CG_WPOS, 1}, {"POSITION", CG_POSITION0, 16},
    {"TANGENT", CG_TANGENT0, 1}, {"BLENDINDICES", CG_BLENDINDICES0, 1}, {"COLOR", CG_COLOR0, 8},
    {"PSIZE", CG_PSIZE0, 1}, {"BINORMAL", CG_BINORMAL0, 1}, {"FOG", CG_FOG0, 1}, {"DEPTH", CG_DEPTH0, 1},
    {"BLENDWEIGHT", CG_BLENDWEIGHT0, 1}, {"NORMAL", CG_NORMAL0, 1}, {"FOGCOORD", CG_FOGCOORD, 1},
    {"TEXCOORD", CG_TEXCOORD0, 16}, {"FACE", CG_FACE, 1}, {"BUFFER", CG_BUFFER0, 16}, {"C", CG_C, 1},
};

// Resource of a semantic such as "TEXCOORD3", "COLOR", "BUFFER[2]".
CGresource resourceOfSemantic(const std::string& semantic) {
    std::string s;
    for (char c : semantic)
        if (c != '[' && c != ']') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    if (s.size() - digits > 3) return CG_UNDEFINED;
    std::string name = s.substr(0, digits);
    int index = digits < s.size() ? std::atoi(s.c_str() + digits) : 0;
    for (const ResourceBase& r : kResources) {
        if (name != r.name) continue;
        if (index >= r.count) return CG_UNDEFINED;
        return static_cast<CGresource>(r.first + index);
    }
    return CG_UNDEFINED;
}

const ResourceBase* baseOf(CGresource r) {
    for (const ResourceBase& b : kResources)
        if (r >= b.first && r < b.first + b.count) return &b;
    return nullptr;
}

CGresource resourceOf(const CgParameterRec* p) {
    const ParamInfo& i = *p->info;
    if (!p->children.empty() || !p->program) return CG_UNDEFINED;
    if (!i.uniform) return resourceOfSemantic(i.semantic);
    if (i.type.isSampler()) {
        int unit = samplerUnit ? samplerUnit(p) : -1;
        for (const LayerHooks* l : otherLayers())
            if (unit < 0 && l->samplerUnit) unit = l->samplerUnit(p);
        if (unit >= 0 && unit < 16) return static_cast<CGresource>(CG_TEXUNIT0 + unit);
        CGresource r = resourceOfSemantic(i.semantic);
        return r >= CG_TEXUNIT0 && r < CG_TEXUNIT0 + 16 ? r : CG_UNDEFINED;
    }
    if (i.bufferIndex >= 0 && i.bufferIndex < 16) return static_cast<CGresource>(CG_BUFFER0 + i.bufferIndex);
    return CG_GLSL_UNIFORM;
}

bool checkBuffer(CGbuffer b) {
    if (!liveBuffer(b)) {
        raiseError(CG_INVALID_BUFFER_HANDLE_ERROR);
        return false;
    }
    return true;
}

void bufferTouched(CgBufferRec* b) {
    ++b->version;
    if (bufferChanged) bufferChanged(b);
}

}  // namespace

namespace vorn { namespace cg {

void (*parameterChanged)(CgParameterRec* param) = nullptr;
void (*programUpdate)(CgProgramRec* program) = nullptr;
int (*samplerUnit)(const CgParameterRec* param) = nullptr;
void (*bufferChanged)(CgBufferRec* buffer) = nullptr;

CompileResult compileWithoutDeclarations(const CgProgramRec& program) {
    std::vector<const char*> args;
    for (const std::string& o : program.options) args.push_back(o.c_str());
    args.push_back(nullptr);
    CompileOptions options = optionsFor(program.profile, program.entry.c_str(), args.data());
    options.noDeclarations = true;
    return compileCg(program.source, program.fileName, options);
}

void addLayer(const LayerHooks* hooks) {
    for (const LayerHooks* l : otherLayers())
        if (l == hooks) return;
    otherLayers().push_back(hooks);
}

bool liveContext(CGcontext c) { return c && liveSet().has(c, Kind::Context); }
bool liveProgram(CGprogram p) { return p && liveSet().has(p, Kind::Program); }
bool liveParameter(CGparameter p) { return p && liveSet().has(p, Kind::Parameter); }
bool liveBuffer(CGbuffer b) { return b && liveSet().has(b, Kind::Buffer); }

void raiseError(CGerror error, CGcontext context) {
    g_lastError = error;
    if (g_firstError == CG_NO_ERROR) g_firstError = error;
    if (g_callback) g_callback();
    if (g_handler) g_handler(liveContext(context) ? context : nullptr, error, g_handlerData);
}

void setTextureConnected(CgParameterRec* p, unsigned int texture, const std::function<void(CgParameterRec*)>& apply) {
    std::vector<std::pair<CgParameterRec*, int>> todo{{p, 0}};
    while (!todo.empty()) {
        auto [q, depth] = todo.back();
        todo.pop_back();
        q->texture = texture;
        apply(q);
        if (depth < 64)
            for (CgParameterRec* s : q->sinks) todo.push_back({s, depth + 1});
    }
}

bool isVertexProfile(CGprofile p) {
    switch (p) {
    case CG_PROFILE_GLSLV: case CG_PROFILE_ARBVP1: case CG_PROFILE_VP20: case CG_PROFILE_VP30:
    case CG_PROFILE_VP40: case CG_PROFILE_VS_1_1: case CG_PROFILE_VS_2_0: case CG_PROFILE_VS_2_X:
    case CG_PROFILE_VS_3_0:
        return true;
    default:
        return false;
    }
}

bool isKnownProfile(CGprofile p) {
    for (const ProfileName& n : kProfiles)
        if (n.profile == p) return true;
    return false;
}

CGtype cgTypeOf(const Type& t) {
    if (t.isArray()) return CG_ARRAY;
    switch (t.base) {
    case Base::Struct: return CG_STRUCT;
    case Base::Sampler: return CG_SAMPLER;
    case Base::Sampler1D: return CG_SAMPLER1D;
    case Base::Sampler2D: return CG_SAMPLER2D;
    case Base::Sampler3D: return CG_SAMPLER3D;
    case Base::SamplerCube: return CG_SAMPLERCUBE;
    case Base::SamplerRect: return CG_SAMPLERRECT;
    case Base::Sampler1DArray: return CG_SAMPLER1DARRAY;
    case Base::Sampler2DArray: return CG_SAMPLER2DARRAY;
    case Base::String: return CG_STRING;
    default: break;
    }
    int start;
    switch (t.base) {
    case Base::Float: start = CG_FLOAT; break;
    case Base::Half: start = CG_HALF; break;
    case Base::Fixed: start = CG_FIXED; break;
    case Base::Int: start = CG_INT; break;
    case Base::Bool: start = CG_BOOL; break;
    default: return CG_UNKNOWN_TYPE;
    }
    if (t.shape == Shape::Scalar) return static_cast<CGtype>(start);
    if (t.shape == Shape::Vector) return static_cast<CGtype>(start + t.cols - 1);
    if (t.rows < 2 || t.cols < 2) return CG_UNKNOWN_TYPE;
    return static_cast<CGtype>(start + 4 + (t.rows - 2) * 3 + (t.cols - 2));
}

}}  // namespace vorn::cg

extern "C" {

CGcontext cgCreateContext(void) {
    CgContextRec* c = new CgContextRec();
    liveSet().insert(c);
    return c;
}

void cgDestroyContext(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    std::vector<CgProgramRec*> programs = context->programs;
    for (CgProgramRec* p : programs) destroyProgramRec(p);
    std::vector<CgParameterRec*> created = context->created;
    for (CgParameterRec* p : created) cgDestroyParameter(p);
    std::vector<CgBufferRec*> buffers = context->buffers;
    for (CgBufferRec* b : buffers) cgDestroyBuffer(b);
    liveSet().erase(context);
    delete context;
}

CGbool cgIsContext(CGcontext context) { return liveContext(context) ? CG_TRUE : CG_FALSE; }

const char* cgGetLastListing(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    return context->listing.empty() ? nullptr : context->listing.c_str();
}

// The checks both ways of creating a program make, each with its own error.
static bool creationArgumentsValid(CGcontext context, CGenum programType, CGprofile profile, const char* text) {
    CGerror error = CG_NO_ERROR;
    if (!liveContext(context))
        error = CG_INVALID_CONTEXT_HANDLE_ERROR;
    else if (programType != CG_SOURCE)
        error = CG_INVALID_ENUMERANT_ERROR;
    else if (!isKnownProfile(profile))
        error = CG_INVALID_PROFILE_ERROR;
    else if (!text)
        error = CG_INVALID_POINTER_ERROR;
    if (error != CG_NO_ERROR)
        raiseError(error);
    return error == CG_NO_ERROR;
}

CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program, CGprofile profile,
                          const char* entry, const char** args) {
    if (!creationArgumentsValid(context, programType, profile, program))
        return nullptr;
    return createProgram(context, program, std::string(), profile, entry, args);
}

CGprogram cgCreateProgramFromFile(CGcontext context, CGenum programType, const char* programFile, CGprofile profile,
                                  const char* entry, const char** args) {
    if (!creationArgumentsValid(context, programType, profile, programFile))
        return nullptr;
    std::string text;
    if (!readFile(programFile, text)) {
        context->listing = std::string(programFile) + "(0) : error C1003: cannot open file\n";
        reportUnheard(context->listing);
        raiseError(CG_FILE_READ_ERROR, context);
        return nullptr;
    }
    return createProgram(context, text, programFile, profile, entry, args);
}

void cgDestroyProgram(CGprogram program) {
    if (!checkProgram(program)) return;
    if (program->combinedIn) {  // goes with the combined program that holds it
        raiseError(CG_PROGRAM_DOMAINS_ERROR, program->context);
        return;
    }
    destroyProgramRec(program);
}

CGbool cgIsProgram(CGprogram program) { return liveProgram(program) ? CG_TRUE : CG_FALSE; }

void cgCompileProgram(CGprogram program) { checkProgram(program); }  // compiled at creation

CGbool cgIsProgramCompiled(CGprogram program) { return liveProgram(program) ? CG_TRUE : CG_FALSE; }

const char* cgGetProgramString(CGprogram program, CGenum pname) {
    if (!checkProgram(program)) return nullptr;
    switch (pname) {
    case CG_PROGRAM_SOURCE: return program->source.c_str();
    case CG_PROGRAM_ENTRY: return program->entry.c_str();
    case CG_COMPILED_PROGRAM:
        return isDirect3DProfile(program->profile) ? program->result.assembly.c_str() : program->result.glsl.c_str();
    case CG_PROGRAM_PROFILE: return cgGetProfileString(program->profile);
    default:
        raiseError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
}

CGprofile cgGetProgramProfile(CGprogram program) {
    return checkProgram(program) ? program->profile : CG_PROFILE_UNKNOWN;
}

CGcontext cgGetProgramContext(CGprogram program) { return checkProgram(program) ? program->context : nullptr; }

CGprogram cgGetFirstProgram(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    return context->programs.empty() ? nullptr : context->programs.front();
}

CGprogram cgGetNextProgram(CGprogram current) {
    if (!checkProgram(current)) return nullptr;
    auto& list = current->context->programs;
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end() || ++it == list.end()) return nullptr;
    return *it;
}

CGparameter cgGetNamedParameter(CGprogram program, const char* name) {
    if (!checkProgram(program)) return nullptr;
    if (!name) {
        raiseError(CG_INVALID_POINTER_ERROR);
        return nullptr;
    }
    return findPath(program->top, name);
}

CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace) {
    if (!checkProgram(program)) return nullptr;
    for (CgParameterRec* p : program->top)
        if (nameSpace != CG_GLOBAL || p->info->global) return p;
    return nullptr;
}

CGparameter cgGetNextParameter(CGparameter current) {
    if (!checkParam(current)) return nullptr;
    return current->parent ? current->next : nextTop(current);
}

CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace) {
    if (!checkProgram(program)) return nullptr;
    for (CgParameterRec* p : program->top)
        if (nameSpace != CG_GLOBAL || p->info->global) return firstLeaf(p);
    return nullptr;
}

CGparameter cgGetNextLeafParameter(CGparameter current) {
    if (!checkParam(current)) return nullptr;
    CgParameterRec* root = current;
    while (root->parent) root = root->parent;
    return nextLeaf(current, root->info->global);
}

CGparameter cgGetFirstStructParameter(CGparameter param) {
    if (!checkParam(param)) return nullptr;
    if (!param->info->type.isStruct()) {
        raiseError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    return param->children.empty() ? nullptr : param->children[0];
}

CGparameter cgGetNamedStructParameter(CGparameter param, const char* name) {
    if (!checkParam(param)) return nullptr;
    if (!param->info->type.isStruct() || !name) {
        raiseError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    for (CgParameterRec* c : param->children)
        if (c->info->name == name) return c;
    return nullptr;
}

CGparameter cgGetArrayParameter(CGparameter param, int index) {
    if (!checkParam(param)) return nullptr;
    if (!param->info->type.isArray()) {
        raiseError(CG_ARRAY_PARAM_ERROR);
        return nullptr;
    }
    if (index < 0 || static_cast<size_t>(index) >= param->children.size()) {
        raiseError(CG_OUT_OF_ARRAY_BOUNDS_ERROR);
        return nullptr;
    }
    return param->children[static_cast<size_t>(index)];
}

int cgGetArraySize(CGparameter param, int dimension) {
    if (!checkParam(param)) return 0;
    if (!param->info->type.isArray()) {
        raiseError(CG_ARRAY_PARAM_ERROR);
        return 0;
    }
    if (dimension != 0) {
        raiseError(CG_INVALID_DIMENSION_ERROR);
        return 0;
    }
    return param->info->type.arraySize;
}

int cgGetArrayDimension(CGparameter param) {
    if (!checkParam(param)) return 0;
    return param->info->type.isArray() ? 1 : 0;
}

CGtype cgGetArrayType(CGparameter param) {
    if (!checkParam(param)) return CG_UNKNOWN_TYPE;
    if (!param->info->type.isArray()) {
        raiseError(CG_ARRAY_PARAM_ERROR);
        return CG_UNKNOWN_TYPE;
    }
    return cgTypeOf(param->info->type.element());
}

CGbool cgIsParameter(CGparameter param) { return liveParameter(param) ? CG_TRUE : CG_FALSE; }

CGprogram cgGetParameterProgram(CGparameter param) { return checkParam(param) ? param->program : nullptr; }

const char* cgGetParameterName(CGparameter param) {
    return checkParam(param) ? param->info->path.c_str() : nullptr;
}

CGtype cgGetParameterType(CGparameter param) {
    return checkParam(param) ? cgTypeOf(param->info->type) : CG_UNKNOWN_TYPE;
}

CGtype cgGetParameterNamedType(CGparameter param) { return cgGetParameterType(param); }

CGparameterclass cgGetParameterClass(CGparameter param) {
    if (!checkParam(param)) return CG_PARAMETERCLASS_UNKNOWN;
    const Type& t = param->info->type;
    if (t.isArray()) return CG_PARAMETERCLASS_ARRAY;
    if (t.isStruct()) return CG_PARAMETERCLASS_STRUCT;
    if (t.isSampler()) return CG_PARAMETERCLASS_SAMPLER;
    if (t.isMatrix()) return CG_PARAMETERCLASS_MATRIX;
    if (t.isVector()) return CG_PARAMETERCLASS_VECTOR;
    if (t.isScalar()) return CG_PARAMETERCLASS_SCALAR;
    return CG_PARAMETERCLASS_OBJECT;
}

const char* cgGetParameterSemantic(CGparameter param) {
    return checkParam(param) ? param->info->semantic.c_str() : nullptr;
}

CGenum cgGetParameterVariability(CGparameter param) {
    if (!checkParam(param)) return CG_UNKNOWN;
    return param->info->uniform ? CG_UNIFORM : CG_VARYING;
}

CGenum cgGetParameterDirection(CGparameter param) {
    if (!checkParam(param)) return CG_UNKNOWN;
    const ParamInfo& i = *param->info;
    if (i.isIn && i.isOut) return CG_INOUT;
    return i.isOut ? CG_OUT : CG_IN;
}

CGbool cgIsParameterReferenced(CGparameter param) {
    return checkParam(param) && param->info->referenced ? CG_TRUE : CG_FALSE;
}

int cgGetParameterRows(CGparameter param) {
    if (!checkParam(param)) return 0;
    const Type& t = param->info->type;
    if (!t.isNumeric()) return 0;
    return t.isMatrix() ? t.rows : 1;
}

int cgGetParameterColumns(CGparameter param) {
    if (!checkParam(param)) return 0;
    const Type& t = param->info->type;
    if (!t.isNumeric()) return 0;
    return t.isScalar() ? 1 : t.cols;
}

const char* cgGetParameterGlslName(CGparameter param) {
    return checkParam(param) ? param->info->glslName.c_str() : nullptr;
}

void cgSetParameter1f(CGparameter param, float x) { setValues(param, &x, 1); }
void cgSetParameter2f(CGparameter param, float x, float y) {
    float v[2] = {x, y};
    setValues(param, v, 2);
}
void cgSetParameter3f(CGparameter param, float x, float y, float z) {
    float v[3] = {x, y, z};
    setValues(param, v, 3);
}
void cgSetParameter4f(CGparameter param, float x, float y, float z, float w) {
    float v[4] = {x, y, z, w};
    setValues(param, v, 4);
}
void cgSetParameter1fv(CGparameter param, const float* v) { setValues(param, v, 1); }
void cgSetParameter2fv(CGparameter param, const float* v) { setValues(param, v, 2); }
void cgSetParameter3fv(CGparameter param, const float* v) { setValues(param, v, 3); }
void cgSetParameter4fv(CGparameter param, const float* v) { setValues(param, v, 4); }

void cgSetParameter1d(CGparameter param, double x) { setConverted(param, &x, 1); }
void cgSetParameter2d(CGparameter param, double x, double y) {
    double v[2] = {x, y};
    setConverted(param, v, 2);
}
void cgSetParameter3d(CGparameter param, double x, double y, double z) {
    double v[3] = {x, y, z};
    setConverted(param, v, 3);
}
void cgSetParameter4d(CGparameter param, double x, double y, double z, double w) {
    double v[4] = {x, y, z, w};
    setConverted(param, v, 4);
}
void cgSetParameter1dv(CGparameter param, const double* v) { setConverted(param, v, 1); }
void cgSetParameter2dv(CGparameter param, const double* v) { setConverted(param, v, 2); }
void cgSetParameter3dv(CGparameter param, const double* v) { setConverted(param, v, 3); }
void cgSetParameter4dv(CGparameter param, const double* v) { setConverted(param, v, 4); }

void cgSetParameter1i(CGparameter param, int x) { setConverted(param, &x, 1); }
void cgSetParameter2i(CGparameter param, int x, int y) {
    int v[2] = {x, y};
    setConverted(param, v, 2);
}
void cgSetParameter3i(CGparameter param, int x, int y, int z) {
    int v[3] = {x, y, z};
    setConverted(param, v, 3);
}
void cgSetParameter4i(CGparameter param, int x, int y, int z, int w) {
    int v[4] = {x, y, z, w};
    setConverted(param, v, 4);
}
void cgSetParameter1iv(CGparameter param, const int* v) { setConverted(param, v, 1); }
void cgSetParameter2iv(CGparameter param, const int* v) { setConverted(param, v, 2); }
void cgSetParameter3iv(CGparameter param, const int* v) { setConverted(param, v, 3); }
void cgSetParameter4iv(CGparameter param, const int* v) { setConverted(param, v, 4); }

void cgSetMatrixParameterfr(CGparameter param, const float* matrix) { setMatrix(param, matrix, false); }
void cgSetMatrixParameterfc(CGparameter param, const float* matrix) { setMatrix(param, matrix, true); }
void cgSetMatrixParameterdr(CGparameter param, const double* matrix) { setMatrix(param, matrix, false); }
void cgSetMatrixParameterdc(CGparameter param, const double* matrix) { setMatrix(param, matrix, true); }
void cgSetMatrixParameterir(CGparameter param, const int* matrix) { setMatrix(param, matrix, false); }
void cgSetMatrixParameteric(CGparameter param, const int* matrix) { setMatrix(param, matrix, true); }
void cgGetMatrixParameterfr(CGparameter param, float* matrix) { getMatrix(param, matrix, false); }
void cgGetMatrixParameterfc(CGparameter param, float* matrix) { getMatrix(param, matrix, true); }
void cgGetMatrixParameterdr(CGparameter param, double* matrix) { getMatrix(param, matrix, false); }
void cgGetMatrixParameterdc(CGparameter param, double* matrix) { getMatrix(param, matrix, true); }
void cgGetMatrixParameterir(CGparameter param, int* matrix) { getMatrix(param, matrix, false); }
void cgGetMatrixParameteric(CGparameter param, int* matrix) { getMatrix(param, matrix, true); }

void cgSetParameterValuefr(CGparameter param, int n, const float* v) { setValueArray(param, n, v, false); }
void cgSetParameterValuefc(CGparameter param, int n, const float* v) { setValueArray(param, n, v, true); }
void cgSetParameterValuedr(CGparameter param, int n, const double* v) { setValueArray(param, n, v, false); }
void cgSetParameterValuedc(CGparameter param, int n, const double* v) { setValueArray(param, n, v, true); }
void cgSetParameterValueir(CGparameter param, int n, const int* v) { setValueArray(param, n, v, false); }
void cgSetParameterValueic(CGparameter param, int n, const int* v) { setValueArray(param, n, v, true); }
int cgGetParameterValuefr(CGparameter param, int n, float* v) { return getValueArray(param, n, v, false); }
int cgGetParameterValuefc(CGparameter param, int n, float* v) { return getValueArray(param, n, v, true); }
int cgGetParameterValuedr(CGparameter param, int n, double* v) { return getValueArray(param, n, v, false); }
int cgGetParameterValuedc(CGparameter param, int n, double* v) { return getValueArray(param, n, v, true); }
int cgGetParameterValueir(CGparameter param, int n, int* v) { return getValueArray(param, n, v, false); }
int cgGetParameterValueic(CGparameter param, int n, int* v) { return getValueArray(param, n, v, true); }

void cgSetParameterSettingMode(CGcontext context, CGenum mode) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    if (mode != CG_IMMEDIATE_PARAMETER_SETTING && mode != CG_DEFERRED_PARAMETER_SETTING) {
        raiseError(CG_INVALID_ENUMERANT_ERROR, context);
        return;
    }
    context->settingMode = mode;
}

CGenum cgGetParameterSettingMode(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return CG_UNKNOWN;
    }
    return context->settingMode;
}

void cgUpdateProgramParameters(CGprogram program) {
    if (!checkProgram(program)) return;
    if (program->domains.empty()) {
        updateProgram(program);
        return;
    }
    for (CgProgramRec* d : program->domains) updateProgram(d);
}

CGprogram cgCombinePrograms(int n, const CGprogram* exeList) {
    if (n < 1 || n > 3 || !exeList) {
        raiseError(n < 1 || n > 3 ? CG_INVALID_DIMENSION_ERROR : CG_INVALID_POINTER_ERROR);
        return nullptr;
    }
    bool seen[CG_NUMBER_OF_DOMAINS] = {false, false, false, false};
    for (int i = 0; i < n; ++i) {
        CGprogram p = exeList[i];
        if (!checkProgram(p)) return nullptr;
        CGdomain d = domainOf(p->profile);
        if (p->context != exeList[0]->context || !p->domains.empty() || d == CG_UNKNOWN_DOMAIN || seen[d]) {
            raiseError(CG_PROGRAM_DOMAINS_ERROR, p->context);
            return nullptr;
        }
        seen[d] = true;
    }
    CgContextRec* ctx = exeList[0]->context;
    auto combined = std::make_unique<CgProgramRec>();
    CgProgramRec* raw = combined.release();
    raw->context = ctx;
    raw->profile = CG_PROFILE_UNKNOWN;
    raw->fileName = exeList[0]->fileName;
    liveSet().insert(raw);
    ctx->programs.push_back(raw);
    // merged uniforms own their descriptions; kept in a list that lives with the program
    auto infos = std::make_shared<std::vector<std::unique_ptr<ParamInfo>>>();
    for (int i = 0; i < n; ++i) {
        CgProgramRec* d = cloneProgram(exeList[i]);
        d->combinedIn = raw;
        raw->domains.push_back(d);
        // its strings are the domains' one after the other
        raw->result.glsl += d->result.glsl;
        raw->source += d->source;
        raw->entry += (i ? " " : "") + d->entry;
        for (CgParameterRec* top : d->top) {
            CgParameterRec* match = nullptr;
            size_t at = 0;
            for (; at < raw->top.size(); ++at) {
                CgParameterRec* other = raw->top[at];
                if (other->info->name == top->info->name && other->info->uniform && top->info->uniform &&
                    other->program != d && sameShape(*other->info, *top->info)) {
                    match = other;
                    break;
                }
            }
            if (!match) {
                raw->top.push_back(top);
                continue;
            }
            if (match->program != raw) {  // first repeat: one parameter now feeds both
                infos->push_back(std::make_unique<ParamInfo>(*match->info));
                CgParameterRec* merged = buildOwned(ctx, raw, *infos->back(), nullptr, raw->nodes);
                std::vector<CgParameterRec*> leaves;
                collectValueLeaves(match, leaves);
                std::vector<CgParameterRec*> mergedLeaves;
                collectValueLeaves(merged, mergedLeaves);
                for (size_t k = 0; k < leaves.size() && k < mergedLeaves.size(); ++k)
                    mergedLeaves[k]->values = leaves[k]->values;
                link(merged, match);
                raw->top[at] = merged;
                match = merged;
            }
            link(match, top);
            pullFrom(match, top);
        }
    }
    raw->layerState = infos;
    return raw;
}

CGprogram cgCombinePrograms2(const CGprogram exe1, const CGprogram exe2) {
    CGprogram list[2] = {exe1, exe2};
    return cgCombinePrograms(2, list);
}

CGprogram cgCombinePrograms3(const CGprogram exe1, const CGprogram exe2, const CGprogram exe3) {
    CGprogram list[3] = {exe1, exe2, exe3};
    return cgCombinePrograms(3, list);
}

CGdomain cgGetProgramDomain(CGprogram program) {
    if (!checkProgram(program)) return CG_UNKNOWN_DOMAIN;
    if (program->domains.size() == 1) return domainOf(program->domains[0]->profile);
    return domainOf(program->profile);
}

int cgGetNumProgramDomains(CGprogram program) {
    if (!checkProgram(program)) return 0;
    return program->domains.empty() ? 1 : static_cast<int>(program->domains.size());
}

CGprofile cgGetProgramDomainProfile(CGprogram program, int index) {
    CGprogram p = cgGetProgramDomainProgram(program, index);
    return p ? p->profile : CG_PROFILE_UNKNOWN;
}

CGprogram cgGetProgramDomainProgram(CGprogram program, int index) {
    if (!checkProgram(program)) return nullptr;
    if (program->domains.empty()) {
        if (index == 0) return program;
    } else if (index >= 0 && static_cast<size_t>(index) < program->domains.size()) {
        return program->domains[static_cast<size_t>(index)];
    }
    raiseError(CG_INVALID_DIMENSION_ERROR, program->context);
    return nullptr;
}

CGdomain cgGetProfileDomain(CGprofile profile) { return domainOf(profile); }

CGresource cgGetParameterResource(CGparameter param) { return checkParam(param) ? resourceOf(param) : CG_UNDEFINED; }

CGresource cgGetParameterBaseResource(CGparameter param) {
    if (!checkParam(param)) return CG_UNDEFINED;
    CGresource r = resourceOf(param);
    const ResourceBase* b = baseOf(r);
    return b ? static_cast<CGresource>(b->first) : r;
}

unsigned long cgGetParameterResourceIndex(CGparameter param) {
    if (!checkParam(param)) return 0;
    CGresource r = resourceOf(param);
    const ResourceBase* b = baseOf(r);
    return b ? static_cast<unsigned long>(r - b->first) : 0;
}

const char* cgGetParameterResourceName(CGparameter param) {
    if (!checkParam(param)) return nullptr;
    CGresource r = resourceOf(param);
    if (r == CG_GLSL_UNIFORM || (r >= CG_BUFFER0 && r < CG_BUFFER0 + 16)) return param->info->glslName.c_str();
    return cgGetResourceString(r);
}

const char* cgGetResourceString(CGresource resource) {
    static std::map<int, std::string> names;
    if (names.empty()) {
        for (const ResourceBase& b : kResources)
            for (int i = 0; i < b.count; ++i) names[b.first + i] = b.count > 1 ? b.name + std::to_string(i) : b.name;
        names[CG_UNDEFINED] = "undefined";
        names[CG_GLSL_UNIFORM] = "glsl_uniform";
    }
    auto it = names.find(resource);
    return it == names.end() ? "undefined" : it->second.c_str();
}

CGresource cgGetResource(const char* resourceString) {
    if (!resourceString) return CG_UNDEFINED;
    if (std::strcmp(resourceString, "glsl_uniform") == 0) return CG_GLSL_UNIFORM;
    return resourceOfSemantic(resourceString);
}

CGparameter cgGetParameterBaseParameter(CGparameter param) {
    if (!checkParam(param)) return nullptr;
    return param->parent ? nullptr : param;
}

CGparameter cgCreateParameter(CGcontext context, CGtype type) { return cgCreateParameterArray(context, type, 0); }

CGparameter cgCreateParameterArray(CGcontext context, CGtype type, int length) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    Type t;
    if (!typeFromCg(type, t)) {
        raiseError(CG_INVALID_VALUE_TYPE_ERROR, context);
        return nullptr;
    }
    if (length < 0 || length > 4096) {
        raiseError(CG_INVALID_DIMENSION_ERROR, context);
        return nullptr;
    }
    t.arraySize = length;
    auto info = std::make_unique<ParamInfo>(createdInfo(t, std::string()));
    CgParameterRec* root = buildOwned(context, nullptr, *info, nullptr, context->createdNodes);
    root->ownInfo = std::move(info);
    context->created.push_back(root);
    return root;
}

void cgDestroyParameter(CGparameter param) {
    if (!checkParam(param)) return;
    CgContextRec* ctx = param->context;
    if (!param->ownInfo || !liveContext(ctx)) {  // only made parameters can go alone
        raiseError(CG_PARAMETER_IS_NOT_SHARED_ERROR, ctx);
        return;
    }
    std::vector<CgParameterRec*> nodes{param};
    for (size_t i = 0; i < nodes.size(); ++i)
        for (CgParameterRec* c : nodes[i]->children) nodes.push_back(c);
    for (CgParameterRec* n : nodes) {
        detachAll(n);
        liveSet().erase(n);
    }
    ctx->created.erase(std::remove(ctx->created.begin(), ctx->created.end(), param), ctx->created.end());
    auto& store = ctx->createdNodes;
    std::set<CgParameterRec*> gone(nodes.begin(), nodes.end());
    store.erase(std::remove_if(store.begin(), store.end(), [&](const std::unique_ptr<CgParameterRec>& n) {
                    return gone.count(n.get()) != 0;
                }),
                store.end());
}

CGcontext cgGetParameterContext(CGparameter param) { return checkParam(param) ? param->context : nullptr; }

void cgConnectParameter(CGparameter from, CGparameter to) {
    if (!checkParam(from) || !checkParam(to)) return;
    if (from->context != to->context || from == to) {
        raiseError(CG_PARAMETERS_DO_NOT_MATCH_ERROR, to->context);
        return;
    }
    if (!sameShape(*from->info, *to->info)) {
        raiseError(CG_PARAMETERS_DO_NOT_MATCH_ERROR, to->context);
        return;
    }
    for (CgParameterRec* up = from; up; up = up->source)  // no loops
        if (up == to) {
            raiseError(CG_PARAMETERS_DO_NOT_MATCH_ERROR, to->context);
            return;
        }
    unlink(to);
    link(from, to);
    pullFrom(from, to);
}

void cgDisconnectParameter(CGparameter param) {
    if (!checkParam(param)) return;
    unlink(param);
}

CGparameter cgGetConnectedParameter(CGparameter param) { return checkParam(param) ? param->source : nullptr; }

int cgGetNumConnectedToParameters(CGparameter param) {
    return checkParam(param) ? static_cast<int>(param->sinks.size()) : 0;
}

CGparameter cgGetConnectedToParameter(CGparameter param, int index) {
    if (!checkParam(param)) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= param->sinks.size()) {
        raiseError(CG_OUT_OF_ARRAY_BOUNDS_ERROR, param->context);
        return nullptr;
    }
    return param->sinks[static_cast<size_t>(index)];
}

CGbuffer cgCreateBuffer(CGcontext context, int size, const void* data, CGbufferusage bufferUsage) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    if (size < 0 || size > (256 << 20)) {
        raiseError(CG_INVALID_VALUE_TYPE_ERROR, context);
        return nullptr;
    }
    CgBufferRec* b = new CgBufferRec();
    b->context = context;
    b->usage = bufferUsage;
    b->data.assign(static_cast<size_t>(size), 0);
    if (data && size) std::memcpy(b->data.data(), data, static_cast<size_t>(size));
    liveSet().insert(b);
    context->buffers.push_back(b);
    return b;
}

void cgDestroyBuffer(CGbuffer buffer) {
    if (!checkBuffer(buffer)) return;
    if (buffer->onDestroy) buffer->onDestroy(buffer);
    CgContextRec* ctx = buffer->context;
    if (liveContext(ctx)) {
        auto& list = ctx->buffers;
        list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
        for (CgProgramRec* p : ctx->programs) {
            std::vector<CgProgramRec*> all{p};
            all.insert(all.end(), p->domains.begin(), p->domains.end());
            for (CgProgramRec* q : all)
                for (auto it = q->buffers.begin(); it != q->buffers.end();)
                    it = it->second == buffer ? q->buffers.erase(it) : std::next(it);
        }
    }
    liveSet().erase(buffer);
    delete buffer;
}

void cgSetBufferData(CGbuffer buffer, int size, const void* data) {
    if (!checkBuffer(buffer)) return;
    if (buffer->mapped) {
        raiseError(CG_BUFFER_ALREADY_MAPPED_ERROR, buffer->context);
        return;
    }
    if (size < 0 || size > (256 << 20)) {
        raiseError(CG_BUFFER_INDEX_OUT_OF_RANGE_ERROR, buffer->context);
        return;
    }
    buffer->data.assign(static_cast<size_t>(size), 0);
    if (data && size) std::memcpy(buffer->data.data(), data, static_cast<size_t>(size));
    bufferTouched(buffer);
}

void cgSetBufferSubData(CGbuffer buffer, int offset, int size, const void* data) {
    if (!checkBuffer(buffer)) return;
    if (buffer->mapped) {
        raiseError(CG_BUFFER_ALREADY_MAPPED_ERROR, buffer->context);
        return;
    }
    if (!data) {
        raiseError(CG_INVALID_POINTER_ERROR, buffer->context);
        return;
    }
    if (offset < 0 || size < 0 || static_cast<size_t>(offset) + static_cast<size_t>(size) > buffer->data.size()) {
        raiseError(CG_BUFFER_INDEX_OUT_OF_RANGE_ERROR, buffer->context);
        return;
    }
    if (size) std::memcpy(buffer->data.data() + offset, data, static_cast<size_t>(size));
    bufferTouched(buffer);
}

void* cgMapBuffer(CGbuffer buffer, CGbufferaccess access) {
    if (!checkBuffer(buffer)) return nullptr;
    if (buffer->mapped) {
        raiseError(CG_BUFFER_ALREADY_MAPPED_ERROR, buffer->context);
        return nullptr;
    }
    if (access < CG_MAP_READ || access > CG_MAP_WRITE_NO_OVERWRITE) {
        raiseError(CG_INVALID_ENUMERANT_ERROR, buffer->context);
        return nullptr;
    }
    buffer->mapped = true;
    static unsigned char empty = 0;
    return buffer->data.empty() ? &empty : buffer->data.data();
}

void cgUnmapBuffer(CGbuffer buffer) {
    if (!checkBuffer(buffer)) return;
    if (!buffer->mapped) return;
    buffer->mapped = false;
    bufferTouched(buffer);
}

int cgGetBufferSize(CGbuffer buffer) { return checkBuffer(buffer) ? static_cast<int>(buffer->data.size()) : -1; }

void cgSetProgramBuffer(CGprogram program, int bufferIndex, CGbuffer buffer) {
    if (!checkProgram(program)) return;
    if (bufferIndex < 0 || bufferIndex >= 16) {
        raiseError(CG_BUFFER_INDEX_OUT_OF_RANGE_ERROR, program->context);
        return;
    }
    if (buffer && (!checkBuffer(buffer) || buffer->context != program->context)) {
        if (liveBuffer(buffer)) raiseError(CG_INVALID_BUFFER_HANDLE_ERROR, program->context);
        return;
    }
    std::vector<CgProgramRec*> all{program};
    all.insert(all.end(), program->domains.begin(), program->domains.end());
    for (CgProgramRec* p : all) {
        if (buffer) p->buffers[bufferIndex] = buffer;
        else p->buffers.erase(bufferIndex);
        if (p->domains.empty() && p->context->settingMode == CG_IMMEDIATE_PARAMETER_SETTING)
            updateProgram(p);
    }
}

CGbuffer cgGetProgramBuffer(CGprogram program, int bufferIndex) {
    if (!checkProgram(program)) return nullptr;
    const CgProgramRec* p = program->domains.empty() ? program : program->domains[0];
    auto it = p->buffers.find(bufferIndex);
    return it == p->buffers.end() ? nullptr : it->second;
}

int cgGetParameterBufferOffset(CGparameter param) { return checkParam(param) ? param->info->bufferOffset : -1; }

int cgGetParameterBufferIndex(CGparameter param) { return checkParam(param) ? param->info->bufferIndex : -1; }

const char* cgGetTypeString(CGtype type) {
    static const char* const names[] = {"float", "half", "fixed", "int", "bool"};
    static const char* const suffix[] = {"", "2", "3", "4", "2x2", "2x3", "2x4", "3x2", "3x3", "3x4", "4x2", "4x3", "4x4"};
    static std::string buffers[5][13];
    switch (type) {
    case CG_STRUCT: return "struct";
    case CG_ARRAY: return "array";
    case CG_STRING: return "string";
    case CG_SAMPLER: return "sampler";
    case CG_SAMPLER1D: return "sampler1D";
    case CG_SAMPLER2D: return "sampler2D";
    case CG_SAMPLER3D: return "sampler3D";
    case CG_SAMPLERCUBE: return "samplerCUBE";
    case CG_SAMPLERRECT: return "samplerRECT";
    case CG_SAMPLER1DARRAY: return "sampler1DARRAY";
    case CG_SAMPLER2DARRAY: return "sampler2DARRAY";
    default: break;
    }
    const int starts[] = {CG_FLOAT, CG_HALF, CG_FIXED, CG_INT, CG_BOOL};
    for (int b = 0; b < 5; ++b) {
        int off = static_cast<int>(type) - starts[b];
        if (off >= 0 && off < 13) {
            if (buffers[b][off].empty()) buffers[b][off] = std::string(names[b]) + suffix[off];
            return buffers[b][off].c_str();
        }
    }
    return "unknown";
}

CGtype cgGetType(const char* typeString) {
    if (!typeString) return CG_UNKNOWN_TYPE;
    const int all[] = {CG_STRUCT, CG_ARRAY, CG_STRING, CG_SAMPLER, CG_SAMPLER1D, CG_SAMPLER2D,
                       CG_SAMPLER3D, CG_SAMPLERCUBE, CG_SAMPLERRECT, CG_SAMPLER1DARRAY, CG_SAMPLER2DARRAY};
    for (int t : all)
        if (std::strcmp(cgGetTypeString(static_cast<CGtype>(t)), typeString) == 0) return static_cast<CGtype>(t);
    const int starts[] = {CG_FLOAT, CG_HALF, CG_FIXED, CG_INT, CG_BOOL};
    for (int s : starts)
        for (int off = 0; off < 13; ++off)
            if (std::strcmp(cgGetTypeString(static_cast<CGtype>(s + off)), typeString) == 0)
                return static_cast<CGtype>(s + off);
    return CG_UNKNOWN_TYPE;
}

const char* cgGetProfileString(CGprofile profile) {
    for (const ProfileName& n : kProfiles)
        if (n.profile == profile) return n.name;
    return "unknown";
}

CGprofile cgGetProfile(const char* profileString) {
    if (!profileString) return CG_PROFILE_UNKNOWN;
    for (const ProfileName& n : kProfiles)
        if (std::strcmp(n.name, profileString) == 0) return n.profile;
    return CG_PROFILE_UNKNOWN;
}

const char* cgGetEnumString(CGenum en) {
    switch (en) {
    case CG_UNKNOWN: return "CG_UNKNOWN";
    case CG_IN: return "CG_IN";
    case CG_OUT: return "CG_OUT";
    case CG_INOUT: return "CG_INOUT";
    case CG_MIXED: return "CG_MIXED";
    case CG_VARYING: return "CG_VARYING";
    case CG_UNIFORM: return "CG_UNIFORM";
    case CG_CONSTANT: return "CG_CONSTANT";
    case CG_PROGRAM_SOURCE: return "CG_PROGRAM_SOURCE";
    case CG_PROGRAM_ENTRY: return "CG_PROGRAM_ENTRY";
    case CG_COMPILED_PROGRAM: return "CG_COMPILED_PROGRAM";
    case CG_PROGRAM_PROFILE: return "CG_PROGRAM_PROFILE";
    case CG_GLOBAL: return "CG_GLOBAL";
    case CG_PROGRAM: return "CG_PROGRAM";
    case CG_DEFAULT: return "CG_DEFAULT";
    case CG_ERROR: return "CG_ERROR";
    case CG_SOURCE: return "CG_SOURCE";
    case CG_OBJECT: return "CG_OBJECT";
    default: return "";
    }
}

CGerror cgGetError(void) {
    CGerror e = g_lastError;
    g_lastError = CG_NO_ERROR;
    g_firstError = CG_NO_ERROR;
    return e;
}

CGerror cgGetFirstError(void) {
    CGerror e = g_firstError;
    g_firstError = CG_NO_ERROR;
    return e;
}

const char* cgGetErrorString(CGerror error) {
    switch (error) {
    case CG_NO_ERROR: return "No error has occurred.";
    case CG_COMPILER_ERROR: return "The compile returned an error.";
    case CG_INVALID_PARAMETER_ERROR: return "The parameter used is invalid.";
    case CG_INVALID_PROFILE_ERROR: return "The profile is not supported.";
    case CG_PROGRAM_LOAD_ERROR: return "The program could not load.";
    case CG_PROGRAM_BIND_ERROR: return "The program could not bind.";
    case CG_PROGRAM_NOT_LOADED_ERROR: return "The program must be loaded before this operation may be used.";
    case CG_UNSUPPORTED_GL_EXTENSION_ERROR: return "An unsupported GL extension was required to perform this operation.";
    case CG_INVALID_VALUE_TYPE_ERROR: return "An unknown value type was assigned to a parameter.";
    case CG_NOT_MATRIX_PARAM_ERROR: return "The parameter is not of matrix type.";
    case CG_INVALID_ENUMERANT_ERROR: return "The enumerant parameter has an invalid value.";
    case CG_NOT_4x4_MATRIX_ERROR: return "The parameter must be a 4x4 matrix type.";
    case CG_FILE_READ_ERROR: return "The file could not be read.";
    case CG_FILE_WRITE_ERROR: return "The file could not be written.";
    case CG_MEMORY_ALLOC_ERROR: return "Memory allocation failed.";
    case CG_INVALID_CONTEXT_HANDLE_ERROR: return "Invalid context handle.";
    case CG_INVALID_PROGRAM_HANDLE_ERROR: return "Invalid program handle.";
    case CG_INVALID_PARAM_HANDLE_ERROR: return "Invalid parameter handle.";
    case CG_UNKNOWN_PROFILE_ERROR: return "The specified profile is unknown.";
    case CG_VAR_ARG_ERROR: return "The variable arguments were specified incorrectly.";
    case CG_INVALID_DIMENSION_ERROR: return "The dimension value is invalid.";
    case CG_ARRAY_PARAM_ERROR: return "The parameter must be an array.";
    case CG_OUT_OF_ARRAY_BOUNDS_ERROR: return "Index into the array is out of bounds.";
    case CG_NOT_SAMPLER_PARAM_ERROR: return "The parameter is not a sampler.";
    case CG_INVALID_POINTER_ERROR: return "An invalid pointer was passed.";
    case CG_NULL_ERROR: return "A null value was passed where one is not allowed.";
    case CG_PARAMETER_IS_NOT_SHARED_ERROR: return "The parameter must be a shared parameter.";
    case CG_PARAMETERS_DO_NOT_MATCH_ERROR: return "The parameters do not match.";
    case CG_INVALID_PARAMETER_TYPE_ERROR: return "The parameter type is invalid.";
    case CG_NON_NUMERIC_PARAMETER_ERROR: return "The parameter is not numeric.";
    case CG_ARRAY_SIZE_MISMATCH_ERROR: return "The array sizes do not match.";
    case CG_CANNOT_SET_NON_UNIFORM_PARAMETER_ERROR: return "Only uniform parameters can be set.";
    case CG_NOT_ENOUGH_DATA_ERROR: return "Not enough data was provided.";
    case CG_PROGRAM_DOMAINS_ERROR: return "The programs cannot be combined, or a domain program cannot be used alone.";
    case CG_BUFFER_INDEX_OUT_OF_RANGE_ERROR: return "The buffer index or range is out of bounds.";
    case CG_INVALID_BUFFER_HANDLE_ERROR: return "Invalid buffer handle.";
    case CG_BUFFER_ALREADY_MAPPED_ERROR: return "The buffer is mapped.";
    case CG_BUFFER_UPDATE_NOT_ALLOWED_ERROR: return "The buffer cannot be updated.";
    }
    return "Unknown error.";
}

const char* cgGetLastErrorString(CGerror* error) {
    CGerror e = cgGetError();
    if (error) *error = e;
    return cgGetErrorString(e);
}

void cgSetErrorCallback(CGerrorCallbackFunc func) { g_callback = func; }

void cgSetErrorHandler(CGerrorHandlerFunc func, void* data) {
    g_handler = func;
    g_handlerData = data;
}

CGerrorHandlerFunc cgGetErrorHandler(void** data) {
    if (data) *data = g_handlerData;
    return g_handler;
}

CGerrorCallbackFunc cgGetErrorCallback(void) { return g_callback; }

}  // extern "C"

namespace {

// A type's base scalar, its class and its sizes, from the numbering of CGtype.
bool numericType(CGtype t, CGtype& base, int& rows, int& cols) {
    const int starts[] = {CG_FLOAT, CG_HALF, CG_FIXED, CG_INT, CG_BOOL};
    for (int s : starts) {
        int off = static_cast<int>(t) - s;
        if (off < 0 || off >= 13) continue;
        base = static_cast<CGtype>(s);
        rows = off < 4 ? 1 : (off - 4) / 3 + 2;
        cols = off < 4 ? off + 1 : (off - 4) % 3 + 2;
        return true;
    }
    return false;
}

template <typename T>
int defaultValues(CGparameter p, int n, T* v, bool columnMajor) {
    if (!checkParam(p)) return 0;
    if (!v || n < 0) {
        raiseError(CG_INVALID_POINTER_ERROR, p->context);
        return 0;
    }
    const std::vector<float>& d = p->info->defaultValue;
    int count = std::min(n, static_cast<int>(d.size()));
    for (int i = 0; i < count; ++i) {
        size_t k = orderIndex(p, static_cast<size_t>(i), columnMajor);
        v[i] = static_cast<T>(k < d.size() ? d[k] : 0.0f);
    }
    return count;
}

}  // namespace

extern "C" {

void cgSetLastListing(CGhandle handle, const char* listing) {
    CgContextRec* ctx = nullptr;
    if (liveContext(static_cast<CGcontext>(handle))) ctx = static_cast<CGcontext>(handle);
    else if (liveProgram(static_cast<CGprogram>(handle))) ctx = static_cast<CGprogram>(handle)->context;
    if (!ctx) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    ctx->listing = listing ? listing : "";
}

void cgSetAutoCompile(CGcontext context, CGenum autoCompileMode) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    if (autoCompileMode != CG_COMPILE_MANUAL && autoCompileMode != CG_COMPILE_IMMEDIATE &&
        autoCompileMode != CG_COMPILE_LAZY) {
        raiseError(CG_INVALID_ENUMERANT_ERROR, context);
        return;
    }
    context->autoCompile = autoCompileMode;
}

CGenum cgGetAutoCompile(CGcontext context) {
    if (!liveContext(context)) {
        raiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return CG_UNKNOWN;
    }
    return context->autoCompile;
}

const char* cgGetString(CGenum sname) {
    if (sname == CG_VERSION) return "3.1.0 (Vorn, GLSL)";
    raiseError(CG_INVALID_ENUMERANT_ERROR);
    return nullptr;
}

const char* const* cgGetProgramOptions(CGprogram program) {
    if (!checkProgram(program)) return nullptr;
    program->optionList.clear();
    for (const std::string& o : program->options) program->optionList.push_back(o.c_str());
    program->optionList.push_back(nullptr);
    return program->optionList.data();
}

CGparameter cgGetNamedProgramParameter(CGprogram program, CGenum nameSpace, const char* name) {
    CGparameter p = cgGetNamedParameter(program, name);
    if (!p || nameSpace != CG_GLOBAL) return p;
    CgParameterRec* root = p;
    while (root->parent) root = root->parent;
    return root->info->global ? p : nullptr;
}

CGbool cgIsParameterUsed(CGparameter param, CGhandle) { return cgIsParameterReferenced(param); }

CGbool cgIsParameterGlobal(CGparameter param) {
    if (!checkParam(param)) return CG_FALSE;
    return param->info->global ? CG_TRUE : CG_FALSE;
}

int cgGetParameterIndex(CGparameter param) {
    if (!checkParam(param)) return -1;
    if (!param->parent || !param->parent->info->type.isArray()) return -1;
    const auto& kids = param->parent->children;
    return static_cast<int>(std::find(kids.begin(), kids.end(), param) - kids.begin());
}

int cgGetParameterOrdinalNumber(CGparameter param) {
    if (!checkParam(param)) return 0;
    if (param->parent) {
        const auto& kids = param->parent->children;
        return static_cast<int>(std::find(kids.begin(), kids.end(), param) - kids.begin());
    }
    CgProgramRec* owner = listOwner(param);
    if (!owner) return 0;
    auto it = std::find(owner->top.begin(), owner->top.end(), param);
    return it == owner->top.end() ? 0 : static_cast<int>(it - owner->top.begin());
}

CGtype cgGetParameterBaseType(CGparameter param) {
    if (!checkParam(param)) return CG_UNKNOWN_TYPE;
    const Type& t = param->info->type;
    return cgGetTypeBase(cgTypeOf(t.isArray() ? t.element() : t));
}

CGtype cgGetTypeBase(CGtype type) {
    CGtype base;
    int rows, cols;
    return numericType(type, base, rows, cols) ? base : type;
}

CGparameterclass cgGetTypeClass(CGtype type) {
    CGtype base;
    int rows, cols;
    if (numericType(type, base, rows, cols))
        return rows > 1 ? CG_PARAMETERCLASS_MATRIX : cols > 1 ? CG_PARAMETERCLASS_VECTOR : CG_PARAMETERCLASS_SCALAR;
    switch (type) {
    case CG_STRUCT: return CG_PARAMETERCLASS_STRUCT;
    case CG_ARRAY: return CG_PARAMETERCLASS_ARRAY;
    case CG_STRING: return CG_PARAMETERCLASS_OBJECT;
    case CG_SAMPLER: case CG_SAMPLER1D: case CG_SAMPLER2D: case CG_SAMPLER3D: case CG_SAMPLERCUBE:
    case CG_SAMPLERRECT: case CG_SAMPLER1DARRAY: case CG_SAMPLER2DARRAY:
        return CG_PARAMETERCLASS_SAMPLER;
    default: return CG_PARAMETERCLASS_UNKNOWN;
    }
}

CGbool cgGetTypeSizes(CGtype type, int* nrows, int* ncols) {
    CGtype base;
    int rows = 0, cols = 0;
    bool numeric = numericType(type, base, rows, cols);
    if (nrows) *nrows = numeric ? rows : 0;
    if (ncols) *ncols = numeric ? cols : 0;
    return numeric && rows > 1 ? CG_TRUE : CG_FALSE;
}

void cgGetMatrixSize(CGtype type, int* nrows, int* ncols) {
    int rows = 0, cols = 0;
    if (!cgGetTypeSizes(type, &rows, &cols)) rows = cols = 0;
    if (nrows) *nrows = rows;
    if (ncols) *ncols = cols;
}

int cgGetParameterDefaultValuefr(CGparameter p, int n, float* v) { return defaultValues(p, n, v, false); }
int cgGetParameterDefaultValuefc(CGparameter p, int n, float* v) { return defaultValues(p, n, v, true); }
int cgGetParameterDefaultValuedr(CGparameter p, int n, double* v) { return defaultValues(p, n, v, false); }
int cgGetParameterDefaultValuedc(CGparameter p, int n, double* v) { return defaultValues(p, n, v, true); }
int cgGetParameterDefaultValueir(CGparameter p, int n, int* v) { return defaultValues(p, n, v, false); }
int cgGetParameterDefaultValueic(CGparameter p, int n, int* v) { return defaultValues(p, n, v, true); }

}  // extern "C"
