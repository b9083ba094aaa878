// Soak: frame after frame, create, draw and delete vertex and index buffers,
// a texture of each image format, the text font, Cg programs and their
// parameters, through the Engine3D interface of each back-end. Reports
// resident memory at start, after warm-up and at the end, and the GL objects
// alive before the first frame and after the last.
//
//   vorn_soak [--frames N] [--warmup N] [--programs-every N] [--backend NAME]
//             [--data DIR] [--report N]
//
// Exit status 0 when every back-end ended within 1 MB of its warmed-up
// resident size and with no more GL objects than it had after its first frame
// (the report says whether it also came back to what it started with).
#include <Vorn/Engine3D.h>
#include <Vorn/OpenGL.h>
#include <Vorn/Platform.h>
#include <Vorn/BackEnds.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    long frames = 100000;
    long warmup = 1000;
    long programsEvery = 1;
    long report = 10000;
    std::string backEnd;
    std::string data = VORN_SOAK_DATA;
};

struct BackEnd {
    const char* name;
    std::function<std::unique_ptr<Vorn::Engine3D>()> make;
};

// Every back-end this build has.
std::vector<BackEnd> BackEnds()
{
    static const std::vector<std::string> names = Vorn::BackEndNames();
    std::vector<BackEnd> all;
    for (const std::string& name : names)
        all.push_back({name.c_str(), [&name] { return Vorn::MakeRenderer(name); }});
    return all;
}

long ResidentKB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4; // 4 KB pages
}

// Bytes the program's allocations hold (heap and mapped blocks), in KB: what
// a leak raises, where resident memory also keeps what the allocator retains.
long InUseKB()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

using IsProc = GLboolean (*)(GLuint);

// GL objects of the current context: every name up to the highest one seen,
// and a margin, asked of glIs*. Names come from counters that may or may not
// reuse freed ones, so the highest seen is tracked along the run.
struct GLObjects {
    IsProc isBuffer = nullptr, isProgram = nullptr, isShader = nullptr;
    GLuint highest = 0;

    void Load()
    {
        isBuffer = reinterpret_cast<IsProc>(wglGetProcAddress("glIsBufferARB"));
        isProgram = reinterpret_cast<IsProc>(glXGetProcAddressARB(
            reinterpret_cast<const GLubyte*>("glIsProgram")));
        isShader = reinterpret_cast<IsProc>(glXGetProcAddressARB(
            reinterpret_cast<const GLubyte*>("glIsShader")));
    }
    void See(GLuint name) { highest = std::max(highest, name); }
    // The next names the driver would hand out, as a mark of how far they went.
    void Probe()
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glDeleteTextures(1, &texture);
        See(texture);
        using BuffersProc = void (*)(GLsizei, GLuint*);
        using DeleteBuffersProc = void (*)(GLsizei, const GLuint*);
        static auto genBuffers = reinterpret_cast<BuffersProc>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGenBuffers")));
        static auto deleteBuffers = reinterpret_cast<DeleteBuffersProc>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glDeleteBuffers")));
        if (genBuffers && deleteBuffers) {
            GLuint buffer = 0;
            genBuffers(1, &buffer);
            deleteBuffers(1, &buffer);
            See(buffer);
        }
        using CreateProc = GLuint (*)();
        using DeleteProc = void (*)(GLuint);
        static auto create = reinterpret_cast<CreateProc>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glCreateProgram")));
        static auto remove = reinterpret_cast<DeleteProc>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glDeleteProgram")));
        if (create && remove) {
            GLuint program = create();
            remove(program);
            See(program);
        }
    }
    struct Count {
        long textures = 0, buffers = 0, programs = 0, shaders = 0;
        long Total() const { return textures + buffers + programs + shaders; }
    };
    Count Alive() const
    {
        Count c;
        const GLuint last = highest + 4096;
        for (GLuint n = 1; n <= last; ++n) {
            c.textures += glIsTexture(n) ? 1 : 0;
            c.buffers += isBuffer && isBuffer(n) ? 1 : 0;
            c.programs += isProgram && isProgram(n) ? 1 : 0;
            c.shaders += isShader && isShader(n) ? 1 : 0;
        }
        return c;
    }
};

std::string Describe(const GLObjects::Count& c)
{
    char text[160];
    std::snprintf(text, sizeof text, "%ld (textures %ld, buffers %ld, programs %ld, shaders %ld)",
                  c.Total(), c.textures, c.buffers, c.programs, c.shaders);
    return text;
}

