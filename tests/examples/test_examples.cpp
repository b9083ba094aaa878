// The numbered examples, each run on every back-end of the build with
// --screenshot: their pictures must show what each example says it draws.
// One table of probes per example, the same for every back-end; the few
// pixels of edge and filtering the back-ends may differ by are left out, and
// colours are the means of small boxes, held to a tolerance.
#include <Vorn/Image.h>

#include <VornTest/Shell.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using VornTest::Shell;

std::vector<std::string> BackEnds()
{
    std::vector<std::string> names = {"OpenGL"};
#ifdef VORN_TEST_DIRECT3D9
    names.push_back("Direct3D9");
#endif
#ifdef VORN_TEST_DIRECT3D8
    names.push_back("Direct3D8");
#endif
    return names;
}

// ------------------------------------------------------------ the picture

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Empty when the file does not read.
Picture Load(const fs::path& path)
{
    Picture picture;
    Vorn::Image::Decoded d;
    if (Vorn::Image::LoadPNG(path.string().c_str(), d) != Vorn::Image::Result::Ok || d.channels < 3)
        return picture;
    picture.width = d.width;
    picture.height = d.height;
    for (size_t i = 0; i < size_t(d.width) * d.height; ++i)
        for (int c = 0; c < 3; ++c)
            picture.rgb.push_back(d.data[i * d.channels + c]);
    return picture;
}

struct Box {
    int x0, y0, x1, y1; // pixels, top-left included, bottom-right excluded
};
struct Rgb {
    double r, g, b;
};

// A box of 7 x 7 pixels around a point.
Box Around(int x, int y) { return {x - 3, y - 3, x + 4, y + 4}; }

double Luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

template <typename F>
void ForEachPixel(const Picture& p, const Box& box, F f)
{
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const uint8_t* q = &p.rgb[3 * (size_t(y) * p.width + x)];
            f(double(q[0]), double(q[1]), double(q[2]));
        }
}

Rgb Mean(const Picture& p, const Box& box)
{
    Rgb sum{0, 0, 0};
    ForEachPixel(p, box, [&](double r, double g, double b) {
        sum.r += r;
        sum.g += g;
        sum.b += b;
    });
    const double n = double(box.x1 - box.x0) * (box.y1 - box.y0);
    return {sum.r / n, sum.g / n, sum.b / n};
}

double Distance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Text(const Rgb& c)
{
    std::ostringstream out;
    out.precision(0);
    out << std::fixed << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return out.str();
}

// ------------------------------------------------------------ the probes

// A check of one promise of an example: empty when kept, else what was seen.
struct Probe {
    std::string promise;
    std::function<std::string(const Picture&)> check;
};

constexpr double kTolerance = 16; // per channel, on a box's mean
const Rgb kBackground = {40, 48, 64}; // what every example clears to

// The box's mean colour is this one.
Probe Colour(std::string promise, Box box, Rgb expected, double tolerance = kTolerance)
{
    return {std::move(promise), [=](const Picture& p) {
                const Rgb seen = Mean(p, box);
                return Distance(seen, expected) <= tolerance
                           ? std::string()
                           : "mean " + Text(seen) + ", expected " + Text(expected);
            }};
}

// The lit box is at least twice as bright as the unlit one.
Probe Brighter(std::string promise, Box lit, Box unlit)
{
    return {std::move(promise), [=](const Picture& p) {
                const Rgb a = Mean(p, lit), b = Mean(p, unlit);
                return Luminance(a.r, a.g, a.b) >= 2 * Luminance(b.r, b.g, b.b)
                           ? std::string()
                           : "lit " + Text(a) + ", unlit " + Text(b);
            }};
}

// Box a is nearer the colour than box b is, by a clear margin.
Probe Nearer(std::string promise, Box a, Box b, Rgb colour)
{
    return {std::move(promise), [=](const Picture& p) {
                const Rgb ma = Mean(p, a), mb = Mean(p, b);
                return Distance(ma, colour) + 40 <= Distance(mb, colour)
                           ? std::string()
                           : Text(ma) + " is not nearer " + Text(colour) + " than " + Text(mb);
            }};
}

