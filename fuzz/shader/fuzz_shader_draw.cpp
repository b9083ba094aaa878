// Our Direct3D 9 device on any shader bytes, through its public interface: a
// shader it accepts must draw (D3D_OK, no GL error), alone and beside a
// partner of a model it may pair with, and nothing it accepts may take the
// process down. Needs an X display.
//
// Input: one DWORD of switches, then token streams. The first stream is made
// a vertex or a pixel shader by its version token; what follows its end token
// is a second stream, of the other kind. Switches: bit 0 hostile constants
// (inf, -inf, NaN, 1e30 among ordinary values), bits 1-2 the address mode of
// every sampler, bit 3 points instead of a quad.
#include <Vorn/Platform.h>
#include <d3d9.h>

#include <GL/gl.h>
#include <VornTest/ShaderTokens.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace VornTest;

namespace {

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float size;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
constexpr int kSize = 8;
// The most a comment can claim, and more than any instruction's operands.
constexpr size_t kPadding = (D3DSI_COMMENTSIZE_MASK >> D3DSI_COMMENTSIZE_SHIFT) + 64;

[[noreturn]] void Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "fuzz_shader_draw: %s failed (%#x)\n", what, static_cast<unsigned>(hr));
    std::abort();
}

// Partners of each model, written once: they read every input the FVF gives
// and write every output a shader of the other stage may read.
std::vector<DWORD> PartnerVs3() {
    Stream v(D3DVS_VERSION(3, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_NORMAL, Dst(D3DSPR_INPUT, 1));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 2));
    v.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 3));
    const DWORD outputs[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_COLOR, D3DDECLUSAGE_COLOR | 1u << 16,
                             D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TEXCOORD | 1u << 16, D3DDECLUSAGE_TEXCOORD | 7u << 16,
                             D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_FOG, D3DDECLUSAGE_PSIZE, D3DDECLUSAGE_TANGENT};
    for (int o = 0; o < 10; ++o) v.Dcl(outputs[o], Dst(D3DSPR_OUTPUT, o));
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, 0), Src(D3DSPR_INPUT, 0)});
    for (int o = 1; o < 10; ++o) v.Op(D3DSIO_MOV, {Dst(D3DSPR_OUTPUT, o), Src(D3DSPR_INPUT, o % 2 ? 2 : 3)});
    return v.End();
}

std::vector<DWORD> PartnerVs2() {
    Stream v(D3DVS_VERSION(2, 0));
    v.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
    v.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    v.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 2));
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_INPUT, 1)});
    v.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 1), Src(D3DSPR_INPUT, 1)});
    for (int t = 0; t < 8; ++t) v.Op(D3DSIO_MOV, {Dst(D3DSPR_TEXCRDOUT, t), Src(D3DSPR_INPUT, 2)});
    return v.End();
}

std::vector<DWORD> PartnerPs3() {
    Stream p(D3DPS_VERSION(3, 0));
    p.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 0));
    p.Dcl(D3DDECLUSAGE_COLOR, Dst(D3DSPR_INPUT, 1));
    p.Dcl(D3DDECLUSAGE_NORMAL, Dst(D3DSPR_INPUT, 2));
    p.Dcl(D3DDECLUSAGE_PSIZE, Dst(D3DSPR_INPUT, 3));
    p.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, 0));
    p.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0), Src(D3DSPR_SAMPLER, 0)});
    for (int v = 1; v < 4; ++v) p.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, v)});
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    return p.End();
}

std::vector<DWORD> PartnerPs2() {
    Stream p(D3DPS_VERSION(2, 0));
    p.Dcl(0, Dst(D3DSPR_INPUT, 0));
    p.Dcl(0, Dst(D3DSPR_TEXTURE, 0));
    p.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, 0));
    p.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_SAMPLER, 0)});
    p.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)});
    p.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    return p.End();
}

struct Rig {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexShader9* vs2 = nullptr;
    IDirect3DVertexShader9* vs3 = nullptr;
    IDirect3DPixelShader9* ps2 = nullptr;
    IDirect3DPixelShader9* ps3 = nullptr;
    float ordinary[256][4], hostile[256][4];
};

