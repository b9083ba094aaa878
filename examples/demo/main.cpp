// Renders the demo scene with every back-end and saves one screenshot each.
#include "Demo.h"

#include <Vorn/OpenGL.h>
#include <Vorn/Platform.h>
#ifdef VORN_DEMO_DIRECT3D9
#include <Vorn/Direct3D9.h>
#endif
#ifdef VORN_DEMO_DIRECT3D8
#include <memory>
std::unique_ptr<Vorn::Engine3D> MakeDirect3D8();
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Demo {
std::vector<Piece>& Pieces()
{
    static std::vector<Piece> pieces;
    return pieces;
}
} // namespace Demo

namespace {

struct BackEnd {
    const char* name;
    std::function<std::unique_ptr<Vorn::Engine3D>()> make;
};

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool renderWith(const BackEnd& backEnd, const std::string& outDir, const std::string& dataDir,
                int frames)
{
    HWND window = Vorn::Platform::CreateAppWindow(backEnd.name, kWidth, kHeight);
    if (!window) {
        std::fprintf(stderr, "demo: cannot open a window (is DISPLAY set?)\n");
        return false;
    }
    std::unique_ptr<Vorn::Engine3D> renderer = backEnd.make();
    renderer->SetBackGroundRBG(40, 48, 64);
    renderer->SetProjection(60.0f, 0.1f, 200.0f);
    if (renderer->Create(window, kWidth, kHeight, 0, 32) != 0) {
        std::fprintf(stderr, "demo: %s could not create its context\n", backEnd.name);
        Vorn::Platform::DestroyAppWindow(window);
        return false;
    }

    Demo::Context context{dataDir, backEnd.name, {}};
    auto pieces = Demo::Pieces();
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Demo::Piece& a, const Demo::Piece& b) { return a.order < b.order; });
    for (const auto& piece : pieces)
        if (piece.setup)
            piece.setup(*renderer, context);

    float camera[9] = {0.0f, 2.0f, 9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    for (int frame = 0; frame < frames; ++frame) {
        renderer->BeginDraw();
        renderer->View(camera);
        for (const auto& piece : pieces)
            if (piece.draw)
                piece.draw(*renderer, context, frame);
        renderer->EndDraw();
        Vorn::Platform::PumpEvents();
    }

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string file = outDir + "/demo-" + backEnd.name + ".png";
    bool saved = Vorn::Platform::CaptureWindow(window, rgba, &w, &h) &&
                 Vorn::Platform::SavePNG(file.c_str(), rgba.data(), w, h);

    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->teardown)
            it->teardown(*renderer, context);
    renderer->Delete();
    renderer.reset();
    Vorn::Platform::DestroyAppWindow(window);

    for (const auto& line : context.report)
        std::printf("%s: %s\n", backEnd.name, line.c_str());
    if (saved)
        std::printf("%s: screenshot written to %s\n", backEnd.name, file.c_str());
    else
        std::fprintf(stderr, "%s: could not save %s\n", backEnd.name, file.c_str());
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir = "out";
    std::string dataDir = VORN_DEMO_DATA;
    int frames = 3;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--out") && hasValue)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--data") && hasValue)
            dataDir = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && hasValue)
            frames = std::max(1, std::atoi(argv[++i]));
    }
    std::filesystem::create_directories(outDir);

    const BackEnd backEnds[] = {
        {"OpenGL", [] { return std::unique_ptr<Vorn::Engine3D>(new OpenGL); }},
#ifdef VORN_DEMO_DIRECT3D9
        {"Direct3D9", [] { return std::unique_ptr<Vorn::Engine3D>(new Direct3D9); }},
#endif
#ifdef VORN_DEMO_DIRECT3D8
        {"Direct3D8", [] { return MakeDirect3D8(); }},
#endif
    };
    bool ok = true;
    for (const auto& backEnd : backEnds)
        ok = renderWith(backEnd, outDir, dataDir, frames) && ok;
    return ok ? 0 : 1;
}
