// Shader bytecode on the device: streams written by hand, drawn, and checked
// by the pixels read back; and the streams the device must refuse.
#include "Device.h"

#include <Vorn/Platform.h>

#include <VornTest/ShaderTokens.h>
#include <shader/Translate.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace VornTest;

namespace {

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr DWORD kXyzw = D3DSP_WRITEMASK_ALL;
constexpr DWORD kX = D3DSP_WRITEMASK_0, kY = D3DSP_WRITEMASK_1, kZ = D3DSP_WRITEMASK_2, kW = D3DSP_WRITEMASK_3;
const DWORD kRgb = kX | kY | kZ;
const DWORD kXxxx = Swizzle(0, 0, 0, 0), kYyyy = Swizzle(1, 1, 1, 1), kZzzz = Swizzle(2, 2, 2, 2),
            kWwww = Swizzle(3, 3, 3, 3);

// dcl_position v0, dcl_color v1, dcl_texcoord v2; passes them through.
std::vector<DWORD> PassVs(DWORD version = D3DVS_VERSION(2, 0)) {
    Stream s(version);
    s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    s.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    s.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 2));
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_INPUT, 1)});
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEXCRDOUT, 0), Src(D3DSPR_INPUT, 2)});
    return s.End();
}

// ps_2_0 that writes its colour from `body`'s r0.
std::vector<DWORD> Ps20(const std::function<void(Stream&)>& body) {
    Stream s(D3DPS_VERSION(2, 0));
    s.Dcl(0, Dst(D3DSPR_INPUT, 0));
    s.Dcl(0, Dst(D3DSPR_TEXTURE, 0));
    body(s);
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    return s.End();
}

bool Near(DWORD got, DWORD want, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

class ShaderTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Create();
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(kFvf);
    }
    void TearDown() override {
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            for (auto* s : vertexShaders) s->Release();
            for (auto* s : pixelShaders) s->Release();
        }
        DeviceTest::TearDown();
    }

    IDirect3DVertexShader9* Vs(const std::vector<DWORD>& tokens) {
        IDirect3DVertexShader9* s = nullptr;
        EXPECT_EQ(device->CreateVertexShader(tokens.data(), &s), D3D_OK);
        if (s) vertexShaders.push_back(s);
        return s;
    }
    IDirect3DPixelShader9* Ps(const std::vector<DWORD>& tokens) {
        IDirect3DPixelShader9* s = nullptr;
        EXPECT_EQ(device->CreatePixelShader(tokens.data(), &s), D3D_OK);
        if (s) pixelShaders.push_back(s);
        return s;
    }

    // A quad in Direct3D clip coordinates, texture coordinates across it.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFF, float z = 0.5f, float u0 = 0.0f,
              float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
        Vertex v[4] = {{x0, y0, z, color, u0, v1}, {x1, y0, z, color, u1, v1},
                       {x0, y1, z, color, u0, v0}, {x1, y1, z, color, u1, v0}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    }

    std::vector<DWORD> Draw(IDirect3DVertexShader9* vs, IDirect3DPixelShader9* ps, D3DCOLOR color = 0xFFFFFFFF,
                            float z = 0.5f) {
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->SetVertexShader(vs), D3D_OK);
        EXPECT_EQ(device->SetPixelShader(ps), D3D_OK);
        Quad(-1, -1, 1, 1, color, z);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return Read();
    }

    std::vector<IDirect3DVertexShader9*> vertexShaders;
    std::vector<IDirect3DPixelShader9*> pixelShaders;
};

