// Hand-written shader streams that the published rules allow but that are
// easy to get wrong: each is created and drawn through the Direct3D 9
// renderer's device, ours on Linux and the system's under Wine, and must
// draw what the rules say it reads, or be refused where the rules refuse it.
#include <VornTest/Direct3D9Test.h>
#include <VornTest/ShaderTokens.h>

#include <functional>
#include <limits>

using namespace VornTest;

namespace {

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
};

class Direct3D9ShaderStreamTest : public Direct3D9Test {
protected:
    // A quad over the whole target, in clip coordinates, drawn with `vs`
    // (null: fixed-function vertices) and `ps`; the centre pixel read back.
    // 0xFFFFFFFF when a step fails, after saying which.
    uint32_t Centre(IDirect3DVertexShader9* vs, IDirect3DPixelShader9* ps)
    {
        IDirect3DDevice9* d = dx.device;
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        D3DMATRIX identity = {};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            d->SetTransform(t, &identity);
        d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(d->BeginScene(), D3D_OK);
        EXPECT_EQ(d->SetVertexShader(vs), D3D_OK);
        EXPECT_EQ(d->SetPixelShader(ps), D3D_OK);
        const Vertex quad[4] = {{-1, -1, 0.5f, 0xFFFFFFFF}, {1, -1, 0.5f, 0xFFFFFFFF},
                                {-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}};
        const HRESULT drawn = d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
        EXPECT_EQ(drawn, D3D_OK);
        EXPECT_EQ(d->EndScene(), D3D_OK);
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        if (drawn != D3D_OK)
            return 0xFFFFFFFFu;
        const BackBuffer b = ReadBackBuffer(d);
        return b.width ? b.At(b.width / 2, b.height / 2) & 0xFFFFFF : 0xFFFFFFFFu;
    }
};

bool Near(uint32_t got, uint32_t want)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
        if (a - b > 3 || b - a > 3)
            return false;
    }
    return true;
}

// A vs_3_0 that passes the position to o0 (dcl_position) and writes c0 =
// (0.25, 0.25, 0.25, 0.25) to o1 under `semantic`.
std::vector<DWORD> Vs3(DWORD semantic)
{
    Stream v(D3DVS_VERSION(3, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_OUTPUT, 0));
    v.Dcl(semantic, Dst(D3DSPR_OUTPUT, 1));
    v.Def(0, 0.25f, 0.25f, 0.25f, 0.25f);
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 1), Src(D3DSPR_CONST, 0)});
    return v.End();
}

// A ps_3_0 that declares v0 under `semantic` and writes `swizzle` of it.
std::vector<DWORD> Ps3Reading(DWORD semantic, DWORD swizzle)
{
    Stream p(D3DPS_VERSION(3, 0));
    p.Dcl(semantic, Dst(D3DSPR_INPUT, 0));
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_INPUT, 0, swizzle)});
    return p.End();
}

constexpr DWORD Index(DWORD usage, DWORD index) { return usage | index << D3DSP_DCL_USAGEINDEX_SHIFT; }

