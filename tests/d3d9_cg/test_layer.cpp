// The Cg Direct3D 9 layer on a real device: profiles from the caps, programs
// loaded as the device's shaders, uniforms, matrices and textures, read back
// from the back buffer and through the runtime.
#include "../d3d9_device/Device.h"

#include <Cg/cgD3D9.h>

#include <cmath>

namespace {

const char* kTransform = R"(
struct Out { float4 pos : POSITION; float4 col : COLOR0; };
Out main(float4 pos : POSITION, float4 col : COLOR0, uniform float4x4 mvp, uniform float depth) {
    Out o;
    o.pos = mul(mvp, pos);
    o.pos.z = depth * o.pos.w;
    o.col = col;
    return o;
}
)";

const char* kTint = R"(
float4 main(float4 col : COLOR0, uniform float4 tint) : COLOR { return tint; }
)";

const char* kRow = R"(
float4 main(uniform float4x4 m, uniform float4 pick) : COLOR { return mul(pick, m); }
)";

const char* kSample = R"(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D image : TEXUNIT2) : COLOR { return tex2D(image, uv); }
)";

struct XyzColorUv {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

class CgD3D9Test : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Create();
        ASSERT_EQ(cgD3D9SetDevice(device), D3D_OK);
        context = cgCreateContext();
    }
    void TearDown() override {
        cgD3D9SetDevice(nullptr);
        cgDestroyContext(context);
        DeviceTest::TearDown();
    }

    CGprogram Load(const char* source, CGprofile profile) {
        CGprogram p = cgCreateProgram(context, CG_SOURCE, source, profile, nullptr, nullptr);
        EXPECT_NE(p, nullptr) << cgGetLastListing(context);
        if (p) {
            EXPECT_EQ(cgD3D9LoadProgram(p, CG_TRUE, 0), D3D_OK) << cgGetLastListing(context);
        }
        return p;
    }

    // A quad over the middle of the screen in object space, in front of an identity camera.
    void Quad(D3DCOLOR color = 0xFF0000FF) {
        XyzColorUv v[4] = {{-0.5f, -0.5f, 0.5f, color, 0, 1},
                           {-0.5f, 0.5f, 0.5f, color, 0, 0},
                           {0.5f, -0.5f, 0.5f, color, 1, 1},
                           {0.5f, 0.5f, 0.5f, color, 1, 0}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    }

    std::vector<DWORD> Frame(const std::function<void()>& draw) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        draw();
        device->EndScene();
        return Read();
    }

    CGcontext context = nullptr;
};

D3DMATRIX Skewed() {
    // a row-vector transform that is not symmetric: scale, a shear and a translation
    D3DMATRIX m = Identity();
    m._11 = 0.8f;
    m._21 = 0.3f;
    m._22 = 1.2f;
    m._41 = 0.25f;
    m._42 = -0.1f;
    return m;
}

TEST_F(CgD3D9Test, ProfilesFollowTheCaps) {
    EXPECT_EQ(cgD3D9GetDevice(), device);
    EXPECT_EQ(cgD3D9GetLatestVertexProfile(), CG_PROFILE_VS_3_0);
    EXPECT_EQ(cgD3D9GetLatestPixelProfile(), CG_PROFILE_PS_3_0);
    EXPECT_TRUE(cgD3D9IsProfileSupported(CG_PROFILE_PS_2_0));
    EXPECT_TRUE(cgD3D9IsProfileSupported(CG_PROFILE_PS_3_0));
    EXPECT_FALSE(cgD3D9IsProfileSupported(CG_PROFILE_GLSLF));
    Vorn::Platform::SetFailure("PixelShaders", true);
    EXPECT_EQ(cgD3D9GetLatestPixelProfile(), CG_PROFILE_UNKNOWN);
    EXPECT_FALSE(cgD3D9IsProfileSupported(CG_PROFILE_PS_2_0));
    EXPECT_EQ(cgD3D9GetLatestVertexProfile(), CG_PROFILE_VS_3_0);
    Vorn::Platform::SetFailure("PixelShaders", false);
    Vorn::Platform::SetFailure("VertexShaders", true);
    EXPECT_EQ(cgD3D9GetLatestVertexProfile(), CG_PROFILE_UNKNOWN);
    Vorn::Platform::SetFailure("VertexShaders", false);
    cgD3D9SetDevice(nullptr);
    EXPECT_EQ(cgD3D9GetLatestVertexProfile(), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgD3D9GetDevice(), nullptr);
}

