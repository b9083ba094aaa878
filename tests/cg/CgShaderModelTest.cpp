// The Direct3D shader-model targets: token streams in the published layout, registers
// of parameters and inputs, and programs a profile cannot hold fail with its name.
#include "CgCompiler.h"

#include <gtest/gtest.h>

#include <VornTest/CgCorpus.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace vorn::cg;

namespace {

// One Direct3D profile: its name as it appears in listings and assembly, the compiler target, the
// stage, and the version token every stream for it must begin with.
struct ProfileCase {
    const char* name;
    Target target;
    Stage stage;
    uint32_t version;
};

// Tests walk this table in order and choose snippets by stage, so a profile added here is
// exercised by every loop over kProfiles.
const ProfileCase kProfiles[] = {
    {"vs_1_1", Target::VS_1_1, Stage::Vertex, 0xFFFE0101}, {"vs_2_0", Target::VS_2_0, Stage::Vertex, 0xFFFE0200},
    {"vs_3_0", Target::VS_3_0, Stage::Vertex, 0xFFFE0300}, {"ps_1_1", Target::PS_1_1, Stage::Fragment, 0xFFFF0101},
    {"ps_1_2", Target::PS_1_2, Stage::Fragment, 0xFFFF0102}, {"ps_1_3", Target::PS_1_3, Stage::Fragment, 0xFFFF0103}, {"ps_2_0", Target::PS_2_0, Stage::Fragment, 0xFFFF0200},
    {"ps_3_0", Target::PS_3_0, Stage::Fragment, 0xFFFF0300},
};

// Linear lookup by target. A target missing from the table falls back to the first entry, so it
// would get vs_1_1's stage, name and version.
const ProfileCase& profile(Target t) {
    for (const ProfileCase& p : kProfiles)
        if (p.target == t) return p;
    return kProfiles[0];
}

// Takes the stage from the profile table, so callers name only the target. The file name "test.cg"
// is what the limit test expects to find quoted in error listings.
CompileResult compile(const std::string& source, Target target, bool noDeclarations = false) {
    CompileOptions opt;
    opt.target = target;
    opt.stage = profile(target).stage;
    opt.noDeclarations = noDeclarations;
    return compileCg(source, "test.cg", opt);
}

// Walks the stream as a device would; returns what is wrong with it, or "".
std::string malformed(const std::vector<uint32_t>& t, uint32_t version) {
    // An empty stream fails here as well as one whose first token differs from the profile's
    // version token.
    if (t.empty() || t[0] != version) return "wrong version token";
    // Bits 8-15 of the version hold the major version: 0xFFFE0200 gives 2, so lengths are checked,
    // while 0xFFFE0101 gives 1, so every length field must be zero.
    bool sm2 = ((version >> 8) & 0xFF) >= 2;
    size_t i = 1;
    while (i < t.size()) {
        uint32_t in = t[i];
        // The end token must be the very last token; anything after it is an error rather than
        // being ignored.
        if (in == 0x0000FFFF) return i + 1 == t.size() ? "" : "tokens after the end token";
        // Instruction tokens never have bit 31 set and parameter tokens always do, which is how
        // parameters are counted below.
        if (in & 0x80000000u) return "parameter token where an instruction was expected at " + std::to_string(i);
        uint32_t op = in & 0xFFFF;
        uint32_t length = (in >> 24) & 0xF;
        // Parameters are the run of following tokens with bit 31 set. For 0x02000001 followed by
        // 0xC00F0000 and 0x90E40000, the run stops at 0x0000FFFF and gives 2, matching its length
        // field of 2.
        size_t params = 0;
        // The four values are raw data whose top bit belongs to the value, so they cannot be
        // counted by bit 31 and the count is fixed at five.
        if (op == 0x51) {  // def: register and four values
            params = 5;
        } else {
            while (i + 1 + params < t.size() && (t[i + 1 + params] & 0x80000000u)) ++params;
        }
        // From shader model 2 on, the length in bits 24-27 must equal the counted parameters; a
        // mismatch reports both numbers and the token index.
        if (sm2 && length != params) return "instruction length " + std::to_string(length) + " for " + std::to_string(params) + " parameter tokens at " + std::to_string(i);
        if (!sm2 && length != 0) return "a length in a version 1 stream";
        // Opcode 0x51, opcode 0x1F (dcl in the expected streams below) and opcode 0 may stand
        // alone; any other instruction needs at least one parameter token.
        if (op != 0x51 && op != 0x1F && params == 0 && op != 0) return "instruction without parameters";
        // Steps over the instruction and its parameters. Running out of tokens without meeting an
        // end token falls through to "no end token".
        i += 1 + params;
    }
    return "no end token";
}

// A file that cannot be opened gives an empty string, which the corpus reader below treats as not
// found.
std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Returned names are joined to the VORN_CG_CORPUS directory with a slash before they are read.
std::vector<std::string> corpusFiles() { return VornTest::CgCorpusFiles(VORN_CG_CORPUS); }

// Serves both the vs_2_0 and vs_1_1 encoding checks and is the first vertex snippet.
const char* const kPassThrough = "float4 main(float4 p : POSITION) : POSITION { return p; }\n";
const char* const kTextured =
    "float4 main(float2 uv : TEXCOORD0, uniform sampler2D s) : COLOR { return tex2D(s, uv); }\n";

}  // namespace

