// Draws every scene on every back-end of the build and writes, for each, one
// picture with the renderings and their differences side by side, then prints
// the conformance table (Markdown) on standard output.
//   vorn-conformance OUT_DIR [PICTURE_PREFIX] [--traces DIR] [--renderings DIR]
//                    [--scenes NAME,...]
// --traces also writes each scene's trace as recorded on each back-end
// (DIR/<scene>-<back-end>.vtrace), for vorn-replay; --renderings each scene's
// picture as drawn on each back-end (DIR/<scene>-<back-end>.png), to hold one
// build's pictures to another's. --scenes draws only the scenes named.
#include "Harness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

std::string Percent(double share)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f %%", 100 * share);
    return b;
}

} // namespace

// Exits with 2 on a usage error, with 1 when the scene files, a rendering or a written file fail,
// with 3 when a scene whose picture is promised to match falls short of agreement, and with 0
// otherwise.
int main(int argc, char** argv)
{
    const char* usage = "usage: vorn-conformance OUT_DIR [PICTURE_PREFIX] [--traces DIR] [--renderings DIR]\n"
                        "                        [--scenes NAME,...]\n";
    std::vector<std::string> args(argv + 1, argv + argc);
    // Takes "NAME VALUE" out of the arguments; false when NAME has no value.
    auto take = [&args](const std::string& name, std::string& value) {
        // Only the first occurrence of NAME is taken, and a repeat stays behind among the
        // positional words.
        for (size_t i = 0; i < args.size(); ++i)
            if (args[i] == name) {
                // An option given as the last word has no value, so the caller prints the usage
                // and returns 2.
                if (i + 1 == args.size())
                    return false;
                value = args[i + 1];
                // Removes both the name and its value so that only the positional words remain for
                // the count check below.
                args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
                break;
            }
        return true;
    };
    std::string traces, renderingsDir, names;
    // An option that is absent leaves its string empty, which the rest of main treats as turned
    // off.
    if (!take("--traces", traces) || !take("--renderings", renderingsDir) || !take("--scenes", names)) {
        std::fprintf(stderr, "vorn-conformance: an option needs a value\n%s", usage);
        return 2;
    }
    std::set<std::string> chosen;
    // Splits the list on commas; for "a,b" it takes "a" from 0 to 1, then start is 2, find gives
    // npos and min clamps it to 3, giving "b". An empty piece, as in "a,,b", matches no scene and
    // is rejected, while a trailing comma ends the loop.
    for (size_t start = 0; start < names.size();) {
        const size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, comma - start);
        const auto& all = Conformance::Scenes();
        if (std::none_of(all.begin(), all.end(), [&](const Conformance::Scene& s) { return name == s.name; })) {
            std::fprintf(stderr, "vorn-conformance: no scene named \"%s\"\n%s", name.c_str(), usage);
            return 2;
        }
        chosen.insert(name);
        start = comma + 1;
    }
    // Checked only after the options are taken out, so at most OUT_DIR and PICTURE_PREFIX remain.
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const std::string out = args[0];
    // The prefix goes into the Markdown image links, so the report can point at pictures stored
    // somewhere other than OUT_DIR.
    const std::string prefix = args.size() > 1 ? args[1] : out;
    for (const std::string& dir : {out, traces, renderingsDir})
        if (!dir.empty())
            std::filesystem::create_directories(dir);
    // A batch run has nobody to click a dialog (on Windows a box no handler
    // takes is one); the echo on stderr still shows each box.
    Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});
    Conformance::Data data;
    // The process id keeps concurrent runs from sharing a data folder; the folder is removed at
    // the end of a complete run.
    auto folder = std::filesystem::temp_directory_path() / ("vorn-conformance-" + std::to_string(getpid()));
    if (!Conformance::MakeData(folder.string(), data)) {
        std::fprintf(stderr, "vorn-conformance: cannot write the scene files\n");
        return 1;
    }
    const auto backEnds = Vorn::BackEndNames();
    // Lists every unordered pair of back-ends; three back-ends give (0,1), (0,2) and (1,2), which
    // become three table columns.
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t a = 0; a < backEnds.size(); ++a)
        for (size_t b = a + 1; b < backEnds.size(); ++b)
            pairs.push_back({a, b});

    std::string head = "| scene | what it draws | verdict |";
    std::string rule = "| --- | --- | --- |";
    for (const auto& [a, b] : pairs) {
        head += " " + backEnds[a] + " / " + backEnds[b] + " |";
        rule += " ---: |";
    }
    // Figure columns are right-aligned and the trace column is centred.
    head += " trace replayed on its own back-end | why they differ |";
    rule += " :---: | --- |";
    std::printf("%s\n%s\n", head.c_str(), rule.c_str());

    std::string pictures;
    bool failed = false;
    for (const auto& scene : Conformance::Scenes()) {
        // With --scenes only the named scenes are drawn, and with an empty set every scene is
        // drawn.
        if (!chosen.empty() && !chosen.count(scene.name))
            continue;
        std::vector<Conformance::Rendering> renderings;
        bool identical = true;
        for (const auto& backEnd : backEnds) {
            // Each rendering's index matches its back-end's index, which the pair comparisons
            // below rely on.
            renderings.push_back(Conformance::Render(scene, backEnd, data));
            const auto& r = renderings.back();
            // A scene that fails on any back-end ends the run, after the table header has already
            // been printed.
            if (!r.ok) {
                std::fprintf(stderr, "vorn-conformance: %s on %s: %s\n", scene.name,
                             backEnd.c_str(), r.error.c_str());
                return 1;
            }
            // Tolerance 0: the replay counts as identical only if no pixel differs from the live
            // picture on any back-end.
            identical = identical && VornReplay::Compare(r.live, r.replayed, 0).largest == 0;
            if (!renderingsDir.empty()) {
                // Opaque: the capture's alpha is the window's, not the scene's.
                VornReplay::Image opaque = r.live;
                // Every fourth byte, starting at index 3, is a pixel's alpha in RGBA order.
                for (size_t i = 3; i < opaque.rgba.size(); i += 4)
                    opaque.rgba[i] = 255;
                const auto file = std::filesystem::path(renderingsDir) / (std::string(scene.name) + "-" + backEnd + ".png");
                if (!VornReplay::Save(file.string(), opaque)) {
                    std::fprintf(stderr, "vorn-conformance: cannot write %s\n", file.string().c_str());
                    return 1;
                }
            }
            if (!traces.empty()) {
                std::FILE* f = std::fopen((traces + "/" + scene.name + "-" + backEnd + ".vtrace").c_str(), "wb");
                if (!f || std::fwrite(r.trace.data(), 1, r.trace.size(), f) != r.trace.size()) {
                    std::fprintf(stderr, "vorn-conformance: cannot write a trace to %s\n", traces.c_str());
                    return 1;
                }
                std::fclose(f);
            }
        }
        const bool same = Conformance::SamePromised(scene);
        std::string row = std::string("| ") + scene.name + " | " + scene.covers + " | " +
                          (same ? "same picture"
                           : scene.verdict == Conformance::Verdict::DifferentByDesign ? "different by design"
                                                                                     : "same on our Direct3D") +
                          " |";
        std::vector<const VornReplay::Image*> strip;
        for (const auto& r : renderings)
            strip.push_back(&r.live);
        std::vector<VornReplay::Comparison> diffs;
        // The reason is shown only when the scene is not promised to give the same picture.
        std::string notes = same ? "" : scene.reason;
        for (const auto& [a, b] : pairs) {
            // Compares with tolerance 2; for pairs across the half-pixel divide the cell shows
            // both figures, for example "98.10 % (99.80 %)".
            diffs.push_back(VornReplay::Compare(renderings[a].live, renderings[b].live, 2));
            const auto& d = diffs.back();
            const bool shifted = Conformance::HalfPixelApart(backEnds[a], backEnds[b]);
            row += " " + Percent(d.within) + (shifted ? " (" + Percent(d.withinShifted) + ")" : "") + " |";
            // A promised scene fails below 99.5 % agreement, judged on the shifted figure for
            // half-pixel pairs; the run continues and exits with 3 at the end.
            if (same && (shifted ? d.withinShifted : d.within) < 0.995)
                failed = true;
        }
        // With one back-end there are no pairs, so the strip becomes live, replayed and their
        // difference.
        if (pairs.empty()) {
            // One back-end: show its replay beside it.
            strip.push_back(&renderings[0].replayed);
            diffs.push_back(VornReplay::Compare(renderings[0].live, renderings[0].replayed, 2));
        }
        // A difference image exists only when both pictures have the same size.
        for (const auto& d : diffs)
            if (d.sameSize)
                strip.push_back(&d.difference);
        row += std::string(" ") + (identical ? "identical" : "**differs**") + " | " + notes + " |";
        std::printf("%s\n", row.c_str());
        const std::string file = std::string(scene.name) + ".png";
        VornReplay::Save(out + "/" + file, VornReplay::SideBySide(strip));
        // Each link uses the prefix rather than OUT_DIR.
        pictures += std::string("- ") + scene.name + ": ![" + scene.name + "](" + prefix + "/" + file + ")\n";
    }
    // The image list follows the table after a blank line.
    std::printf("\n%s", pictures.c_str());
    std::filesystem::remove_all(folder);
    return failed ? 3 : 0;
}
