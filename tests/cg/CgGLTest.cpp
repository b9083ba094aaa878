// The OpenGL layer in a real context: profiles, loading, binding with fixed-function
// fallback per stage, shadowed parameters, state matrices and texture parameters.
#include <Cg/cgGL.h>

#include "GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const char* const kTransformVertex = R"(
float4 main(float4 p : POSITION, float4 c : COLOR0, out float4 oc : COLOR0,
            uniform float4x4 mvp) : POSITION
{
    oc = c;
    return mul(mvp, p);
})";

const char* const kSolidVertex = R"(
void main(float4 p : POSITION, out float4 hp : POSITION, out float4 c : COLOR0, uniform float4 color)
{
    hp = p;
    c = color;
})";

const char* const kTintFragment = R"(
float4 main(float4 c : COLOR0, uniform float4 tint) : COLOR
{
    return c * tint;
})";

class CgGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ok()) << gl_.why();
        cgGetError();
        ctx_ = cgCreateContext();
        vp_ = cgGLGetLatestProfile(CG_GL_VERTEX);
        fp_ = cgGLGetLatestProfile(CG_GL_FRAGMENT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        cgGLDisableProfile(CG_PROFILE_GLSLV);
        cgGLDisableProfile(CG_PROFILE_GLSLF);
        cgDestroyContext(ctx_);
        glUseProgram(0);
    }

    CGprogram load(const char* src, CGprofile profile) {
        CGprogram p = cgCreateProgram(ctx_, CG_SOURCE, src, profile, nullptr, nullptr);
        EXPECT_NE(p, nullptr) << cgGetLastListing(ctx_);
        if (!p) return nullptr;
        cgGLLoadProgram(p);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << (cgGetLastListing(ctx_) ? cgGetLastListing(ctx_) : "");
        EXPECT_TRUE(cgGLIsProgramLoaded(p));
        return p;
    }

    std::vector<unsigned char> frame() {
        std::vector<unsigned char> px(GlContext::kSize * GlContext::kSize * 4);
        glReadPixels(0, 0, GlContext::kSize, GlContext::kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    void drawTriangle() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        glColor4f(1, 0, 0, 1);
        glVertex3f(-1.8f, -1.6f, -2.0f);
        glColor4f(0, 1, 0, 1);
        glVertex3f(1.9f, -1.2f, -2.5f);
        glColor4f(0, 0, 1, 1);
        glVertex3f(0.2f, 1.4f, -1.5f);
        glEnd();
        glFinish();
    }

    void expectCentre(const std::array<float, 4>& want) {
        std::array<int, 4> got = gl_.pixel(GlContext::kSize / 2, GlContext::kSize / 2);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], std::lround(want[i] * 255), 2) << "channel " << i;
    }

    GlContext& gl_ = GlContext::shared();
    CGcontext ctx_ = nullptr;
    CGprofile vp_ = CG_PROFILE_UNKNOWN, fp_ = CG_PROFILE_UNKNOWN;
};

TEST_F(CgGL, LatestProfilesAreTheGlslOnes) {
    EXPECT_EQ(vp_, CG_PROFILE_GLSLV);
    EXPECT_EQ(fp_, CG_PROFILE_GLSLF);
    EXPECT_TRUE(cgGLIsProfileSupported(CG_PROFILE_ARBVP1));
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_VS_2_0));
    EXPECT_EQ(cgGLGetLatestProfile(static_cast<CGGLenum>(3)), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
}

TEST_F(CgGL, ModelViewProjectionMatchesFixedFunction) {
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.1f, -0.2f, -0.3f);
    glRotatef(25, 0.3f, 1, 0.2f);
    glScalef(1.1f, 0.9f, 1);
    drawTriangle();
    std::vector<unsigned char> fixed = frame();

    CGprogram prog = load(kTransformVertex, vp_);
    ASSERT_NE(prog, nullptr);
    CGparameter mvp = cgGetNamedParameter(prog, "mvp");
    cgGLBindProgram(prog);
    cgGLEnableProfile(vp_);
    cgGLSetStateMatrixParameter(mvp, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    drawTriangle();
    std::vector<unsigned char> shaded = frame();
    int lit = 0, differ = 0;
    for (size_t i = 0; i < fixed.size(); i += 4) {
        if (fixed[i] || fixed[i + 1] || fixed[i + 2]) ++lit;
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(fixed[i + c] - shaded[i + c]) > 2) ++differ;
    }
    EXPECT_GT(lit, 60) << "the triangle must cover part of the frame";
    EXPECT_EQ(differ, 0);
}