// Expected tokens written out from the published layout: instruction token (opcode,
// length in bits 24-27 from shader model 2), destination (bit 31, type in bits 28-30
// and 11-12, write mask in 16-19), source (swizzle in 16-23, modifier in 24-27).
TEST(ShaderModelEncoding, PassThroughVertexShaderTokens) {
    CompileResult r = compile(kPassThrough, Target::VS_2_0);
    ASSERT_TRUE(r.ok) << r.listing;
    std::vector<uint32_t> want = {
        0xFFFE0200,                          // vs_2_0
        0x0200001F, 0x80000000, 0x900F0000,  // dcl_position v0
        0x02000001, 0xC00F0000, 0x90E40000,  // mov oPos, v0
        0x0000FFFF,
    };
    // Printing the assembly on a mismatch shows which instruction diverged from the hand-written
    // tokens.
    EXPECT_EQ(r.bytecode, want) << r.assembly;
    // The only input is the position, at usage 0 in register v0, matching the dcl_position v0
    // token.
    ASSERT_EQ(r.inputs.size(), 1u);
    EXPECT_EQ(r.inputs[0].usage, 0);
    EXPECT_EQ(r.inputs[0].reg, 0);

    // version 1: no instruction lengths; Direct3D 8's streams have no dcl at all
    r = compile(kPassThrough, Target::VS_1_1);
    ASSERT_TRUE(r.ok) << r.listing;
    // Same tokens as vs_2_0 except the version and the zero length fields: 0x0200001F becomes
    // 0x0000001F and 0x02000001 becomes 0x00000001.
    EXPECT_EQ(r.bytecode, (std::vector<uint32_t>{0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000001,
                                                 0xC00F0000, 0x90E40000, 0x0000FFFF}));
    // With noDeclarations the dcl instruction and its two parameters drop out, leaving only mov
    // and the end token.
    r = compile(kPassThrough, Target::VS_1_1, true);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_EQ(r.bytecode, (std::vector<uint32_t>{0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}));
}

TEST(ShaderModelEncoding, TextureLookupPixelShaderTokens) {
    CompileResult r = compile(kTextured, Target::PS_2_0);
    ASSERT_TRUE(r.ok) << r.listing;
    // texld has three parameters, hence length 3 in 0x03000042. The sampler appears both as the
    // destination of dcl_2d and as a texld source.
    std::vector<uint32_t> want = {
        0xFFFF0200,                          // ps_2_0
        0x0200001F, 0x80000000, 0xB00F0000,  // dcl t0
        0x0200001F, 0x90000000, 0xA00F0800,  // dcl_2d s0
        0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,  // texld r0, t0, s0
        0x02000001, 0x800F0800, 0x80E40000,  // mov oC0, r0
        0x0000FFFF,
    };
    EXPECT_EQ(r.bytecode, want) << r.assembly;
    // The text assembly must agree with the tokens, not just the bytecode.
    EXPECT_NE(r.assembly.find("texld r0, t0, s0"), std::string::npos) << r.assembly;
    EXPECT_NE(r.assembly.find("dcl_2d s0"), std::string::npos) << r.assembly;
}