// The frame's work. Everything made here is deleted here.
class Frame {
public:
    Frame(Vorn::Engine3D& r, const Options& o, GLObjects& objects)
        : renderer(r), options(o), gl(objects), cellHandles(dynamic_cast<OpenGL*>(&r) != nullptr)
    {
        for (const char* name : {"bricks.tga", "light.bmp", "pixels.ppm", "rings.dds",
                                 "tiles.jpg", "glow.png"})
            textures.push_back(o.data + "/" + name);
        font = o.data + "/font.png";
        vertexProgram = o.data + "/toon_vs.cg";
        pixelProgram = o.data + "/toon_ps.cg";
    }

    void Run(long frame)
    {
        renderer.BeginDraw();
        const float camera[9] = {0, 1, 4, 0, 0, 0, 0, 1, 0};
        renderer.View(const_cast<float*>(camera));

        Buffers(frame);
        Textures();
        Shaders(frame);
        Text(frame);

        renderer.EndDraw();
        Vorn::Platform::PumpEvents();
    }

private:
    // Position, normal, colour, one texture set: 36 bytes a vertex.
    static constexpr unsigned long kFormat = 0x002 | 0x004 | 0x008 | 0x010;
    static constexpr int kStride = 36;

    std::vector<unsigned char> Quad(float shift)
    {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const unsigned long colour = renderer.ColorRGBA(1.0f, 0.5f + shift * 0.1f, 0.25f, 1.0f);
        std::vector<unsigned char> bytes(4 * kStride);
        for (int i = 0; i < 4; ++i) {
            const float v[6] = {corners[i][0] + shift, corners[i][1], 0, 0, 0, 1};
            unsigned char* p = &bytes[static_cast<size_t>(i) * kStride];
            std::memcpy(p, v, sizeof v);
            const unsigned int packed = static_cast<unsigned int>(colour);
            std::memcpy(p + 24, &packed, 4);
            const float uv[2] = {corners[i][0] * 0.5f + 0.5f, corners[i][1] * 0.5f + 0.5f};
            std::memcpy(p + 28, uv, sizeof uv);
        }
        return bytes;
    }

    void Buffers(long frame)
    {
        const float shift = static_cast<float>(frame % 7) * 0.01f;
        std::vector<unsigned char> quad = Quad(shift);
        const int dynamic = frame % 2;
        void* vertices = renderer.CreateVertexBuffer(quad.data(), 4, kStride, kFormat, dynamic);
        if (dynamic) {
            quad = Quad(-shift);
            renderer.UpdateVertexBuffer(vertices, quad.data(), 4, kStride);
        }
        unsigned int indices[6] = {0, 1, 2, 0, 2, 3};
        void* triangles = renderer.CreateIndexBuffer(indices, 6);
        // On OpenGL a handle is a cell holding the GL name; other back-ends'
        // handles are their own objects, and the probes alone track names.
        if (cellHandles && vertices)
            gl.See(*static_cast<unsigned int*>(vertices));
        if (cellHandles && triangles)
            gl.See(*static_cast<unsigned int*>(triangles));

        renderer.StreamSource(vertices, kStride, kFormat);
        renderer.DrawVertexBuffer(2, 5); // fan
        renderer.BindIndexBuffer(triangles);
        renderer.DrawIndexedVertexBuffer(4, 2, 3);
        renderer.UnBindIndexBuffer();

        renderer.DeleteIndexBuffer(triangles);
        renderer.DeleteVertexBuffer(vertices);
    }

    void Textures()
    {
        std::vector<unsigned char> quad = Quad(0);
        void* vertices = renderer.CreateVertexBuffer(quad.data(), 4, kStride, kFormat, 0);
        renderer.StreamSource(vertices, kStride, kFormat);
        for (std::string& file : textures) {
            void* texture = renderer.CreateTexture(&file[0]);
            if (!texture)
                continue;
            renderer.BindTexture(texture, 0);
            renderer.ParamTex(1, 2);
            renderer.DrawVertexBuffer(2, 5);
            renderer.UnBindTexture();
            renderer.DeleteTexture(texture);
        }
        renderer.DeleteVertexBuffer(vertices);
    }

