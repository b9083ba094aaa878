// An application built against the installed package, from one source file:
// every back-end named on the command line is picked by name, draws a small
// scene, and what its window shows is checked.
#include <Vorn/BackEnds.h>
#include <Vorn/Engine3D.h>
#include <Vorn/Platform.h>

// Our stand-ins, found where the package put them.
#include <Cg/cg.h>
#include <GL/glpng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t colour;
};

// Empty when the back-end draws a red triangle on blue, else what went wrong.
std::string Draws(const std::string& name)
{
    std::unique_ptr<Vorn::Engine3D> r = Vorn::MakeRenderer(name);
    if (!r)
        return "no such back-end in the package";
    HWND window = Vorn::Platform::CreateAppWindow("consumer", 64, 64);
    if (!window)
        return "no window";
    std::string problem;
    r->SetBackGroundRBG(0, 0, 255);
    if (r->Create(window, 64, 64, 0, 32) != 0) {
        Vorn::Platform::DestroyAppWindow(window);
        return "no context or device";
    }
    const uint32_t red = static_cast<uint32_t>(r->ColorRGBA(1, 0, 0, 1));
    Vertex triangle[3] = {{-3, -3, 0, red}, {3, -3, 0, red}, {0, 3, 0, red}};
    const unsigned long format = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;
    void* buffer = r->CreateVertexBuffer(triangle, 3, sizeof(Vertex), format, 0);
    float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    for (int frame = 0; frame < 2; ++frame) {
        r->BeginDraw();
        r->View(camera);
        r->CullingMode(Vorn::CULL_NONE);
        r->StreamSource(buffer, sizeof(Vertex), format);
        r->DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
        r->EndDraw();
        Vorn::Platform::PumpEvents();
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!Vorn::Platform::CaptureWindow(window, rgba, &w, &h) || w != 64 || h != 64) {
        problem = "no picture";
    } else {
        const uint8_t* centre = &rgba[4 * (32 * 64 + 32)];
        const uint8_t* corner = &rgba[4 * (1 * 64 + 1)];
        if (centre[0] < 200 || centre[1] > 40 || centre[2] > 40)
            problem = "the triangle is not red";
        else if (corner[0] > 40 || corner[1] > 40 || corner[2] < 200)
            problem = "the background is not blue";
    }
    r->DeleteVertexBuffer(buffer);
    r->Delete();
    r.reset();
    Vorn::Platform::DestroyAppWindow(window);
    if (problem.empty() && !Vorn::Platform::MessageBoxLog().empty())
        problem = "a message box: " + Vorn::Platform::MessageBoxLog()[0].text;
    return problem;
}

} // namespace

int main(int argc, char** argv)
{
    // Boxes are counted, never shown: nobody is there to click them away.
    Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});
    CGcontext cg = cgCreateContext();
    const bool platform = cgIsContext(cg) && pngDecodeFile(nullptr, PNG_ALPHA, nullptr) == 0;
    cgDestroyContext(cg);
    if (!platform) {
        std::printf("consumer: the stand-ins do not answer\n");
        return 4;
    }
    if (Vorn::MakeRenderer("Vulkan")) {
        std::printf("consumer: a back-end called Vulkan\n");
        return 5;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string problem = Draws(argv[i]);
        std::printf("consumer: %s: %s\n", argv[i], problem.empty() ? "ok" : problem.c_str());
        failed += !problem.empty();
    }
    return failed == 0 && argc > 1 ? 0 : 1;
}