TEST(ShaderModelEncoding, RelativeConstantAddressing) {
    const char* src =
        "uniform float4 table[8];\n"
        "float4 main(float4 p : POSITION, float4 i : BLENDINDICES, out float4 c : COLOR0) : POSITION {\n"
        "  c = table[i.x]; return p; }\n";
    // Indexing a uniform array with an input component forces a0.x-relative constant addressing on
    // both vertex profiles.
    for (Target t : {Target::VS_1_1, Target::VS_2_0}) {
        CompileResult r = compile(src, t);
        ASSERT_TRUE(r.ok) << r.listing;
        // c[a0.x + 0]: relative bit 13; shader model 2 adds the a0.x token after it
        auto at = std::find(r.bytecode.begin(), r.bytecode.end(), 0xA0E42000u);
        // The search finds the first token equal to the relative constant source; if there is
        // none, the assert stops this profile.
        ASSERT_NE(at, r.bytecode.end()) << r.assembly;
        // On vs_2_0 the next token must be the address token 0xB0000000 and a0.x is loaded with
        // mova. On vs_1_1 no such token follows and plain mov loads it.
        if (t == Target::VS_2_0) {
            ASSERT_NE(at + 1, r.bytecode.end());
            EXPECT_EQ(*(at + 1), 0xB0000000u);
            EXPECT_NE(r.assembly.find("mova a0.x"), std::string::npos) << r.assembly;
        } else {
            ASSERT_NE(at + 1, r.bytecode.end());
            EXPECT_NE(*(at + 1), 0xB0000000u);
            EXPECT_NE(r.assembly.find("mov a0.x"), std::string::npos) << r.assembly;
        }
        // Besides the relative source, the whole stream must pass the structural walk.
        EXPECT_EQ(malformed(r.bytecode, profile(t).version), "") << r.assembly;
    }
}

