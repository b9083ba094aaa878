// Programs run on a quad under Mesa; the pixels are compared with values worked out
// by hand from what the Cg says.
#include "CgCompiler.h"
#include "GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace vorn::cg;

namespace {

const char* const kPassVertex = R"(
float4 main(float4 p : POSITION, float4 c : COLOR0, float4 t : TEXCOORD0,
            out float4 oc : COLOR0, out float4 ot : TEXCOORD0) : POSITION
{
    oc = c;
    ot = t;
    return p;
})";

class Execution : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl_.ok()) << gl_.why(); }
    void TearDown() override {
        if (prog_) glDeleteProgram(prog_);
        glUseProgram(0);
    }

    // Builds and binds a program from a Cg vertex and/or fragment program (null: fixed function).
    void build(const char* vertex, const char* fragment) {
        GLuint vs = 0, fs = 0;
        std::string log;
        std::vector<std::pair<std::string, int>> attributes;
        if (vertex) {
            CompileOptions o;
            o.stage = Stage::Vertex;
            vsr_ = compileCg(vertex, "vertex.cg", o);
            ASSERT_TRUE(vsr_.ok) << vsr_.listing;
            vs = gl_.compile(GL_VERTEX_SHADER, vsr_.glsl, log);
            ASSERT_NE(vs, 0u) << log << vsr_.glsl;
            for (const AttributeBinding& a : vsr_.attributes) attributes.push_back({a.name, a.index});
        }
        if (fragment) {
            CompileOptions o;
            o.stage = Stage::Fragment;
            fsr_ = compileCg(fragment, "fragment.cg", o);
            ASSERT_TRUE(fsr_.ok) << fsr_.listing;
            fs = gl_.compile(GL_FRAGMENT_SHADER, fsr_.glsl, log);
            ASSERT_NE(fs, 0u) << log << fsr_.glsl;
        }
        prog_ = gl_.link(vs, fs, log, attributes);
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        ASSERT_NE(prog_, 0u) << log;
        glUseProgram(prog_);
    }

    static const ParamInfo* find(const std::vector<ParamInfo>& list, const std::string& path) {
        for (const ParamInfo& p : list) {
            if (p.path == path) return &p;
            if (const ParamInfo* c = find(p.children, path)) return c;
        }
        return nullptr;
    }

    // Sets a float uniform from row-major values, the way the runtime documents it.
    void set(const std::string& path, const std::vector<float>& v) {
        const ParamInfo* p = find(vsr_.params, path);
        if (!p) p = find(fsr_.params, path);
        ASSERT_NE(p, nullptr) << path;
        GLint loc = glGetUniformLocation(prog_, p->glslName.c_str());
        ASSERT_GE(loc, 0) << p->glslName;
        const Type& t = p->type;
        ASSERT_EQ(static_cast<size_t>(t.components()), v.size());
        if (t.isMatrix()) {
            ASSERT_EQ(t.rows, t.cols);
            if (t.rows == 2) glUniformMatrix2fv(loc, 1, GL_FALSE, v.data());
            if (t.rows == 3) glUniformMatrix3fv(loc, 1, GL_FALSE, v.data());
            if (t.rows == 4) glUniformMatrix4fv(loc, 1, GL_FALSE, v.data());
        } else {
            switch (v.size()) {
            case 1: glUniform1fv(loc, 1, v.data()); break;
            case 2: glUniform2fv(loc, 1, v.data()); break;
            case 3: glUniform3fv(loc, 1, v.data()); break;
            default: glUniform4fv(loc, 1, v.data()); break;
            }
        }
    }

    void expectPixel(const std::array<float, 4>& want, int x = GlContext::kSize / 2, int y = GlContext::kSize / 2) {
        std::array<int, 4> got = gl_.pixel(x, y);
        for (int i = 0; i < 4; ++i) {
            int w = static_cast<int>(std::lround(std::min(std::max(want[static_cast<size_t>(i)], 0.0f), 1.0f) * 255));
            EXPECT_NEAR(got[static_cast<size_t>(i)], w, 2)
                << "channel " << i << " at (" << x << "," << y << ")\n" << vsr_.glsl << fsr_.glsl;
        }
    }

    // Runs a fragment program that computes a constant colour.
    void runFragment(const char* fragment, const std::array<float, 4>& want) {
        build(nullptr, fragment);
        if (HasFatalFailure()) return;
        gl_.drawQuad();
        expectPixel(want);
    }

    GlContext& gl_ = GlContext::shared();
    GLuint prog_ = 0;
    CompileResult vsr_, fsr_;
};

