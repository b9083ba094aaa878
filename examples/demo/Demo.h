// The demo scene is made of pieces, one per feature, each in its own file.
// Every piece says what it made and checks what it drew: a handle that came
// back null, a message box while the piece ran, or a picture without what the
// piece draws fails that piece, and the demo names it and exits non-zero.
#pragma once
#include <Vorn/Engine3D.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Demo {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// What the scene clears to (red, green, blue, 0 to 255).
constexpr int kBackground[3] = {40, 48, 64};

// A place in the window where a piece drew: at least `share` of the box's
// pixels must differ from the background once the frames are drawn.
struct Mark {
    std::string piece;
    int x0, y0, x1, y1;
    double share;
};

struct Context {
    std::string dataDir;   // fonts, textures and programs the demo ships with
    std::string backEnd;   // "OpenGL", ...
    std::vector<std::string> report;   // lines printed after the run
    std::string piece;                 // the piece running now
    std::vector<std::string> failures; // "piece: what went wrong"
    std::vector<Mark> marks;           // the last frame's

    void Fail(const std::string& what) { failures.push_back(piece + ": " + what); }
    // A handle the piece cannot do without: null fails the piece.
    void* Need(void* handle, const char* what)
    {
        if (!handle)
            Fail(std::string(what) + " was not created");
        return handle;
    }
};

// The window as it was shown after the last frame: RGBA rows, top row first.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// How many pixels of the box are further than `distance` (per channel, 0 to
// 255) from the background: what a piece drew there.
int Drawn(const Shot& shot, int x0, int y0, int x1, int y1, int distance = 24);
// Window pixels (from the top left) of a world point, through the current
// model-view and projection; false behind the camera.
bool ToWindow(Vorn::Engine3D& renderer, const float point[3], float& x, float& y);
// Marks the box of 2 half + 1 pixels around the current origin (the model
// transform's), or a box given in window pixels, as drawn by the current piece.
void ExpectDrawn(Vorn::Engine3D& renderer, Context& context, int half = 6, double share = 0.7);
void ExpectDrawn(Context& context, int x0, int y0, int x1, int y1, double share);

struct Piece {
    const char* name;
    int order; // pieces are set up and drawn in increasing order
    void (*setup)(Vorn::Engine3D& renderer, Context& context);
    void (*draw)(Vorn::Engine3D& renderer, Context& context, int frame);
    void (*teardown)(Vorn::Engine3D& renderer, Context& context);
    // Fails the piece when the picture lacks what it drew.
    void (*check)(const Shot& shot, Context& context);
};

std::vector<Piece>& Pieces();

struct Register {
    explicit Register(const Piece& piece) { Pieces().push_back(piece); }
};

} // namespace Demo