    void Shaders(long frame)
    {
        // A fresh context and programs every programsEvery frames; parameters
        // are made, set and deleted every frame.
        if (frame % options.programsEvery == 0) {
            Release();
            renderer.ShaderCreateContext();
            vs = renderer.ShaderCreateVSFromFile(&vertexProgram[0]);
            ps = renderer.ShaderCreatePSFromFile(&pixelProgram[0]);
            renderer.ShaderLoadProgram(vs);
            renderer.ShaderLoadProgram(ps);
            contextMade = true;
        }
        char mvp[] = "ModelViewProj", it[] = "ModelViewIT", light[] = "lightDir",
             base[] = "baseColor";
        void* parameters[4] = {renderer.ShaderCreateParam(vs, mvp), renderer.ShaderCreateParam(vs, it),
                               renderer.ShaderCreateParam(vs, light),
                               renderer.ShaderCreateParam(ps, base)};
        const float direction[3] = {0.3f, 1.0f, 0.5f};
        const float colour[4] = {0.6f, 0.3f, 0.9f, 1.0f};
        renderer.ShaderSetStateMatrixParameter(parameters[0], Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                               Vorn::SHADER_TRANSFORM_IDENTITY);
        renderer.ShaderSetStateMatrixParameter(parameters[1], Vorn::SHADER_MATRIX_MODELVIEW,
                                               Vorn::SHADER_TRANSFORM_INVERSE_TRANSPOSE);
        renderer.ShaderSetParameter3fv(parameters[2], direction);
        renderer.ShaderSetParameter4fv(parameters[3], colour);
        renderer.ShaderBindVS(vs);
        renderer.ShaderBindPS(ps);
        renderer.Sphere(0.5f, 12, 8);
        renderer.ShaderUnBindVS();
        renderer.ShaderUnBindPS();
        for (void* p : parameters)
            renderer.ShaderDeleteParam(p);
    }

    void Text(long frame)
    {
        renderer.CreateText(&font[0], 95, 32);
        char line[64];
        std::snprintf(line, sizeof line, "frame %ld\nsoak", frame);
        renderer.Write(line, 4, 4);
        renderer.DeleteText();
    }

public:
    void Settle(long frame)
    {
        renderer.BeginDraw();
        Buffers(frame);
        renderer.ShaderCreateContext();
        void* alone = renderer.ShaderCreateVSFromFile(&vertexProgram[0]);
        renderer.ShaderLoadProgram(alone);
        renderer.ShaderBindVS(alone);
        renderer.Sphere(0.5f, 12, 8);
        renderer.ShaderUnBindVS();
        renderer.ShaderDestroyProgram(alone);
        renderer.ShaderDeleteContext();
        renderer.EndDraw();
    }

    void Release()
    {
        if (!contextMade)
            return;
        renderer.ShaderDestroyProgram(vs);
        renderer.ShaderDestroyProgram(ps);
        renderer.ShaderDeleteContext();
        vs = ps = nullptr;
        contextMade = false;
    }

private:
    Vorn::Engine3D& renderer;
    const Options& options;
    GLObjects& gl;
    const bool cellHandles;
    std::vector<std::string> textures;
    std::string font, vertexProgram, pixelProgram;
    void* vs = nullptr;
    void* ps = nullptr;
    bool contextMade = false;
};

