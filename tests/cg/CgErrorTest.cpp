// Bad programs: no GLSL, and a listing that names the file, the line and the fault.
// Nothing here may crash, hang or abort.
#include "CgCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace vorn::cg;

namespace {

CompileResult compile(const std::string& src, Stage stage = Stage::Fragment, const std::string& entry = "main") {
    CompileOptions o;
    o.stage = stage;
    o.entry = entry;
    return compileCg(src, "prog.cg", o);
}

struct ErrorCase {
    const char* name;
    const char* source;
    int line;
    const char* message;  // part of the first error
    Stage stage;
};

const ErrorCase kCases[] = {
    {"MissingSemicolon", "float4 main() : COLOR {\n  float4 c = 1\n  return c;\n}", 3, "syntax error at token \"return\"",
     Stage::Fragment},
    {"MissingSemicolonAfterStruct", "struct A { float x : TEXCOORD0; }\nfloat4 main(A a) : COLOR { return a.x; }", 2,
     "expected ';' after the definition of struct \"A\"", Stage::Fragment},
    {"UnknownIdentifier", "float4 main() : COLOR {\n  float4 c = 1;\n\n  return c * brightness;\n}", 4,
     "undefined variable \"brightness\"", Stage::Fragment},
    {"WrongArgumentCountUser",
     "float f(float a, float b) { return a + b; }\nfloat4 main() : COLOR {\n  return f(1);\n}", 3,
     "wrong number of arguments to \"f\"", Stage::Fragment},
    {"WrongArgumentCountBuiltin", "float4 main() : COLOR {\n  return dot(float3(1, 2, 3));\n}", 2,
     "wrong number of arguments to \"dot\"", Stage::Fragment},
    {"BadSwizzleLetter", "float4 main() : COLOR {\n  float4 c = 1;\n  return c.xyzq;\n}", 3,
     "invalid swizzle \"xyzq\"", Stage::Fragment},
    {"SwizzleMixesSets", "float4 main() : COLOR {\n  float4 c = 1;\n  return c.xgba;\n}", 3,
     "invalid swizzle \"xgba\"", Stage::Fragment},
    {"SwizzlePastSize", "float4 main() : COLOR {\n  float2 c = 1;\n  return c.xyz.xyzz;\n}", 3,
     "invalid swizzle \"xyz\" on \"float2\"", Stage::Fragment},
    {"BadMatrixSwizzle", "float4 main(uniform float3x3 m) : COLOR {\n  return m._m33;\n}", 2,
     "invalid matrix swizzle \"_m33\"", Stage::Fragment},
    {"RepeatedWriteMask", "float4 main() : COLOR {\n  float4 c = 0;\n  c.xx = float2(1, 2);\n  return c;\n}", 3,
     "assignment needs a modifiable variable", Stage::Fragment},
    {"WideningIsNotImplicit", "float4 main() : COLOR {\n  float3 v = float2(1, 2);\n  return v.xyzz;\n}", 2,
     "cannot convert from \"float2\" to \"float3\"", Stage::Fragment},
    {"UndefinedFunction", "float4 main() : COLOR {\n  return shade(1);\n}", 2, "undefined function \"shade\"",
     Stage::Fragment},
    {"NoOverloadMatches",
     "float f(float3 a) { return a.x; }\nfloat4 main() : COLOR {\n  return f(float2(1, 2));\n}", 3,
     "no overload of \"f\" takes (float2)", Stage::Fragment},
    {"MissingReturnValue", "float f() {\n  return;\n}\nfloat4 main() : COLOR { return f(); }", 2,
     "must return a value", Stage::Fragment},
    {"BreakOutsideLoop", "float4 main() : COLOR {\n  break;\n  return 0;\n}", 2, "break outside a loop", Stage::Fragment},
    {"UnknownMember", "struct S { float a; };\nfloat4 main() : COLOR {\n  S s;\n  return s.b;\n}", 4,
     "\"b\" is not a member of \"S\"", Stage::Fragment},
    {"AssignToUniform", "float4 tint;\nfloat4 main() : COLOR {\n  tint = 1;\n  return tint;\n}", 3,
     "assignment needs a modifiable variable", Stage::Fragment},
    {"Recursion", "float f(float x) { return x > 0 ? f(x - 1) : 0; }\nfloat4 main() : COLOR { return f(2); }", 1,
     "recursive call", Stage::Fragment},
    {"NoEntry", "float4 shade() : COLOR { return 1; }", 1, "entry function \"main\" not found", Stage::Fragment},
    {"VaryingWithoutSemantic", "float4 main(float4 c) : COLOR {\n  return c;\n}", 1,
     "varying \"c\" has no semantic", Stage::Fragment},
    {"OutputSemanticInWrongStage", "float4 main(float4 p : POSITION) : TEXCOORD0 { return p; }", 1,
     "cannot be an output of a fragment program", Stage::Fragment},
    {"UnterminatedComment", "float4 main() : COLOR {\n  /* open\n  return 1;\n}", 2, "unterminated comment",
     Stage::Fragment},
    {"ErrorDirective", "#if 1\n#error not ready\n#endif\nfloat4 main() : COLOR { return 1; }", 2, "#error not ready",
     Stage::Fragment},
    {"MissingEndif", "#ifdef X\nfloat4 main() : COLOR { return 1; }\n", 2, "missing #endif", Stage::Fragment},
    {"UnknownDirective", "#frobnicate\nfloat4 main() : COLOR { return 1; }", 1, "unknown preprocessor directive",
     Stage::Fragment},
    {"BitwiseOperator", "float4 main() : COLOR {\n  float a = 3;\n  return a & 1;\n}", 3,
     "operator '&' needs integer operands", Stage::Fragment},
    {"OutArgumentNotAVariable", "void f(out float x) { x = 1; }\nfloat4 main() : COLOR {\n  f(2.0);\n  return 0;\n}",
     3, "out argument needs a modifiable variable", Stage::Fragment},
    {"DiscardInVertexProgram", "float4 main(float4 p : POSITION) : POSITION {\n  discard;\n  return p;\n}", 2,
     "discard is only available in fragment programs", Stage::Vertex},
    {"DerivativeInVertexProgram", "float4 main(float4 p : POSITION) : POSITION {\n  return ddx(p);\n}", 2,
     "\"ddx\" is only available in fragment programs", Stage::Vertex},
    {"BoolMatrix", "float4 main() : COLOR {\n  bool2x2 m = false;\n  return 0;\n}", 2,
     "bool matrices are not supported", Stage::Fragment},
    {"ConstantIndexOutOfRange", "float4 main() : COLOR {\n  float a[2] = {1, 2};\n  return a[2];\n}", 3,
     "index 2 out of range", Stage::Fragment},
    {"MissingInclude", "#include \"nowhere.cgh\"\nfloat4 main() : COLOR { return 1; }", 1,
     "cannot open include file \"nowhere.cgh\"", Stage::Fragment},
    {"MacroArgumentCount", "#define ADD(a, b) ((a) + (b))\nfloat4 main() : COLOR {\n  return ADD(1);\n}", 3,
     "wrong number of arguments to macro \"ADD\"", Stage::Fragment},
    {"ConstructorComponentCount", "float4 main() : COLOR {\n  return float4(1, 2, 3);\n}", 2,
     "needs 4 components, got 3", Stage::Fragment},
    {"VoidReturnsValue", "void f() {\n  return 1;\n}\nfloat4 main() : COLOR { f(); return 0; }", 2,
     "void function cannot return a value", Stage::Fragment},
    {"Redefinition", "float4 main() : COLOR {\n  float a = 1;\n  float a = 2;\n  return a;\n}", 3,
     "redefinition of \"a\"", Stage::Fragment},
    {"LocalSampler", "struct M { sampler2D s; };\nfloat4 main(uniform M m) : COLOR {\n  M copy = m;\n  return 0;\n}", 3,
     "local variables cannot hold samplers", Stage::Fragment},
    {"UnterminatedGeometryFunction", "float4 main() : COLOR { return 1; }\nLINE f(", 2,
     "unterminated geometry function \"f\"", Stage::Fragment},
    {"MatrixTimesVectorNeedsMul", "float4 main(uniform float4x4 m) : COLOR {\n  float4 v = 1;\n  return m * v;\n}", 3,
     "invalid operands \"float4x4\" and \"float4\"", Stage::Fragment},
};

class ErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, NoProgramAndAListingWithTheRightLine) {
    const ErrorCase& c = GetParam();
    CompileResult r = compile(c.source, c.stage);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.glsl.empty());
    std::string head = "prog.cg(" + std::to_string(c.line) + ") : error C";
    ASSERT_EQ(r.listing.compare(0, head.size(), head), 0) << r.listing;
    std::string first = r.listing.substr(0, r.listing.find('\n'));
    EXPECT_NE(first.find(c.message), std::string::npos) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST(ErrorListing, ReportsSeveralErrorsInOrder) {
    CompileResult r = compile("float4 main() : COLOR {\n  float a = x;\n  float b = y;\n  return a + b;\n}");
    EXPECT_FALSE(r.ok);
    size_t first = r.listing.find("prog.cg(2) : error");
    size_t second = r.listing.find("prog.cg(3) : error");
    EXPECT_NE(first, std::string::npos) << r.listing;
    EXPECT_NE(second, std::string::npos) << r.listing;
    EXPECT_LT(first, second);
}

