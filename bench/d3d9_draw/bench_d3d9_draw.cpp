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
//  - d3d9.shader: the arrays frame through a Cg vertex and pixel program
//          compiled for the device's latest profiles and bound once a frame
//          (cgD3D9BindProgram); per draw the world-view-projection goes in with
//          cgD3D9SetUniformMatrix, then SetStreamSource and DrawPrimitive.
//          Its GL side: the same programs in GLSL, glUseProgram once a frame,
//          glUniformMatrix4fv and glDrawArrays per draw.
//
// On Linux the device is ours (Vorn_D3D); built for Windows it is the
// system's d3d9.dll (under Wine, Wine's), so the same frames measure both.
// The platform's headers first: on Windows they bring <windows.h> in as the
// engine wants it.
#include <Vorn/Platform.h>
#include <VornWin32/gl.h>
#include <VornWin32/win32.h>

#include <d3d9.h>
#include <Cg/cg.h>
#include <Cg/cgD3D9.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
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
    CGcontext cg = nullptr;
    CGprogram vertexProgram = nullptr, pixelProgram = nullptr;
    CGparameter modelViewProj = nullptr;
    D3DMATRIX viewProj = {};
    std::vector<IDirect3DVertexBuffer9*> vertexBuffers, quadBuffers;
    std::vector<IDirect3DIndexBuffer9*> indexBuffers;
    HDC glDC = nullptr;
    HGLRC glContext = nullptr;
    std::vector<GLuint> glVertexBuffers, glQuadBuffers, glIndexBuffers;
    GLuint glProgram = 0;
    GLint glModelViewProj = -1;
    float positions[kObjects][3];
    bool ok = false;

    template <class Buffer>
    static bool Fill(Buffer* b, const void* data, UINT size) {
        void* p = nullptr;
        if (!b || FAILED(b->Lock(0, 0, &p, 0))) return false;
        std::memcpy(p, data, size);
        return SUCCEEDED(b->Unlock());
    }

    // What an application writes: the device's latest profiles, their optimal
    // options, loaded without parameter shadowing so a matrix set goes
    // straight to the device's constants.
    bool LoadCgPrograms() {
        static const char* const vertexSource =
            "void main(float4 pos : POSITION, float4 color : COLOR0,\n"
            "          uniform float4x4 modelViewProj,\n"
            "          out float4 hpos : POSITION, out float4 outColor : COLOR0)\n"
            "{\n"
            "    hpos = mul(modelViewProj, pos);\n"
            "    outColor = color;\n"
            "}\n";
        static const char* const pixelSource =
            "float4 main(float4 color : COLOR0) : COLOR { return color; }\n";
        if (FAILED(cgD3D9SetDevice(device))) return false;
        cg = cgCreateContext();
        const CGprofile vp = cgD3D9GetLatestVertexProfile(), fp = cgD3D9GetLatestPixelProfile();
        vertexProgram = cgCreateProgram(cg, CG_SOURCE, vertexSource, vp, "main", cgD3D9GetOptimalOptions(vp));
        pixelProgram = cgCreateProgram(cg, CG_SOURCE, pixelSource, fp, "main", cgD3D9GetOptimalOptions(fp));
        if (!vertexProgram || !pixelProgram) return false;
        if (FAILED(cgD3D9LoadProgram(vertexProgram, CG_FALSE, 0)) ||
            FAILED(cgD3D9LoadProgram(pixelProgram, CG_FALSE, 0)))
            return false;
        modelViewProj = cgGetNamedParameter(vertexProgram, "modelViewProj");
        return modelViewProj != nullptr;
    }

    // The GL side's equivalent of the two Cg programs.
    bool LinkGlProgram() {
        static const char* const vertexSource =
            "#version 120\n"
            "attribute vec4 position;\n"
            "attribute vec4 color;\n"
            "uniform mat4 modelViewProj;\n"
            "varying vec4 outColor;\n"
            "void main() { gl_Position = modelViewProj * position; outColor = color; }\n";
        static const char* const pixelSource =
            "#version 120\n"
            "varying vec4 outColor;\n"
            "void main() { gl_FragColor = outColor; }\n";
        glProgram = glCreateProgram();
        for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexSource},
                                    std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, pixelSource}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(glProgram, shader);
            glDeleteShader(shader);  // goes with the program
        }
        glBindAttribLocation(glProgram, 0, "position");
        glBindAttribLocation(glProgram, 1, "color");
        glLinkProgram(glProgram);
        GLint linked = 0;
        glGetProgramiv(glProgram, GL_LINK_STATUS, &linked);
        glModelViewProj = glGetUniformLocation(glProgram, "modelViewProj");
        return linked && glModelViewProj >= 0;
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
        if (!LoadCgPrograms()) return;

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
        if (!LinkGlProgram()) return;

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
        // The context's programs let go of their device shaders before the device goes.
        if (cg) cgDestroyContext(cg);
        cgD3D9SetDevice(nullptr);
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (glContext) {
            wglMakeCurrent(glDC, glContext);
            if (glProgram) glDeleteProgram(glProgram);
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

// The product a program's mul(modelViewProj, pos) wants: Cg matrices are
// row-major and take column vectors, so it is the transpose of Direct3D's
// world * view * projection. Both shader frames make it the same way.
D3DMATRIX ModelViewProj(const Scene& s, const float* p) {
    D3DMATRIX world = Identity();
    world._41 = p[0];
    world._42 = p[1];
    world._43 = p[2];
    const D3DMATRIX wvp = Multiply(world, s.viewProj);
    D3DMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = wvp.m[c][r];
    return m;
}

// The arrays frame through the bound Cg programs.
void FrameD3D9Shader(Scene& s, bool) {
    IDirect3DDevice9* d = s.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    d->BeginScene();
    cgD3D9BindProgram(s.vertexProgram);
    cgD3D9BindProgram(s.pixelProgram);
    for (int i = 0; i < kObjects; ++i) {
        const D3DMATRIX mvp = ModelViewProj(s, s.positions[i]);
        cgD3D9SetUniformMatrix(s.modelViewProj, &mvp);
        d->SetStreamSource(0, s.vertexBuffers[i % kBuffers], 0, kStride);
        d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    }
    // The fixed-function frames share the device.
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->EndScene();
    IDirect3DSurface9* back = nullptr;
    d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    d->GetRenderTargetData(back, s.readBack);
    back->Release();
}

// The same frame in GL with the GLSL program; the matrix goes up row-major, as
// the Cg side holds it.
void FrameGlShader(Scene& s, bool) {
    wglMakeCurrent(s.glDC, s.glContext);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(s.glProgram);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    for (int i = 0; i < kObjects; ++i) {
        const D3DMATRIX mvp = ModelViewProj(s, s.positions[i]);
        glUniformMatrix4fv(s.glModelViewProj, 1, GL_TRUE, &mvp.m[0][0]);
        glBindBuffer(GL_ARRAY_BUFFER, s.glVertexBuffers[i % kBuffers]);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(12));
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glUseProgram(0);
    glFinish();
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
        add("d3d9.shader:gl", Run<FrameGlShader>, false);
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
        FrameGlShader(scene(), false);
        benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // Whose device ran: ours, or the system's (under Wine, Wine's).
        D3DADAPTER_IDENTIFIER9 id = {};
        if (SUCCEEDED(scene().d3d->GetAdapterIdentifier(0, 0, &id)))
            benchmark::AddCustomContext("d3d9_adapter", std::string(id.Description) + " (" + id.Driver + ")");
        benchmark::AddCustomContext("cg_profiles", std::string(cgGetProfileString(cgGetProgramProfile(scene().vertexProgram))) + " " +
                                                       cgGetProfileString(cgGetProgramProfile(scene().pixelProgram)));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