// A per-vertex lighting program written against glstate gives the pixels of GL's own
// lighting for a directional light with ambient and diffuse terms.
TEST_F(CgGL, GlstateLightingMatchesFixedFunctionLighting) {
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -3);
    glRotatef(30, 1, 0.5f, 0);
    const float lightPos[4] = {0.3f, 0.5f, 1, 0};  // directional, set under the model-view
    const float lightAmbient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float lightDiffuse[4] = {0.8f, 0.7f, 0.6f, 1};
    const float black[4] = {0, 0, 0, 1};
    const float matAmbient[4] = {0.5f, 0.4f, 0.3f, 1};
    const float matDiffuse[4] = {0.9f, 0.6f, 0.3f, 1};
    const float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, matDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    auto drawLitQuad = [] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        const float n[4][3] = {{0, 0, 1}, {0.3f, 0, 0.95f}, {0.3f, 0.3f, 0.9f}, {-0.2f, 0.4f, 0.9f}};
        const float v[4][2] = {{-2.5f, -2.5f}, {2.5f, -2.5f}, {2.5f, 2.5f}, {-2.5f, 2.5f}};
        for (int i = 0; i < 4; ++i) {
            glNormal3fv(n[i]);
            glVertex3f(v[i][0], v[i][1], 0);
        }
        glEnd();
        glFinish();
    };
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    drawLitQuad();
    std::vector<unsigned char> fixed = frame();
    glDisable(GL_LIGHTING);

    CGprogram prog = load(R"(
        void main(float4 p : POSITION, float3 n : NORMAL,
                  out float4 hpos : POSITION, out float4 color : COLOR0)
        {
            hpos = mul(glstate.matrix.mvp, p);
            float3 N = normalize(mul((float3x3)glstate.matrix.invtrans.modelview[0], n));
            float3 L = normalize(glstate.light[0].position.xyz);
            float diffuse = max(dot(N, L), 0);
            color = glstate.lightmodel.ambient * glstate.material.ambient
                  + glstate.light[0].ambient * glstate.material.ambient
                  + diffuse * glstate.light[0].diffuse * glstate.material.diffuse;
            color.a = glstate.material.diffuse.a;
        })",
                          vp_);
    ASSERT_NE(prog, nullptr);
    cgGLBindProgram(prog);
    cgGLEnableProfile(vp_);
    drawLitQuad();
    std::vector<unsigned char> shaded = frame();
    int lit = 0, differ = 0;
    for (size_t i = 0; i < fixed.size(); i += 4) {
        if (fixed[i]) ++lit;
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(fixed[i + c] - shaded[i + c]) > 3) ++differ;
    }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(differ, 0);
}

