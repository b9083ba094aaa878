// CPU cost of one small draw through the Direct3D 9 device: a frame of
// kObjects quads, each from its own vertex buffer (cycling over kBuffers) with
// its own world translation, against the same draws written in GL by hand on
// a context of their own.
//
// One iteration is a frame: clear, every draw, then a wait for the GL work
// (EndScene plus a 1x1 read-back on the device side, glFinish on the GL side).
// Time is the CPU time of the calling thread, per draw; the quads are a few
// pixels wide so the per-draw work, not the rasteriser, is compared. The
// counter process_cpu_ns is the CPU time of the whole process per draw, which
// also charges a device for work it hands to threads of its own.
//
//  - d3d9: SetStreamSource, SetTransform(WORLD), DrawPrimitive
//          (indexed: SetIndices, DrawIndexedPrimitive)
//  - gl:   bind buffer, vertex and colour pointers, push, translate, draw, pop
//  - d3d9.shader: the arrays frame with a bytecode vertex and pixel shader
//          bound (vs_2_0 m4x4, ps_2_0 mul), the world-view-projection sent
//          per draw with SetVertexShaderConstantF instead of SetTransform
//
// On Linux the device is ours (Vorn_D3D); built for Windows it is the
// system's d3d9.dll (under Wine, Wine's), so the same frames measure both.
// The platform's headers first: on Windows they bring <windows.h> in as the
// engine wants it.
#include <Vorn/Platform.h>
#include <VornWin32/gl.h>
#include <VornWin32/win32.h>

#include <d3d9.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kBuffers = 4;
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr int kStride = 16;

struct Vertex {
    float x, y, z;
    DWORD color;
};

D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

struct Scene {
    HWND window = nullptr, glWindow = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    D3DMATRIX viewProj = {};
    std::vector<IDirect3DVertexBuffer9*> vertexBuffers, quadBuffers;
    std::vector<IDirect3DIndexBuffer9*> indexBuffers;
    HDC glDC = nullptr;
    HGLRC glContext = nullptr;
    std::vector<GLuint> glVertexBuffers, glQuadBuffers, glIndexBuffers;
    float positions[kObjects][3];
    bool ok = false;

    template <class Buffer>
    static bool Fill(Buffer* b, const void* data, UINT size) {
        void* p = nullptr;
        if (!b || FAILED(b->Lock(0, 0, &p, 0))) return false;
        std::memcpy(p, data, size);
        return SUCCEEDED(b->Unlock());
    }