bool Soak(const BackEnd& backEnd, const Options& options)
{
    Vorn::Platform::SetMessageBoxEcho(false);
    HWND window = Vorn::Platform::CreateAppWindow(backEnd.name, 320, 240);
    if (!window)
        return false;
    std::unique_ptr<Vorn::Engine3D> renderer = backEnd.make();
    renderer->SetBackGroundRBG(20, 24, 32);
    renderer->SetProjection(60.0f, 0.1f, 100.0f);
    if (renderer->Create(window, 320, 240, 0, 32) != 0) {
        std::fprintf(stderr, "soak: %s could not create its context\n", backEnd.name);
        Vorn::Platform::DestroyAppWindow(window);
        return false;
    }
    GLObjects objects;
    objects.Load();
    objects.Probe();
    const GLObjects::Count before = objects.Alive();
    const long rssStart = ResidentKB();
    long rssWarm = rssStart;
    const long heapStart = InUseKB();
    long heapWarm = heapStart;
    const size_t boxesBefore = Vorn::Platform::MessageBoxLog().size();

    GLObjects::Count afterFirst;
    long rssEnd = rssStart;
    long heapEnd = heapStart;
    const auto started = std::chrono::steady_clock::now();
    {
        Frame frame(*renderer, options, objects);
        for (long n = 0; n < options.frames; ++n) {
            frame.Run(n);
            if (n == 0) {
                objects.Probe();
                afterFirst = objects.Alive();
            }
            if (n + 1 == options.warmup) {
                rssWarm = ResidentKB();
                heapWarm = InUseKB();
            }
            if (n % 1000 == 999)
                objects.Probe();
            if (options.report > 0 && (n + 1) % options.report == 0) {
                const double seconds = std::chrono::duration<double>(
                    std::chrono::steady_clock::now() - started).count();
                std::printf("%s: frame %ld, resident %ld KB, allocated %ld KB, %.1f s\n",
                            backEnd.name, n + 1, ResidentKB(), InUseKB(), seconds);
                std::fflush(stdout);
            }
        }
        // Taken before the clean-up below, which builds programs of its own.
        rssEnd = ResidentKB();
        heapEnd = InUseKB();
        frame.Release();
        // Mesa keeps a reference to the last program bound for a stage until
        // that stage gets another: a vertex program alone, bound and unbound,
        // frees the last pair's leftover before the count.
        frame.Settle(options.frames);
    }
    objects.Probe();
    const GLObjects::Count after = objects.Alive();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const size_t boxes = Vorn::Platform::MessageBoxLog().size() - boxesBefore;

    renderer->Delete();
    renderer.reset();
    Vorn::Platform::DestroyAppWindow(window);

    const long growth = rssEnd - rssWarm;
    const bool flat = options.frames < options.warmup || growth <= 1024;
    // Objects a back-end makes on first use and keeps for its device's life
    // are there after the first frame already; a leak grows past that.
    const bool noLeak = after.Total() <= before.Total();
    const bool noGrowth = after.Total() <= std::max(before.Total(), afterFirst.Total());
    std::printf("%s: %ld frames in %.1f s (%.2f ms a frame)\n", backEnd.name, options.frames,
                seconds, 1000.0 * seconds / static_cast<double>(std::max(1L, options.frames)));
    std::printf("%s: resident memory %ld KB at start, %ld KB after %ld warm-up frames, %ld KB at "
                "the end (%+ld KB since warm-up) %s\n",
                backEnd.name, rssStart, rssWarm, options.warmup, rssEnd, growth,
                flat ? "flat" : "GROWING");
    std::printf("%s: allocated %ld KB at start, %ld KB after warm-up, %ld KB at the end (%+ld KB "
                "since warm-up)\n",
                backEnd.name, heapStart, heapWarm, heapEnd, heapEnd - heapWarm);
    std::printf("%s: GL objects alive %s before, %s after the first frame, %s after the last: %s\n",
                backEnd.name, Describe(before).c_str(), Describe(afterFirst).c_str(),
                Describe(after).c_str(),
                noLeak ? "none left" : noGrowth ? "kept since the first frame, no growth" : "LEAKED");
    std::printf("%s: message boxes during the run: %zu\n", backEnd.name, boxes);
    // The same figures as one row of the reliability page's table.
    std::printf("| %s | %ld | %.0f s (%.1f ms a frame) | %ld KB | %ld KB | %ld KB | %+ld KB | %ld / %ld KB | %ld / %ld |\n",
                backEnd.name, options.frames, seconds,
                1000.0 * seconds / static_cast<double>(std::max(1L, options.frames)), rssStart, rssWarm,
                rssEnd, growth, heapWarm, heapEnd, long(before.Total()), long(after.Total()));
    return flat && noGrowth && boxes == 0;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // glibc's default threshold, held: left to itself glibc raises it after
    // the first large free, and large blocks made and freed every frame
    // (decoded images, shader compiles) then stay in the heap, whose top
    // rises with fragmentation by a megabyte or two at no set frame, which
    // resident memory shows as growth with nothing leaked.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--frames")
            options.frames = std::max(1L, std::atol(value));
        else if (flag == "--warmup")
            options.warmup = std::max(1L, std::atol(value));
        else if (flag == "--programs-every")
            options.programsEvery = std::max(1L, std::atol(value));
        else if (flag == "--report")
            options.report = std::atol(value);
        else if (flag == "--backend")
            options.backEnd = value;
        else if (flag == "--data")
            options.data = value;
        else {
            std::fprintf(stderr, "soak: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    bool ok = true;
    bool ran = false;
    for (const BackEnd& backEnd : BackEnds()) {
        if (!options.backEnd.empty() && options.backEnd != backEnd.name)
            continue;
        ran = true;
        ok = Soak(backEnd, options) && ok;
    }
    if (!ran) {
        std::fprintf(stderr, "soak: no back-end named %s in this build\n", options.backEnd.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}