const float kC0[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Pixel arithmetic: each body leaves its result in r0; c0 = (0.25, 0.5, 0.75, 1).
TEST_F(ShaderTest, PixelArithmeticSwizzlesMasksAndModifiers) {
    struct Case {
        const char* what;
        std::function<void(Stream&)> body;
        DWORD want;  // X8R8G8B8
    } cases[] = {
        {"mov of a device constant", [](Stream& s) { s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0)}); },
         0x4080BF},
        {"swizzle wzyx", [](Stream& s) {
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, Swizzle(3, 2, 1, 0))}); }, 0xFFBF80},
        {"write mask keeps the other components", [](Stream& s) {
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_CONST, 0, kWwww)}); }, 0x40FFBF},
        {"negate and saturate", [](Stream& s) {
             s.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0, kXyzw, D3DSPDM_SATURATE), Src(D3DSPR_CONST, 0, kWwww),
                               Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_NEG)}); }, 0xBF8040},
        {"abs of a negative", [](Stream& s) {
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_ABSNEG)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0, D3DSP_NOSWIZZLE, D3DSPSM_ABS)}); }, 0x4080BF},
        {"mad and dp3", [](Stream& s) {  // dp3(c0, c0) = 0.875; mad 0.25*0.5+0.75
             s.Op(D3DSIO_DP3, {Dst(D3DSPR_TEMP, 0, kX), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0)});
             s.Op(D3DSIO_MAD, {Dst(D3DSPR_TEMP, 0, kY | kZ), Src(D3DSPR_CONST, 0, kXxxx), Src(D3DSPR_CONST, 0, kYyyy),
                               Src(D3DSPR_CONST, 0, kZzzz)}); }, 0xDFDFDF},
        {"rcp, rsq, pow of |x|", [](Stream& s) {  // 1/4 -> rcp = 4 (sat 1); rsq(.25) = 2 * .25 ; pow(|-.5|, 2)
             s.Op(D3DSIO_RCP, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0, kWwww)});
             s.Op(D3DSIO_RSQ, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 0, kXxxx)});
             s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0, kX), Src(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 0, kXxxx)});
             s.Op(D3DSIO_POW, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_CONST, 0, kYyyy, D3DSPSM_NEG),
                               Src(D3DSPR_TEMP, 2, kXxxx)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_TEMP, 1)}); }, 0x8040FF},
        {"rcp of zero is huge, rsq of a negative reads |x|", [](Stream& s) {
             s.Op(D3DSIO_RCP, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 1, kXxxx)});
             s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0, kX, D3DSPDM_SATURATE), Src(D3DSPR_TEMP, 1),
                               Src(D3DSPR_CONST, 0, kXxxx)});
             s.Op(D3DSIO_RSQ, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 0, kWwww, D3DSPSM_NEG)});
             s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0, kY | kZ), Src(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 0, kYyyy)}); },
         0xFF8080},
        {"cmp, lrp, min, max, frc", [](Stream& s) {
             s.Op(D3DSIO_SUB, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0, kYyyy)});
             // r1 = (-.25, 0, .25, .5): cmp picks c0.w where r1 >= 0
             s.Op(D3DSIO_CMP, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0, kWwww),
                               Src(D3DSPR_CONST, 1, kXxxx)});
             s.Op(D3DSIO_LRP, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_CONST, 0, kXxxx), Src(D3DSPR_CONST, 0, kWwww),
                               Src(D3DSPR_CONST, 1, kXxxx)});  // .25*1 + .75*0
             s.Op(D3DSIO_MIN, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, kYyyy)});
             s.Op(D3DSIO_FRC, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 2)});  // frc(1.75)
             s.Op(D3DSIO_MAX, {Dst(D3DSPR_TEMP, 0, kX), Src(D3DSPR_TEMP, 2), Src(D3DSPR_TEMP, 0, kXxxx)}); },
         0xBF8040},
        {"def overrides the device's register", [](Stream& s) {
             s.Def(0, 0.0f, 1.0f, 0.0f, 1.0f);
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0)}); }, 0x00FF00},
        {"vertex colour and texture coordinates", [](Stream& s) {
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_TEXTURE, 0, kXxxx)}); }, 0x336699},
    };
    const float c1[4] = {0.0f, 0.0f, 0.0f, 0.0f}, c2[4] = {1.75f, 1.75f, 1.75f, 1.75f};
    ASSERT_EQ(device->SetPixelShaderConstantF(0, kC0, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantF(1, c1, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantF(2, c2, 1), D3D_OK);
    IDirect3DVertexShader9* vs = Vs(PassVs());
    for (const Case& c : cases) {
        IDirect3DPixelShader9* ps = Ps(Ps20(c.body));
        ASSERT_NE(ps, nullptr) << c.what;
        // The quad's texture coordinates are (u, v) = (0.6, 0.6) everywhere.
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        Quad(-1, -1, 1, 1, 0x00336699, 0.5f, 0.6f, 0.6f, 0.6f, 0.6f);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        const std::vector<DWORD> p = Read();
        EXPECT_TRUE(Near(At(p, 32, 24), c.want)) << c.what << ": " << std::hex << At(p, 32, 24);
    }
    // The def changed nothing outside its shader.
    float back[4];
    ASSERT_EQ(device->GetPixelShaderConstantF(0, back, 1), D3D_OK);
    EXPECT_EQ(back[1], 0.5f);
}

TEST_F(ShaderTest, ConstantsAreDeviceStateCheckedAndSentWhenChanged) {
    float f[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int n[4] = {1, -2, 3, 4};
    BOOL b[2] = {TRUE, FALSE};
    struct Range {
        HRESULT (IDirect3DDevice9::*setF)(UINT, const float*, UINT);
        UINT floats;
    } ranges[] = {{&IDirect3DDevice9::SetVertexShaderConstantF, 256}, {&IDirect3DDevice9::SetPixelShaderConstantF, 224}};
    for (const Range& r : ranges) {
        EXPECT_EQ((device->*r.setF)(r.floats - 2, f, 2), D3D_OK);
        EXPECT_EQ((device->*r.setF)(r.floats - 1, f, 2), D3DERR_INVALIDCALL);
        EXPECT_EQ((device->*r.setF)(r.floats, f, 1), D3DERR_INVALIDCALL);
        EXPECT_EQ((device->*r.setF)(0, nullptr, 1), D3DERR_INVALIDCALL);
    }
    EXPECT_EQ(device->SetVertexShaderConstantI(15, n, 1), D3D_OK);
    EXPECT_EQ(device->SetVertexShaderConstantI(16, n, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantB(14, b, 2), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantB(15, b, 2), D3DERR_INVALIDCALL);
    float fb[8] = {};
    int nb[4] = {};
    BOOL bb[2] = {};
    EXPECT_EQ(device->GetVertexShaderConstantF(254, fb, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(fb, f, sizeof f), 0);
    EXPECT_EQ(device->GetVertexShaderConstantI(15, nb, 1), D3D_OK);
    EXPECT_EQ(std::memcmp(nb, n, sizeof n), 0);
    EXPECT_EQ(device->GetPixelShaderConstantB(14, bb, 2), D3D_OK);
    EXPECT_EQ(bb[0], TRUE);
    EXPECT_EQ(bb[1], FALSE);

    // Set before the shader exists, changed between draws, kept across a
    // change of shader, and a change made while another shader is bound
    // reaches the first when it comes back.
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    ASSERT_EQ(device->SetPixelShaderConstantF(3, red, 1), D3D_OK);
    auto body = [](Stream& s) { s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 3)}); };
    IDirect3DVertexShader9* vs = Vs(PassVs());
    IDirect3DPixelShader9* ps = Ps(Ps20(body));
    IDirect3DPixelShader9* green = Ps(Ps20([](Stream& s) {
        s.Def(3, 0, 1, 0, 1);
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 3)});
    }));
    EXPECT_EQ(At(Draw(vs, ps), 10, 10), 0xFF0000u);
    ASSERT_EQ(device->SetPixelShaderConstantF(3, blue, 1), D3D_OK);
    EXPECT_EQ(At(Draw(vs, ps), 10, 10), 0x0000FFu);
    EXPECT_EQ(At(Draw(vs, green), 10, 10), 0x00FF00u);
    EXPECT_EQ(At(Draw(vs, ps), 10, 10), 0x0000FFu);
    EXPECT_EQ(At(Draw(vs, green), 10, 10), 0x00FF00u);
    ASSERT_EQ(device->SetPixelShaderConstantF(3, red, 1), D3D_OK);
    EXPECT_EQ(At(Draw(vs, green), 10, 10), 0x00FF00u);  // its def wins
    EXPECT_EQ(At(Draw(vs, ps), 10, 10), 0xFF0000u);
}

