// Cg source in, GLSL 1.20 (or Direct3D shader bytecode and its assembly listing) and a
// description of the program's parameters out.
// Used by the runtime (cg.h), the command-line tool, the tests and the fuzzer.
#ifndef VORN_CG_COMPILER_H
#define VORN_CG_COMPILER_H

#include "CgAst.h"
#include "CgPreprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn { namespace cg {

// What the compiler writes: GLSL, or Direct3D shader bytecode of one profile.
enum class Target { Glsl, VS_1_1, VS_2_0, VS_3_0, PS_1_1, PS_1_2, PS_1_3, PS_2_0, PS_3_0 };

struct CompileOptions {
    Stage stage = Stage::Vertex;
    Target target = Target::Glsl;
    // Direct3D 8's vs_1_1 streams carry no dcl instructions (the declaration is
    // the device's); Direct3D 9 needs them.
    bool noDeclarations = false;
    std::string entry = "main";
    std::vector<std::string> defines;  // "NAME" or "NAME=VALUE"
    // Direct3D convention: the program writes clip-space depth in 0..w; the
    // vertex output is remapped to GL's -w..w.
    bool clipDepthZeroToW = false;
    FileReader reader;  // for #include; none means includes fail
    std::vector<std::string> ignoredArgs;  // compiler arguments not understood, warned about
};

// Which Direct3D registers a parameter lives in.
enum class RegisterSet { None, Float, Int, Bool, Sampler, Input };

// One node of the parameter tree. Struct members and array elements are children.
struct ParamInfo {
    std::string name;      // this node's own Cg name ("color", "bones[2]" for an element)
    std::string path;      // full Cg name ("light.color", "bones[2]")
    std::string glslName;  // uniform: full GLSL name; varying: the GLSL built-in it is bound to
    Type type;
    std::string semantic;
    bool uniform = false;
    bool global = false;
    bool isIn = true, isOut = false;
    bool referenced = false;
    std::vector<float> defaultValue;  // row-major, empty when none
    int bufferIndex = -1;   // uniforms with a BUFFER[n] semantic: n
    int bufferOffset = -1;  // and the byte offset in that std140 block
    // Direct3D targets: c registers (one per matrix row or array element), the
    // sampler stage, or the input register; -1 when unreferenced
    RegisterSet registerSet = RegisterSet::None;
    int registerIndex = -1;
    int registerCount = 0;
    std::vector<ParamInfo> children;
};

// A vertex input bound to a generic attribute (TANGENT, ATTR3, ...): the layer
// binds `name` to `index` before linking.
struct AttributeBinding {
    std::string name;
    int index = 0;
};

// A vertex shader input: D3DDECLUSAGE_*, usage index, v register.
struct ShaderInput {
    int usage;
    int usageIndex;
    int reg;
};

struct CompileResult {
    bool ok = false;
    std::string glsl;
    std::string listing;  // "file(line) : error Cnnnn: message" lines, warnings too
    std::vector<ParamInfo> params;  // entry parameters first, then global uniforms
    std::vector<AttributeBinding> attributes;
    std::vector<uint32_t> bytecode;  // Direct3D targets: the token stream
    std::string assembly;            // and its listing
    std::vector<ShaderInput> inputs;
};

// The most parameter nodes (a node per struct member and array element) a
// program may declare: past it the compile fails rather than build them all.
constexpr long long kMaxParameterNodes = 65536;

CompileResult compileCg(const std::string& source, const std::string& fileName, const CompileOptions& options);

}}  // namespace vorn::cg

#endif