// ps_3_0 inputs meet vs_3_0 outputs by semantic, whatever the semantic:
// point size and positions past the first included; an input no output
// feeds reads 0. The first position is not an input: a ps_3_0 reads the
// pixel's position from vPos, and a stream that declares it is refused.
TEST_F(Direct3D9ShaderStreamTest, PixelShaderInputsMeetVertexOutputsBySemantic)
{
    const DWORD xxxx = Swizzle(0, 0, 0, 0);
    struct Case {
        const char* what;
        DWORD output;  // the vertex shader's o1
        DWORD input;   // the pixel shader's v0
        DWORD swizzle;
        uint32_t centre;
    };
    const Case cases[] = {
        {"position of index 1", Index(D3DDECLUSAGE_POSITION, 1), Index(D3DDECLUSAGE_POSITION, 1), xxxx, 0x404040},
        {"point size", D3DDECLUSAGE_PSIZE, D3DDECLUSAGE_PSIZE, xxxx, 0x404040},
        {"point size of index 2", Index(D3DDECLUSAGE_PSIZE, 2), Index(D3DDECLUSAGE_PSIZE, 2), xxxx, 0x404040},
        {"normal", D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_NORMAL, xxxx, 0x404040},
        {"a normal the vertex shader does not write", D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_NORMAL, xxxx, 0x000000},
        {"a point size the vertex shader does not write", D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_PSIZE, xxxx, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        const std::vector<DWORD> v = Vs3(c.output), p = Ps3Reading(c.input, c.swizzle);
        ASSERT_EQ(dx.device->CreateVertexShader(v.data(), &vs), D3D_OK);
        ASSERT_EQ(dx.device->CreatePixelShader(p.data(), &ps), D3D_OK);
        const uint32_t got = Centre(vs, ps);
        EXPECT_TRUE(Near(got, c.centre)) << std::hex << got;
        vs->Release();
        ps->Release();
    }
    const std::vector<DWORD> position = Ps3Reading(D3DDECLUSAGE_POSITION, xxxx);
    IDirect3DPixelShader9* ps = nullptr;
    EXPECT_EQ(dx.device->CreatePixelShader(position.data(), &ps), D3DERR_INVALIDCALL);
    if (ps)
        ps->Release();
}

// Streams that once passed the token reader and then failed to draw: each
// creates and draws.
TEST_F(Direct3D9ShaderStreamTest, AcceptedStreamsDraw)
{
    struct Case {
        const char* what;
        std::function<void(Stream&)> body;
        DWORD version;
        bool oursShowsBlack;  // r0 never written: ours reads 0, the rules leave it undefined
    };
    const Case cases[] = {
        {"ps_1_1 that never writes r0", [](Stream&) {}, D3DPS_VERSION(1, 1), true},
        {"ps_1_4 that never writes r0",
         [](Stream& s) { s.Op(D3DSIO_TEXCOORD, {Dst(D3DSPR_TEMP, 1, D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2),
                                                Src(D3DSPR_TEXTURE, 0)}); },
         D3DPS_VERSION(1, 4), true},
        // The rows of a matrix are registers read too.
        {"ps_2_0 m3x3 over t0..t2",
         [](Stream& s) {
             for (int t = 0; t < 3; ++t)
                 s.Dcl(0, Dst(D3DSPR_TEXTURE, t));
             s.Def(0, 0, 0, 0, 0);
             s.Def(1, 0, 1, 0, 1);
             s.Op(D3DSIO_M3x3, {Dst(D3DSPR_TEMP, 0, D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2),
                                Src(D3DSPR_CONST, 0), Src(D3DSPR_TEXTURE, 0)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 0, D3DSP_WRITEMASK_3), Src(D3DSPR_CONST, 0)});
             s.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 1)});
             s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
         },
         D3DPS_VERSION(2, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.version);
        c.body(s);
        const std::vector<DWORD> tokens = s.End();
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(dx.device->CreatePixelShader(tokens.data(), &ps), D3D_OK);
        const uint32_t got = Centre(nullptr, ps);
        if (!c.oursShowsBlack) {
            EXPECT_EQ(got, 0x00FF00u);
        } else if (kStandIns) {
            EXPECT_EQ(got, 0u);
        }
        ps->Release();
    }
    // A matrix over vertex inputs, every row declared: the first row is the
    // white diffuse colour, so x is the sum of the position's components
    // (0 + 0 + 0.5 + 1 at the centre), saturated to 1.
    Stream v(D3DVS_VERSION(2, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    for (int i = 2; i < 5; ++i)
        v.Dcl(Index(D3DDECLUSAGE_TEXCOORD, i - 2), Dst(D3DSPR_INPUT, i));
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    v.Op(D3DSIO_M4x4, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0), Src(D3DSPR_INPUT, 1)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_TEMP, 0, Swizzle(0, 0, 0, 0))});
    const std::vector<DWORD> tokens = v.End();
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(dx.device->CreateVertexShader(tokens.data(), &vs), D3D_OK);
    EXPECT_EQ(Centre(vs, nullptr), 0xFFFFFFu);
    vs->Release();
}