// At least (or, with atLeast 0, no) pixels of the box brighter than text's
// grey threshold.
Probe Ink(std::string promise, Box box, int atLeast)
{
    return {std::move(promise), [=](const Picture& p) {
                int bright = 0;
                ForEachPixel(p, box, [&](double r, double g, double b) {
                    bright += Luminance(r, g, b) >= 160;
                });
                const bool kept = atLeast > 0 ? bright >= atLeast : bright == 0;
                return kept ? std::string() : std::to_string(bright) + " bright pixels";
            }};
}

// The box holds light and dark, the dark well under the light: a picture,
// not a flat colour, however brightly it is lit.
Probe Textured(std::string promise, Box box)
{
    return {std::move(promise), [=](const Picture& p) {
                double low = 255, high = 0;
                ForEachPixel(p, box, [&](double r, double g, double b) {
                    low = std::min(low, Luminance(r, g, b));
                    high = std::max(high, Luminance(r, g, b));
                });
                return high - low >= 20 && low <= 0.6 * high
                           ? std::string()
                           : "luminance only from " + std::to_string(int(low)) + " to " +
                                 std::to_string(int(high));
            }};
}

struct Case {
    const char* example;
    std::vector<Probe> probes;
};

// Positions follow from each example's camera (5 units from the origin, 60
// degrees, 640 x 480: 83 pixels per unit at depth 0) and its coordinates.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"01_triangle",
         {Colour("the centre blends the three corners evenly", Around(320, 265), {85, 85, 85}),
          Colour("near the red corner it is mostly red", Around(214, 328), {229, 13, 13}),
          Colour("near the green corner it is mostly green", Around(426, 328), {13, 229, 13}),
          Colour("near the blue corner it is mostly blue", Around(320, 138), {13, 13, 229}),
          Colour("around it is the background", {0, 0, 40, 40}, kBackground)}},
        {"02_textured_cube",
         {Brighter("the face turned to the light is brighter than the one turned away",
                   {240, 240, 300, 300}, {370, 230, 415, 290}),
          Textured("the lit face shows the checkerboard", {240, 240, 300, 300}),
          Textured("so does the face in the shade", {370, 230, 415, 290}),
          Colour("around it is the background", {0, 0, 40, 40}, kBackground)}},
        {"03_fog_and_blending",
         {Colour("the near panel is out of the fog", Around(120, 180), {255, 140, 25}),
          Colour("the far panel is mostly fog", Around(460, 240), {101, 74, 53}),
          Nearer("the far panel is nearer the fog colour than the near one", Around(460, 240),
                 Around(120, 180), kBackground),
          Colour("the glass over the near panel is half of each", Around(200, 290), {153, 133, 140}),
          Colour("the glass over the background is half of each", Around(250, 400), {45, 87, 159}),
          Colour("around them is the background", {0, 0, 40, 40}, kBackground)}},
        {"04_buffers",
         {Colour("the indexed sheet's centre", Around(170, 240), {153, 153, 153}),
          Colour("the sheet's top-right corner", Around(278, 132), {248, 224, 82}),
          Colour("the sheet's bottom-left corner", Around(71, 340), {66, 87, 219}),
          Colour("the rewritten ribbon is where the wave is at time 0", Around(470, 258),
                 {255, 216, 51}),
          Colour("and further along", Around(403, 202), {255, 216, 51}),
          Colour("not where the wave is later", Around(470, 205), kBackground),
          Colour("between them is the background", Around(320, 240), kBackground)}},
        {"05_text",
         {Ink("the first line is written at the top left", {20, 20, 150, 40}, 40),
          Ink("a line is written over the panel", {230, 360, 430, 382}, 40),
          Colour("the rest of the panel is plain", {130, 290, 500, 340}, {25, 89, 63}),
          Ink("there is no text between the lines and the panel", {20, 120, 600, 250}, 0),
          Colour("that space is the background", {20, 120, 600, 250}, kBackground)}},
        {"06_cg_programs",
         {Colour("the square without programs keeps its grey", Around(187, 240), {229, 229, 229}),
          Colour("the programs move the square and tint it", Around(453, 240), {229, 137, 46}),
          Colour("between them is the background", Around(320, 240), kBackground)}},
        {"07_every_backend",
         {Colour("the teapot is lit copper", Around(320, 240), {245, 142, 77}, 24),
          Textured("the floor is checkered", {200, 400, 440, 470}),
          Ink("the back-end's name is written at the top left", {20, 20, 170, 40}, 40),
          Colour("the sky is the background", {560, 80, 620, 120}, kBackground)}},
    };
    return cases;
}