TEST(ErrorListing, IncludedFileIsNamedInTheListing) {
    std::map<std::string, std::string> files = {{"dir/lib.cgh", "float helper(float x) {\n  return x +;\n}\n"}};
    CompileOptions o;
    o.stage = Stage::Fragment;
    o.reader = [&](const std::string& p, std::string& out) {
        auto it = files.find(p);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    };
    CompileResult r = compileCg("#include \"lib.cgh\"\nfloat4 main() : COLOR { return helper(1); }", "dir/main.cg", o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.listing.compare(0, 19, "dir/lib.cgh(2) : er"), 0) << r.listing;
}

TEST(ErrorListing, CascadeIsCapped) {
    std::string src = "float4 main() : COLOR {\n";
    for (int i = 0; i < 200; ++i) src += "  float v" + std::to_string(i) + " = undefined" + std::to_string(i) + ";\n";
    src += "  return 0;\n}\n";
    CompileResult r = compile(src);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.listing.find("too many errors"), std::string::npos);
    EXPECT_LT(std::count(r.listing.begin(), r.listing.end(), '\n'), 40);
}

// Hostile inputs end in an error, not a crash or a hang.
TEST(ErrorRobustness, HostileInputsFailCleanly) {
    std::vector<std::string> inputs = {
        std::string(100000, '('),
        "float4 main() : COLOR { return " + std::string(5000, '-') + "1; }",
        "float4 main() : COLOR { " + std::string(3000, '{') + " return 1; }",
        "#define A B\n#define B A\nfloat4 main() : COLOR { return A; }",
        "#define X(a) X(a) a\nfloat4 main() : COLOR { return X(1); }",
        // exponential macro growth
        "#define A0 x x\n#define A1 A0 A0\n#define A2 A1 A1\n#define A3 A2 A2\n#define A4 A3 A3\n"
        "#define A5 A4 A4\n#define A6 A5 A5\n#define A7 A6 A6\n#define A8 A7 A7\n#define A9 A8 A8\n"
        "#define B0 A9 A9 A9 A9\n#define B1 B0 B0 B0 B0\n#define B2 B1 B1 B1 B1\n#define B3 B2 B2 B2 B2\n"
        "#define B4 B3 B3 B3 B3\n#define B5 B4 B4 B4 B4\nB5",
        std::string("\0\0\0float4", 9),
        "float4 main() : COLOR { return 1.0.xxxxx; }",
        "#if 1/0\n#endif",
        "#if (((((((((((((((((((((((((((((((((((((((((((1\n#endif",
        "struct S { S s; };",
        "float4 main(uniform float a[0]) : COLOR { return 1; }",
        "float4 main() : COLOR { float a[100000000]; return 1; }",
        "#include \"prog.cg\"\n",
        "\"unterminated",
        "struct S { float4 a[60000]; };\nS s[60000];\nfloat4 main() : COLOR { return s[1].a[2]; }",
        "float4 main() : COLOR { return " + std::string(3000, '(') + "1" + std::string(3000, ')') + "; }",
        [] {
            std::string s = "float4 main() : COLOR { return 1";
            for (int i = 0; i < 200000; ++i) s += "+1";
            return s + "; }";
        }(),
        [] {
            std::string s = "float4 main() : COLOR { float4 v = 1; return v";
            for (int i = 0; i < 100000; ++i) s += ".x";
            return s + "; }";
        }(),
    };
    for (const std::string& in : inputs) {
        CompileResult r = compile(in);
        EXPECT_FALSE(r.ok) << in.substr(0, 80);
        EXPECT_FALSE(r.listing.empty()) << in.substr(0, 80);
    }
}