TEST_F(CgGL, StateMatrixTransformCodes) {
    // model-view: scale 0.5 then translate (0.25, 0.5, 0.125); column-major for GL
    const float mv[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.25f, 0.5f, 0.125f, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mv);
    CGprogram prog = load(R"(
        float4 main(uniform float4x4 M, uniform float row) : COLOR { return M[row] * 0.25 + 0.5; })",
                          fp_);
    ASSERT_NE(prog, nullptr);
    CGparameter M = cgGetNamedParameter(prog, "M");
    CGparameter row = cgGetNamedParameter(prog, "row");
    cgGLBindProgram(prog);
    cgGLEnableProfile(fp_);
    struct Case {
        CGGLenum transform;
        float row;
        std::array<float, 4> values;  // the row of the matrix the code names
    } cases[] = {
        {CG_GL_MATRIX_IDENTITY, 0, {0.5f, 0, 0, 0.25f}},
        {CG_GL_MATRIX_IDENTITY, 1, {0, 0.5f, 0, 0.5f}},
        {CG_GL_MATRIX_TRANSPOSE, 3, {0.25f, 0.5f, 0.125f, 1}},
        {CG_GL_MATRIX_INVERSE, 0, {2, 0, 0, -0.5f}},
        {CG_GL_MATRIX_INVERSE, 2, {0, 0, 2, -0.25f}},
        {CG_GL_MATRIX_INVERSE_TRANSPOSE, 3, {-0.5f, -1, -0.25f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transform " << c.transform << " row " << c.row);
        cgGLSetStateMatrixParameter(M, CG_GL_MODELVIEW_MATRIX, c.transform);
        cgGLSetParameter1f(row, c.row);
        gl_.drawQuad();
        std::array<float, 4> want;
        for (size_t i = 0; i < 4; ++i) want[i] = std::min(1.0f, std::max(0.0f, c.values[i] * 0.25f + 0.5f));
        expectCentre(want);
    }
    // the projection code reads the projection matrix
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(0.5f, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    cgGLSetStateMatrixParameter(M, CG_GL_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
    cgGLSetParameter1f(row, 0);
    gl_.drawQuad();
    expectCentre({0.625f, 0.5f, 0.5f, 0.5f});
    // the texture code reads the texture matrix
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    cgGLSetStateMatrixParameter(M, CG_GL_TEXTURE_MATRIX, CG_GL_MATRIX_IDENTITY);
    gl_.drawQuad();
    expectCentre({0.75f, 0.5f, 0.5f, 0.5625f});
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // bad codes are refused and change nothing
    cgGLSetStateMatrixParameter(M, static_cast<CGGLenum>(9), CG_GL_MATRIX_IDENTITY);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    cgGLSetStateMatrixParameter(M, CG_GL_MODELVIEW_MATRIX, static_cast<CGGLenum>(7));
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    cgGLSetStateMatrixParameter(row, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
    EXPECT_EQ(cgGetError(), CG_NOT_4x4_MATRIX_ERROR);
}

TEST_F(CgGL, StagesFallBackToFixedFunction) {
    CGprogram vs = load(kSolidVertex, vp_);
    CGprogram fs = load(kTintFragment, fp_);
    ASSERT_TRUE(vs && fs);
    cgGLSetParameter4f(cgGetNamedParameter(vs, "color"), 0.2f, 0.4f, 0.6f, 1);  // set before binding
    const float tint[4] = {0.5f, 1, 2, 1};
    cgGLSetParameter4fv(cgGetNamedParameter(fs, "tint"), tint);

    cgGLBindProgram(vs);
    cgGLBindProgram(fs);
    EXPECT_EQ(cgGLGetCurrentProgramObject(), 0u) << "nothing runs until a profile is enabled";

    cgGLEnableProfile(vp_);  // vertex program, fixed-function fragments
    gl_.drawQuad({1, 1, 1, 1});
    expectCentre({0.2f, 0.4f, 0.6f, 1});

    cgGLEnableProfile(fp_);  // both
    gl_.drawQuad({1, 1, 1, 1});
    expectCentre({0.1f, 0.4f, 1.0f, 1});

    cgGLDisableProfile(vp_);  // fragment program, fixed-function vertices
    gl_.drawQuad({0.8f, 0.2f, 0.1f, 1});
    expectCentre({0.4f, 0.2f, 0.2f, 1});

    cgGLDisableProfile(fp_);  // back to fixed function
    EXPECT_EQ(cgGLGetCurrentProgramObject(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    gl_.drawQuad({0.8f, 0.2f, 0.1f, 1});
    expectCentre({0.8f, 0.2f, 0.1f, 1});
}

TEST_F(CgGL, ParameterValuesReachEveryLinkedPair) {
    CGprogram red = load(kSolidVertex, vp_);
    CGprogram other = load(R"(
        void main(float4 p : POSITION, out float4 hp : POSITION, out float4 c : COLOR0)
        { hp = p; c = float4(1, 1, 1, 1); })",
                           vp_);
    CGprogram fs = load(kTintFragment, fp_);
    ASSERT_TRUE(red && other && fs);
    cgGLSetParameter4f(cgGetNamedParameter(red, "color"), 1, 0.5f, 0.25f, 1);
    CGparameter tint = cgGetNamedParameter(fs, "tint");
    cgGLEnableProfile(vp_);
    cgGLEnableProfile(fp_);
    cgGLBindProgram(fs);
    cgGLBindProgram(red);
    cgGLSetParameter4f(tint, 0.5f, 0.5f, 0.5f, 1);  // while bound: at once
    gl_.drawQuad();
    expectCentre({0.5f, 0.25f, 0.125f, 1});
    GLuint firstPair = cgGLGetCurrentProgramObject();
    cgGLBindProgram(other);  // another pair sees the same shadowed tint
    EXPECT_NE(cgGLGetCurrentProgramObject(), firstPair);
    gl_.drawQuad();
    expectCentre({0.5f, 0.5f, 0.5f, 1});
    cgGLSetParameter4f(tint, 1, 0, 1, 1);  // changed while the second pair runs...
    cgGLBindProgram(red);                   // ...reaches the first one when it comes back
    EXPECT_EQ(cgGLGetCurrentProgramObject(), firstPair);
    gl_.drawQuad();
    expectCentre({1, 0, 0.25f, 1});
}

// Cg programs have parameters of their own: a vertex and a fragment program that both
// name a uniform "color" (even of different types) keep two values.
TEST_F(CgGL, SameUniformNameInBothStagesStaysTwoParameters) {
    CGprogram vs = load(R"(
        void main(float4 p : POSITION, out float4 hp : POSITION, out float4 c : COLOR0, uniform float4 color)
        { hp = p; c = color; })",
                        vp_);
    CGprogram fs = load(R"(
        float4 main(float4 c : COLOR0, uniform float3 color) : COLOR { return float4(c.rgb * color, c.a); })",
                        fp_);
    ASSERT_TRUE(vs && fs);
    cgGLSetParameter4f(cgGetNamedParameter(vs, "color"), 0.5f, 1, 1, 1);
    cgGLSetParameter3f(cgGetNamedParameter(fs, "color"), 1, 0.5f, 0.25f);
    cgGLBindProgram(vs);
    cgGLBindProgram(fs);
    cgGLEnableProfile(vp_);
    cgGLEnableProfile(fp_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << (cgGetLastListing(ctx_) ? cgGetLastListing(ctx_) : "");
    ASSERT_NE(cgGLGetCurrentProgramObject(), 0u);
    gl_.drawQuad();
    expectCentre({0.5f, 0.5f, 0.25f, 1});
}

// Programs written apart must link whatever texture coordinates each one uses.
TEST_F(CgGL, ProgramsUsingDifferentTexcoordsLink) {
    CGprogram vs = load(R"(
        void main(float4 p : POSITION, out float4 hp : POSITION, out float2 t0 : TEXCOORD0,
                  out float4 c : COLOR0)
        { hp = p; t0 = float2(0.25, 0.75); c = 1; })",
                        vp_);
    CGprogram fs = load(R"(
        float4 main(float2 t0 : TEXCOORD0, float4 t6 : TEXCOORD6, float4 c : COLOR0) : COLOR
        { return float4(t0, c.g * 0.5, 1) + step(0, t6.x) * 0; })",
                        fp_);
    ASSERT_TRUE(vs && fs);
    cgGLBindProgram(vs);
    cgGLBindProgram(fs);
    cgGLEnableProfile(vp_);
    cgGLEnableProfile(fp_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << (cgGetLastListing(ctx_) ? cgGetLastListing(ctx_) : "");
    gl_.drawQuad();
    expectCentre({0.25f, 0.75f, 0.5f, 1});
}

TEST_F(CgGL, TextureParameterBindsItsUnit) {
    const unsigned char texels[] = {0, 128, 255, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    CGprogram fs = load(R"(
        float4 main(float2 uv : TEXCOORD0, uniform sampler2D decal) : COLOR { return tex2D(decal, uv); })",
                        fp_);
    ASSERT_NE(fs, nullptr);
    CGparameter decal = cgGetNamedParameter(fs, "decal");
    cgGLSetTextureParameter(decal, tex);
    cgGLEnableTextureParameter(decal);
    EXPECT_EQ(cgGLGetTextureParameter(decal), tex);
    EXPECT_EQ(cgGLGetTextureEnum(decal), static_cast<unsigned>(GL_TEXTURE0));
    cgGLBindProgram(fs);
    cgGLEnableProfile(fp_);
    gl_.drawQuad();
    expectCentre({0, 128 / 255.0f, 1, 1});
    cgGLSetTextureParameter(cgGetNamedParameter(fs, "decal"), tex);
    cgGLSetParameter1f(decal, 1);  // not a number parameter
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
    cgGLEnableTextureParameter(cgGetNamedParameter(fs, "uv"));
    EXPECT_EQ(cgGetError(), CG_NOT_SAMPLER_PARAM_ERROR);
    cgGLDisableTextureParameter(decal);
    glDeleteTextures(1, &tex);
}

TEST_F(CgGL, SamplerUnitsFollowTexunitSemantics) {
    CGprogram fs = load(R"(
        float4 main(float2 uv : TEXCOORD0, uniform sampler2D a, uniform sampler2D b : TEXUNIT0,
                    uniform samplerCUBE c : TEXUNIT3, uniform sampler2D d,
                    uniform sampler2D e : register(s5)) : COLOR
        { return tex2D(a, uv) + tex2D(b, uv) + texCUBE(c, uv.xyy) + tex2D(d, uv) + tex2D(e, uv); })",
                        fp_);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fs, "b")), static_cast<unsigned>(GL_TEXTURE0));
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fs, "c")), static_cast<unsigned>(GL_TEXTURE3));
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fs, "a")), static_cast<unsigned>(GL_TEXTURE1));
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fs, "d")), static_cast<unsigned>(GL_TEXTURE2));
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fs, "e")), static_cast<unsigned>(GL_TEXTURE5));
    // and the GL program's samplers point at those units
    cgGLBindProgram(fs);
    cgGLEnableProfile(fp_);
    GLuint prog = cgGLGetCurrentProgramObject();
    ASSERT_NE(prog, 0u);
    GLint unit = -1;
    glGetUniformiv(prog, glGetUniformLocation(prog, cgGetParameterGlslName(cgGetNamedParameter(fs, "c"))), &unit);
    EXPECT_EQ(unit, 3);
}

