// Plays a trace on a back-end in a window and writes frames as PNG files, or
// plays it on several back-ends and compares them.
#include <Vorn/Image.h>
#include <VornReplay/Replay.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Prints the help text to standard output; main calls it for -h and --help, after an unknown
// option, and when no trace path is given.
void Usage()
{
    std::printf(
        "usage: vorn-replay TRACE [options]\n"
        "  --backend NAME       back-end to play on (default: the one it was recorded on,\n"
        "                       else OpenGL)\n"
        "  --frames LIST|all    frames to write, from 0, e.g. 0,5,9 (default: the last)\n"
        "  --out DIR            where PNG files go (default: .)\n"
        "  --compare A,B[,C]|all  play on each back-end; write each frame, the differences\n"
        "                       against the first back-end, a side-by-side picture, and\n"
        "                       print the figures (pixels within --tolerance, default 2/255)\n"
        "  --tolerance N        per-channel tolerance of --compare\n"
        "  --info               header, frames and calls\n"
        "  --list               every recorded call\n"
        "  --backends           the back-ends of this build\n"
        "  --diff A.png B.png   compare two pictures: pixels within --tolerance, the largest\n"
        "                       difference (exit 1 when they cannot be compared); repeat\n"
        "                       for more pairs, one line each\n"
        "  --picture OUT.png    with --diff: one row per pair, the two pictures and their\n"
        "                       difference, each channel's amplified 16 times\n");
}

// Splits at commas and drops empty items, so "0,,5," gives the two items "0" and "5".
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// A PNG file as captures are: top row first, four channels, opaque.
bool Load(const std::string& path, VornReplay::Image& image)
{
    Vorn::Image::Decoded decoded;
    if (Vorn::Image::LoadPNG(path.c_str(), decoded) != Vorn::Image::Result::Ok) {
        std::fprintf(stderr, "vorn-replay: %s: %s\n", path.c_str(), decoded.reason.c_str());
        return false;
    }
    image.width = decoded.width;
    image.height = decoded.height;
    // Every byte starts at 255, and only the colour bytes are overwritten below, so the alpha of
    // the result is always 255 whatever the file held.
    image.rgba.assign(size_t(decoded.width) * decoded.height * 4, 255);
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            // When the decoder hands rows bottom-up, they are flipped so row 0 is the top; with a
            // height of 4, output row 0 reads stored row 3.
            const int row = decoded.bottomUp ? decoded.height - 1 - y : y;
            // The source stride is decoded.channels, but only the first three bytes of each pixel
            // are copied.
            const uint8_t* from = &decoded.data[(size_t(row) * decoded.width + x) * decoded.channels];
            std::copy(from, from + 3, &image.rgba[(size_t(y) * decoded.width + x) * 4]);
        }
    return true;
}

// Each channel's difference times 16: what 2/255 hides shows, and 16/255 is full.
VornReplay::Image Amplified(const VornReplay::Image& a, const VornReplay::Image& b)
{
    // Starting from a copy of a keeps its size and its alpha of 255. Diff only calls this after
    // Compare has reported that the two pictures are the same size.
    VornReplay::Image out = a;
    for (size_t i = 0; i < out.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            out.rgba[i + c] = uint8_t(std::min(255, 16 * std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]))));
    return out;
}

// The rows top to bottom on a dark ground, gap pixels apart.
VornReplay::Image Stacked(const std::vector<VornReplay::Image>& rows, int gap = 4)
{
    VornReplay::Image out;
    for (const auto& row : rows) {
        // The gap is added only between rows, not before the first: rows 10 and 20 high with a gap
        // of 4 give 34.
        out.height += row.height + (out.height ? gap : 0);
        out.width = std::max(out.width, row.width);
    }
    // Alpha stays 255, and the loop below paints the colour bytes 24, so rows narrower than the
    // widest are left-aligned with dark ground to their right.
    out.rgba.assign(size_t(out.width) * out.height * 4, 255);
    for (size_t i = 0; i < out.rgba.size(); i += 4)
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 24;
    int y0 = 0;
    for (const auto& row : rows) {
        for (int y = 0; y < row.height; ++y)
            std::copy_n(&row.rgba[size_t(y) * row.width * 4], size_t(row.width) * 4,
                        &out.rgba[size_t(y0 + y) * out.width * 4]);
        // The next row starts after this one plus the gap, matching the height summed above.
        y0 += row.height + gap;
    }
    return out;
}

