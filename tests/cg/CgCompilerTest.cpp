// What the compiler tells the layers about a program: parameters, names, semantics,
// bindings and defaults. (Whether Mesa accepts the GLSL is the corpus test's job.)
#include "CgChecker.h"
#include "CgCompiler.h"

#include <gtest/gtest.h>

using namespace vorn::cg;

namespace {

CompileResult compile(const std::string& src, Stage stage) {
    CompileOptions o;
    o.stage = stage;
    return compileCg(src, "t.cg", o);
}

const ParamInfo* find(const std::vector<ParamInfo>& list, const std::string& path) {
    for (const ParamInfo& p : list) {
        if (p.path == path) return &p;
        if (const ParamInfo* c = find(p.children, path)) return c;
    }
    return nullptr;
}

TEST(CompilerParams, UniformTreeWithGlslNames) {
    CompileResult r = compile(R"(
        struct Light { float3 pos; float4 color[2]; };
        Light lights[2];
        float4x4 mvp;
        static float notAParam = 1;
        const float alsoNot = 2;
        float4 main(float4 p : POSITION, uniform float scale, uniform sampler2D tex) : POSITION
        {
            return mul(mvp, p) * scale * notAParam * alsoNot + lights[1].color[0];
        })",
                              Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.listing;
    // entry parameters first, then globals
    ASSERT_EQ(r.params.size(), 5u);
    EXPECT_EQ(r.params[0].path, "p");
    EXPECT_FALSE(r.params[0].uniform);
    EXPECT_EQ(r.params[0].semantic, "POSITION");
    EXPECT_EQ(r.params[0].glslName, "gl_Vertex");
    EXPECT_EQ(r.params[1].path, "scale");
    EXPECT_TRUE(r.params[1].uniform);
    EXPECT_EQ(r.params[2].path, "tex");
    EXPECT_TRUE(r.params[2].type.isSampler());
    EXPECT_EQ(r.params[3].path, "lights");
    EXPECT_EQ(r.params[4].path, "mvp");
    EXPECT_EQ(find(r.params, "notAParam"), nullptr);
    EXPECT_EQ(find(r.params, "alsoNot"), nullptr);

    const ParamInfo* leaf = find(r.params, "lights[1].color[0]");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->glslName, "vs_lights[1].color[0]");
    EXPECT_TRUE(leaf->type.isVector());
    EXPECT_EQ(leaf->type.cols, 4);
    const ParamInfo* arr = find(r.params, "lights");
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->type.arraySize, 2);
    ASSERT_EQ(arr->children.size(), 2u);
    EXPECT_EQ(arr->children[0].children.size(), 2u);
    for (const char* name : {"scale", "tex", "lights[0].pos", "mvp"}) {
        const ParamInfo* p = find(r.params, name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_NE(r.glsl.find(p->glslName.substr(0, p->glslName.find_first_of(".["))), std::string::npos);
    }
}

TEST(CompilerParams, ReferencedFlagFollowsUse) {
    CompileResult r = compile(R"(
        float4 used;
        float4 unused;
        float4 onlyInDeadCode;
        float4 dead() { return onlyInDeadCode; }
        float4 main() : COLOR { return used; })",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_TRUE(find(r.params, "used")->referenced);
    EXPECT_FALSE(find(r.params, "unused")->referenced);
    EXPECT_FALSE(find(r.params, "onlyInDeadCode")->referenced);
    EXPECT_EQ(r.glsl.find("dead("), std::string::npos) << "unreachable functions are not emitted";
}