// Vertex stage: matrices from constants, relative addressing, vs_1_1's a0
// rounding, Direct3D's clip space and pixel centres.
TEST_F(ShaderTest, VertexShadersTransformAddressAndClipAsDirect3D) {
    IDirect3DPixelShader9* colour = Ps(Ps20([](Stream& s) { s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)}); }));

    // m4x4 oPos, v0, c0: the matrix halves x and y (rows are c0..c3 as dp4s).
    Stream m(D3DVS_VERSION(2, 0));
    m.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    m.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    m.Op(D3DSIO_M4x4, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0), Src(D3DSPR_CONST, 0)});
    m.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_INPUT, 1)});
    const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(device->SetVertexShaderConstantF(0, half, 4), D3D_OK);
    std::vector<DWORD> p = Draw(Vs(m.End()), colour, 0xFF00FF00);
    EXPECT_EQ(At(p, 32, 24), 0x00FF00u);
    EXPECT_EQ(At(p, 4, 4), 0u);
    EXPECT_EQ(At(p, 20, 16), 0x00FF00u);

    // mova rounds to nearest (1.6 -> 2), vs_1_1's mov a0 rounds down (1.6 -> 1).
    const float index[4] = {1.6f, 0, 0, 0}, c11[4] = {1, 0, 0, 1}, c12[4] = {0, 0, 1, 1};
    device->SetVertexShaderConstantF(10, index, 1);
    device->SetVertexShaderConstantF(11, c11, 1);
    device->SetVertexShaderConstantF(12, c12, 1);
    for (DWORD version : {D3DVS_VERSION(2, 0), D3DVS_VERSION(1, 1)}) {
        Stream a(version);
        a.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
        a.Op(version == D3DVS_VERSION(2, 0) ? D3DSIO_MOVA : D3DSIO_MOV,
             {Dst(D3DSPR_ADDR, 0, kX), Src(D3DSPR_CONST, 10, kXxxx)});
        a.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0)});
        if (version == D3DVS_VERSION(2, 0))  // the address register token follows
            a.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_CONST, 10) | D3DSHADER_ADDRMODE_RELATIVE,
                              Reg(D3DSPR_ADDR, 0)});
        else
            a.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_CONST, 10) | D3DSHADER_ADDRMODE_RELATIVE});
        p = Draw(Vs(a.End()), colour);
        EXPECT_EQ(At(p, 32, 24), version == D3DVS_VERSION(2, 0) ? 0x0000FFu : 0xFF0000u) << std::hex << version;
    }

    // Clip space z runs 0..1: below 0 is cut, as GL's -1..0 would not be.
    IDirect3DVertexShader9* pass = Vs(PassVs());
    EXPECT_EQ(At(Draw(pass, colour, 0xFFFFFFFF, -0.25f), 32, 24), 0u);
    EXPECT_EQ(At(Draw(pass, colour, 0xFFFFFFFF, 0.75f), 32, 24), 0xFFFFFFu);

    // Pixel centres at integer coordinates: an edge a quarter pixel in
    // leaves pixel 0 out (GL's centre at 0.5 would take it).
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->SetVertexShader(pass);
    device->SetPixelShader(colour);
    const float px = 2.0f / kWidth;
    Quad(-1 + 0.25f * px, -1, -1 + 8.25f * px, 1);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    p = Read();
    EXPECT_EQ(At(p, 0, 24), 0u);
    EXPECT_EQ(At(p, 1, 24), 0xFFFFFFu);
    EXPECT_EQ(At(p, 8, 24), 0xFFFFFFu);
    EXPECT_EQ(At(p, 9, 24), 0u);
}

TEST_F(ShaderTest, VertexInputsTheFvfLacksReadZeroZeroZeroOne) {
    // Colour from texcoord 3, which the FVF does not carry.
    Stream s(D3DVS_VERSION(2, 0));
    s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    s.Dcl(D3DDECLUSAGE_TEXCOORD | (3 << D3DSP_DCL_USAGEINDEX_SHIFT), Dst(D3DSPR_INPUT, 1));
    s.Dcl(D3DDECLUSAGE_NORMAL, Dst(D3DSPR_INPUT, 2));
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0)});
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0, kX | kY), Src(D3DSPR_INPUT, 1, Swizzle(3, 2, 0, 0))});
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0, kZ), Src(D3DSPR_INPUT, 2, kWwww)});
    IDirect3DPixelShader9* colour = Ps(Ps20([](Stream& s) { s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)}); }));
    EXPECT_EQ(At(Draw(Vs(s.End()), colour), 32, 24), 0xFF00FFu);
}

