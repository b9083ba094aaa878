// What a pixel shader's texture read costs through the Direct3D 9 device,
// per pixel: a coordinate the device can trust (interpolated) is handed to GL
// as it is, one it cannot (computed, or a texldp quotient) first goes through
// the guard that keeps NaN and out-of-range values from the sampler.
//
// One iteration is a frame: kLayers full-target quads over a kSize x kSize
// target through one ps_2_0, then a read-back that waits for them. Time is
// wall-clock (llvmpipe shades on threads of its own), per frame of
// kSize * kSize * kLayers pixels.
//
//  - texld t0:           the interpolated coordinate, unguarded
//  - texld t0, then mad: the same sample, the mad applied to its colour
//                        (the arithmetic of the next row without a guard)
//  - texld of mad(t0):   a computed coordinate, guarded
//  - texldp t0:          the projected read, its quotient guarded
#include <Vorn/Platform.h>

#include <d3d9.h>

#include <VornTest/ShaderTokens.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace VornTest;

namespace {

constexpr int kSize = 256;
constexpr int kLayers = 16;

struct Vertex {
    float x, y, z, rhw;
    float u, v, s, q;
};

struct Rig {
    bool ok = false;
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    IDirect3DTexture9* texture = nullptr;

    Rig() {
        window = Vorn::Platform::CreateAppWindow("sampling", kSize, kSize);
        d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
        if (!d3d) return;
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                     &device)))
            return;
        if (FAILED(device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack,
                                                       nullptr)) ||
            FAILED(device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
            return;
        D3DLOCKED_RECT rect;
        if (FAILED(texture->LockRect(0, &rect, nullptr, 0))) return;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch)[x] = DWORD(x * 4) << 16 | DWORD(y * 4);
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
        const float c[8] = {1.5f, 1.5f, 1.0f, 1.0f, 0.25f, 0.125f, 0.0f, 0.0f};
        device->SetPixelShaderConstantF(0, c, 2);
        ok = true;
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

enum Read { kInterpolated, kInterpolatedThenMad, kComputed, kProjected };

std::vector<DWORD> Shader(Read read) {
    Stream s(D3DPS_VERSION(2, 0));
    s.Dcl(0, Dst(D3DSPR_TEXTURE, 0));
    s.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, 0));
    const DWORD t0 = Src(D3DSPR_TEXTURE, 0), s0 = Src(D3DSPR_SAMPLER, 0);
    const DWORD c0 = Src(D3DSPR_CONST, 0), c1 = Src(D3DSPR_CONST, 1);
    switch (read) {
    case kInterpolated: s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), t0, s0}); break;
    case kInterpolatedThenMad:
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 1), t0, s0});
        s.Op(D3DSIO_MAD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 1), c0, c1});
        break;
    case kComputed:
        s.Op(D3DSIO_MAD, {Dst(D3DSPR_TEMP, 1), t0, c0, c1});
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 1), s0});
        break;
    case kProjected: s.Op(D3DSIO_TEX | D3DSI_TEXLD_PROJECT, {Dst(D3DSPR_TEMP, 0), t0, s0}); break;
    }
    s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 0)});
    return s.End();
}

void Frame(Rig& r, IDirect3DPixelShader9* ps) {
    IDirect3DDevice9* d = r.device;
    const float n = float(kSize);
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, 0, 2}, {n, 0, 0.5f, 1, 2, 0, 0, 2},
                            {0, n, 0.5f, 1, 0, 2, 0, 2}, {n, n, 0.5f, 1, 2, 2, 0, 2}};
    d->BeginScene();
    d->SetPixelShader(ps);
    for (int i = 0; i < kLayers; ++i) d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    d->SetPixelShader(nullptr);
    d->EndScene();
    IDirect3DSurface9* back = nullptr;
    d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    d->GetRenderTargetData(back, r.readBack);  // waits for the frame
    back->Release();
}

void Sample(benchmark::State& state, Read read) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no device (is DISPLAY set?)");
        return;
    }
    const std::vector<DWORD> tokens = Shader(read);
    IDirect3DPixelShader9* ps = nullptr;
    if (FAILED(r.device->CreatePixelShader(tokens.data(), &ps))) {
        state.SkipWithError("the shader was refused");
        return;
    }
    Frame(r, ps);  // the program and llvmpipe's variant are made here
    for (auto _ : state) Frame(r, ps);
    state.counters["pixels"] = double(kSize) * kSize * kLayers;
    ps->Release();
}

struct Registrar {
    Registrar() {
        auto add = [](const char* name, Read read) {
            benchmark::RegisterBenchmark(name, Sample, read)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        add("d3d9.sample:texld t0", kInterpolated);
        add("d3d9.sample:texld t0, then mad", kInterpolatedThenMad);
        add("d3d9.sample:texld of mad(t0)", kComputed);
        add("d3d9.sample:texldp t0", kProjected);
    }
} registrar;

} // namespace

BENCHMARK_MAIN();
