// The core API of cg.h over the compiler.
#include "CgRuntime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

using namespace vorn::cg;

namespace {

std::set<const void*>& liveSet() {
    static std::set<const void*> live;
    return live;
}

CGerror g_lastError = CG_NO_ERROR;
CGerror g_firstError = CG_NO_ERROR;
CGerrorCallbackFunc g_callback = nullptr;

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

CgParameterRec* buildNode(CgProgramRec* prog, const ParamInfo& info, CgParameterRec* parent) {
    auto node = std::make_unique<CgParameterRec>();
    CgParameterRec* raw = node.get();
    raw->program = prog;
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

// Splits compiler arguments: "-DNAME=V" or "-D" "NAME".
std::vector<std::string> definesFrom(const char** args) {
    std::vector<std::string> out;
    if (!args) return out;
    for (int i = 0; args[i] && i < 1024; ++i) {
        std::string a = args[i];
        if (a.compare(0, 2, "-D") == 0) {
            if (a.size() > 2) out.push_back(a.substr(2));
            else if (args[i + 1]) out.push_back(args[++i]);
        }
    }
    return out;
}

CGprogram createProgram(CGcontext ctx, const std::string& source, const std::string& fileName, CGprofile profile,
                        const char* entry, const char** args) {
    CompileOptions options;
    options.stage = isVertexProfile(profile) ? Stage::Vertex : Stage::Fragment;
    options.entry = entry && *entry ? entry : "main";
    options.defines = definesFrom(args);
    options.clipDepthZeroToW = isDirect3DProfile(profile);
    options.reader = [](const std::string& path, std::string& contents) { return readFile(path, contents); };
    auto prog = std::make_unique<CgProgramRec>();
    prog->result = compileCg(source, fileName, options);
    ctx->listing = prog->result.listing;
    if (!prog->result.ok) {
        raiseError(CG_COMPILER_ERROR);
        return nullptr;
    }
    prog->context = ctx;
    prog->profile = profile;
    prog->source = source;
    prog->entry = options.entry;
    prog->fileName = fileName.empty() ? std::string("(source)") : fileName;
    CgProgramRec* raw = prog.release();
    liveSet().insert(raw);
    CgParameterRec* prev = nullptr;
    for (const ParamInfo& p : raw->result.params) {
        CgParameterRec* node = buildNode(raw, p, nullptr);
        raw->top.push_back(node);
        if (prev) prev->next = node;
        prev = node;
    }
    ctx->programs.push_back(raw);
    return raw;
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
        if (p->next) {
            CgParameterRec* n = p->next;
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

void setValues(CGparameter p, const float* v, size_t n) {
    if (!checkParam(p)) return;
    if (!v) {
        raiseError(CG_INVALID_POINTER_ERROR);
        return;
    }
    if (p->values.empty()) {
        raiseError(CG_INVALID_PARAMETER_ERROR);
        return;
    }
    size_t count = std::min(n, p->values.size());
    std::copy(v, v + count, p->values.begin());
    ++p->version;
    if (parameterChanged) parameterChanged(p);
}

}  // namespace

namespace vorn { namespace cg {

void (*parameterChanged)(CgParameterRec* param) = nullptr;

bool liveContext(CGcontext c) { return c && liveSet().count(c); }
bool liveProgram(CGprogram p) { return p && liveSet().count(p); }
bool liveParameter(CGparameter p) { return p && liveSet().count(p); }

void raiseError(CGerror error) {
    g_lastError = error;
    if (g_firstError == CG_NO_ERROR) g_firstError = error;
    if (g_callback) g_callback();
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
    for (CgProgramRec* p : programs) cgDestroyProgram(p);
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
        raiseError(CG_FILE_READ_ERROR);
        return nullptr;
    }
    return createProgram(context, text, programFile, profile, entry, args);
}

void cgDestroyProgram(CGprogram program) {
    if (!checkProgram(program)) return;
    if (program->onDestroy) program->onDestroy(program);
    CgContextRec* ctx = program->context;
    if (liveContext(ctx)) {
        auto& list = ctx->programs;
        list.erase(std::remove(list.begin(), list.end(), program), list.end());
    }
    for (auto& n : program->nodes) liveSet().erase(n.get());
    liveSet().erase(program);
    delete program;
}

CGbool cgIsProgram(CGprogram program) { return liveProgram(program) ? CG_TRUE : CG_FALSE; }

void cgCompileProgram(CGprogram program) { checkProgram(program); }  // compiled at creation

CGbool cgIsProgramCompiled(CGprogram program) { return liveProgram(program) ? CG_TRUE : CG_FALSE; }

const char* cgGetProgramString(CGprogram program, CGenum pname) {
    if (!checkProgram(program)) return nullptr;
    switch (pname) {
    case CG_PROGRAM_SOURCE: return program->source.c_str();
    case CG_PROGRAM_ENTRY: return program->entry.c_str();
    case CG_COMPILED_PROGRAM: return program->result.glsl.c_str();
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
    return current->next;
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

void cgSetMatrixParameterfr(CGparameter param, const float* matrix) {
    if (!checkParam(param)) return;
    if (!param->info->type.isMatrix()) {
        raiseError(CG_NOT_MATRIX_PARAM_ERROR);
        return;
    }
    setValues(param, matrix, param->values.size());
}

void cgSetMatrixParameterfc(CGparameter param, const float* matrix) {
    if (!checkParam(param)) return;
    const Type& t = param->info->type;
    if (!t.isMatrix()) {
        raiseError(CG_NOT_MATRIX_PARAM_ERROR);
        return;
    }
    if (!matrix) {
        raiseError(CG_INVALID_POINTER_ERROR);
        return;
    }
    std::vector<float> rowMajor(static_cast<size_t>(t.rows * t.cols));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) rowMajor[static_cast<size_t>(r * t.cols + c)] = matrix[c * t.rows + r];
    setValues(param, rowMajor.data(), rowMajor.size());
}

int cgGetParameterValuefr(CGparameter param, int n, float* values) {
    if (!checkParam(param)) return 0;
    if (!values || n < 0) {
        raiseError(CG_INVALID_POINTER_ERROR);
        return 0;
    }
    int count = std::min(n, static_cast<int>(param->values.size()));
    std::copy(param->values.begin(), param->values.begin() + count, values);
    return count;
}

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
                       CG_SAMPLER3D, CG_SAMPLERCUBE, CG_SAMPLERRECT};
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
    }
    return "Unknown error.";
}

const char* cgGetLastErrorString(CGerror* error) {
    CGerror e = cgGetError();
    if (error) *error = e;
    return cgGetErrorString(e);
}

void cgSetErrorCallback(CGerrorCallbackFunc func) { g_callback = func; }

CGerrorCallbackFunc cgGetErrorCallback(void) { return g_callback; }

}  // extern "C"
