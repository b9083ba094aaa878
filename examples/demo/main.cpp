// Renders the demo scene with every back-end, checks each piece of it and,
// when asked, saves one screenshot per back-end.
//
//   vorn_demo [--out DIR] [--data DIR] [--frames N] [--backend NAME]
//
// Exits 0 when every piece of every back-end worked, 1 when one failed (its
// back-end and name are printed), 2 for a command line it cannot follow.
#include "Demo.h"

#include <Vorn/BackEnds.h>
#include <Vorn/Platform.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Demo {

std::vector<Piece>& Pieces()
{
    // A function-local static, so the Register objects of other units can push into it during
    // static initialisation, whichever unit is initialised first.
    static std::vector<Piece> pieces;
    return pieces;
}

// Counts pixels of the half-open box from (x0, y0) up to (x1, y1), clamped to the shot, that
// differ from kBackground by more than distance in red, green or blue; alpha is ignored. With the
// default 24, a pixel (40, 48, 100) counts, since its blue is 36 away. On an empty shot the loops
// do not run and the count is 0.
int Drawn(const Shot& shot, int x0, int y0, int x1, int y1, int distance)
{
    int drawn = 0;
    for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x) {
            // Rows are width pixels of 4 bytes each; the size_t keeps the offset out of int
            // arithmetic.
            const uint8_t* p = &shot.rgba[4 * (size_t(y) * shot.width + x)];
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - kBackground[c]) > distance) {
                    ++drawn;
                    break;
                }
        }
    return drawn;
}

bool ToWindow(Vorn::Engine3D& renderer, const float point[3], float& x, float& y)
{
    float view[16], projection[16];
    renderer.GetMatrix(view, Vorn::MATRIX_MODELVIEW);
    renderer.GetMatrix(projection, Vorn::MATRIX_PROJECTION);
    float eye[4], clip[4];
    // Row r of each matrix is read as elements 4r to 4r+3, and the point is taken with w = 1.
    for (int r = 0; r < 4; ++r)
        eye[r] = view[4 * r] * point[0] + view[4 * r + 1] * point[1] + view[4 * r + 2] * point[2] +
                 view[4 * r + 3];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[4 * r] * eye[0] + projection[4 * r + 1] * eye[1] +
                  projection[4 * r + 2] * eye[2] + projection[4 * r + 3] * eye[3];
    // A w at or below zero puts the point at or behind the eye, where no window position exists.
    if (clip[3] <= 0)
        return false;
    // Normalised x from -1 to 1 maps to 0 to the width, and y is flipped because window rows count
    // down: clip x/w = 0 and y/w = 0.5 on a 640 x 480 window give (320, 120).
    x = (clip[0] / clip[3] + 1) / 2 * renderer.GetSizeX();
    y = (1 - clip[1] / clip[3]) / 2 * renderer.GetSizeY();
    return true;
}

void ExpectDrawn(Context& context, int x0, int y0, int x1, int y1, double share)
{
    context.marks.push_back({context.piece, x0, y0, x1, y1, share});
}

// Uses whatever model-view is current, so it must be called while drawing, after the piece's
// transforms. With half 6 and the origin at (320.7, 240.2), the truncated centre (320, 240) gives
// a box from (314, 234) up to (327, 247), 169 pixels.
void ExpectDrawn(Vorn::Engine3D& renderer, Context& context, int half, double share)
{
    const float origin[3] = {0, 0, 0};
    float x = 0, y = 0;
    if (!ToWindow(renderer, origin, x, y)) {
        context.Fail("drew behind the camera");
        return;
    }
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    ExpectDrawn(context, cx - half, cy - half, cx + half + 1, cy + half + 1, share);
}

} // namespace Demo