TEST_F(Execution, MatrixMulInBothOrdersFollowsCgRows) {
    const char* vs = R"(
        float4 main(float4 p : POSITION, out float4 c : COLOR0, out float4 d : TEXCOORD0,
                    uniform float4x4 M) : POSITION
        {
            float4 v = float4(1, 2, 3, 4);
            c = mul(M, v);
            d = mul(v, M);
            return p;
        })";
    const char* fs = R"(
        float4 main(float4 c : COLOR0, float4 d : TEXCOORD0, uniform float which) : COLOR
        {
            return which > 0.5 ? d : c;
        })";
    build(vs, fs);
    ASSERT_FALSE(HasFatalFailure());
    // rows of M, row-major
    set("M", {0.1f, 0, 0, 0,
              0, 0, 0.1f, 0,
              0.05f, 0, 0, 0,
              0, 0, 0, 0.25f});
    set("which", {0});
    gl_.drawQuad();
    expectPixel({0.1f, 0.3f, 0.05f, 1.0f});  // M v: each row dotted with v
    set("which", {1});
    gl_.drawQuad();
    expectPixel({0.25f, 0.0f, 0.2f, 1.0f});  // v M: rows weighted by v
}

TEST_F(Execution, MatrixConstructorsIndexingAndSwizzlesAgree) {
    struct Case {
        const char* expr;
        std::array<float, 4> want;
    } cases[] = {
        {"float4(mul(float2x2(1, 2, 3, 4), float2(1, 1)) * 0.1, 0, 1)", {0.3f, 0.7f, 0, 1}},
        {"float4(mul(float2(1, 1), float2x2(1, 2, 3, 4)) * 0.1, 0, 1)", {0.4f, 0.6f, 0, 1}},
        {"float4(float2x2(1, 2, 3, 4)[1] * 0.1, 0, 1)", {0.3f, 0.4f, 0, 1}},
        {"float4(float2x2(1, 2, 3, 4)._m01 * 0.1, float2x2(1, 2, 3, 4)._21 * 0.1, 0, 1)", {0.2f, 0.3f, 0, 1}},
        {"float4(mul(float2x2(1, 2, 3, 4), float2x2(0, 1, 1, 0))[0] * 0.1, 0, 1)", {0.2f, 0.1f, 0, 1}},
        {"float4(transpose(float2x2(1, 2, 3, 4))[0] * 0.1, 0, 1)", {0.1f, 0.3f, 0, 1}},
        {"float4(determinant(float2x2(1, 2, 3, 4)) * -0.25, determinant(float3x3(2, 0, 0, 0, 0.5, 0, 0, 0, 0.5)), 0, 1)",
         {0.5f, 0.5f, 0, 1}},
        {"float4((float2x2(1, 2, 3, 4) * float2x2(1, 0, 0, 1))[1] * 0.1, 0, 1)", {0, 0.4f, 0, 1}},
        // non-square: a float2x3 has two rows of three
        {"float4(mul(float2x3(0.1, 0.2, 0.3, 0.4, 0.5, 0.6), float3(1, 0, 1)), 0, 1)", {0.4f, 1.0f, 0, 1}},
        {"float4(mul(float2(1, 1), float2x3(0.1, 0.2, 0.3, 0.4, 0.5, 0.6)), 1)", {0.5f, 0.7f, 0.9f, 1}},
        {"float4(mul(float3x2(0.1, 0.2, 0.3, 0.4, 0.5, 0.6), float2x3(1, 0, 0, 0, 1, 0))[2], 1)", {0.5f, 0.6f, 0, 1}},
        {"float4(((float2x2)float3x3(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9))[1], 0, 1)", {0.4f, 0.5f, 0, 1}},
        {"float4(float3x4(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 0, 0)._m12_m13_m20_m21)", {0.7f, 0.8f, 0.9f, 1}},
    };
    for (const Case& c : cases) {
        std::string fs = std::string("float4 main() : COLOR { return ") + c.expr + "; }";
        SCOPED_TRACE(c.expr);
        runFragment(fs.c_str(), c.want);
        if (prog_) glDeleteProgram(prog_);
        prog_ = 0;
    }
}

