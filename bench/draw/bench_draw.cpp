// CPU cost of one small draw: a frame of kObjects textured quads, each with
// its own buffer, texture and translation, drawn through the OpenGL renderer
// and by hand-written GL on the very same buffer objects and textures.
//
// One iteration is a frame: clear, view, every draw, glFinish. Time is the CPU
// time of the calling thread (llvmpipe rasterises on threads of its own), per
// draw. The quads are a few pixels wide, so the driver's per-draw work, not
// the rasteriser, is what is left to compare.
//
// Three loops:
//  - vorn:     StreamSource, BindTexture, PushMatrix, Translatef, Draw..., PopMatrix
//              (indexed: BindIndexBuffer before the draw, UnBindIndexBuffer after)
//  - gl:       what a programmer writes by hand for the same frame: texturing and
//              client arrays switched on once, then per object bind texture, bind
//              buffer, two pointers, push, translate, draw, pop
//  - gl_same:  the exact GL calls the renderer makes, in its order, written
//              inline (core names of the same entry points): the engine's own code cost is vorn minus gl_same, the
//              cost of its call pattern is gl_same minus gl
#define GL_GLEXT_PROTOTYPES
#include <Vorn/OpenGL.h>
#include <Vorn/Platform.h>
#include <VornBench/Images.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kBuffers = 4;
constexpr int kTextures = 3;
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_TEX0; // 0x012
constexpr int kStride = 20;

struct Scene {
    HWND window = nullptr;
    OpenGL renderer;
    std::vector<void*> vertexBuffers;  // 6 vertices each: two triangles
    std::vector<void*> quadBuffers;    // 4 vertices each, drawn through indices
    std::vector<void*> indexBuffers;
    std::vector<void*> textures;
    float positions[kObjects][3];
    float camera[9] = {0, 0, 30, 0, 0, 0, 0, 1, 0};
    bool ok = false;

    Scene()
    {
        window = Vorn::Platform::CreateAppWindow("vorn bench draw", 256, 256);
        if (!window || renderer.Create(window, 256, 256, 0, 32) != 0)
            return;
        for (int b = 0; b < kBuffers; ++b) {
            const float s = 0.05f + 0.01f * b;
            float tri[6][5] = {{-s, -s, 0, 0, 0}, {s, -s, 0, 1, 0}, {s, s, 0, 1, 1},
                               {-s, -s, 0, 0, 0}, {s, s, 0, 1, 1},  {-s, s, 0, 0, 1}};
            vertexBuffers.push_back(renderer.CreateVertexBuffer(tri, 6, kStride, kFormat, 0));
            float quad[4][5] = {{-s, -s, 0, 0, 0}, {s, -s, 0, 1, 0}, {s, s, 0, 1, 1},
                                {-s, s, 0, 0, 1}};
            quadBuffers.push_back(renderer.CreateVertexBuffer(quad, 4, kStride, kFormat, 0));
            unsigned int indices[6] = {0, 1, 2, 0, 2, 3};
            indexBuffers.push_back(renderer.CreateIndexBuffer(indices, 6));
        }
        for (int t = 0; t < kTextures; ++t) {
            const std::string path = "/tmp/vorn-bench-draw-" + std::to_string(t) + ".tga";
            VornBench::WriteFile(path, VornBench::EncodeTGA(VornBench::MakePicture(16 << t, 16 << t), false));
            std::vector<char> name(path.begin(), path.end());
            name.push_back('\0');
            textures.push_back(renderer.CreateTexture(name.data()));
        }
        for (int i = 0; i < kObjects; ++i) {
            positions[i][0] = -10.0f + 20.0f * float(i % 40) / 39.0f;
            positions[i][1] = -10.0f + 20.0f * float(i / 40) / 24.0f;
            positions[i][2] = 0.0f;
        }
        ok = true;
        for (void* h : vertexBuffers)
            ok = ok && h;
        for (void* h : quadBuffers)
            ok = ok && h;
        for (void* h : indexBuffers)
            ok = ok && h;
        for (void* h : textures)
            ok = ok && h;
    }

    ~Scene()
    {
        for (void* h : vertexBuffers)
            renderer.DeleteVertexBuffer(h);
        for (void* h : quadBuffers)
            renderer.DeleteVertexBuffer(h);
        for (void* h : indexBuffers)
            renderer.DeleteIndexBuffer(h);
        for (void* h : textures)
            renderer.DeleteTexture(h);
        if (renderer.hRC)
            renderer.Delete();
        if (window)
            Vorn::Platform::DestroyAppWindow(window);
    }

    static GLuint name(void* handle) { return *static_cast<unsigned int*>(handle); }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void beginFrame(Scene& s)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    s.renderer.View(s.camera);
}

void endFrame()
{
    glFinish();
}