    Scene() {
        window = Vorn::Platform::CreateAppWindow("vorn bench d3d9 draw", 256, 256);
        glWindow = Vorn::Platform::CreateAppWindow("vorn bench d3d9 draw, GL", 256, 256);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window || !glWindow || !d3d) return;
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = pp.BackBufferHeight = 256;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)))
            return;
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(kFvf);
        // A camera 30 units back, 60 degrees, as the OpenGL draw benchmark has it.
        D3DMATRIX view = Identity(), proj = {};
        view._43 = 30.0f;
        const float f = 1.0f / 0.57735f;
        proj._11 = f;
        proj._22 = f;
        proj._33 = 100.0f / 99.9f;
        proj._34 = 1.0f;
        proj._43 = -0.1f * 100.0f / 99.9f;
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        if (FAILED(device->CreateOffscreenPlainSurface(256, 256, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr)))
            return;
        viewProj = Multiply(view, proj);
        // Shader tokens: m4x4 oPos, v0, c0 / mov oD0, v1; and mul oC0, v0, c0.
        auto reg = [](int type, int num) {
            return 0x80000000u | ((DWORD(type) << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) |
                   ((DWORD(type) << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2) | DWORD(num);
        };
        const DWORD all = D3DSP_WRITEMASK_ALL, same = D3DSP_NOSWIZZLE;
        auto length = [](DWORD n) { return n << D3DSI_INSTLENGTH_SHIFT; };
        const DWORD vs[] = {D3DVS_VERSION(2, 0),
            D3DSIO_DCL | length(2), 0x80000000u | D3DDECLUSAGE_POSITION, reg(D3DSPR_INPUT, 0) | all,
            D3DSIO_DCL | length(2), 0x80000000u | D3DDECLUSAGE_COLOR, reg(D3DSPR_INPUT, 1) | all,
            D3DSIO_M4x4 | length(3), reg(D3DSPR_RASTOUT, 0) | all, reg(D3DSPR_INPUT, 0) | same, reg(D3DSPR_CONST, 0) | same,
            D3DSIO_MOV | length(2), reg(D3DSPR_ATTROUT, 0) | all, reg(D3DSPR_INPUT, 1) | same,
            D3DSIO_END};
        const DWORD ps[] = {D3DPS_VERSION(2, 0),
            D3DSIO_DCL | length(2), 0x80000000u, reg(D3DSPR_INPUT, 0) | all,
            D3DSIO_MUL | length(3), reg(D3DSPR_COLOROUT, 0) | all, reg(D3DSPR_INPUT, 0) | same, reg(D3DSPR_CONST, 0) | same,
            D3DSIO_END};
        if (FAILED(device->CreateVertexShader(vs, &vertexShader)) || FAILED(device->CreatePixelShader(ps, &pixelShader)))
            return;
        const float tint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
        device->SetPixelShaderConstantF(0, tint, 1);

        glDC = GetDC(glWindow);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 24;
        int format = ChoosePixelFormat(glDC, &pfd);
        if (!format || !SetPixelFormat(glDC, format, &pfd)) return;
        glContext = wglCreateContext(glDC);
        if (!glContext || !wglMakeCurrent(glDC, glContext)) return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.0577, 0.0577, -0.0577, 0.0577, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -30);
        glEnable(GL_DEPTH_TEST);

        for (int b = 0; b < kBuffers; ++b) {
            const float s = 0.05f + 0.01f * b;
            const DWORD c = 0xFF408020u + 0x101010u * b;
            Vertex tri[6] = {{-s, -s, 0, c}, {s, -s, 0, c}, {s, s, 0, c}, {-s, -s, 0, c}, {s, s, 0, c}, {-s, s, 0, c}};
            Vertex quad[4] = {{-s, -s, 0, c}, {s, -s, 0, c}, {s, s, 0, c}, {-s, s, 0, c}};
            WORD indices[6] = {0, 1, 2, 0, 2, 3};
            IDirect3DVertexBuffer9* vb = nullptr;
            IDirect3DVertexBuffer9* qb = nullptr;
            IDirect3DIndexBuffer9* ib = nullptr;
            device->CreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &vb, nullptr);
            device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &qb, nullptr);
            device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr);
            vertexBuffers.push_back(vb);
            quadBuffers.push_back(qb);
            indexBuffers.push_back(ib);
            if (!Fill(vb, tri, sizeof tri) || !Fill(qb, quad, sizeof quad) || !Fill(ib, indices, sizeof indices)) return;

            wglMakeCurrent(glDC, glContext);
            GLuint names[3];
            glGenBuffers(3, names);
            glBindBuffer(GL_ARRAY_BUFFER, names[0]);
            glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, names[1]);
            glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[2]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
            glVertexBuffers.push_back(names[0]);
            glQuadBuffers.push_back(names[1]);
            glIndexBuffers.push_back(names[2]);
        }
        for (int i = 0; i < kObjects; ++i) {
            positions[i][0] = -10.0f + 20.0f * float(i % 40) / 39.0f;
            positions[i][1] = -10.0f + 20.0f * float(i / 40) / 24.0f;
            positions[i][2] = 0.0f;
        }
        ok = true;
    }

    ~Scene() {
        if (device) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
        }
        for (auto* b : vertexBuffers) if (b) b->Release();
        for (auto* b : quadBuffers) if (b) b->Release();
        for (auto* b : indexBuffers) if (b) b->Release();
        if (readBack) readBack->Release();
        if (vertexShader) vertexShader->Release();
        if (pixelShader) pixelShader->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (glContext) {
            wglMakeCurrent(glDC, glContext);
            if (!glVertexBuffers.empty()) {
                glDeleteBuffers(GLsizei(glVertexBuffers.size()), glVertexBuffers.data());
                glDeleteBuffers(GLsizei(glQuadBuffers.size()), glQuadBuffers.data());
                glDeleteBuffers(GLsizei(glIndexBuffers.size()), glIndexBuffers.data());
            }
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(glContext);
        }
        if (glDC) ReleaseDC(glWindow, glDC);
        if (window) Vorn::Platform::DestroyAppWindow(window);
        if (glWindow) Vorn::Platform::DestroyAppWindow(glWindow);
    }
};

// CPU time of every thread of the process so far.
double ProcessCpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
#else
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
}