TEST_F(Execution, SwizzleWriteMasks) {
    runFragment(R"(
        float4 main() : COLOR
        {
            float4 c = float4(0.1, 0.2, 0.3, 0.4);
            c.zx = float2(0.9, 0.8);
            c.g = c.a;
            float s = 0.5;
            c.a = s.x;
            c.rgb = c.bgr * 1;
            return c;
        })",
                {0.9f, 0.4f, 0.8f, 0.5f});
}

TEST_F(Execution, LoopsWithBreakAndContinue) {
    runFragment(R"(
        float4 main() : COLOR
        {
            float sum = 0;
            for (int i = 0; i < 10; i++) {
                if (i == 1) continue;
                if (i > 4) break;
                sum += i * 0.05;
            }
            int n = 0;
            float w = 1;
            while (w > 0.1) { w *= 0.5; n++; }
            float d = 0;
            do { d += 0.25; } while (d < 0.6);
            return float4(sum, n * 0.1, d, 1);
        })",
                {0.45f, 0.4f, 0.75f, 1});
}

TEST_F(Execution, UserFunctionWithOutParameters) {
    runFragment(R"(
        void split(float v, out float whole, out float part, inout float count)
        {
            whole = floor(v);
            part = v - whole;
            count += 1;
        }
        float twice(float x) { return x * 2; }
        float twice(float2 x) { return x.x + x.y; }
        float4 main() : COLOR
        {
            float w, p, n = 0;
            split(2.25, w, p, n);
            split(3.5, w, p, n);
            return float4(w * 0.1, p, n * 0.25, twice(0.2) + twice(float2(0.1, 0.1)));
        })",
                {0.3f, 0.5f, 0.5f, 0.6f});
}

TEST_F(Execution, StructsCarryVaryingsFromVertexToFragment) {
    const char* vs = R"(
        struct In { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
        struct Out { float4 pos : POSITION; float4 col : COLOR0; float4 extra : TEXCOORD3; };
        Out main(In IN, uniform float4 tint)
        {
            Out o;
            o.pos = IN.pos;
            o.col = IN.col * tint;
            o.extra = float4(IN.uv, 0.25, 1);
            return o;
        })";
    const char* fs = R"(
        struct V2F { float4 pos : POSITION; float4 col : COLOR0; float4 extra : TEXCOORD3; };
        struct FOut { float4 color : COLOR; };
        FOut main(V2F IN)
        {
            FOut o;
            o.color = float4(IN.col.r, IN.extra.x, IN.extra.z, IN.col.a);
            return o;
        })";
    build(vs, fs);
    ASSERT_FALSE(HasFatalFailure());
    set("tint", {0.5f, 1, 1, 1});
    gl_.drawQuad({0.8f, 0, 0, 1});
    // u runs from 0 to 1 across the quad; pixel 12 of 16 has its centre at u = 12.5/16
    expectPixel({0.4f, 12.5f / 16, 0.25f, 1}, 12, 8);
}

TEST_F(Execution, MatrixAndArrayVaryingsUseConsecutiveTexcoords) {
    build(R"(
        void main(float4 p : POSITION, out float4 hp : POSITION,
                  out float3x3 m : TEXCOORD1, out float2 t[2] : TEXCOORD5)
        {
            hp = p;
            m = float3x3(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9);
            t[0] = float2(0.25, 0.5);
            t[1] = float2(0.75, 1.0);
        })",
          R"(
        float4 main(float3x3 m : TEXCOORD1, float2 t[2] : TEXCOORD5, float4 raw : TEXCOORD3,
                    uniform float which) : COLOR
        {
            if (which == 0) return float4(m[1], m._m20);
            if (which == 1) return raw;  // the third row travels in TEXCOORD3
            return float4(t[0], t[1]);
        })");
    ASSERT_FALSE(HasFatalFailure());
    set("which", {0});
    gl_.drawQuad();
    expectPixel({0.4f, 0.5f, 0.6f, 0.7f});
    set("which", {1});
    gl_.drawQuad();
    expectPixel({0.7f, 0.8f, 0.9f, 1.0f});
    set("which", {2});
    gl_.drawQuad();
    expectPixel({0.25f, 0.5f, 0.75f, 1.0f});
}