// Snippets of the corpus's kind compile for every profile of their stage, into
// well-formed streams.
TEST(ShaderModelPrograms, SnippetsCompileToWellFormedStreams) {
    // Vertex snippets with loops, branches, selects, a user function with an out parameter, and
    // intrinsics such as normalize, pow and lerp.
    const char* const vertex[] = {
        kPassThrough,
        "float4 main(float4 p : POSITION, float3 n : NORMAL, uniform float4x4 mvp, uniform float3 L,\n"
        "  out float4 c : COLOR0) : POSITION { c = float4(max(dot(normalize(n), L), 0).xxx, 1);\n"
        "  return mul(mvp, p); }\n",
        "float4 main(float4 p : POSITION, uniform float k, out float4 c : COLOR0, out float f : FOG) : POSITION {\n"
        "  float s = 0; for (int i = 0; i < 4; i++) { if (k > i) s += sin(k * i); else s -= 0.5; }\n"
        "  c = k > 0 ? float4(s, 0, 0, 1) : float4(0, s, 0, 1); f = frac(s); return p * k; }\n",
        "float3 f(float3 v, out float w) { w = length(v); return v * 2; }\n"
        "float4 main(float4 p : POSITION, float4 t : TEXCOORD0, out float4 o : TEXCOORD1) : POSITION {\n"
        "  float w; o.xyz = f(p.xyz, w); o.w = pow(abs(w), 2.5) + lerp(1, 2, t.x); return p; }\n",
    };
    const char* const fragment[] = {
        "float4 main(float4 c : COLOR0) : COLOR { return c * 0.5; }\n",
        "float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D s) : COLOR {\n"
        "  return tex2D(s, uv) * c; }\n",
        "float4 main(float3 n : TEXCOORD0, float3 l : TEXCOORD1, uniform float4 k) : COLOR {\n"
        "  float d = saturate(dot(normalize(n), normalize(l))); if (d < 0.1) discard;\n"
        "  return d > 0.5 ? k : k * d; }\n",
    };
    // Each profile gets the snippet set of its own stage.
    for (const ProfileCase& p : kProfiles) {
        bool v = p.stage == Stage::Vertex;
        std::vector<const char*> set = v ? std::vector<const char*>(std::begin(vertex), std::end(vertex))
                                         : std::vector<const char*>(std::begin(fragment), std::end(fragment));
        for (const char* src : set) {
            CompileResult r = compile(src, p.target);
            // For ps_1_1 to ps_1_3, a failure is accepted if its listing names the profile. A
            // program that does compile is still checked below like any other.
            if (p.target == Target::PS_1_1 || p.target == Target::PS_1_2 || p.target == Target::PS_1_3) {
                // the Direct3D 8 pixel profiles hold few programs; those they cannot hold say so
                if (!r.ok) {
                    EXPECT_NE(r.listing.find(p.name), std::string::npos) << r.listing;
                    continue;
                }
            }
            ASSERT_TRUE(r.ok) << p.name << "\n" << src << r.listing;
            // Direct3D targets produce no GLSL text.
            EXPECT_TRUE(r.glsl.empty());
            EXPECT_EQ(malformed(r.bytecode, p.version), "") << p.name << "\n" << r.assembly;
            // The first mention of the profile must start a line. If the assembly begins with
            // "ps_2_0", find gives 0 and the newline search gives npos, which wraps to 0 when one
            // is added, so the two still match.
            EXPECT_EQ(r.assembly.find(p.name), r.assembly.find('\n' + std::string(p.name)) + 1) << r.assembly;
        }
    }
}

