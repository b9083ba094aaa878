// What vorn-replay and the conformance suite share: the back-ends of this
// build by name, playing a trace in a window, and comparing pictures.
#pragma once
#include <Vorn/Engine3D.h>
#include <Vorn/Platform.h>
#include <Vorn/Trace.h>

#include <cstdint>
#include <functional>
#include <Vorn/BackEnds.h> // the back-ends by name: Vorn::BackEndNames, Vorn::MakeRenderer

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VornReplay {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
};

bool Capture(HWND window, Image& image);
bool Save(const std::string& path, const Image& image);

struct Comparison {
    bool sameSize = false;
    double within = 0;      // share of pixels whose channels all differ by <= tolerance, 0 to 1
    int largest = 0;        // largest channel difference
    double mean = 0;        // mean channel difference
    // Share of pixels of b within tolerance of the range a has around the same
    // place (the 3 x 3 pixels): what is left once a shift of up to half a pixel
    // is allowed, as between Direct3D 9's pixel centres and OpenGL's.
    double withinShifted = 0;
    Image difference;       // black where equal, grey within tolerance, red beyond
};
// Compares red, green and blue (alpha is what the window had, not the scene).
Comparison Compare(const Image& a, const Image& b, int tolerance = 2);
// The images left to right on a dark ground, gap pixels apart.
Image SideBySide(const std::vector<const Image*>& images, int gap = 4);

// Plays a trace on a back-end in a window of the trace's size and keeps the
// frames asked for (all when empty), captured after their EndDraw.
struct Playback {
    bool ok = false;
    std::string error;
    std::map<int, Image> frames;
    Vorn::TracePlayer::Differences differences;
};
Playback Play(const Vorn::Trace& trace, const std::string& backEnd, const std::set<int>& frames);

} // namespace VornReplay