TEST_F(Execution, VertexProgramWithFixedFunctionFragments) {
    build(R"(
        void main(float4 p : POSITION, out float4 hp : POSITION, out float4 c : COLOR0)
        {
            hp = p;
            c = float4(0.25, 0.5, 0.75, 1);
        })",
          nullptr);
    ASSERT_FALSE(HasFatalFailure());
    gl_.drawQuad();
    expectPixel({0.25f, 0.5f, 0.75f, 1});
}

TEST_F(Execution, FragmentProgramWithFixedFunctionVertices) {
    build(nullptr, R"(
        float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR
        {
            return float4(c.g, uv.x, uv.y, 1);
        })");
    ASSERT_FALSE(HasFatalFailure());
    gl_.drawQuad({0, 0.6f, 0, 1});
    expectPixel({0.6f, 4.5f / 16, 10.5f / 16, 1}, 4, 10);
}

TEST_F(Execution, Tex2DSamplesTheBoundTexture) {
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255,     // bottom row: red, green
                                    0, 0, 255, 255, 255, 255, 255, 255};  // top row: blue, white
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    build(kPassVertex, R"(
        float4 main(float2 uv : TEXCOORD0, uniform sampler2D image, uniform float4 scale) : COLOR
        {
            return tex2D(image, uv) * scale;
        })");
    ASSERT_FALSE(HasFatalFailure());
    const ParamInfo* sampler = find(fsr_.params, "image");
    ASSERT_NE(sampler, nullptr);
    glUniform1i(glGetUniformLocation(prog_, sampler->glslName.c_str()), 0);
    set("scale", {1, 1, 0.5f, 1});
    gl_.drawQuad();
    expectPixel({1, 0, 0, 1}, 2, 2);
    expectPixel({0, 1, 0, 1}, 13, 2);
    expectPixel({0, 0, 0.5f, 1}, 2, 13);
    expectPixel({1, 1, 0.5f, 1}, 13, 13);
    glDeleteTextures(1, &tex);
}