TEST(ShaderModelPrograms, ParameterRegisters) {
    const char* src =
        "struct L { float3 dir; float4 color; };\n"
        "uniform L lights[2];\n"
        "uniform float4 unused;\n"
        "float4 main(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0,\n"
        "  uniform float4x4 mvp, uniform float3x4 bone, uniform float4x3 m43,\n"
        "  out float4 c : COLOR0) : POSITION {\n"
        "  c = lights[0].color * dot(n, lights[1].dir) + float4(mul(m43, n.xyz).xyz, uv.x);\n"
        "  return mul(mvp, float4(mul(bone, p), 1)); }\n";
    CompileResult r = compile(src, Target::VS_2_0);
    ASSERT_TRUE(r.ok) << r.listing;
    // Depth-first search over top-level parameters and their nested children, matching full paths
    // such as "lights[1].dir"; returns nullptr when nothing matches.
    auto find = [&](const std::string& path) -> const ParamInfo* {
        std::vector<const ParamInfo*> stack;
        for (const ParamInfo& p : r.params) stack.push_back(&p);
        while (!stack.empty()) {
            const ParamInfo* p = stack.back();
            stack.pop_back();
            if (p->path == path) return p;
            for (const ParamInfo& c : p->children) stack.push_back(&c);
        }
        return nullptr;
    };
    const ParamInfo* mvp = find("mvp");
    const ParamInfo* bone = find("bone");
    const ParamInfo* m43 = find("m43");
    const ParamInfo* lights = find("lights");
    const ParamInfo* l1dir = find("lights[1].dir");
    const ParamInfo* unused = find("unused");
    const ParamInfo* uv = find("uv");
    ASSERT_TRUE(mvp && bone && m43 && lights && l1dir && unused && uv);
    EXPECT_EQ(mvp->registerSet, RegisterSet::Float);
    EXPECT_EQ(mvp->registerCount, 4);  // a register per row
    // float3x4 has three rows, so three registers; float4x3 has four rows, so four.
    EXPECT_EQ(bone->registerCount, 3);
    EXPECT_EQ(m43->registerCount, 4);
    EXPECT_EQ(lights->registerCount, 4);  // two registers per element
    // Element 0 takes two registers, so element 1 starts two past the array's first register, and
    // dir is its first member.
    EXPECT_EQ(l1dir->registerIndex, lights->registerIndex + 2);
    // A uniform the program never reads gets index -1 rather than a register.
    EXPECT_EQ(unused->registerIndex, -1);
    // uv is a varying input, so it lives in the input set, not among the float constants.
    EXPECT_EQ(uv->registerSet, RegisterSet::Input);
    // no two parameters share a register
    std::vector<int> taken;
    // Expands each parameter into every register it covers; for mvp at c0 that is 0 to 3. After
    // sorting, adjacent_find catches any register claimed twice.
    for (const ParamInfo* p : {mvp, bone, m43, lights})
        for (int k = 0; k < p->registerCount; ++k) taken.push_back(p->registerIndex + k);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
    // the mvp rows are what oPos is made of
    EXPECT_NE(r.assembly.find("dp4 oPos.x, c" + std::to_string(mvp->registerIndex)), std::string::npos) << r.assembly;

    // samplers: an explicit unit is kept, the others take the first free stage
    CompileResult s = compile("float4 main(float2 uv : TEXCOORD0, uniform sampler2D a : TEXUNIT0,\n"
                              "  uniform samplerCUBE b, uniform sampler2D c : register(s1)) : COLOR {\n"
                              "  return tex2D(a, uv) + texCUBE(b, uv.xyy) + tex2D(c, uv); }\n",
                              Target::PS_2_0);
    ASSERT_TRUE(s.ok) << s.listing;
    // Parameters come in declaration order: uv, a, b, c.
    ASSERT_EQ(s.params.size(), 4u);
    // a keeps unit 0 from TEXUNIT0 and c keeps 1 from register(s1), so b takes stage 2, the first
    // free one, hence dcl_cube s2.
    EXPECT_EQ(s.params[1].registerIndex, 0);
    EXPECT_EQ(s.params[2].registerIndex, 2);
    EXPECT_EQ(s.params[3].registerIndex, 1);
    EXPECT_NE(s.assembly.find("dcl_cube s2"), std::string::npos) << s.assembly;
}

TEST(ShaderModelPrograms, Direct3D8VertexRegistersAreFixedByUsage) {
    const char* src =
        "float4 main(float4 p : POSITION, float4 t1 : TEXCOORD1, float3 tan : TANGENT, float4 c : COLOR1,\n"
        "  out float4 o : TEXCOORD0) : POSITION { o = t1 + c + tan.xyzz; return p; }\n";
    // On vs_1_1, inputs land in registers fixed by usage rather than in declaration order.
    CompileResult r = compile(src, Target::VS_1_1);
    ASSERT_TRUE(r.ok) << r.listing;
    // Returns -1 when no input has that usage and usage index, which fails the comparisons below.
    auto regOf = [&](int usage, int index) {
        for (const ShaderInput& i : r.inputs)
            if (i.usage == usage && i.usageIndex == index) return i.reg;
        return -1;
    };
    EXPECT_EQ(regOf(0, 0), 0);    // position
    EXPECT_EQ(regOf(5, 1), 8);    // texcoord1
    EXPECT_EQ(regOf(10, 1), 6);   // colour 1
    EXPECT_EQ(regOf(6, 0), 15);   // tangent: the highest free register
}