// A vertex shader that writes no colour: the fixed pixel stages read white
// diffuse, the same at every draw, whatever the model.
TEST_F(ShaderTest, UnwrittenDiffuseReadsWhite) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    for (DWORD version : {D3DVS_VERSION(1, 1), D3DVS_VERSION(2, 0), D3DVS_VERSION(3, 0)}) {
        SCOPED_TRACE(D3DSHADER_VERSION_MAJOR(version));
        Stream s(version);
        s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
        if (D3DSHADER_VERSION_MAJOR(version) >= 3) {
            s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_OUTPUT, 0));
            s.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
        } else {
            s.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
        }
        IDirect3DVertexShader9* vs = Vs(s.End());
        for (int draw = 0; draw < 3; ++draw) {
            const std::vector<DWORD> p = Draw(vs, nullptr, 0xFF204080);
            EXPECT_EQ(At(p, 8, 8), 0xFFFFFFu) << std::hex << At(p, 8, 8) << " at draw " << draw;
            EXPECT_EQ(At(p, 40, 30), 0xFFFFFFu) << std::hex << At(p, 40, 30) << " at draw " << draw;
        }
    }
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

TEST_F(ShaderTest, SamplersReadTheirStageTexture) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    const DWORD stage = 3;
    device->SetTexture(stage, texture);
    device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    Stream s(D3DPS_VERSION(2, 0));
    s.Dcl(0, Dst(D3DSPR_TEXTURE, 0));
    s.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, stage));
    s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_SAMPLER, stage)});
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    const std::vector<DWORD> p = Draw(Vs(PassVs()), Ps(s.End()));
    // v runs down the screen from 0 at the top: texel rows as stored.
    EXPECT_EQ(At(p, 8, 6), 0xFF0000u);
    EXPECT_EQ(At(p, 56, 6), 0x00FF00u);
    EXPECT_EQ(At(p, 8, 40), 0x0000FFu);
    EXPECT_EQ(At(p, 56, 40), 0xFFFFFFu);
    device->SetTexture(stage, nullptr);
    texture->Release();
}

// vs_3_0 reads the textures of D3DVERTEXTEXTURESAMPLER0..3 with texldl, under
// those stages' sampler states, apart from the pixel stages' textures.
TEST_F(ShaderTest, VertexShadersSampleTheVertexTextureStages) {
    D3DCAPS9 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexTextureFilterCaps & (D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MIPFPOINT),
              DWORD(D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MIPFPOINT));
    // Level 0: red, green / blue, white; level 1: yellow.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0xFFFF00;
    texture->UnlockRect(1);
    // A black texture on pixel stage 0 and a white one on the next vertex
    // stage: neither may be what s0 reads.
    IDirect3DTexture9* black = nullptr;
    IDirect3DTexture9* white = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &black, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &white, nullptr), D3D_OK);
    for (auto* t : {black, white}) {
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<DWORD*>(locked.pBits) = t == white ? 0xFFFFFF : 0;
        t->UnlockRect(0);
    }
    ASSERT_EQ(device->SetTexture(0, black), D3D_OK);
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER0, texture), D3D_OK);
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER1, white), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);

    // o1 = texldl(s0, (v1.xy, 0, c1.x)): the colour of one texel over the whole quad.
    Stream v(D3DVS_VERSION(3, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 1));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_OUTPUT, 0));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_OUTPUT, 1));
    v.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, 0));
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kX | kY), Src(D3DSPR_INPUT, 1)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kZ | kW), Src(D3DSPR_CONST, 1, kXxxx)});
    v.Op(D3DSIO_TEXLDL, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_TEMP, 0), Src(D3DSPR_SAMPLER, 0)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 1), Src(D3DSPR_TEMP, 1)});
    Stream p(D3DPS_VERSION(3, 0));
    p.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 0));
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_INPUT, 0)});
    IDirect3DVertexShader9* vs = Vs(v.End());
    IDirect3DPixelShader9* ps = Ps(p.End());
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);

    struct Case {
        const char* what;
        float u, v, lod;
        DWORD addressU;
        DWORD want;
    } cases[] = {
        {"texel (0, 0)", 0.25f, 0.25f, 0, D3DTADDRESS_WRAP, 0xFF0000},
        {"texel (1, 0)", 0.75f, 0.25f, 0, D3DTADDRESS_WRAP, 0x00FF00},
        {"texel (0, 1)", 0.25f, 0.75f, 0, D3DTADDRESS_WRAP, 0x0000FF},
        {"texel (1, 1)", 0.75f, 0.75f, 0, D3DTADDRESS_WRAP, 0xFFFFFF},
        {"u past 1 wraps", 1.25f, 0.25f, 0, D3DTADDRESS_WRAP, 0xFF0000},
        {"u past 1 clamps", 1.25f, 0.25f, 0, D3DTADDRESS_CLAMP, 0x00FF00},
        {"level 1 by the explicit lod", 0.25f, 0.25f, 1, D3DTADDRESS_WRAP, 0xFFFF00},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_ADDRESSU, c.addressU), D3D_OK);
        const float lod[4] = {c.lod, 0, 0, 0};
        ASSERT_EQ(device->SetVertexShaderConstantF(1, lod, 1), D3D_OK);
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->SetVertexShader(vs), D3D_OK);
        EXPECT_EQ(device->SetPixelShader(ps), D3D_OK);
        Quad(-1, -1, 1, 1, 0xFFFFFFFF, 0.5f, c.u, c.v, c.u, c.v);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        const std::vector<DWORD> pixels = Read();
        EXPECT_EQ(At(pixels, 8, 8), c.want) << c.what;
        EXPECT_EQ(At(pixels, 56, 40), c.want) << c.what;
    }
    for (DWORD stage : {DWORD(0), DWORD(D3DVERTEXTEXTURESAMPLER0), DWORD(D3DVERTEXTEXTURESAMPLER1)})
        device->SetTexture(stage, nullptr);
    texture->Release();
    black->Release();
    white->Release();
}