TEST_F(Execution, LitGivesAmbientDiffuseAndSpecular) {
    struct Case {
        const char* args;
        std::array<float, 4> want;
    } cases[] = {
        {"0.5, 0.8, 2", {1, 0.5f, 0.64f, 1}},
        {"-0.2, 0.8, 2", {1, 0, 0, 1}},  // light behind: no diffuse, no specular
        {"0.7, -0.1, 2", {1, 0.7f, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string fs = std::string("float4 main() : COLOR { return lit(") + c.args + "); }";
        runFragment(fs.c_str(), c.want);
        if (prog_) glDeleteProgram(prog_);
        prog_ = 0;
    }
}

TEST_F(Execution, RefractBendsOrReflectsTotally) {
    // I at 45 degrees into a surface with normal +y: with eta 0.5 the ray bends to
    // (0.35355, -0.93541, 0); with eta 2 it is totally reflected and refract gives 0.
    struct Case {
        float eta;
        std::array<float, 4> want;
    } cases[] = {
        {0.5f, {0.35355f * 0.5f + 0.5f, -0.93541f * 0.5f + 0.5f, 0.5f, 1}},
        {2.0f, {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eta);
        build(nullptr, R"(
            float4 main(uniform float eta) : COLOR
            {
                float3 I = normalize(float3(1, -1, 0));
                float3 r = refract(I, float3(0, 1, 0), eta);
                return float4(r * 0.5 + 0.5, 1);
            })");
        ASSERT_FALSE(HasFatalFailure());
        set("eta", {c.eta});
        gl_.drawQuad();
        expectPixel(c.want);
        glDeleteProgram(prog_);
        prog_ = 0;
    }
}

TEST_F(Execution, StandardLibraryValues) {
    struct Case {
        const char* expr;
        float want;
    } cases[] = {
        {"fmod(-2.5, 2) + 1", 0.5f},          // sign of x, unlike GLSL mod
        {"frac(-0.25)", 0.75f},
        {"round(0.5) * 0.5", 0.5f},
        {"saturate(3.0)", 1.0f},
        {"step(0.5, 0.7) * 0.25", 0.25f},
        {"smoothstep(0, 1, 0.5)", 0.5f},
        {"lerp(0.2, 0.6, 0.5)", 0.4f},
        {"rsqrt(16)", 0.25f},
        {"log10(100) * 0.25", 0.5f},
        {"cosh(0) * 0.5", 0.5f},
        {"tanh(100)", 1.0f},
        {"sinh(0) + 0.5", 0.5f},
        {"atan2(1, 1) / 3.14159265 * 4 * 0.5", 0.5f},
        {"degrees(3.14159265) / 360", 0.5f},
        {"length(float3(0.3, 0.4, 0)) * 2", 1.0f},
        {"distance(float2(0, 0), float2(0.3, 0.4))", 0.5f},
        {"dot(float3(1, 2, 3), float3(0.1, 0.1, 0.1))", 0.6f},
        {"cross(float3(1, 0, 0), float3(0, 1, 0)).z * 0.5", 0.5f},
        {"reflect(float3(1, -1, 0), float3(0, 1, 0)).y * 0.5", 0.5f},
        {"faceforward(float3(0, 1, 0), float3(0, 1, 0), float3(0, 1, 0)).y + 1", 0.0f},
        {"any(float3(0, 0, 1)) ? 0.5 : 0", 0.5f},
        {"all(float3(0, 1, 1)) ? 0 : 0.25", 0.25f},
        {"ldexp(0.125, 2)", 0.5f},
        {"abs(-3) * 0.125", 0.375f},
        {"max(2, 3) * 0.1", 0.3f},
        {"clamp(7, 0, 4) * 0.125", 0.5f},
        {"exp2(-1)", 0.5f},
        {"pow(0.25, 0.5)", 0.5f},
        {"sign(-2) + 1", 0.0f},
        {"(5 % 3) * 0.25", 0.5f},
        {"(float)(7 / 2) * 0.1", 0.3f},
        {"(-7.5 % 2) + 2", 0.5f},
        {"all(bool2(true, true) && bool2(true, false)) ? 0 : 0.5", 0.5f},
        {"any(bool2(false, true) || bool2(false, false)) ? 0.5 : 0", 0.5f},
        {"all(!bool2(false, false)) ? 0.25 : 0", 0.25f},
        {"any(float2(1, 2) != float2(1, 2)) ? 0 : 0.75", 0.75f},
        {"dot(float3(int3(1, 2, 3)), float3(0.1, 0.1, 0.1))", 0.6f},
        {"(float)(int2(7, 9) / 2).y * 0.1", 0.4f},
        {"(int2(7, 9) % 4).y * 0.25", 0.25f},
        {"length(float4(0.5, 0.5, 0.5, 0.5))", 1.0f},
        {"(1 > 2) + 0.25", 0.25f},
        {"true ? 0.75 : 0.1", 0.75f},
        {"float3(0.1, 0.2, 0.3).zyx.x + float2(0.1, 0.2).yx.y", 0.4f},
        {"max(float3(0.1, 0.9, 0.3), 0.5).x", 0.5f},
    };
    std::string fs = "float4 main(uniform float which) : COLOR { float v = 0;\n";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        fs += "  if (which == " + std::to_string(i) + ") v = " + cases[i].expr + ";\n";
    fs += "  return float4(v, 0, 0, 1); }";
    build(nullptr, fs.c_str());
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].expr);
        set("which", {static_cast<float>(i)});
        gl_.drawQuad();
        std::array<int, 4> got = gl_.pixel(8, 8);
        EXPECT_NEAR(got[0], std::lround(cases[i].want * 255), 2);
    }
}

TEST_F(Execution, SincosAndModfWriteTheirOutputs) {
    runFragment(R"(
        float4 main() : COLOR
        {
            float s, c, ip;
            sincos(0, s, c);
            float f = modf(2.75, ip);
            float2 ip2;
            float2 f2 = modf(float2(-1.25, 0.5), ip2);
            return float4(s + c * 0.5, f, ip * 0.1, -f2.x + ip2.y);
        })",
                {0.5f, 0.75f, 0.2f, 0.25f});
}