// What a profile cannot hold is an error naming the profile and the limit, never a shader.
TEST(ShaderModelPrograms, LimitsFailWithTheProfileNamed) {
    struct Case {
        Target target;
        const char* source;
        const char* message;
    } cases[] = {
        {Target::PS_2_0,
         "float4 main(float4 c : COLOR0) : COLOR { float4 x = c; for (int i = 0; i < 6; i++) x = sin(x) * c; return x; }\n",
         "arithmetic instruction slots"},
        {Target::VS_1_1,
         "float4 main(float4 p : POSITION) : POSITION { float4 x = p; for (int i = 0; i < 140; i++) x = x * p + p.yzwx; return x; }\n",
         "instruction slots"},
        {Target::PS_2_0, "uniform float4 k[40];\nfloat4 main(float4 c : COLOR0) : COLOR { float4 s = 0; for (int i = 0; i < 40; i++) s += k[i]; return s * c; }\n",
         "constant registers"},
        {Target::VS_2_0,
         "float4 main(float4 p : POSITION, uniform float n) : POSITION { float4 x = p; for (int i = 0; i < n; i++) x *= p; return x; }\n",
         "not known at compile time"},
        {Target::VS_2_0, "float4 main(float4 p : POSITION) : POSITION { return mul(glstate.matrix.mvp, p); }\n",
         "OpenGL state"},
        {Target::PS_2_0, "float4 main(float4 c : COLOR0) : COLOR { return ddx(c); }\n", "ps_3_0"},
        {Target::VS_2_0, "uniform sampler2D s;\nfloat4 main(float4 p : POSITION) : POSITION { return tex2Dlod(s, p); }\n",
         "shader model 3"},
    };
    // Each case must fail with no bytecode and a listing that names the profile, the limit, and a
    // location starting with the file name passed by compile.
    for (const Case& c : cases) {
        CompileResult r = compile(c.source, c.target);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_TRUE(r.bytecode.empty());
        EXPECT_NE(r.listing.find(profile(c.target).name), std::string::npos) << r.listing;
        EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing;
        EXPECT_NE(r.listing.find("test.cg("), std::string::npos) << r.listing;
    }
    // the same too-long pixel program fits shader model 3
    EXPECT_TRUE(compile(cases[0].source, Target::PS_3_0).ok);
}

// Advances one character past each hit, so overlapping occurrences are counted too.
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Reads the integer after "approximately ", whose 14 characters are skipped; for "approximately 6"
// it returns 6, and it returns -1 when the phrase is absent.
int slotsUsed(const std::string& assembly) {
    size_t at = assembly.find("approximately ");
    return at == std::string::npos ? -1 : std::atoi(assembly.c_str() + at + 14);
}

// A select on a comparison tests the compared values once (cmp on shader model 2,
// cnd on r0.a in Direct3D 8's pixel profiles), and values share registers lane by
// lane, so small programs fit the pixel profiles of Direct3D 8.
TEST(ShaderModelPrograms, SelectsOnComparisonsAreTight) {
    const char* banded =
        "float4 main(float4 color : COLOR0, uniform float4 tint, uniform float3 bands) : COLOR {\n"
        "  float3 c = color.rgb * tint.rgb; float luma = dot(c, bands);\n"
        "  return float4(luma > 0.45 ? c : c * 0.5, 1); }\n";
    const char* notLess =
        "float4 main(float4 p : POSITION, uniform float4 k, out float4 c : COLOR0) : POSITION {\n"
        "  c = !(p.x < k.x) ? k : p; return p; }\n";
    struct Case {
        const char* source;
        Target target;
        int maxSlots;
        const char* has;     // the instruction the select becomes
        const char* hasNot;  // what a materialised 0/1 would have needed
    } cases[] = {
        {banded, Target::PS_1_1, 6, "cnd r0.xyz, r0.w", "cmp"},
        {banded, Target::PS_1_2, 6, "cnd r0.xyz, r0.w", "cmp"},
        {banded, Target::PS_1_3, 6, "cnd r0.xyz, r0.w", "cmp"},
        {banded, Target::PS_2_0, 7, "cmp", "lrp"},
        {banded, Target::PS_3_0, 7, "cmp", "lrp"},
        {notLess, Target::VS_1_1, 4, "sge", "slt"},
        {notLess, Target::VS_2_0, 4, "sge", "slt"},
    };
    // Each case checks the slot budget, that the expected instruction is present and the rejected
    // one absent, and that the stream is well formed.
    for (const Case& c : cases) {
        CompileResult r = compile(c.source, c.target);
        ASSERT_TRUE(r.ok) << c.source << r.listing;
        EXPECT_LE(slotsUsed(r.assembly), c.maxSlots) << r.assembly;
        EXPECT_NE(r.assembly.find(c.has), std::string::npos) << r.assembly;
        EXPECT_EQ(r.assembly.find(c.hasNot), std::string::npos) << r.assembly;
        EXPECT_EQ(malformed(r.bytecode, profile(c.target).version), "") << r.assembly;
    }
    // shader model 2: the comparison is one cmp on the difference, nothing materialised
    EXPECT_EQ(countOf(compile(banded, Target::PS_2_0).assembly, "cmp"), 1);
}