// The vertex texture stages keep their own textures and sampler states;
// numbers between the pixel stages and the displacement map are no stages.
TEST_F(ShaderTest, VertexTextureStagesAreDeviceState) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const DWORD stages[] = {D3DVERTEXTEXTURESAMPLER0, D3DVERTEXTEXTURESAMPLER1, D3DVERTEXTEXTURESAMPLER2,
                            D3DVERTEXTEXTURESAMPLER3};
    for (DWORD stage : stages) {
        DWORD value = 0;
        ASSERT_EQ(device->GetSamplerState(stage, D3DSAMP_ADDRESSV, &value), D3D_OK) << stage;
        EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP)) << stage;
        ASSERT_EQ(device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER + stage), D3D_OK) << stage;
        ASSERT_EQ(device->SetTexture(stage, stage == D3DVERTEXTEXTURESAMPLER2 ? texture : nullptr), D3D_OK);
    }
    for (DWORD stage : stages) {
        DWORD value = 0;
        EXPECT_EQ(device->GetSamplerState(stage, D3DSAMP_ADDRESSV, &value), D3D_OK);
        EXPECT_EQ(value, D3DTADDRESS_BORDER + stage) << stage;
        IDirect3DBaseTexture9* got = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        EXPECT_EQ(device->GetTexture(stage, &got), D3D_OK);
        EXPECT_EQ(got, stage == D3DVERTEXTEXTURESAMPLER2 ? texture : nullptr) << stage;
        if (got) got->Release();
    }
    DWORD value = 0;
    IDirect3DBaseTexture9* got = nullptr;
    EXPECT_EQ(device->GetSamplerState(2, D3DSAMP_ADDRESSV, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP)) << "a pixel stage of the same number";
    for (DWORD stage : {DWORD(16), DWORD(255), DWORD(D3DVERTEXTEXTURESAMPLER3 + 1)}) {
        EXPECT_EQ(device->SetTexture(stage, texture), D3DERR_INVALIDCALL) << stage;
        EXPECT_EQ(device->GetTexture(stage, &got), D3DERR_INVALIDCALL) << stage;
        EXPECT_EQ(device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), D3DERR_INVALIDCALL) << stage;
        EXPECT_EQ(device->GetSamplerState(stage, D3DSAMP_ADDRESSV, &value), D3DERR_INVALIDCALL) << stage;
    }
    device->SetTexture(D3DVERTEXTEXTURESAMPLER2, nullptr);
    texture->Release();
}

// ps_1_x: result shifts, source modifiers, the [-1, 1] range, co-issue, cnd.
TEST_F(ShaderTest, PixelShader1xModifiersAndRange) {
    const DWORD kCoissue = D3DSI_COISSUE;
    struct Case {
        const char* what;
        DWORD version;
        std::function<void(Stream&)> body;
        DWORD want;
    } cases[] = {
        {"_x4 then _d2: values clamp to [-1, 1] between", D3DPS_VERSION(1, 1), [](Stream& s) {
             s.Def(0, 0.75f, 0.25f, 0.1f, 1.0f);
             s.Def(1, 0.5f, 0.5f, 0.5f, 0.5f);
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 1, kXyzw, Shift(2)), Src(D3DSPR_CONST, 0)});  // (1, 1, .4, 1)
             s.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0, kXyzw, Shift(-1)), Src(D3DSPR_TEMP, 1),
                               Src(D3DSPR_CONST, 1, D3DSP_NOSWIZZLE, D3DSPSM_NEG)}); }, 0x404000},
        {"_bx2, _bias, 1-x", D3DPS_VERSION(1, 3), [](Stream& s) {
             s.Def(0, 0.75f, 0.75f, 0.75f, 0.75f);
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kX), Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_SIGN)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_BIAS)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_COMP)}); },
         0x804040},
        {"co-issued halves read the registers from before the pair", D3DPS_VERSION(1, 1), [=](Stream& s) {
             s.Def(0, 1.0f, 0.0f, 0.0f, 0.0f);
             s.Def(1, 0.0f, 0.0f, 0.0f, 0.0f);
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0)});             // r0 = (1, 0, 0, 0)
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kRgb), Src(D3DSPR_CONST, 1)});       // r0.rgb = 0
             s.Op(D3DSIO_MOV | kCoissue, {Dst(D3DSPR_TEMP, 0, kW), Src(D3DSPR_TEMP, 0, kXxxx)});  // + r0.a = old r0.r
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_TEMP, 0, kWwww)}); }, 0x00FF00},
        {"cnd on r0.a", D3DPS_VERSION(1, 1), [](Stream& s) {
             s.Def(0, 0.0f, 0.0f, 1.0f, 0.75f);
             s.Def(1, 1.0f, 0.0f, 0.0f, 0.0f);
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0)});
             s.Op(D3DSIO_CND, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0, kWwww), Src(D3DSPR_CONST, 1),
                               Src(D3DSPR_CONST, 0)}); }, 0xFF0000},
        {"ps_1_4 texcrd and phase", D3DPS_VERSION(1, 4), [](Stream& s) {
             s.Op(D3DSIO_TEXCOORD, {Dst(D3DSPR_TEMP, 1, kRgb), Src(D3DSPR_TEXTURE, 0)});
             s.Raw(D3DSIO_PHASE);
             s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 1), Src(D3DSPR_INPUT, 0)}); }, 0x99CC00},
        {"constants read clamped to [-1, 1]", D3DPS_VERSION(1, 2), [](Stream& s) {
             s.Def(0, 4.0f, 4.0f, 4.0f, 4.0f);
             s.Def(1, 0.25f, 0.25f, 0.25f, 0.25f);
             s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 1)}); }, 0x404040},
    };
    IDirect3DVertexShader9* vs = Vs(PassVs());
    for (const Case& c : cases) {
        Stream s(c.version);
        c.body(s);
        IDirect3DPixelShader9* ps = Ps(s.End());
        ASSERT_NE(ps, nullptr) << c.what;
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        Quad(-1, -1, 1, 1, 0xFFFFFF00, 0.5f, 0.6f, 0.8f, 0.6f, 0.8f);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        const std::vector<DWORD> p = Read();
        EXPECT_TRUE(Near(At(p, 32, 24), c.want)) << c.what << ": " << std::hex << At(p, 32, 24);
    }
}