namespace {

// The folder of this program, or empty when it cannot be told.
std::filesystem::path ProgramFolder()
{
    // Zero-filled, and readlink is given one byte less than the buffer, so its unterminated result
    // still ends in a null. A Windows result that fills the buffer is taken as cut short and
    // rejected.
    char path[4096] = {};
#ifdef _WIN32
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return {};
#else
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
#endif
    return std::filesystem::path(path).parent_path();
}

// The data installed beside the program (share/vorn/demo next to bin/), or,
// in the build tree, the source tree's.
std::string DefaultDataFolder()
{
    const std::filesystem::path folder = ProgramFolder();
    std::error_code error;
    // The installed folder is used only when toon_vs.cg is found in it. The error_code keeps a
    // failing check from throwing, and any failure falls back to the source tree's folder.
    if (!folder.empty()) {
        const std::filesystem::path installed = folder / VORN_DEMO_INSTALLED_DATA;
        if (std::filesystem::exists(installed / "toon_vs.cg", error))
            return installed.lexically_normal().string();
    }
    return VORN_DEMO_DATA;
}

struct Options {
    std::string outDir; // empty: no pictures
    // Worked out when Options is built, before the command line can replace it.
    std::string dataDir = DefaultDataFolder();
    std::string backEnd; // empty: every one
    int frames = 3;
};

// Draws the scene on one back-end; false when a piece failed.
bool renderWith(const std::string& name, const Options& options)
{
    const char* backEnd = name.c_str();
    HWND window = Vorn::Platform::CreateAppWindow(backEnd, Demo::kWidth, Demo::kHeight);
    if (!window) {
        std::fprintf(stderr, "demo: cannot open a window (is DISPLAY set?)\n");
        return false;
    }
    // The piece starts as "renderer", so failures from Create, from boxes before any piece runs
    // and from the final clean-up are charged to that name.
    Demo::Context context{options.dataDir, name, {}, "renderer", {}, {}};
    // Every box the engine shows fails the piece that was running: a box is
    // how the engine says something did not work. Taken here, none blocks.
    Vorn::Platform::SetMessageBoxHandler([&context](const Vorn::Platform::MessageBoxRecord& box) {
        context.Fail("message box \"" + box.title + ": " + box.text + "\"");
    });

    std::unique_ptr<Vorn::Engine3D> renderer = Vorn::MakeRenderer(name);
    renderer->SetBackGroundRBG(Demo::kBackground[0], Demo::kBackground[1], Demo::kBackground[2]);
    renderer->SetProjection(60.0f, 0.1f, 200.0f);
    // When Create fails, no piece is set up, drawn or torn down, but Delete, the report and the
    // failure list still run.
    const bool created = renderer->Create(window, Demo::kWidth, Demo::kHeight, 0, 32) == 0;
    if (!created)
        context.Fail("Create failed");

    // A copy of the registry, sorted stably so that pieces with equal order keep the order they
    // registered in.
    auto pieces = Demo::Pieces();
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Demo::Piece& a, const Demo::Piece& b) { return a.order < b.order; });
    Demo::Shot shot;
    if (created) {
        for (const auto& piece : pieces) {
            context.piece = piece.name;
            if (piece.setup)
                piece.setup(*renderer, context);
        }
        float camera[9] = {0.0f, 2.0f, 9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        for (int frame = 0; frame < options.frames; ++frame) {
            // Marks are cleared each frame, so only the last frame's boxes are checked. The camera
            // is set before the pieces, so every piece draws from the same view.
            context.marks.clear();
            renderer->BeginDraw();
            renderer->View(camera);
            for (const auto& piece : pieces) {
                context.piece = piece.name;
                if (piece.draw)
                    piece.draw(*renderer, context, frame);
            }
            context.piece = "renderer";
            renderer->EndDraw();
            // Its result is ignored: the demo always draws options.frames frames.
            Vorn::Platform::PumpEvents();
        }
        if (!Vorn::Platform::CaptureWindow(window, shot.rgba, &shot.width, &shot.height))
            context.Fail("the window could not be captured");
        // A mark passes when drawn reaches share times its pixels. A 169-pixel box with share 0.7
        // needs 118.3, so 119 pixels. Setting context.piece charges a failure to the mark's piece.
        for (const Demo::Mark& mark : context.marks) {
            context.piece = mark.piece;
            const int pixels = (mark.x1 - mark.x0) * (mark.y1 - mark.y0);
            const int drawn = Demo::Drawn(shot, mark.x0, mark.y0, mark.x1, mark.y1);
            if (drawn < mark.share * pixels)
                context.Fail("only " + std::to_string(drawn) + " of the " + std::to_string(pixels) +
                             " pixels from (" + std::to_string(mark.x0) + ", " + std::to_string(mark.y0) +
                             ") to (" + std::to_string(mark.x1) + ", " + std::to_string(mark.y1) +
                             ") were drawn");
        }
        for (const auto& piece : pieces) {
            context.piece = piece.name;
            // Checks run only when the capture gave pixels.
            if (piece.check && !shot.rgba.empty())
                piece.check(shot, context);
        }
        // Reverse order, so each piece is torn down before the pieces set up ahead of it.
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            context.piece = it->name;
            if (it->teardown)
                it->teardown(*renderer, context);
        }
    }
    context.piece = "renderer";
    // Delete releases the context before the object is destroyed. Any box either step raises is
    // charged to "renderer".
    renderer->Delete();
    renderer.reset(); // a handle a piece forgot shows its box here
    Vorn::Platform::DestroyAppWindow(window);
    // Cleared before context goes out of scope, since the handler holds a reference to it.
    Vorn::Platform::SetMessageBoxHandler(nullptr);

    for (const auto& line : context.report)
        std::printf("%s: %s\n", backEnd, line.c_str());
    // A failed write is pushed straight onto failures under "screenshot", after the last piece has
    // run, so it still fails this back-end.
    if (!options.outDir.empty() && !shot.rgba.empty()) {
        const std::string file = options.outDir + "/demo-" + name + ".png";
        if (Vorn::Platform::SavePNG(file.c_str(), shot.rgba.data(), shot.width, shot.height))
            std::printf("%s: screenshot written to %s\n", backEnd, file.c_str());
        else
            context.failures.push_back("screenshot: could not write " + file);
    }
    for (const auto& failure : context.failures)
        std::fprintf(stderr, "%s: FAILED %s\n", backEnd, failure.c_str());
    std::fflush(stdout);
    return context.failures.empty();
}