// The program given the transpose of the device's world-view-projection (a
// row-vector matrix, while mul(mvp, pos) takes columns) draws what fixed function draws.
TEST_F(CgD3D9Test, VertexProgramTransformsAsFixedFunction) {
    const D3DMATRIX m = Skewed();
    device->SetTransform(D3DTS_WORLD, &m);
    std::vector<DWORD> fixed = Frame([&] { Quad(); });
    CGprogram vs = Load(kTransform, CG_PROFILE_VS_2_0);
    D3DMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[r][c] = m.m[c][r];
    ASSERT_EQ(cgD3D9SetUniformMatrix(cgGetNamedParameter(vs, "mvp"), &t), D3D_OK);
    const float depth = 0.5f;
    ASSERT_EQ(cgD3D9SetUniform(cgGetNamedParameter(vs, "depth"), &depth), D3D_OK);
    ASSERT_EQ(cgD3D9BindProgram(vs), D3D_OK);
    std::vector<DWORD> shaded = Frame([&] { Quad(); });
    int covered = 0;
    for (size_t i = 0; i < fixed.size(); ++i) {
        ASSERT_EQ(Rgb(shaded[i]), Rgb(fixed[i])) << "pixel " << i % kWidth << "," << i / kWidth;
        covered += Rgb(fixed[i]) == 0xFF;
    }
    EXPECT_GT(covered, 100);
    EXPECT_LT(covered, kWidth * kHeight / 2);

    // clip depth runs 0..w: a negative depth is clipped, 0.99 is not
    const float behind = -0.25f, far = 0.99f;
    cgD3D9SetUniform(cgGetNamedParameter(vs, "depth"), &behind);
    std::vector<DWORD> clipped = Frame([&] { Quad(); });
    EXPECT_EQ(At(clipped, kWidth / 2, kHeight / 2), 0u);
    cgD3D9SetUniform(cgGetNamedParameter(vs, "depth"), &far);
    EXPECT_EQ(At(Frame([&] { Quad(); }), kWidth / 2, kHeight / 2), 0xFFu);
    device->SetVertexShader(nullptr);
    cgDestroyProgram(vs);
}