Rig& Get() {
    static Rig* rig = [] {
        auto* r = new Rig;
        r->window = Vorn::Platform::CreateAppWindow("fuzz_shader_draw", kSize, kSize);
        if (!r->window) Fail("CreateAppWindow (is DISPLAY set?)", 0);
        r->d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = r->window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        HRESULT hr = r->d3d ? r->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, r->window,
                                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &r->device)
                            : E_FAIL;
        if (FAILED(hr)) Fail("CreateDevice", hr);
        IDirect3DDevice9* d = r->device;
        if (FAILED(hr = d->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &r->readBack,
                                                       nullptr)))
            Fail("CreateOffscreenPlainSurface", hr);
        // A texture on every stage, with levels, so that every sample reads texels.
        if (FAILED(hr = d->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &r->texture, nullptr)))
            Fail("CreateTexture", hr);
        for (DWORD level = 0; level < r->texture->GetLevelCount(); ++level) {
            D3DLOCKED_RECT rect;
            D3DSURFACE_DESC desc;
            r->texture->GetLevelDesc(level, &desc);
            if (FAILED(r->texture->LockRect(level, &rect, nullptr, 0))) Fail("LockRect", 0);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    reinterpret_cast<DWORD*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch)[x] = 0x102030u * (x + y + 1);
            r->texture->UnlockRect(level);
        }
        for (DWORD s = 0; s < 16; ++s) d->SetTexture(s, r->texture);
        for (DWORD s = 0; s < 4; ++s) d->SetTexture(D3DVERTEXTEXTURESAMPLER0 + s, r->texture);
        const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
        const float odd[] = {inf, -inf, nan, 1e30f, 0.0f, 1.0f, -0.5f};
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 4; ++c) {
                r->ordinary[i][c] = static_cast<float>((i * 4 + c) % 17) / 8.0f - 1.0f;
                r->hostile[i][c] = odd[(i * 4 + c) % 7];
            }
        const std::vector<DWORD> vs2 = PartnerVs2(), vs3 = PartnerVs3(), ps2 = PartnerPs2(), ps3 = PartnerPs3();
        if (FAILED(hr = d->CreateVertexShader(vs2.data(), &r->vs2)) || FAILED(hr = d->CreateVertexShader(vs3.data(), &r->vs3)) ||
            FAILED(hr = d->CreatePixelShader(ps2.data(), &r->ps2)) || FAILED(hr = d->CreatePixelShader(ps3.data(), &r->ps3)))
            Fail("a partner shader", hr);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetFVF(kFvf);
        return r;
    }();
    return *rig;
}

bool Is3(DWORD version) { return D3DSHADER_VERSION_MAJOR(version) == 3; }

void Draw(Rig& r, IDirect3DVertexShader9* vs, IDirect3DPixelShader9* ps, bool points) {
    IDirect3DDevice9* d = r.device;
    HRESULT hr;
    if (FAILED(hr = d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0))) Fail("Clear", hr);
    if (FAILED(hr = d->BeginScene())) Fail("BeginScene", hr);
    if (FAILED(hr = d->SetVertexShader(vs))) Fail("SetVertexShader", hr);
    if (FAILED(hr = d->SetPixelShader(ps))) Fail("SetPixelShader", hr);
    const Vertex quad[4] = {{-1, -1, 0.5f, 0, 0, 1, 4, 0xFFFF0000, 0xFF00FF00, 0, 1, 1, 0},
                            {1, -1, 0.5f, 0, 1, 0, 4, 0xFF00FF00, 0xFF0000FF, 1, 1, 0, 0},
                            {-1, 1, 0.5f, 1, 0, 0, 4, 0xFF0000FF, 0xFFFF0000, 0, 0, 1, 1},
                            {1, 1, 0.5f, 0, 0, -1, 4, 0xFFFFFFFF, 0xFF000000, 1, 0, 0, 1}};
    hr = points ? d->DrawPrimitiveUP(D3DPT_POINTLIST, 4, quad, sizeof quad[0])
                : d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    if (FAILED(hr)) {
        std::fprintf(stderr, "fuzz_shader_draw: vertex shader %s, pixel shader %s\n",
                     !vs ? "none" : vs == r.vs2 || vs == r.vs3 ? "the partner" : "the input's",
                     !ps ? "none" : ps == r.ps2 || ps == r.ps3 ? "the partner" : "the input's");
        Fail("DrawPrimitiveUP of an accepted shader (VORN_D3D_DEBUG=1 says why)", hr);
    }
    if (FAILED(hr = d->EndScene())) Fail("EndScene", hr);
    IDirect3DSurface9* back = nullptr;
    if (FAILED(hr = d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) Fail("GetBackBuffer", hr);
    hr = d->GetRenderTargetData(back, r.readBack);
    back->Release();
    if (FAILED(hr)) Fail("GetRenderTargetData", hr);
    D3DLOCKED_RECT rect;
    if (FAILED(hr = r.readBack->LockRect(&rect, nullptr, D3DLOCK_READONLY))) Fail("LockRect", hr);
    volatile DWORD pixel = static_cast<const DWORD*>(rect.pBits)[kSize / 2 * (rect.Pitch / 4) + kSize / 2];
    (void)pixel;
    r.readBack->UnlockRect();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "fuzz_shader_draw: GL error %#x after a draw\n", error);
        std::abort();
    }
}