// What the engine does with the null program of a file that did not compile, and the
// null parameter of a name the program lacks: every call refuses, nothing changes.
TEST_F(CgGL, NullProgramsAndParametersAreRefused) {
    CGprogram broken = cgCreateProgram(ctx_, CG_SOURCE, "float4 main( : COLOR {", fp_, nullptr, nullptr);
    ASSERT_EQ(broken, nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    CGprogram good = load(kTintFragment, fp_);
    ASSERT_NE(good, nullptr);
    CGparameter missing = cgGetNamedParameter(good, "noSuchName");
    EXPECT_EQ(missing, nullptr);
    cgGLBindProgram(good);
    cgGLEnableProfile(fp_);
    GLuint before = cgGLGetCurrentProgramObject();
    ASSERT_NE(before, 0u);
    const float v[16] = {1, 2, 3, 4};
    struct Call {
        const char* what;
        std::function<void()> call;
        CGerror error;
    } calls[] = {
        {"cgGLLoadProgram", [&] { cgGLLoadProgram(broken); }, CG_INVALID_PROGRAM_HANDLE_ERROR},
        {"cgGLBindProgram", [&] { cgGLBindProgram(broken); }, CG_INVALID_PROGRAM_HANDLE_ERROR},
        {"cgGetNamedParameter", [&] { cgGetNamedParameter(broken, "tint"); }, CG_INVALID_PROGRAM_HANDLE_ERROR},
        {"cgDestroyProgram", [&] { cgDestroyProgram(broken); }, CG_INVALID_PROGRAM_HANDLE_ERROR},
        {"cgGLSetParameter4fv", [&] { cgGLSetParameter4fv(missing, v); }, CG_INVALID_PARAM_HANDLE_ERROR},
        {"cgGLSetParameter1fv", [&] { cgGLSetParameter1fv(missing, v); }, CG_INVALID_PARAM_HANDLE_ERROR},
        {"cgGLSetStateMatrixParameter",
         [&] { cgGLSetStateMatrixParameter(missing, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY); },
         CG_INVALID_PARAM_HANDLE_ERROR},
        {"cgGLSetTextureParameter", [&] { cgGLSetTextureParameter(missing, 1); }, CG_INVALID_PARAM_HANDLE_ERROR},
        {"cgGLEnableTextureParameter", [&] { cgGLEnableTextureParameter(missing); }, CG_INVALID_PARAM_HANDLE_ERROR},
    };
    for (const Call& c : calls) {
        c.call();
        EXPECT_EQ(cgGetError(), c.error) << c.what;
    }
    EXPECT_EQ(cgGLGetCurrentProgramObject(), before);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), before);
}