TEST_F(CgD3D9Test, PixelAloneVertexAloneBothAndBackToFixedFunction) {
    CGprogram vs = Load(kTransform, CG_PROFILE_VS_2_0);
    CGprogram ps = Load(kTint, CG_PROFILE_PS_2_0);
    ASSERT_TRUE(cgD3D9IsProgramLoaded(ps));
    const float tint[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(cgD3D9SetUniform(cgGetNamedParameter(ps, "tint"), tint), D3D_OK);
    const D3DMATRIX half = [] {
        D3DMATRIX m = Identity();
        m._11 = m._22 = 0.5f;  // a quarter of the fixed-function quad's size
        return m;
    }();
    cgD3D9SetUniformMatrix(cgGetNamedParameter(vs, "mvp"), &half);
    const float depth = 0.5f;
    cgD3D9SetUniform(cgGetNamedParameter(vs, "depth"), &depth);
    const int cx = kWidth / 2, cy = kHeight / 2, edge = kWidth / 2 - 12;  // inside the quad, outside the half one

    ASSERT_EQ(cgD3D9BindProgram(ps), D3D_OK);  // pixel alone: fixed-function geometry, green
    std::vector<DWORD> p = Frame([&] { Quad(); });
    EXPECT_EQ(At(p, cx, cy), 0x00FF00u);
    EXPECT_EQ(At(p, edge, cy), 0x00FF00u);

    ASSERT_EQ(cgD3D9BindProgram(vs), D3D_OK);  // both: smaller quad, green
    p = Frame([&] { Quad(); });
    EXPECT_EQ(At(p, cx, cy), 0x00FF00u);
    EXPECT_EQ(At(p, edge, cy), 0u);

    device->SetPixelShader(nullptr);  // vertex alone: smaller quad, vertex colour
    p = Frame([&] { Quad(); });
    EXPECT_EQ(At(p, cx, cy), 0x0000FFu);
    EXPECT_EQ(At(p, edge, cy), 0u);

    device->SetVertexShader(nullptr);  // fixed function again
    p = Frame([&] { Quad(); });
    EXPECT_EQ(At(p, cx, cy), 0x0000FFu);
    EXPECT_EQ(At(p, edge, cy), 0x0000FFu);
    cgDestroyProgram(vs);
    cgDestroyProgram(ps);
}

// Row i of the D3DMATRIX is row i of the program's matrix, in the runtime and on the GPU.
TEST_F(CgD3D9Test, MatrixRowsAreTheProgramsRows) {
    CGprogram ps = Load(kRow, CG_PROFILE_PS_2_0);
    CGparameter m = cgGetNamedParameter(ps, "m");
    D3DMATRIX d = {};
    d._12 = 1.0f;              // row 0: green
    d._23 = 1.0f;              // row 1: blue
    d._31 = d._34 = 1.0f;      // row 2: red
    d._41 = d._42 = 1.0f;      // row 3: yellow
    ASSERT_EQ(cgD3D9SetUniformMatrix(m, &d), D3D_OK);
    float back[16];
    ASSERT_EQ(cgGetParameterValuefr(m, 16, back), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], d.m[i / 4][i % 4]) << i;
    ASSERT_EQ(cgD3D9BindProgram(ps), D3D_OK);
    const DWORD expected[4] = {0x00FF00u, 0x0000FFu, 0xFF0000u, 0xFFFF00u};
    for (int row = 0; row < 4; ++row) {
        float pick[4] = {0, 0, 0, 0};
        pick[row] = 1.0f;  // picks row `row` of m
        cgSetParameter4fv(cgGetNamedParameter(ps, "pick"), pick);  // the core API reaches the device too
        EXPECT_EQ(At(Frame([&] { Quad(); }), kWidth / 2, kHeight / 2), expected[row]) << "row " << row;
    }
    device->SetPixelShader(nullptr);
    cgDestroyProgram(ps);
}