void PrintUsage(FILE* to)
{
    // Calls DefaultDataFolder again to show the default in the usage text.
    std::fprintf(to,
                 "usage: vorn_demo [--out DIR] [--data DIR] [--frames N] [--backend NAME]\n"
                 "  Draws the demo scene with every back-end of this build (or the one\n"
                 "  named) and checks each piece of it; exits 1 when a piece failed.\n"
                 "  --out DIR      writes DIR/demo-<back-end>.png\n"
                 "  --data DIR     the demo's data files (default %s)\n"
                 "  --frames N     frames to draw (default 3)\n"
                 "  --backend NAME OpenGL, Direct3D9 or Direct3D8\n",
                 DefaultDataFolder().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // --help exits 0 where it appears, even after other flags. For --frames, atoi gives 0 for a
    // word that is not a number, and max raises 0 or a negative value to 1.
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintUsage(stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--out") && hasValue) {
            options.outDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--data") && hasValue) {
            options.dataDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && hasValue) {
            options.frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--backend") && hasValue) {
            options.backEnd = argv[++i];
        } else {
            std::fprintf(stderr, "vorn_demo: cannot follow \"%s\"\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    // This overload throws std::filesystem::filesystem_error when the folder cannot be made.
    if (!options.outDir.empty())
        std::filesystem::create_directories(options.outDir);
    std::printf("vorn_demo: data from %s\n", options.dataDir.c_str());

    // found starts true when no back-end was named; otherwise only a built back-end of that name
    // sets it. renderWith is called before && ok so that every back-end runs even after one has
    // failed.
    bool ok = true, found = options.backEnd.empty();
    for (const std::string& backEnd : Vorn::BackEndNames()) {
        if (!options.backEnd.empty() && options.backEnd != backEnd)
            continue;
        found = true;
        ok = renderWith(backEnd, options) && ok;
    }
    // Naming a back-end this build lacks exits 2, like a command line that cannot be followed.
    if (!found) {
        std::fprintf(stderr, "vorn_demo: this build has no back-end called \"%s\"\n",
                     options.backEnd.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}