// Made as the kind its version token says; null when the device refuses it.
// `length` is its token count.
IUnknown* Create(Rig& r, const DWORD* tokens, size_t& length, bool& vertex) {
    vertex = (tokens[0] & 0xFFFF0000u) == 0xFFFE0000u;
    IUnknown* made = nullptr;
    if (vertex) {
        IDirect3DVertexShader9* s = nullptr;
        if (r.device->CreateVertexShader(tokens, &s) == D3D_OK) made = s;
    } else {
        IDirect3DPixelShader9* s = nullptr;
        if (r.device->CreatePixelShader(tokens, &s) == D3D_OK) made = s;
    }
    length = 0;
    if (made) {
        UINT bytes = 0;
        if (vertex) static_cast<IDirect3DVertexShader9*>(made)->GetFunction(nullptr, &bytes);
        else static_cast<IDirect3DPixelShader9*>(made)->GetFunction(nullptr, &bytes);
        length = bytes / 4;
    }
    return made;
}

DWORD VersionOf(IUnknown* s, bool vertex) {
    DWORD first[1] = {};
    UINT bytes = 0;
    if (vertex) static_cast<IDirect3DVertexShader9*>(s)->GetFunction(nullptr, &bytes);
    else static_cast<IDirect3DPixelShader9*>(s)->GetFunction(nullptr, &bytes);
    std::vector<DWORD> all(bytes / 4);
    if (vertex) static_cast<IDirect3DVertexShader9*>(s)->GetFunction(all.data(), &bytes);
    else static_cast<IDirect3DPixelShader9*>(s)->GetFunction(all.data(), &bytes);
    first[0] = all.empty() ? 0 : all[0];
    return first[0];
}

// Alone, with the built-in partner of its model, and with the second stream
// when it is of a model it may pair with.
void DrawAll(Rig& r, IUnknown* a, bool aVertex, IUnknown* b, bool points) {
    auto* vs = aVertex ? static_cast<IDirect3DVertexShader9*>(a) : nullptr;
    auto* ps = aVertex ? nullptr : static_cast<IDirect3DPixelShader9*>(a);
    const bool three = Is3(VersionOf(a, aVertex));
    Draw(r, vs, ps, points);
    if (aVertex) Draw(r, vs, three ? r.ps3 : r.ps2, points);
    else Draw(r, three ? r.vs3 : r.vs2, ps, points);
    if (b && Is3(VersionOf(b, !aVertex)) == three) {
        if (aVertex) Draw(r, vs, static_cast<IDirect3DPixelShader9*>(b), points);
        else Draw(r, static_cast<IDirect3DVertexShader9*>(b), ps, points);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    Rig& r = Get();
    DWORD switches;
    std::memcpy(&switches, data, 4);
    // The tokens, then end tokens: the device is given no length and reads up
    // to an end token, as Direct3D does, so the stream must hold one wherever
    // the last instruction's operands or a comment's claimed length stop.
    const size_t count = (size - 4) / 4;
    std::vector<DWORD> tokens(count + kPadding, D3DSIO_END);
    std::memcpy(tokens.data(), data + 4, count * 4);

    IDirect3DDevice9* d = r.device;
    const float(*constants)[4] = (switches & 1) ? r.hostile : r.ordinary;
    d->SetVertexShaderConstantF(0, &constants[0][0], 256);
    d->SetPixelShaderConstantF(0, &constants[0][0], 224);
    const DWORD modes[4] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER};
    const DWORD mode = modes[(switches >> 1) & 3];
    for (DWORD s = 0; s < 16; ++s)
        for (D3DSAMPLERSTATETYPE t : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW}) d->SetSamplerState(s, t, mode);
    const bool points = (switches & 8) != 0;

    size_t length = 0;
    bool vertex = false;
    IUnknown* a = Create(r, tokens.data(), length, vertex);
    if (!a) return 0;
    IUnknown* b = nullptr;
    if (length < count) {
        size_t second = 0;
        bool secondVertex = false;
        b = Create(r, tokens.data() + length, second, secondVertex);
        if (b && secondVertex == vertex) {  // two of one kind: the second stands alone
            DrawAll(r, b, secondVertex, nullptr, points);
            b->Release();
            b = nullptr;
        }
    }
    DrawAll(r, a, vertex, b, points);
    if (b) b->Release();
    a->Release();
    return 0;
}