TEST_F(CgD3D9Test, TextureSampledThroughItsUnit) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};  // top row red, green
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);

    CGprogram ps = Load(kSample, CG_PROFILE_PS_2_0);
    CGparameter image = cgGetNamedParameter(ps, "image");
    EXPECT_EQ(cgGetParameterResource(image), static_cast<CGresource>(CG_TEXUNIT0 + 2));
    ASSERT_EQ(cgD3D9SetTexture(image, texture), D3D_OK);
    ASSERT_EQ(cgD3D9SetSamplerState(image, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(cgD3D9SetSamplerState(image, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    DWORD filter = 0;
    device->GetSamplerState(2, D3DSAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(2, &bound);
    EXPECT_EQ(bound, texture);
    if (bound) bound->Release();
    ASSERT_EQ(cgD3D9BindProgram(ps), D3D_OK);
    std::vector<DWORD> p = Frame([&] { Quad(); });
    // the quad covers x 16..47, y 12..35; v runs 0 at its top
    EXPECT_EQ(At(p, 20, 16), 0xFF0000u);
    EXPECT_EQ(At(p, 43, 16), 0x00FF00u);
    EXPECT_EQ(At(p, 20, 32), 0x0000FFu);
    EXPECT_EQ(At(p, 43, 32), 0xFFFFFFu);
    device->SetPixelShader(nullptr);
    device->SetTexture(2, nullptr);
    cgDestroyProgram(ps);
    texture->Release();  // the layer's shadow reference went with the program
}

// A vertex program's sampler is a vertex texture stage, not the pixel stage of its number.
TEST_F(CgD3D9Test, VertexProgramSamplerReadsAVertexTextureStage) {
    const char* kLookup = R"(
struct Out { float4 pos : POSITION; float4 col : COLOR0; };
Out main(float4 pos : POSITION, uniform sampler2D colours) {
    Out o;
    o.pos = float4(pos.xy, 0.5, 1);
    o.col = tex2Dlod(colours, float4(0.25, 0.25, 0, 0));
    return o;
}
)";
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) static_cast<DWORD*>(static_cast<void*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch))[x] = 0xFF00FF00;
    texture->UnlockRect(0);

    CGprogram vs = Load(kLookup, CG_PROFILE_VS_3_0);
    CGprogram ps = Load("float4 main(float4 c : COLOR0) : COLOR { return c; }\n", CG_PROFILE_PS_3_0);
    ASSERT_EQ(cgD3D9SetTexture(cgGetNamedParameter(vs, "colours"), texture), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(D3DVERTEXTEXTURESAMPLER0, &bound);
    EXPECT_EQ(bound, texture);
    if (bound) bound->Release();
    bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    if (bound) bound->Release();
    ASSERT_EQ(cgD3D9BindProgram(vs), D3D_OK);
    ASSERT_EQ(cgD3D9BindProgram(ps), D3D_OK);
    EXPECT_EQ(At(Frame([&] { Quad(); }), kWidth / 2, kHeight / 2), 0x00FF00u);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
    cgDestroyProgram(vs);
    cgDestroyProgram(ps);
    texture->Release();
}

TEST_F(CgD3D9Test, RefusalsAndUnloading) {
    CGprogram gl = cgCreateProgram(context, CG_SOURCE, kTint, CG_PROFILE_GLSLF, nullptr, nullptr);
    EXPECT_EQ(cgD3D9LoadProgram(gl, CG_TRUE, 0), CGD3D9ERR_INVALIDPROFILE);
    EXPECT_EQ(cgD3D9GetLastError(), CGD3D9ERR_INVALIDPROFILE);
    EXPECT_NE(std::string(cgD3D9TranslateHRESULT(CGD3D9ERR_INVALIDPROFILE)).find("INVALIDPROFILE"), std::string::npos);

    CGprogram ps = cgCreateProgram(context, CG_SOURCE, kTint, CG_PROFILE_PS_2_0, nullptr, nullptr);
    EXPECT_EQ(cgD3D9BindProgram(ps), CGD3D9ERR_NOTLOADED);
    EXPECT_EQ(cgD3D9LoadProgram(nullptr, CG_TRUE, 0), CGD3D9ERR_INVALIDPARAM);
    ASSERT_EQ(cgD3D9LoadProgram(ps, CG_TRUE, 0), D3D_OK);
    CGparameter tint = cgGetNamedParameter(ps, "tint");
    EXPECT_EQ(cgD3D9SetUniform(tint, nullptr), CGD3D9ERR_NULLVALUE);
    const D3DMATRIX identity = Identity();
    EXPECT_EQ(cgD3D9SetUniformMatrix(tint, &identity), CGD3D9ERR_NOTMATRIX);
    EXPECT_EQ(cgD3D9SetTexture(tint, nullptr), CGD3D9ERR_NOTSAMPLER);
    EXPECT_EQ(cgD3D9SetUniform(nullptr, tint), CGD3D9ERR_INVALIDPARAM);

    ASSERT_EQ(cgD3D9BindProgram(ps), D3D_OK);
    IDirect3DPixelShader9* bound = nullptr;
    device->GetPixelShader(&bound);
    EXPECT_NE(bound, nullptr);
    if (bound) bound->Release();
    device->SetPixelShader(nullptr);

    // another device (here none) unloads what was loaded; the device's last
    // reference then goes in TearDown
    cgD3D9SetDevice(nullptr);
    EXPECT_FALSE(cgD3D9IsProgramLoaded(ps));
    EXPECT_EQ(cgD3D9LoadProgram(ps, CG_TRUE, 0), CGD3D9ERR_NODEVICE);
    cgD3D9SetDevice(device);
    ASSERT_EQ(cgD3D9LoadProgram(ps, CG_TRUE, 0), D3D_OK);
    EXPECT_EQ(cgD3D9UnloadProgram(ps), D3D_OK);
    EXPECT_EQ(cgD3D9UnloadProgram(ps), CGD3D9ERR_NOTLOADED);
}

}  // namespace