TEST(CompilerParams, DefaultValuesAreRowMajor) {
    CompileResult r = compile(R"(
        float3 color = float3(0.25, 0.5, -1);
        float2x2 m = { 1, 2, 3, 4 };
        float4 k = 2;
        float4 main() : COLOR { return float4(color, m[0].y + k.x); })",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_EQ(find(r.params, "color")->defaultValue, (std::vector<float>{0.25f, 0.5f, -1}));
    EXPECT_EQ(find(r.params, "m")->defaultValue, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(find(r.params, "k")->defaultValue, (std::vector<float>{2, 2, 2, 2}));
}

TEST(CompilerParams, VaryingBindingsPerSemantic) {
    struct Case {
        Stage stage;
        const char* decl;
        const char* glsl;
    } cases[] = {
        {Stage::Vertex, "float4 a : POSITION", "gl_Vertex"},
        {Stage::Vertex, "float3 a : NORMAL", "gl_Normal"},
        {Stage::Vertex, "float4 a : COLOR", "gl_Color"},
        {Stage::Vertex, "float4 a : COLOR1", "gl_SecondaryColor"},
        {Stage::Vertex, "float2 a : TEXCOORD5", "gl_MultiTexCoord5"},
        {Stage::Vertex, "float a : FOG", "gl_FogCoord"},
        {Stage::Vertex, "float3 a : TANGENT", "cg_ATTR14"},
        {Stage::Vertex, "float4 a : ATTR3", "cg_ATTR3"},
        {Stage::Vertex, "out float4 a : COLOR0", "gl_FrontColor"},
        {Stage::Vertex, "out float2 a : TEXCOORD2", "gl_TexCoord[2]"},
        {Stage::Vertex, "out float a : PSIZE", "gl_PointSize"},
        {Stage::Vertex, "out float a : FOG", "gl_FogFragCoord"},
        {Stage::Fragment, "float4 a : COLOR0", "gl_Color"},
        {Stage::Fragment, "float4 a : TEXCOORD7", "gl_TexCoord[7]"},
        {Stage::Fragment, "float4 a : WPOS", "gl_FragCoord"},
        {Stage::Fragment, "float4 a : POSITION", "gl_FragCoord"},
        {Stage::Fragment, "out float a : DEPTH", "gl_FragDepth"},
    };
    for (const Case& c : cases) {
        std::string ret = c.stage == Stage::Vertex ? "POSITION" : "COLOR";
        std::string src = "float4 main(" + std::string(c.decl) + ") : " + ret + " { " +
                          (std::string(c.decl).compare(0, 3, "out") == 0 ? "a = 0; " : "") + "return 0; }";
        CompileResult r = compile(src, c.stage);
        ASSERT_TRUE(r.ok) << src << "\n" << r.listing;
        ASSERT_FALSE(r.params.empty()) << src;
        EXPECT_EQ(r.params[0].glslName, c.glsl) << src;
        EXPECT_NE(r.glsl.find(c.glsl), std::string::npos) << src;
    }
}

TEST(CompilerParams, NestedVaryingStructsKeepTheirMembers) {
    CompileResult r = compile(R"(
        struct Surface { float3 normal : NORMAL; float4 color : COLOR0; };
        struct VIn { float4 pos : POSITION; Surface s; };
        struct Inner { float4 color : COLOR0; float2 uv : TEXCOORD1; };
        struct VOut { float4 hpos : POSITION; Inner i; };
        void main(VIn IN, out VOut OUT) { OUT.hpos = IN.pos; OUT.i.color = IN.s.color; OUT.i.uv = IN.s.normal.xy; })",
                              Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.listing;
    struct Case {
        const char* path;
        const char* glsl;
        const char* semantic;
    } cases[] = {
        {"IN.pos", "gl_Vertex", "POSITION"},
        {"IN.s.normal", "gl_Normal", "NORMAL"},
        {"IN.s.color", "gl_Color", "COLOR0"},
        {"OUT.hpos", "gl_Position", "POSITION"},
        {"OUT.i.color", "gl_FrontColor", "COLOR0"},
        {"OUT.i.uv", "gl_TexCoord[1]", "TEXCOORD1"},
    };
    for (const Case& c : cases) {
        const ParamInfo* p = find(r.params, c.path);
        ASSERT_NE(p, nullptr) << c.path;
        EXPECT_EQ(p->glslName, c.glsl) << c.path;
        EXPECT_EQ(p->semantic, c.semantic) << c.path;
    }
    EXPECT_EQ(find(r.params, "IN.s")->children.size(), 2u);
    EXPECT_TRUE(find(r.params, "OUT.i")->isOut);
}

TEST(CompilerParams, SeveralColourOutputsUseFragData) {
    CompileResult r = compile(R"(
        void main(out float4 a : COLOR0, out float4 b : COLOR1) { a = 1; b = 0; })",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_EQ(r.params[0].glslName, "gl_FragData[0]");
    EXPECT_EQ(r.params[1].glslName, "gl_FragData[1]");
    EXPECT_EQ(r.glsl.find("gl_FragColor"), std::string::npos);
}

TEST(CompilerNames, GlslKeywordsAndBuiltinsAreRenamed) {
    CompileResult r = compile(R"(
        float4 texture;
        float4 gl_thing;
        float mix(float a) { return a; }
        float4 main(uniform float4 sample) : COLOR { float4 output = texture + gl_thing + sample; return output * mix(1); })",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    // uniforms carry their stage's prefix, which keeps them clear of GLSL's names too
    EXPECT_EQ(find(r.params, "texture")->glslName, "fs_texture");
    EXPECT_EQ(find(r.params, "gl_thing")->glslName, "fs_gl_thing");
    EXPECT_EQ(find(r.params, "sample")->glslName, "fs_sample");
    EXPECT_NE(r.glsl.find("cg_output"), std::string::npos);
    EXPECT_NE(r.glsl.find("float cg_mix(float a)"), std::string::npos);
}

TEST(CompilerNames, HalfAndFloatOverloadsStayDistinct) {
    CompileResult r = compile(R"(
        float f(float x) { return x; }
        float f(half x) { return x * 2; }
        float4 main() : COLOR { half h = 1; return f(1.0) + f(h); })",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_NE(r.glsl.find("float f(float x)"), std::string::npos) << r.glsl;
    EXPECT_NE(r.glsl.find("float f_1(float x)"), std::string::npos) << r.glsl;
}

TEST(CompilerTyping, ImplicitTruncationCompilesWithAWarning) {
    CompileResult r = compile("float4 main(float4 c : COLOR0) : COLOR {\n  float3 v = c;\n  float3 w = (float3)c;\n"
                              "  return float4(v + w, 1);\n}",
                              Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_NE(r.listing.find("t.cg(2) : warning C7011: implicit truncation from \"float4\" to \"float3\""),
              std::string::npos)
        << r.listing;
    EXPECT_EQ(r.listing.find("t.cg(3)"), std::string::npos) << "an explicit cast is no surprise";
}

TEST(CompilerTyping, ImplicitConversionCosts) {
    Type f = Type::scalar(Base::Float), f3 = Type::vector(Base::Float, 3), f4 = Type::vector(Base::Float, 4);
    Type h4 = Type::vector(Base::Half, 4), i = Type::scalar(Base::Int), m4 = Type::matrix(Base::Float, 4, 4);
    Type m3 = Type::matrix(Base::Float, 3, 3);
    EXPECT_EQ(Checker::conversionCost(f4, f4), 0);
    EXPECT_LT(Checker::conversionCost(h4, f4), Checker::conversionCost(i, f));  // precision change is cheaper than int->float
    EXPECT_GT(Checker::conversionCost(f, f4), 0);                     // scalar promotes
    EXPECT_GT(Checker::conversionCost(f4, f3), 0);                    // vectors truncate
    EXPECT_EQ(Checker::conversionCost(f3, f4), -1);                   // but never widen
    EXPECT_GT(Checker::conversionCost(m4, m3), 0);
    EXPECT_EQ(Checker::conversionCost(m3, m4), -1);
    EXPECT_EQ(Checker::conversionCost(f4, m4), -1);
}

}  // namespace