// ps_1_2 and ps_1_3: cmp never writes a register it reads, and a fourth cmp is refused.
TEST(ShaderModelPrograms, Direct3D8CompareRules) {
    CompileResult r = compile("float4 main(float4 c : COLOR0, float4 d : COLOR1) : COLOR {\n"
                              "  float4 m = c >= d; return m * c + d; }\n",
                              Target::PS_1_3);
    ASSERT_TRUE(r.ok) << r.listing;
    std::istringstream lines(r.assembly);
    int cmps = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only lines starting with "cmp " are examined; other instructions may reuse registers
        // freely.
        if (line.compare(0, 4, "cmp ") != 0) continue;
        ++cmps;
        // The two characters after "cmp " name the destination, such as "r1". Searching from index
        // 6 covers the write mask and every source, so a source reading the destination register
        // fails the check.
        std::string dst = line.substr(4, 2);
        EXPECT_EQ(line.find(dst, 6), std::string::npos) << r.assembly;
    }
    // Without at least one cmp, the loop above would check nothing.
    EXPECT_GT(cmps, 0) << r.assembly;
    // Four comparisons in one ps_1_3 program must be refused, with the profile named in the
    // listing.
    CompileResult many = compile("float4 main(float4 c : COLOR0, float4 d : COLOR1) : COLOR {\n"
                                 "  return (c >= d) * 0.25 + (d >= c) * 0.25 + (c >= 0.5) * 0.25 + (d >= 0.5) * 0.25; }\n",
                                 Target::PS_1_3);
    EXPECT_FALSE(many.ok);
    EXPECT_NE(many.listing.find("ps_1_3"), std::string::npos) << many.listing;
}

// Every corpus program either compiles into a well-formed stream or fails naming
// the profile; the table of which is which lives in docs/cg.md.
TEST(ShaderModelPrograms, CorpusCompilesOrFailsCleanly) {
    std::vector<std::string> files = corpusFiles();
    ASSERT_FALSE(files.empty());
    int compiled = 0;
    for (const std::string& name : files) {
        std::string source = readText(std::string(VORN_CG_CORPUS) + "/" + name);
        // A file counts as fragment code only if it begins with "// profile: glslf"; every other
        // file is tried on the vertex profiles.
        bool fragment = source.find("// profile: glslf") == 0;
        for (const ProfileCase& p : kProfiles) {
            if ((p.stage == Stage::Fragment) != fragment) continue;
            CompileOptions opt;
            opt.stage = p.stage;
            opt.target = p.target;
            // Loads files by path for the compiler; an empty or unreadable file returns false.
            opt.reader = [](const std::string& path, std::string& out) {
                out = readText(path);
                return !out.empty();
            };
            CompileResult r = compileCg(source, name, opt);
            if (r.ok) {
                ++compiled;
                EXPECT_EQ(malformed(r.bytecode, p.version), "") << name << " " << p.name << "\n" << r.assembly;
            } else {
                EXPECT_NE(r.listing.find(p.name), std::string::npos) << name << " " << p.name << "\n" << r.listing;
            }
        }
    }
    // Requires more successful compiles than there are files, so on average each file must compile
    // for more than one profile.
    EXPECT_GT(compiled, static_cast<int>(files.size()));
}