// Shader model 3: a loop indexing constants by aL in the vertex stage;
// rep with breakc, if on a boolean constant, setp and predication, and a
// subroutine in the pixel stage; outputs matched to inputs by usage.
TEST_F(ShaderTest, ShaderModel3FlowControl) {
    Stream v(D3DVS_VERSION(3, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_OUTPUT, 0));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_OUTPUT, 3));
    v.Op(D3DSIO_DEFI, {Dst(D3DSPR_CONSTINT, 0), 3, 0, 1, 0});
    v.Def(20, 0, 0, 0, 0);
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 20)});
    v.Op(D3DSIO_LOOP, {Src(D3DSPR_LOOP, 0), Src(D3DSPR_CONSTINT, 0)});
    v.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 10) | D3DSHADER_ADDRMODE_RELATIVE,
                      Reg(D3DSPR_LOOP, 0)});
    v.Op(D3DSIO_ENDLOOP);
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 3), Src(D3DSPR_TEMP, 0)});
    const float c10[12] = {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0.25f, 0, 0, 0};
    ASSERT_EQ(device->SetVertexShaderConstantF(10, c10, 3), D3D_OK);

    Stream p(D3DPS_VERSION(3, 0));
    p.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 0));
    p.Op(D3DSIO_DEFI, {Dst(D3DSPR_CONSTINT, 0), 4, 0, 0, 0});
    p.Def(0, 0.125f, 0, 0, 0);
    p.Def(1, 0, 0, 0, 0);
    p.Def(2, 1, 1, 1, 1);
    p.Def(3, 0.25f, 0, 0, 0);
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)});
    p.Op(D3DSIO_REP, {Src(D3DSPR_CONSTINT, 0)});
    p.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, kXxxx)});
    p.Op(D3DSIO_BREAKC | (D3DSPC_GE << D3DSHADER_COMPARISON_SHIFT),
         {Src(D3DSPR_TEMP, 0, kZzzz), Src(D3DSPR_CONST, 3, kXxxx)});
    p.Op(D3DSIO_ENDREP);
    p.Op(D3DSIO_IF, {Src(D3DSPR_CONSTBOOL, 0)});
    p.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, kXxxx)});
    p.Op(D3DSIO_ELSE);
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, kY), Src(D3DSPR_CONST, 1)});
    p.Op(D3DSIO_ENDIF);
    p.Op(D3DSIO_SETP | (D3DSPC_GT << D3DSHADER_COMPARISON_SHIFT),
         {Dst(D3DSPR_PREDICATE, 0, kX), Src(D3DSPR_TEMP, 0, kXxxx), Src(D3DSPR_CONST, 1)});
    p.Op(D3DSIO_MOV | D3DSHADER_INSTRUCTION_PREDICATED,
         {Dst(D3DSPR_TEMP, 0, kX), Src(D3DSPR_PREDICATE, 0, kXxxx), Src(D3DSPR_CONST, 2)});
    p.Op(D3DSIO_CALL, {Src(D3DSPR_LABEL, 0)});
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    p.Op(D3DSIO_RET);
    p.Op(D3DSIO_LABEL, {Src(D3DSPR_LABEL, 0)});
    p.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0, kZ), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0, kXxxx)});
    p.Op(D3DSIO_RET);
    IDirect3DVertexShader9* vs = Vs(v.End());
    IDirect3DPixelShader9* ps = Ps(p.End());
    const BOOL yes = TRUE, no = FALSE;
    ASSERT_EQ(device->SetPixelShaderConstantB(0, &yes, 1), D3D_OK);
    // Loop: r0 = c10 + c11 + c12 = (.5, .5, 0); rep stops at z = .25; if adds
    // .125 to y; p0.x sets x to 1; the subroutine adds .125 to z.
    EXPECT_TRUE(Near(At(Draw(vs, ps), 32, 24), 0xFF9F60)) << std::hex << At(Draw(vs, ps), 32, 24);
    ASSERT_EQ(device->SetPixelShaderConstantB(0, &no, 1), D3D_OK);
    EXPECT_TRUE(Near(At(Draw(vs, ps), 32, 24), 0xFF0060)) << std::hex << At(Draw(vs, ps), 32, 24);
}

// Fog blending follows pixel shaders below 3.0 and the fixed-function pixel
// stage. Under the identity projection table fog counts the device depth
// (0.5 here); with a vertex shader and no table mode the factor is its oFog,
// whatever the vertex mode. Red drawn, blue fog.
TEST_F(ShaderTest, FogFollowsPixelShadersBelow3FromTheDepthOrTheVertexShader) {
    Stream red2(D3DPS_VERSION(2, 0));
    red2.Def(0, 1, 0, 0, 1);
    red2.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_CONST, 0)});
    Stream red3(D3DPS_VERSION(3, 0));
    red3.Def(0, 1, 0, 0, 1);
    red3.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_CONST, 0)});
    Stream fogged(D3DVS_VERSION(1, 1));  // red, fog a quarter of the way
    fogged.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    fogged.Def(0, 1, 0, 0, 1);
    fogged.Def(1, 0.25f, 0, 0, 0);
    fogged.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    fogged.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_CONST, 0)});
    fogged.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_FOG, kX), Src(D3DSPR_CONST, 1, kXxxx)});
    IDirect3DPixelShader9* ps2 = Ps(red2.End());
    IDirect3DPixelShader9* ps3 = Ps(red3.End());
    IDirect3DVertexShader9* vs = Vs(fogged.End());
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRS_FOGSTART, Bits(0.25f));
    device->SetRenderState(D3DRS_FOGEND, Bits(0.75f));
    device->SetRenderState(D3DRS_FOGDENSITY, Bits(2.0f));
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);  // fixed-function vertices only
    struct Case {
        const char* what;
        DWORD table;
        IDirect3DVertexShader9* vs;
        IDirect3DPixelShader9* ps;
        float fog;
    };
    const Case cases[] = {
        {"linear table fog after ps_2_0", D3DFOG_LINEAR, nullptr, ps2, 0.5f},
        {"exp table fog after ps_2_0", D3DFOG_EXP, nullptr, ps2, std::exp(-1.0f)},
        {"none after ps_3_0", D3DFOG_LINEAR, nullptr, ps3, 1.0f},
        {"oFog after ps_2_0", D3DFOG_NONE, vs, ps2, 0.25f},
        {"oFog, fixed-function pixels", D3DFOG_NONE, vs, nullptr, 0.25f},
        {"table fog over oFog", D3DFOG_LINEAR, vs, ps2, 0.5f},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
        const DWORD r = static_cast<DWORD>(255 * c.fog + 0.5f), b = static_cast<DWORD>(255 * (1 - c.fog) + 0.5f);
        const DWORD got = At(Draw(c.vs, c.ps), 32, 24);
        EXPECT_TRUE(Near(got, r << 16 | b)) << c.what << ": " << std::hex << got;
    }
}