// Coordinates that are not finite numbers (0/0 of texldp, inf - inf, inf, a
// NaN level or bias) still sample the texture: llvmpipe's sampler reads
// outside the texture on NaN, so the device must never hand it one. The
// texture and the border are one colour, so any sample shows it, and garbage
// another. A volume or cube sampler reads a stage that holds a 2D texture:
// what it reads is the device's own (ours: GL's texture of no image, black).
TEST_F(Direct3D9ShaderStreamTest, NonFiniteCoordinatesStillSampleTheTexture)
{
    IDirect3DDevice9* d = dx.device;
    const uint32_t colour = 0x336699;
    IDirect3DTexture9* flat = nullptr;
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &flat, nullptr), D3D_OK);
    D3DLOCKED_RECT rect;
    ASSERT_EQ(flat->LockRect(0, &rect, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch)[x] = colour;
    flat->UnlockRect(0);
    const float inf = std::numeric_limits<float>::infinity();
    const float constants[8] = {inf, inf, inf, inf, 1e30f, -1e30f, 1e30f, 1e30f}; // c0: inf, c1: huge
    ASSERT_EQ(d->SetPixelShaderConstantF(0, constants, 2), D3D_OK);
    ASSERT_EQ(d->SetVertexShaderConstantF(0, constants, 2), D3D_OK);

    // Vertex shaders whose texture coordinate 0 is inf - inf.
    Stream v2(D3DVS_VERSION(2, 0));
    v2.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v2.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    v2.Op(D3DSIO_SUB, {Dst(D3DSPR_TEXCRDOUT, 0), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0)});
    Stream v3(D3DVS_VERSION(3, 0));
    v3.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v3.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_OUTPUT, 0));
    v3.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_OUTPUT, 1));
    v3.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
    v3.Op(D3DSIO_SUB, {Dst(D3DSPR_OUTPUT, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0)});
    IDirect3DVertexShader9* nanVs[2] = {};
    const std::vector<DWORD> v2Tokens = v2.End(), v3Tokens = v3.End();
    ASSERT_EQ(d->CreateVertexShader(v2Tokens.data(), &nanVs[0]), D3D_OK);
    ASSERT_EQ(d->CreateVertexShader(v3Tokens.data(), &nanVs[1]), D3D_OK);

    enum Coordinate { kInterpolated, kProjectedUnwritten, kProjectedUndeclared, kInfMinusInf, kInf, kHuge, kNanLevel, kNanBias };
    struct Case {
        const char* what;
        Coordinate coordinate;
        bool three; // ps_3_0, else ps_2_0
    };
    const Case cases[] = {
        {"texld at t0, inf - inf from the vertex shader", kInterpolated, false},
        {"texld at a texture coordinate input, inf - inf from the vertex shader", kInterpolated, true},
        {"texldp of a never-written r1 (0/0)", kProjectedUnwritten, false},
        {"texldp of a never-written r1 (0/0), ps_3_0", kProjectedUnwritten, true},
        {"texldp of an undeclared v3 (0/0)", kProjectedUndeclared, true},
        {"texld at inf - inf", kInfMinusInf, false},
        {"texld at inf - inf, ps_3_0", kInfMinusInf, true},
        {"texld at inf", kInf, false},
        {"texld at 1e30", kHuge, false},
        {"texldl at level inf - inf", kNanLevel, true},
        {"texldb with bias inf - inf", kNanBias, false},
    };
    const DWORD kinds[3] = {D3DSTT_2D, D3DSTT_VOLUME, D3DSTT_CUBE};
    const DWORD modes[4] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER};
    d->SetTexture(0, flat);
    d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, colour);
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << c.what << ", sampler kind " << k);
            Stream s(c.three ? D3DPS_VERSION(3, 0) : D3DPS_VERSION(2, 0));
            s.Dcl(kinds[k], Dst(D3DSPR_SAMPLER, 0));
            DWORD op = D3DSIO_TEX, coord = Src(D3DSPR_TEMP, 2);
            switch (c.coordinate) {
            case kInterpolated:
                coord = c.three ? Src(D3DSPR_INPUT, 0) : Src(D3DSPR_TEXTURE, 0);
                s.Dcl(c.three ? D3DDECLUSAGE_TEXCOORD : 0, Dst(c.three ? D3DSPR_INPUT : D3DSPR_TEXTURE, 0));
                break;
            case kProjectedUnwritten:
                op |= D3DSI_TEXLD_PROJECT;
                coord = Src(D3DSPR_TEMP, 1);
                break;
            case kProjectedUndeclared:
                op |= D3DSI_TEXLD_PROJECT;
                coord = Src(D3DSPR_INPUT, 3);
                break;
            case kInfMinusInf: s.Op(D3DSIO_SUB, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0)}); break;
            case kInf: coord = Src(D3DSPR_CONST, 0); break;
            case kHuge: coord = Src(D3DSPR_CONST, 1); break;
            case kNanLevel:
            case kNanBias:
                s.Def(2, 0.5f, 0.5f, 0.5f, 0);
                s.Op(D3DSIO_MOV, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_CONST, 2)});
                s.Op(D3DSIO_SUB, {Dst(D3DSPR_TEMP, 2, D3DSP_WRITEMASK_3), Src(D3DSPR_CONST, 0), Src(D3DSPR_CONST, 0)});
                op = c.coordinate == kNanLevel ? DWORD(D3DSIO_TEXLDL) : op | D3DSI_TEXLD_BIAS;
                break;
            }
            s.Op(op, {Dst(D3DSPR_TEMP, 0), coord, Src(D3DSPR_SAMPLER, 0)});
            s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
            const std::vector<DWORD> tokens = s.End();
            IDirect3DPixelShader9* ps = nullptr;
            ASSERT_EQ(d->CreatePixelShader(tokens.data(), &ps), D3D_OK);
            IDirect3DVertexShader9* vs = c.coordinate == kInterpolated ? nanVs[c.three] : nullptr;
            for (DWORD mode : modes) {
                for (D3DSAMPLERSTATETYPE state : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
                    d->SetSamplerState(0, state, mode);
                const uint32_t got = Centre(vs, ps);
                if (k == 0) {
                    EXPECT_EQ(got, colour) << "address mode " << mode;
                } else if (kStandIns) {
                    EXPECT_EQ(got, 0u) << "address mode " << mode;
                }
            }
            ps->Release();
        }
    }
    d->SetTexture(0, nullptr);
    nanVs[0]->Release();
    nanVs[1]->Release();
    flat->Release();
}

} // namespace
