// The frame around every example: see ExampleMain.h.
#include "ExampleMain.h"

#include <Vorn/BackEnds.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Example {

namespace {

// Every back-end the engine has, whether this build has it or not.
const char* const kAllBackEnds[] = {"OpenGL", "Direct3D9", "Direct3D8"};

// Goes to stderr, right after the line naming the argument that could not be followed.
void PrintUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]\n",
                 program);
}

// Puts ", " between names and nothing before the first: {"OpenGL", "Direct3D9"} gives "OpenGL,
// Direct3D9", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// Each flag takes the next argument as its value, and i skips past it. A flag given last has no
// value and, like any unknown word, ends parsing with false. A repeated flag keeps its last value,
// and flags not given keep the defaults from Options.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--backend") && hasValue) {
            options.backEnd = argv[++i];
        } else if (!std::strcmp(argv[i], "--screenshot") && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "%s: cannot follow \"%s\"\n", argv[0], argv[i]);
            PrintUsage(argv[0]);
            return false;
        }
    }
    return true;
}

std::vector<std::string> BuiltBackEnds() { return Vorn::BackEndNames(); }

std::unique_ptr<Vorn::Engine3D> MakeRenderer(const std::string& backEnd)
{
    // The back-end is picked by name; from here on the example only sees Engine3D.
    if (std::unique_ptr<Vorn::Engine3D> renderer = Vorn::MakeRenderer(backEnd))
        return renderer;
    bool known = false;
    for (const char* name : kAllBackEnds)
        known = known || backEnd == name;
    if (known)
        std::fprintf(stderr, "this build has no %s back-end (it has %s)\n", backEnd.c_str(),
                     Joined(BuiltBackEnds()).c_str());
    else
        std::fprintf(stderr, "no back-end is called \"%s\" (this build has %s)\n", backEnd.c_str(),
                     Joined(BuiltBackEnds()).c_str());
    return nullptr;
}

bool SaveScreenshot(HWND window, const std::string& file)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The && leaves the file unwritten when the capture fails, and either failure returns false.
    return Vorn::Platform::CaptureWindow(window, rgba, &width, &height) &&
           Vorn::Platform::SavePNG(file.c_str(), rgba.data(), width, height);
}

// The name is appended after a slash to a folder fixed at build time, and nothing checks that the
// file exists.
std::string DataFile(const char* name) { return std::string(VORN_EXAMPLES_DATA) + "/" + name; }
std::string DemoDataFile(const char* name) { return std::string(VORN_DEMO_DATA) + "/" + name; }

int Run(int argc, char** argv, const char* title, Scene& scene)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    std::unique_ptr<Vorn::Engine3D> backEnd = MakeRenderer(options.backEnd);
    if (!backEnd)
        return 2;
    const bool screenshot = !options.screenshot.empty();
    // A screenshot run has nobody to click a dialog away: the engine's
    // message boxes are only written to stderr, and counted.
    if (screenshot)
        Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});
    // Cleared before anything is made, so the count at the end holds only this run's boxes.
    Vorn::Platform::ClearMessageBoxLog();

    const std::string caption = std::string(title) + " - " + options.backEnd;
    HWND window = Vorn::Platform::CreateAppWindow(caption.c_str(), kWidth, kHeight);
    if (!window) {
        std::fprintf(stderr, "cannot open a window (is DISPLAY set?)\n");
        return 1;
    }
    Vorn::Engine3D& renderer = *backEnd;
    // Both are read by Create: set them first.
    renderer.SetBackGroundRBG(kBackground[0], kBackground[1], kBackground[2]);
    renderer.SetProjection(60.0f, 0.5f, 100.0f);
    // Create returns zero on success. On failure only the window has to be undone, since no scene
    // has been set up yet.
    if (renderer.Create(window, kWidth, kHeight, 0, 32) != 0) {
        std::fprintf(stderr, "%s could not start on this window\n", options.backEnd.c_str());
        Vorn::Platform::DestroyAppWindow(window);
        return 1;
    }

    // When Setup fails the loop never draws, yet Teardown still runs below, so Teardown must cope
    // with handles Setup left null.
    bool ok = scene.Setup(renderer);
    if (!ok)
        std::fprintf(stderr, "%s: the scene could not be set up\n", options.backEnd.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; ok; ++frame) {
        // A screenshot run draws exactly kScreenshotFrames frames, frames 0 to 2 for the value 3,
        // each with seconds at 0.
        if (screenshot && frame == kScreenshotFrames)
            break;
        const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - start;
        renderer.BeginDraw();
        scene.Draw(renderer, screenshot ? 0.0f : elapsed.count());
        renderer.EndDraw();
        if (!Vorn::Platform::PumpEvents())
            break; // the window was closed
        if (!screenshot)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Captured before any clean-up, while the window still shows the last frame; skipped when
    // Setup failed.
    if (ok && screenshot && !SaveScreenshot(window, options.screenshot)) {
        std::fprintf(stderr, "could not write %s\n", options.screenshot.c_str());
        ok = false;
    }

    // Teardown needs the context, so it comes before Delete, which releases it. The renderer
    // object and then the window go only after that.
    scene.Teardown(renderer);
    renderer.Delete(); // the destructor does not release the context
    backEnd.reset();
    Vorn::Platform::DestroyAppWindow(window);

    // Counted after the renderer is destroyed, so a box it raises for a resource left behind is
    // included.
    const size_t problems = Vorn::Platform::MessageBoxLog().size();
    if (screenshot && problems) {
        std::fprintf(stderr, "the engine reported %u problem(s), above\n", unsigned(problems));
        ok = false;
    }
    return ok ? 0 : 1;
}

} // namespace Example