TEST_F(ShaderTest, GetFunctionReturnsTheTokens) {
    const std::vector<DWORD> tokens = PassVs();
    std::vector<DWORD> padded = tokens;
    padded.push_back(0xDEADBEEF);  // past the end token: not the shader's
    IDirect3DVertexShader9* vs = Vs(padded);
    ASSERT_NE(vs, nullptr);
    UINT size = 0;
    ASSERT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, tokens.size() * sizeof(DWORD));
    std::vector<DWORD> back(tokens.size());
    UINT small = size - 4;
    EXPECT_EQ(vs->GetFunction(back.data(), &small), D3DERR_INVALIDCALL);
    ASSERT_EQ(vs->GetFunction(back.data(), &size), D3D_OK);
    EXPECT_EQ(back, tokens);
}

// The streams the device refuses, each with its own fault.
TEST_F(ShaderTest, InvalidStreamsAreRefused) {
    const DWORD r0 = Dst(D3DSPR_TEMP, 0), c0 = Src(D3DSPR_CONST, 0), kXy = kX | kY;
    auto ps = [](std::initializer_list<DWORD> tokens) {
        std::vector<DWORD> t = {D3DPS_VERSION(2, 0)};
        t.insert(t.end(), tokens.begin(), tokens.end());
        return t;
    };
    const DWORD mov = D3DSIO_MOV | (2u << D3DSI_INSTLENGTH_SHIFT);
    struct Case {
        const char* what;
        bool vertex;
        std::vector<DWORD> tokens;
    } cases[] = {
        {"bad version", false, {D3DPS_VERSION(2, 1), D3DSIO_END}},
        {"vertex version to CreatePixelShader", false, {D3DVS_VERSION(2, 0), D3DSIO_END}},
        {"not a version at all", true, {0x12345678, D3DSIO_END}},
        {"unknown opcode", false, ps({99u | (2u << 24), r0, c0, D3DSIO_END})},
        {"texbem is not run", false, {D3DPS_VERSION(1, 1), D3DSIO_TEXBEM, Dst(D3DSPR_TEXTURE, 1), Src(D3DSPR_TEXTURE, 0), D3DSIO_END}},
        {"length field too long", false, ps({D3DSIO_MOV | (3u << 24), r0, c0, c0, D3DSIO_END})},
        {"length field too short", false, ps({D3DSIO_MOV | (1u << 24), r0, c0, D3DSIO_END})},
        {"a parameter token where an instruction goes (no end)", false, ps({mov, r0, c0, c0, c0})},
        {"truncated in an instruction", false, ps({D3DSIO_MAD | (4u << 24), r0, c0, D3DSIO_END})},
        {"oPos written by a pixel shader", false, ps({mov, Dst(D3DSPR_RASTOUT, 0), c0, D3DSIO_END})},
        {"r12 in ps_2_0", false, ps({mov, Dst(D3DSPR_TEMP, 12), c0, D3DSIO_END})},
        {"c32 in ps_2_0", false, ps({mov, r0, Src(D3DSPR_CONST, 32), D3DSIO_END})},
        {"c256 in vs_2_0", true, {D3DVS_VERSION(2, 0), mov, Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_CONST, 256), D3DSIO_END}},
        {"v0 without dcl", true, {D3DVS_VERSION(2, 0), mov, Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0), D3DSIO_END}},
        {"s4 in vs_3_0", true, {D3DVS_VERSION(3, 0), D3DSIO_DCL | (2u << 24), 0x80000000u | D3DSTT_2D, Dst(D3DSPR_SAMPLER, 4), D3DSIO_END}},
        {"texldl in vs_2_0", true, {D3DVS_VERSION(2, 0), D3DSIO_TEXLDL | (3u << 24), r0, Src(D3DSPR_TEMP, 0), Src(D3DSPR_SAMPLER, 0), D3DSIO_END}},
        {"vertex sampler without dcl", true, {D3DVS_VERSION(3, 0), D3DSIO_TEXLDL | (3u << 24), r0, Src(D3DSPR_TEMP, 0), Src(D3DSPR_SAMPLER, 0), D3DSIO_END}},
        {"sampler without dcl", false, ps({D3DSIO_TEX | (3u << 24), r0, Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_SAMPLER, 0), D3DSIO_END})},
        {"cnd on another register before ps_1_4", false,
         {D3DPS_VERSION(1, 1), D3DSIO_CND, r0, Src(D3DSPR_TEMP, 1, kWwww), c0, c0, D3DSIO_END}},
        {"else without if", true, {D3DVS_VERSION(2, 0), D3DSIO_ELSE, D3DSIO_END}},
        {"loop never closed", true,
         {D3DVS_VERSION(3, 0), D3DSIO_LOOP | (2u << 24), Src(D3DSPR_LOOP, 0), Src(D3DSPR_CONSTINT, 0), D3DSIO_END}},
        {"call of a label never defined", true, {D3DVS_VERSION(2, 0), D3DSIO_CALL | (1u << 24), Src(D3DSPR_LABEL, 1), D3DSIO_END}},
        {"a result shift outside ps_1_x", false, ps({mov, r0 | Shift(1), c0, D3DSIO_END})},
        {"an end token with bits set", false, ps({0x0001FFFF})},
        // A matrix reads its rows as registers: each must be declared.
        {"matrix rows v1..v3 without dcl", true,
         {D3DVS_VERSION(2, 0), D3DSIO_DCL | (2u << 24), 0x80000000u | D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0),
          D3DSIO_M4x4 | (3u << 24), Dst(D3DSPR_RASTOUT, 0), c0, Src(D3DSPR_INPUT, 0), D3DSIO_END}},
        // One semantic is one vector, declared once.
        {"an output semantic declared twice", true,
         {D3DVS_VERSION(3, 0), D3DSIO_DCL | (2u << 24), 0x80000000u | D3DDECLUSAGE_TEXCOORD | (8u << 16),
          Dst(D3DSPR_OUTPUT, 1, kXy), D3DSIO_DCL | (2u << 24), 0x80000000u | D3DDECLUSAGE_TEXCOORD | (8u << 16),
          Dst(D3DSPR_OUTPUT, 2, kXy), D3DSIO_END}},
        {"an input semantic declared twice", false,
         {D3DPS_VERSION(3, 0), D3DSIO_DCL | (2u << 24), 0x80000000u | D3DDECLUSAGE_NORMAL, Dst(D3DSPR_INPUT, 0, kX),
          D3DSIO_DCL | (2u << 24), 0x80000000u | D3DDECLUSAGE_NORMAL, Dst(D3DSPR_INPUT, 0, kY), D3DSIO_END}},
    };
    for (const Case& c : cases) {
        // Padding, so that no refusal depends on reading past what was written.
        std::vector<DWORD> t = c.tokens;
        t.resize(t.size() + 256, 0x80000000u);
        // The reader refuses each with its reason, before any GLSL is made;
        // only a stream of the other kind is the device's to refuse.
        if (((c.tokens[0] & 0xFFFF0000u) == 0xFFFE0000u) == c.vertex) {
            vorn_d3d::shader::Translation translation;
            std::string error;
            EXPECT_FALSE(vorn_d3d::shader::TranslateShader(t.data(), t.size(), {}, &translation, &error)) << c.what;
            EXPECT_FALSE(error.empty()) << c.what;
        }
        if (c.vertex) {
            IDirect3DVertexShader9* s = reinterpret_cast<IDirect3DVertexShader9*>(1);
            EXPECT_EQ(device->CreateVertexShader(t.data(), &s), D3DERR_INVALIDCALL) << c.what;
            EXPECT_EQ(s, nullptr) << c.what;
        } else {
            IDirect3DPixelShader9* s = reinterpret_cast<IDirect3DPixelShader9*>(1);
            EXPECT_EQ(device->CreatePixelShader(t.data(), &s), D3DERR_INVALIDCALL) << c.what;
            EXPECT_EQ(s, nullptr) << c.what;
        }
    }
    IDirect3DPixelShader9* s = nullptr;
    EXPECT_EQ(device->CreatePixelShader(nullptr, &s), D3DERR_INVALIDCALL);

    // a device that offers no pixel shaders takes no valid stream either
    const DWORD white[] = {D3DPS_VERSION(2, 0),
                           0x05000051, 0xA00F0000, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000,  // def c0, 1, 1, 1, 1
                           0x02000001, 0x800F0800, 0xA0E40000,                                       // mov oC0, c0
                           D3DPS_END()};
    Vorn::Platform::SetFailure("PixelShaders", true);
    EXPECT_EQ(device->CreatePixelShader(white, &s), D3DERR_NOTAVAILABLE);
    Vorn::Platform::SetFailure("PixelShaders", false);
    ASSERT_EQ(device->CreatePixelShader(white, &s), D3D_OK);
    EXPECT_EQ(s->Release(), 0u);
}