// Pairs of pictures of the same scene, from two builds or platforms.
int Diff(const std::vector<std::pair<std::string, std::string>>& pairs, int tolerance,
         const std::string& picture)
{
    // Each pair prints its own line as it goes. The first pair that cannot be loaded or differs in
    // size ends the run with 1, after the lines of earlier pairs, and then no picture is written.
    std::vector<VornReplay::Image> rows;
    for (const auto& [a, b] : pairs) {
        VornReplay::Image images[2];
        if (!Load(a, images[0]) || !Load(b, images[1]))
            return 1;
        const VornReplay::Comparison c = VornReplay::Compare(images[0], images[1], tolerance);
        if (!c.sameSize) {
            std::fprintf(stderr, "vorn-replay: %s and %s differ in size\n", a.c_str(), b.c_str());
            return 1;
        }
        // c.within is a fraction, so it is printed times 100 as a percentage.
        std::printf("%.2f %% of pixels within %d/255, largest difference %d/255\n", 100.0 * c.within,
                    tolerance, c.largest);
        const VornReplay::Image amplified = Amplified(images[0], images[1]);
        // Each pair becomes one row: the first picture, the second, and their amplified
        // difference.
        rows.push_back(VornReplay::SideBySide({&images[0], &images[1], &amplified}));
    }
    // With no --picture the rows are built but not written.
    if (!picture.empty() && !VornReplay::Save(picture, Stacked(rows))) {
        std::fprintf(stderr, "vorn-replay: cannot write %s\n", picture.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Options are read in one pass. --backends and --help act and exit at once. After parsing, --diff
// pairs take precedence and need no trace; otherwise the trace is loaded and either described or
// played on one or more back-ends.
int main(int argc, char** argv)
{
    std::string tracePath, backEnd, framesArg, outDir = ".", compareArg, picture;
    std::vector<std::pair<std::string, std::string>> diffs;
    int tolerance = 2;
    bool info = false, list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // i is captured by reference, so taking a value also moves the loop past it; a missing
        // value ends the program with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vorn-replay: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--backend")
            backEnd = value();
        else if (a == "--frames")
            framesArg = value();
        else if (a == "--out")
            outDir = value();
        else if (a == "--compare")
            compareArg = value();
        else if (a == "--tolerance")
            tolerance = std::atoi(value().c_str());
        else if (a == "--diff") {
            // --diff takes the next two arguments; reading the first into its own variable makes
            // plain which is A and which is B.
            const std::string first = value();
            diffs.push_back({first, value()});
        } else if (a == "--picture")
            picture = value();
        else if (a == "--info")
            info = true;
        else if (a == "--list")
            list = true;
        else if (a == "--backends") {
            for (const auto& name : Vorn::BackEndNames())
                std::printf("%s\n", name.c_str());
            return 0;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "vorn-replay: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        } else
            tracePath = a;
    }
    if (!diffs.empty())
        return Diff(diffs, tolerance, picture);
    if (!picture.empty()) {
        std::fprintf(stderr, "vorn-replay: --picture goes with --diff\n");
        return 2;
    }
    if (tracePath.empty()) {
        Usage();
        return 2;
    }

    Vorn::Trace trace;
    if (!trace.Load(tracePath)) {
        std::fprintf(stderr, "vorn-replay: %s\n", trace.Error().c_str());
        return 1;
    }
    // --list prints the same header line as --info before the calls.
    if (info || list) {
        std::printf("%s: version %u, recorded on %s, %d frames, %zu records, first Create %d x %d\n",
                    tracePath.c_str(), trace.Version(), trace.BackEnd().c_str(), trace.Frames(),
                    trace.Calls(), trace.Width(), trace.Height());
        if (list)
            for (size_t i = 0; i < trace.Calls(); ++i)
                std::printf("%6zu  %s\n", i, trace.Describe(i).c_str());
        return 0;
    }
    // This check comes before the frames are chosen because the default below uses Frames() - 1.
    if (trace.Frames() == 0) {
        std::fprintf(stderr, "vorn-replay: %s holds no frame\n", tracePath.c_str());
        return 1;
    }

    // An empty set is passed to Play for "all". With no --frames on a trace of 10 frames it holds
    // only 9. Because it is a set, "5,0,5" becomes 0 and 5.
    std::set<int> frames;
    if (framesArg == "all") {
        // empty: every frame
    } else if (framesArg.empty()) {
        frames.insert(trace.Frames() - 1);
    } else {
        for (const auto& item : Split(framesArg)) {
            // A non-numeric item becomes frame 0 through atoi.
            int f = std::atoi(item.c_str());
            if (f < 0 || f >= trace.Frames()) {
                std::fprintf(stderr, "vorn-replay: frame %d: the trace has frames 0 to %d\n", f,
                             trace.Frames() - 1);
                return 2;
            }
            frames.insert(f);
        }
    }

    // The order of choice is --compare, then --backend, then the back-end the trace was recorded
    // on if this build has it, else OpenGL.
    std::vector<std::string> backEnds;
    if (compareArg == "all")
        backEnds = Vorn::BackEndNames();
    else if (!compareArg.empty())
        backEnds = Split(compareArg);
    else if (!backEnd.empty())
        backEnds = {backEnd};
    else {
        const auto built = Vorn::BackEndNames();
        const bool recordedIsBuilt = std::find(built.begin(), built.end(), trace.BackEnd()) != built.end();
        backEnds = {recordedIsBuilt ? trace.BackEnd() : "OpenGL"};
    }

    std::filesystem::create_directories(outDir);
    // The stem joins the output directory and the trace's file name without its extension: --out
    // caps with scene.trace gives caps/scene, and frames are written as
    // caps/scene-frame9-OpenGL.png.
    const std::string stem =
        (std::filesystem::path(outDir) / std::filesystem::path(tracePath).stem()).string();

    std::vector<VornReplay::Playback> plays;
    for (const auto& name : backEnds) {
        // Back-ends play one after another; the first that fails ends the run with 1, leaving the
        // files of earlier back-ends written.
        plays.push_back(VornReplay::Play(trace, name, frames));
        const auto& p = plays.back();
        if (!p.ok) {
            std::fprintf(stderr, "vorn-replay: %s: %s\n", name.c_str(), p.error.c_str());
            return 1;
        }
        const auto& d = p.differences;
        std::printf("%s: %zu frames captured; results unlike the recording: %d handles, %d "
                    "colour words, %d matrices, %d Create; %d calls skipped\n",
                    name.c_str(), p.frames.size(), d.handles, d.colors, d.matrices, d.creates,
                    d.skipped);
        for (const auto& [frame, image] : p.frames) {
            std::string file = stem + "-frame" + std::to_string(frame) + "-" + name + ".png";
            if (!VornReplay::Save(file, image)) {
                std::fprintf(stderr, "vorn-replay: cannot write %s\n", file.c_str());
                return 1;
            }
            // File names are listed only when a single back-end plays; with several, the table
            // below reports instead.
            if (backEnds.size() == 1)
                std::printf("%s\n", file.c_str());
        }
    }
    // Comparison needs at least two back-ends; the first listed is the reference for all the
    // others.
    if (backEnds.size() < 2)
        return 0;

    // "shifted": within the tolerance of the first picture's 3 x 3 neighbourhood,
    // which forgives the half pixel between OpenGL's and Direct3D's pixel centres.
    std::printf("%-8s %-12s %-12s %10s %10s %8s %8s\n", "frame", "first", "second", "within",
                "shifted", "largest", "mean");
    // Only frames captured by the first back-end are compared, and a back-end lacking a frame is
    // left out of that frame's row.
    for (const auto& [frame, first] : plays[0].frames) {
        std::vector<const VornReplay::Image*> row{&first};
        std::vector<VornReplay::Comparison> diffs;
        for (size_t k = 1; k < plays.size(); ++k) {
            auto found = plays[k].frames.find(frame);
            if (found == plays[k].frames.end())
                continue;
            row.push_back(&found->second);
            diffs.push_back(VornReplay::Compare(first, found->second, tolerance));
            const auto& c = diffs.back();
            // A picture of a different size is still shown in the side-by-side row, but no
            // difference is saved or shown for it.
            if (!c.sameSize) {
                std::printf("%-8d %-12s %-12s %10s\n", frame, backEnds[0].c_str(),
                            backEnds[k].c_str(), "sizes differ");
                continue;
            }
            std::printf("%-8d %-12s %-12s %9.2f%% %9.2f%% %8d %8.3f\n", frame, backEnds[0].c_str(),
                        backEnds[k].c_str(), 100.0 * c.within, 100.0 * c.withinShifted, c.largest,
                        c.mean);
            // A failed write here is not reported, unlike the frame files above.
            VornReplay::Save(stem + "-frame" + std::to_string(frame) + "-" + backEnds[0] + "-" +
                                 backEnds[k] + "-diff.png",
                             c.difference);
        }
        // The side-by-side row holds the reference, each other back-end in order, then each
        // difference picture.
        for (const auto& c : diffs)
            if (c.sameSize)
                row.push_back(&c.difference);
        VornReplay::Save(stem + "-frame" + std::to_string(frame) + ".png",
                         VornReplay::SideBySide(row));
    }
    return 0;
}