// ------------------------------------------------------------ running them

std::string ExamplePath(const std::string& example)
{
    return std::string(VORN_EXAMPLES_BIN) + "/example_" + example + VORN_EXE_SUFFIX;
}

struct Run {
    std::string backEnd;
    size_t caseIndex;
};

// The test's name says it; this keeps ctest's listing free of raw bytes.
void PrintTo(const Run& run, std::ostream* out) { *out << run.backEnd << " " << Cases()[run.caseIndex].example; }

class Examples : public testing::TestWithParam<Run> {};

TEST_P(Examples, PictureShowsWhatTheExampleDraws)
{
    const Case& c = Cases()[GetParam().caseIndex];
    const std::string& backEnd = GetParam().backEnd;
    const fs::path file = fs::temp_directory_path() / ("vorn-example-" + std::string(c.example) + "-" +
                                                       backEnd + "-" + std::to_string(getpid()) + ".png");
    fs::remove(file);
    std::string out;
    const int code = Shell(ExamplePath(c.example) + " --backend " + backEnd + " --screenshot \"" +
                               file.string() + "\"",
                           out);
    ASSERT_EQ(code, 0) << out;
    const Picture picture = Load(file);
    fs::remove(file);
    ASSERT_EQ(picture.width, 640) << out;
    ASSERT_EQ(picture.height, 480) << out;
    for (const Probe& probe : c.probes) {
        const std::string seen = probe.check(picture);
        EXPECT_TRUE(seen.empty()) << probe.promise << ": " << seen;
    }
}

std::vector<Run> AllRuns()
{
    std::vector<Run> runs;
    for (const std::string& backEnd : BackEnds())
        for (size_t i = 0; i < Cases().size(); ++i)
            runs.push_back({backEnd, i});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, Examples, testing::ValuesIn(AllRuns()),
                         [](const testing::TestParamInfo<Run>& info) {
                             return info.param.backEnd + "_" + Cases()[info.param.caseIndex].example;
                         });

// ------------------------------------------------------------ the demo

// Every piece of the demo where the demo draws it (camera at (0, 2, 9), 60
// degrees, 640 x 480), with the colours it must have on every back-end.
const std::vector<Probe>& DemoProbes()
{
    static const std::vector<Probe> probes = {
        Colour("cg: the toon sphere's bright band", Around(112, 220), {178, 102, 255}),
        Colour("cg: its middle band", Around(95, 240), {116, 66, 166}),
        Colour("cg: its dark band", Around(75, 258), {53, 30, 76}),
        Colour("shapes: the lit copper teapot", Around(155, 160), {195, 115, 70}, 24),
        Colour("shapes: the torus half lost in the fog", Around(240, 120), {39, 58, 67}),
        Colour("culling: an amber sphere on the ground", Around(320, 340), {240, 182, 52}),
        Colour("culling: a slate cube on the ground", Around(145, 340), {90, 110, 150}),
        Colour("buffers: the indexed sheet", Around(485, 155), {138, 156, 116}),
        Colour("buffers: the bar rewritten every frame", Around(320, 460), {140, 127, 108}),
        Textured("images: the JPEG cube", {300, 40, 350, 100}),
        Colour("images: the PNG star's bright centre", Around(390, 73), {252, 246, 241}),
        Textured("textures: the TGA bricks", {150, 270, 185, 310}),
        Textured("textures: the bricks under the BMP light map", {250, 270, 290, 310}),
        Colour("textures: the DDS rings", Around(372, 292), {142, 151, 150}),
        Colour("textures: the PPM face", Around(473, 285), {250, 210, 40}),
        Ink("text: the back-end's name at the top left", {12, 10, 120, 26}, 40),
        Colour("the background", {560, 380, 620, 430}, kBackground),
    };
    return probes;
}