TEST_F(CgGL, BindingErrorsAndDestroyingABoundProgram) {
    CGprogram vs = cgCreateProgram(ctx_, CG_SOURCE, kSolidVertex, vp_, nullptr, nullptr);
    ASSERT_NE(vs, nullptr);
    cgGLBindProgram(vs);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    cgGLBindProgram(nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    CGprogram d3d = cgCreateProgram(ctx_, CG_SOURCE, kSolidVertex, CG_PROFILE_VS_2_0, nullptr, nullptr);
    ASSERT_NE(d3d, nullptr);
    cgGLLoadProgram(d3d);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);
    cgGLEnableProfile(CG_PROFILE_PS_2_0);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);

    cgGLLoadProgram(vs);
    cgGLSetParameter4f(cgGetNamedParameter(vs, "color"), 0, 1, 0, 1);
    cgGLBindProgram(vs);
    cgGLEnableProfile(vp_);
    EXPECT_NE(cgGLGetCurrentProgramObject(), 0u);
    cgDestroyProgram(vs);
    EXPECT_EQ(cgGLGetCurrentProgramObject(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    gl_.drawQuad({0.3f, 0.3f, 0.3f, 1});  // fixed function again
    expectCentre({0.3f, 0.3f, 0.3f, 1});
}

}  // namespace