Scene& scene() {
    static Scene s;
    return s;
}

void FrameD3D9(Scene& s, bool indexed) {
    IDirect3DDevice9* d = s.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    d->BeginScene();
    D3DMATRIX world = Identity();
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        world._41 = p[0];
        world._42 = p[1];
        world._43 = p[2];
        d->SetTransform(D3DTS_WORLD, &world);
        if (!indexed) {
            d->SetStreamSource(0, s.vertexBuffers[i % kBuffers], 0, kStride);
            d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        } else {
            d->SetStreamSource(0, s.quadBuffers[i % kBuffers], 0, kStride);
            d->SetIndices(s.indexBuffers[i % kBuffers]);
            d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
    }
    d->EndScene();
    IDirect3DSurface9* back = nullptr;
    d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    d->GetRenderTargetData(back, s.readBack);  // waits for the frame, as glFinish does
    back->Release();
}

// The arrays frame through the bytecode shaders: the matrix goes to c0..c3
// as columns (m4x4's dp4 per row of the transposed product), once per draw.
void FrameD3D9Shader(Scene& s, bool) {
    IDirect3DDevice9* d = s.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    d->BeginScene();
    d->SetVertexShader(s.vertexShader);
    d->SetPixelShader(s.pixelShader);
    D3DMATRIX world = Identity();
    float columns[16];
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        world._41 = p[0];
        world._42 = p[1];
        world._43 = p[2];
        const D3DMATRIX wvp = Multiply(world, s.viewProj);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) columns[c * 4 + r] = wvp.m[r][c];
        d->SetVertexShaderConstantF(0, columns, 4);
        d->SetStreamSource(0, s.vertexBuffers[i % kBuffers], 0, kStride);
        d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    }
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->EndScene();
    IDirect3DSurface9* back = nullptr;
    d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    d->GetRenderTargetData(back, s.readBack);
    back->Release();
}

void FrameGl(Scene& s, bool indexed) {
    wglMakeCurrent(s.glDC, s.glContext);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        glBindBuffer(GL_ARRAY_BUFFER, (indexed ? s.glQuadBuffers : s.glVertexBuffers)[i % kBuffers]);
        glVertexPointer(3, GL_FLOAT, kStride, nullptr);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, kStride, reinterpret_cast<void*>(12));
        glPushMatrix();
        glTranslatef(p[0], p[1], p[2]);
        if (indexed) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.glIndexBuffers[i % kBuffers]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glFinish();
}

template <void (*Frame)(Scene&, bool)>
void Run(benchmark::State& state, bool indexed) {
    if (!scene().ok) {
        state.SkipWithError("no device, context or buffers (is DISPLAY set?)");
        return;
    }
    Scene& s = scene();
    const double start = ProcessCpuSeconds();
    for (auto _ : state) Frame(s, indexed);
    const double processCpu = ProcessCpuSeconds() - start;
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    state.counters["draws"] = kObjects;
    state.counters["process_cpu_ns"] =
        benchmark::Counter(processCpu * 1e9 / kObjects, benchmark::Counter::kAvgIterations);
}

struct Registrar {
    Registrar() {
        auto add = [](const char* name, void (*fn)(benchmark::State&, bool), bool indexed) {
            benchmark::RegisterBenchmark(name, fn, indexed)->Unit(benchmark::kMicrosecond);
        };
        add("d3d9.arrays:d3d9", Run<FrameD3D9>, false);
        add("d3d9.arrays:gl", Run<FrameGl>, false);
        add("d3d9.indexed:d3d9", Run<FrameD3D9>, true);
        add("d3d9.indexed:gl", Run<FrameGl>, true);
        add("d3d9.shader:d3d9", Run<FrameD3D9Shader>, false);
    }
} registrar;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (scene().ok) {
        // A frame of each first: programs and llvmpipe's shader variants are made then.
        for (bool indexed : {false, true}) {
            FrameD3D9(scene(), indexed);
            FrameGl(scene(), indexed);
        }
        FrameD3D9Shader(scene(), false);
        benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // Whose device ran: ours, or the system's (under Wine, Wine's).
        D3DADAPTER_IDENTIFIER9 id = {};
        if (SUCCEEDED(scene().d3d->GetAdapterIdentifier(0, 0, &id)))
            benchmark::AddCustomContext("d3d9_adapter", std::string(id.Description) + " (" + id.Driver + ")");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