// The reader alone, on exactly the tokens given: every cut of a valid stream
// is refused without reading past the cut, and so is a comment that claims
// more than is left.
TEST(ShaderReader, EveryTruncationIsRefusedWithinItsBound) {
    std::vector<std::vector<DWORD>> streams = {PassVs(), PassVs(D3DVS_VERSION(1, 1)),
        Ps20([](Stream& s) { s.Def(1, 1, 2, 3, 4); s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 1)}); })};
    for (const std::vector<DWORD>& full : streams) {
        vorn_d3d::shader::Translation t;
        std::string error;
        ASSERT_TRUE(vorn_d3d::shader::TranslateShader(full.data(), full.size(), {}, &t, &error)) << error;
        EXPECT_EQ(t.tokenCount, full.size());
        for (size_t n = 0; n < full.size(); ++n) {
            std::vector<DWORD> cut(full.begin(), full.begin() + static_cast<long>(n));  // its own allocation
            EXPECT_FALSE(vorn_d3d::shader::TranslateShader(cut.data(), cut.size(), {}, &t, &error)) << n;
            EXPECT_FALSE(error.empty());
        }
    }
    const std::vector<DWORD> comment = {D3DPS_VERSION(2, 0), D3DSHADER_COMMENT(3), 0, 0, D3DSIO_END};
    vorn_d3d::shader::Translation t;
    EXPECT_FALSE(vorn_d3d::shader::TranslateShader(comment.data(), comment.size(), {}, &t, nullptr));
}

} // namespace
