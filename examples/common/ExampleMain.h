// What every numbered example shares, so that each one keeps to its own idea:
// the command line, the window, the back-end chosen by name, the frame loop
// and the screenshot.
//
//   example_01_triangle [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
//
// Without --screenshot the example runs until its window is closed. With it,
// a few frames are drawn at time 0 (so the picture is always the same), the
// window is written to FILE as PNG, and the program exits: 0 when all went
// well, 1 when something failed (a message box from the engine counts), 2 for
// a command line it cannot follow, a back-end this build lacks included.
#pragma once
#include <Vorn/Engine3D.h>
#include <Vorn/Platform.h>

#include <memory>
#include <string>
#include <vector>

namespace Example {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Every example clears to this colour (red, green, blue, 0 to 255).
constexpr int kBackground[3] = {40, 48, 64};
// Frames a screenshot run draws: shapes need a frame before they show on
// Direct3D, and a frame or two lets the window settle before it is read.
constexpr int kScreenshotFrames = 3;

// An example's own code. Setup and Teardown run once around the frames; Draw
// runs between BeginDraw and EndDraw, and sets the camera itself.
class Scene {
public:
    virtual ~Scene() = default;
    // False when something the scene needs could not be made.
    virtual bool Setup(Vorn::Engine3D&) { return true; }
    // seconds: time since the first frame (0 for every screenshot frame).
    virtual void Draw(Vorn::Engine3D& renderer, float seconds) = 0;
    // Deletes what Setup created: the renderer warns about what is left.
    virtual void Teardown(Vorn::Engine3D&) {}
};

struct Options {
    std::string backEnd = "OpenGL";
    std::string screenshot; // empty: run until the window is closed
};

// Reads the command line; prints what is wrong and the usage when it cannot.
bool ParseOptions(int argc, char** argv, Options& options);

// The back-ends this build has, by the names --backend takes.
std::vector<std::string> BuiltBackEnds();

// A renderer of the named back-end; null (with a message on stderr) when this
// build has no such back-end.
std::unique_ptr<Vorn::Engine3D> MakeRenderer(const std::string& backEnd);

// Writes what the window shows to a PNG file.
bool SaveScreenshot(HWND window, const std::string& file);

// A file the examples ship with (examples/data), or one of the demo's.
std::string DataFile(const char* name);
std::string DemoDataFile(const char* name);

// Runs a scene the whole way: command line, window, renderer, frames,
// screenshot, clean-up. Its result is main's.
int Run(int argc, char** argv, const char* title, Scene& scene);

} // namespace Example