// Past the bound on parameter nodes each writer reports it once, with its own code.
TEST(ErrorRobustness, TooManyParameterNodesFailOnceInEitherWriter) {
    const std::string src = "uniform float4 a[30000];\nuniform float4 b[30000];\nuniform float4 c[30000];\n"
                            "float4 main() : COLOR { return a[1] + b[2] + c[3]; }";
    const struct {
        Target target;
        const char* error;
    } cases[] = {
        {Target::Glsl, "prog.cg(1) : error C1040: too many uniform parameters\n"},
        {Target::PS_3_0, "prog.cg(1) : error C1041: too many uniform parameters\n"},
    };
    for (const auto& c : cases) {
        CompileOptions o;
        o.stage = Stage::Fragment;
        o.target = c.target;
        CompileResult r = compileCg(src, "prog.cg", o);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.listing.find(c.error), 0u) << r.listing;
        EXPECT_EQ(r.listing.find("too many uniform parameters", 1), r.listing.rfind("too many uniform parameters"))
            << r.listing;
    }
}

TEST(ErrorRobustness, RandomMutationsOfAGoodProgramNeverCrash) {
    const std::string good = R"(
        struct V { float4 p : POSITION; float4 c : COLOR0; float2 t : TEXCOORD0; };
        float4 k[4];
        float f(float x, out float y) { y = x * 2; return sin(x); }
        V main(V IN, uniform float4x4 M, uniform sampler2D s) {
            V o; float y;
            o.p = mul(M, IN.p);
            for (int i = 0; i < 4; i++) o.c += k[i] * f(IN.t.x, y);
            o.t = IN.t.yx * y;
            return o;
        })";
    std::mt19937 rng(1234);
    const char alphabet[] = "(){}[];,.:+-*/%<>=!&|^?~#\"'0123456789xyzwfloat4 \n_";
    for (int i = 0; i < 2000; ++i) {
        std::string s = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t pos = rng() % s.size();
            switch (rng() % 3) {
            case 0: s[pos] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            case 1: s.erase(pos, 1 + rng() % 6); break;
            default: s.insert(pos, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
        }
        CompileResult r = compile(s, (i & 1) ? Stage::Vertex : Stage::Fragment);
        if (!r.ok) {
            EXPECT_NE(r.listing.find(") : error C"), std::string::npos) << s;
        }
    }
}

}  // namespace