class Demo : public testing::TestWithParam<std::string> {};

// The demo checks itself (exit 0 is its own word that every piece worked);
// its picture must also show every piece as it should look.
TEST_P(Demo, EveryPieceWorksAndShows)
{
    const std::string& backEnd = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("vorn-demo-" + backEnd + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string out;
    const int code = Shell(std::string(VORN_EXAMPLES_BIN) + "/vorn_demo" + VORN_EXE_SUFFIX + " --backend " +
                               backEnd + " --out \"" + dir.string() + "\"",
                           out);
    EXPECT_EQ(code, 0) << out;
    const Picture picture = Load(dir / ("demo-" + backEnd + ".png"));
    fs::remove_all(dir);
    ASSERT_EQ(picture.width, 640) << out;
    ASSERT_EQ(picture.height, 480) << out;
    for (const Probe& probe : DemoProbes()) {
        const std::string seen = probe.check(picture);
        EXPECT_TRUE(seen.empty()) << probe.promise << ": " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, Demo, testing::ValuesIn(BackEnds()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A broken program fails the demo's piece by name, on every back-end.
TEST_P(Demo, ABrokenProgramFailsThePieceByName)
{
    const std::string& backEnd = GetParam();
    const fs::path data = fs::temp_directory_path() / ("vorn-demo-data-" + backEnd + "-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::copy(VORN_DEMO_DATA, data, fs::copy_options::recursive);
    {
        std::ofstream broken(data / "toon_ps.cg", std::ios::trunc);
        broken << "float4 main( : COLOR { }\n";
    }
    std::string out;
    const int code = Shell(std::string(VORN_EXAMPLES_BIN) + "/vorn_demo" + VORN_EXE_SUFFIX + " --backend " +
                               backEnd + " --data \"" + data.string() + "\"",
                           out);
    fs::remove_all(data);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(backEnd + ": FAILED cg: "), std::string::npos) << out;
    EXPECT_EQ(out.find("FAILED shapes"), std::string::npos) << out;
}

// Refused before anything is drawn: exit 2 and a line saying why, for a
// back-end by a name there is none of, or one this build left out, and for
// an option the examples do not take or that lacks its value.
TEST(ExampleCommandLine, RefusesWhatItCannotFollow)
{
    struct Refusal {
        std::string arguments, says;
    };
    std::vector<Refusal> refusals = {
        {"--backend Vulkan", "no back-end is called \"Vulkan\""},
        {"--backend opengl", "no back-end is called \"opengl\""},
        {"--screenshot", "usage:"},
        {"--frames 3", "cannot follow \"--frames\""},
    };
    for (const char* name : {"OpenGL", "Direct3D9", "Direct3D8"}) {
        const auto built = BackEnds();
        if (std::find(built.begin(), built.end(), name) == built.end())
            refusals.push_back({std::string("--backend ") + name, std::string("this build has no ") + name});
    }
    // Example::Run's command line, and 07's main, which reads its own.
    for (const char* example : {"01_triangle", "07_every_backend"}) {
        for (const Refusal& refusal : refusals) {
            std::string out;
            EXPECT_EQ(Shell(ExamplePath(example) + " " + refusal.arguments, out), 2)
                << example << " " << refusal.arguments << "\n" << out;
            EXPECT_NE(out.find(refusal.says), std::string::npos)
                << example << " " << refusal.arguments << "\n" << out;
        }
    }
}

} // namespace