TEST_F(Execution, UniformArrayOfStructsAndStaticTables) {
    build(nullptr, R"(
        struct Light { float3 color; float weight; };
        uniform Light lights[2];
        static const float table[3] = { 0.1, 0.2, 0.4 };
        float4 main() : COLOR
        {
            float3 c = 0;
            for (int i = 0; i < 2; i++) c += lights[i].color * lights[i].weight;
            return float4(c, table[2] + table[0]);
        })");
    ASSERT_FALSE(HasFatalFailure());
    set("lights[0].color", {1, 0, 0.5f});
    set("lights[0].weight", {0.5f});
    set("lights[1].color", {0, 1, 0.5f});
    set("lights[1].weight", {0.25f});
    gl_.drawQuad();
    expectPixel({0.5f, 0.25f, 0.375f, 0.5f});
}

TEST_F(Execution, VectorComparisonsAndSelect) {
    runFragment(R"(
        float4 main() : COLOR
        {
            float4 a = float4(0.1, 0.6, 0.3, 0.9);
            bool4 gt = a > 0.5;
            float4 pick = gt ? float4(1, 1, 1, 1) : float4(0.2, 0.2, 0.2, 0.2);
            return pick * float4(gt) + (1 - float4(gt)) * 0.25;
        })",
                {0.25f, 1, 0.25f, 1});
}

TEST_F(Execution, GenericAttributeFeedsTangentInput) {
    build(R"(
        float4 main(float4 p : POSITION, float4 t : TANGENT, out float4 c : COLOR0) : POSITION
        {
            c = t;
            return p;
        })",
          nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(vsr_.attributes.size(), 1u);
    EXPECT_EQ(vsr_.attributes[0].index, 14);
    glVertexAttrib4f(static_cast<GLuint>(vsr_.attributes[0].index), 0.2f, 0.4f, 0.6f, 0.8f);
    gl_.drawQuad();
    expectPixel({0.2f, 0.4f, 0.6f, 0.8f});
}

TEST_F(Execution, GlstateReadsTheFixedFunctionState) {
    build(R"(
        float4 main(float4 p : POSITION, out float4 c : COLOR0) : POSITION
        {
            c = glstate.material.diffuse;
            return mul(glstate.matrix.mvp, p);
        })",
          nullptr);
    ASSERT_FALSE(HasFatalFailure());
    const float diffuse[4] = {0.25f, 0.5f, 0.75f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0, 0);
    glScalef(0.5f, 0.5f, 1);
    gl_.drawQuad();
    glLoadIdentity();
    expectPixel({0.25f, 0.5f, 0.75f, 1}, 12, 8);  // inside x 0..1, y -0.5..0.5
    expectPixel({0, 0, 0, 0}, 4, 8);
    expectPixel({0, 0, 0, 0}, 12, 14);
}

TEST_F(Execution, ClipDepthOptionMapsZeroToWIntoGlRange) {
    // A Direct3D-style program writes z = 0 for the near plane; with the option GL sees
    // -w, so the fragment's window depth is 0.
    const char* vs = R"(
        float4 main(float4 p : POSITION, out float4 c : COLOR0) : POSITION
        {
            c = float4(1, 1, 1, 1);
            return float4(p.xy, 0, 1);
        })";
    const char* fs = R"(
        float4 main(float4 w : WPOS) : COLOR { return float4(w.z, 0, 0, 1); }
    )";
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        CompileOptions o;
        o.stage = Stage::Vertex;
        o.clipDepthZeroToW = option;
        vsr_ = compileCg(vs, "vertex.cg", o);
        ASSERT_TRUE(vsr_.ok) << vsr_.listing;
        o.stage = Stage::Fragment;
        o.clipDepthZeroToW = false;
        fsr_ = compileCg(fs, "fragment.cg", o);
        ASSERT_TRUE(fsr_.ok) << fsr_.listing;
        std::string log;
        GLuint v = gl_.compile(GL_VERTEX_SHADER, vsr_.glsl, log);
        GLuint f = gl_.compile(GL_FRAGMENT_SHADER, fsr_.glsl, log);
        ASSERT_TRUE(v && f) << log;
        prog_ = gl_.link(v, f, log);
        ASSERT_NE(prog_, 0u) << log;
        glUseProgram(prog_);
        gl_.drawQuad();
        expectPixel({option ? 0.0f : 0.5f, 0, 0, 1});
        glDeleteShader(v);
        glDeleteShader(f);
        glDeleteProgram(prog_);
        prog_ = 0;
    }
}

}  // namespace
