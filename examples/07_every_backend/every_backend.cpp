// 07: one scene, every back-end.
//
// The scene below speaks to Vorn::Engine3D only, so it draws the same on
// OpenGL, Direct3D 9 and Direct3D 8: the back-end is picked on the command
// line, once, and nothing else knows. Here main is written out in full, the
// whole life of an application: window, renderer, Create, frames, clean-up.
//
//   example_07_every_backend [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE | Vorn::VERTEX_TEX0;

// A checkered floor under a lit teapot, and the back-end's name.
void DrawScene(Vorn::Engine3D& r, void* floor, void* checker, const std::string& name, float seconds)
{
    float camera[9] = {0, 2, 6, 0, 0.3f, 0, 0, 1, 0};
    r.View(camera);

    // The floor is unlit: its texture repeats four times across it.
    r.BindTexture(checker, 0);
    r.ParamTex(Vorn::TEX_WRAP_U, Vorn::TEX_REPEAT);
    r.ParamTex(Vorn::TEX_WRAP_V, Vorn::TEX_REPEAT);
    r.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_NEAREST); // crisp squares up close,
    r.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_LINEAR);  // no shimmer far away
    r.StreamSource(floor, sizeof(Vertex), kFormat);
    r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
    r.UnBindTexture();

    // A shape is drawn with the light and material in force. On Direct3D
    // a shape shows from its second frame on: draw every frame, as here.
    Vorn::Light sun(0, 1);
    float from[3] = {-1.0f, 2.0f, 2.0f};
    sun.Position(from);
    r.Light(sun.Get());
    Vorn::Materiel copper;
    float color[4] = {0.95f, 0.55f, 0.3f, 1.0f};
    copper.Diffuse(color);
    copper.Ambient(color);
    r.Materiel(copper.Set());
    r.PushMatrix();
    r.Translatef(0, 0.7f, 0);
    r.Rotatef(0.5f * seconds, 0, 1, 0);
    r.Teapot(1.0f);
    r.PopMatrix();
    r.Disable(Vorn::STATE_LIGHTING);

    r.Disable(Vorn::STATE_DEPTH_TEST);
    r.CullingMode(Vorn::CULL_NONE);
    r.Enable(Vorn::STATE_BLEND);
    r.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
    r.Write(("Drawn by " + name).c_str(), 20, 20);
    r.Disable(Vorn::STATE_BLEND);
    r.CullingMode(Vorn::CULL_CW);
    r.Enable(Vorn::STATE_DEPTH_TEST);
}

} // namespace

int main(int argc, char** argv)
{
    Example::Options options;
    if (!Example::ParseOptions(argc, argv, options))
        return 2;
    // The one place that names a back-end (see ExampleMain.cpp).
    std::unique_ptr<Vorn::Engine3D> backEnd = Example::MakeRenderer(options.backEnd);
    if (!backEnd)
        return 2;
    const bool screenshot = !options.screenshot.empty();
    if (screenshot) // nobody to click a dialog away: message boxes go to stderr only
        Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});

    HWND window = Vorn::Platform::CreateAppWindow("07 every back-end", Example::kWidth, Example::kHeight);
    if (!window)
        return 1;
    Vorn::Engine3D& r = *backEnd;
    r.SetBackGroundRBG(Example::kBackground[0], Example::kBackground[1], Example::kBackground[2]);
    r.SetProjection(60.0f, 0.5f, 100.0f);
    if (r.Create(window, Example::kWidth, Example::kHeight, 0, 32) != 0) {
        std::fprintf(stderr, "%s could not start on this window\n", options.backEnd.c_str());
        Vorn::Platform::DestroyAppWindow(window);
        return 1;
    }

    // Resources: every one made here is deleted below.
    std::string checkerFile = Example::DataFile("checker.ppm");
    std::string fontFile = Example::DemoDataFile("font.png");
    void* checker = r.CreateTexture(&checkerFile[0]);
    r.CreateText(&fontFile[0], 128, 32);
    const uint32_t white = uint32_t(r.ColorRGBA(1, 1, 1, 1));
    Vertex corners[4] = {{-4, 0, -4, white, 0, 0}, {-4, 0, 4, white, 0, 4},
                         {4, 0, -4, white, 4, 0}, {4, 0, 4, white, 4, 4}};
    void* floor = r.CreateVertexBuffer(corners, 4, sizeof(Vertex), kFormat, 0);

    bool ok = checker && floor;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; ok && (!screenshot || frame < Example::kScreenshotFrames); ++frame) {
        const std::chrono::duration<float> t = std::chrono::steady_clock::now() - start;
        r.BeginDraw();
        DrawScene(r, floor, checker, options.backEnd, screenshot ? 0.0f : t.count());
        r.EndDraw();
        if (!Vorn::Platform::PumpEvents())
            break; // the window was closed
    }
    if (ok && screenshot)
        ok = Example::SaveScreenshot(window, options.screenshot);

    r.DeleteVertexBuffer(floor);
    r.DeleteTexture(checker);
    r.DeleteText();
    r.Delete(); // releases the context; the destructor does not
    backEnd.reset();
    Vorn::Platform::DestroyAppWindow(window);
    // In a screenshot run, anything the engine complained about is a failure.
    if (screenshot && !Vorn::Platform::MessageBoxLog().empty())
        ok = false;
    return ok ? 0 : 1;
}