void report(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    // The table divides the CPU time of a frame by this.
    state.counters["draws"] = kObjects;
}

bool ready(benchmark::State& state)
{
    if (!scene().ok) {
        state.SkipWithError("no GL context or resources (is DISPLAY set?)");
        return false;
    }
    return true;
}

// ---- through the renderer ----

void FrameVorn(Scene& s, bool indexed)
{
    Vorn::Engine3D& r = s.renderer;
    beginFrame(s);
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        if (!indexed) {
            r.StreamSource(s.vertexBuffers[i % kBuffers], kStride, kFormat);
            r.BindTexture(s.textures[i % kTextures], 0);
            r.PushMatrix();
            r.Translatef(p[0], p[1], p[2]);
            r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
            r.PopMatrix();
        } else {
            r.StreamSource(s.quadBuffers[i % kBuffers], kStride, kFormat);
            r.BindTexture(s.textures[i % kTextures], 0);
            r.BindIndexBuffer(s.indexBuffers[i % kBuffers]);
            r.PushMatrix();
            r.Translatef(p[0], p[1], p[2]);
            r.DrawIndexedVertexBuffer(4, 2, Vorn::PRIM_TRIANGLES);
            r.UnBindIndexBuffer();
            r.PopMatrix();
        }
    }
    endFrame();
}

// ---- by hand ----

void FrameGl(Scene& s, bool indexed)
{
    beginFrame(s);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        glBindTexture(GL_TEXTURE_2D, Scene::name(s.textures[i % kTextures]));
        glBindBuffer(GL_ARRAY_BUFFER,
                     Scene::name((indexed ? s.quadBuffers : s.vertexBuffers)[i % kBuffers]));
        glVertexPointer(3, GL_FLOAT, kStride, nullptr);
        glTexCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<void*>(12));
        glPushMatrix();
        glTranslatef(p[0], p[1], p[2]);
        if (indexed) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Scene::name(s.indexBuffers[i % kBuffers]));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    endFrame();
}

// ---- the renderer's GL calls, inline ----

void FrameGlSame(Scene& s, bool indexed)
{
    beginFrame(s);
    for (int i = 0; i < kObjects; ++i) {
        const float* p = s.positions[i];
        const GLuint vb = Scene::name((indexed ? s.quadBuffers : s.vertexBuffers)[i % kBuffers]);
        // BindTexture(texture, 0)
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glClientActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, vb);
        glTexCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<void*>(12));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, Scene::name(s.textures[i % kTextures]));
        if (indexed) { // BindIndexBuffer
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Scene::name(s.indexBuffers[i % kBuffers]));
            glIndexPointer(GL_INT, 4, nullptr);
            glEnableClientState(GL_INDEX_ARRAY);
        }
        glPushMatrix();
        glTranslatef(p[0], p[1], p[2]);
        // Draw / DrawIndexed
        glBindBuffer(GL_ARRAY_BUFFER, vb);
        glVertexPointer(3, GL_FLOAT, kStride, nullptr);
        glEnableClientState(GL_VERTEX_ARRAY);
        // the one texture set of the format, on the buffer bound above
        glTexCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<void*>(12));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (indexed) {
            GLint elementBuffer = 0;
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (indexed) { // UnBindIndexBuffer
            glDisableClientState(GL_INDEX_ARRAY);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        glPopMatrix();
    }
    endFrame();
}

template <void (*Frame)(Scene&, bool)>
void Run(benchmark::State& state, bool indexed)
{
    if (!ready(state))
        return;
    Scene& s = scene();
    for (auto _ : state)
        Frame(s, indexed);
    report(state);
}

struct Registrar {
    Registrar()
    {
        auto add = [](const char* name, void (*fn)(benchmark::State&, bool), bool indexed) {
            benchmark::RegisterBenchmark(name, fn, indexed)->Unit(benchmark::kMicrosecond);
        };
        add("draw.arrays:vorn", Run<FrameVorn>, false);
        add("draw.arrays:gl", Run<FrameGl>, false);
        add("draw.arrays:gl_same", Run<FrameGlSame>, false);
        add("draw.indexed:vorn", Run<FrameVorn>, true);
        add("draw.indexed:gl", Run<FrameGl>, true);
        add("draw.indexed:gl_same", Run<FrameGlSame>, true);
    }
} registrar;

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (scene().ok) {
        // One frame of each loop first: llvmpipe compiles its shader variants
        // on the first draws, which no loop should be charged for.
        for (bool indexed : {false, true}) {
            FrameVorn(scene(), indexed);
            FrameGl(scene(), indexed);
            FrameGlSame(scene(), indexed);
        }
        // The driver the numbers come from goes into the report.
        benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scene goes before the libraries' static managers do.
    return 0;
}
