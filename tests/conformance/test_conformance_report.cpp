// vorn-conformance end to end: --renderings writes each scene's picture on
// each back-end under the names of both, the very picture its composite shows,
// --scenes draws those named alone, and a command line it cannot read is
// refused before anything is drawn.
#include "Scenes.h"

#include <Vorn/Image.h>
#include <VornReplay/Replay.h>

#include <VornTest/Shell.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using VornTest::Shell;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// RGBA, top row first; empty when the file does not read.
VornReplay::Image Load(const fs::path& path)
{
    VornReplay::Image image;
    Vorn::Image::Decoded d;
    if (Vorn::Image::LoadPNG(path.string().c_str(), d) != Vorn::Image::Result::Ok || d.channels < 3)
        return image;
    image.width = d.width;
    image.height = d.height;
    image.rgba.assign(size_t(d.width) * d.height * 4, 255);
    for (size_t i = 0; i < size_t(d.width) * d.height; ++i)
        for (int c = 0; c < d.channels; ++c)
            image.rgba[4 * i + c] = d.data[i * d.channels + c];
    return image;
}

TEST(ConformanceReport, WritesEachSceneAsDrawnOnEachBackEnd)
{
    const fs::path dir = fs::temp_directory_path() / ("vorn-conformance-report-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Two scenes, to be quick under Wine too: text-culled draws text on one
    // Direct3D back-end and none on the other, so their files cannot swap.
    const std::vector<std::string> scenes = {"transforms", "text-culled"};
    std::string out;
    const int code = Shell(std::string(VORN_CONFORMANCE) + " " + Quoted(dir / "composites") + " x --renderings " +
                               Quoted(dir / "renderings") + " --scenes " + scenes[0] + "," + scenes[1],
                           out);
    // 3: a scene promised the same picture differs, which is the table's to show.
    ASSERT_TRUE(code == 0 || code == 3) << "exit " << code << "\n" << out;

    const auto backEnds = Vorn::BackEndNames();
    size_t files = 0, composites = 0;
    for (const auto& entry : fs::directory_iterator(dir / "renderings"))
        files += entry.is_regular_file();
    for (const auto& entry : fs::directory_iterator(dir / "composites"))
        composites += entry.is_regular_file();
    EXPECT_EQ(files, scenes.size() * backEnds.size());
    EXPECT_EQ(composites, scenes.size());

    for (const auto& scene : scenes) {
        const VornReplay::Image composite = Load(dir / "composites" / (scene + ".png"));
        ASSERT_FALSE(composite.rgba.empty()) << scene;
        // The composite holds the renderings left to right, 4 pixels apart.
        for (size_t k = 0; k < backEnds.size(); ++k) {
            const std::string name = scene + "-" + backEnds[k];
            const VornReplay::Image image = Load(dir / "renderings" / (name + ".png"));
            ASSERT_EQ(image.width, Conformance::kWidth) << name;
            ASSERT_EQ(image.height, Conformance::kHeight) << name;
            size_t unlike = 0, seeThrough = 0;
            const int x0 = int(k) * (Conformance::kWidth + 4);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
                    const uint8_t* q = &composite.rgba[(size_t(y) * composite.width + x0 + x) * 4];
                    unlike += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
                    seeThrough += p[3] != 255;
                }
            EXPECT_EQ(unlike, 0u) << name << " is not the composite's picture";
            EXPECT_EQ(seeThrough, 0u) << name;
        }
    }
    fs::remove_all(dir);
}

TEST(ConformanceReport, RefusesWhatItCannotRead)
{
    const fs::path dir = fs::temp_directory_path() / ("vorn-conformance-usage-" + std::to_string(getpid()));
    const std::string folder = Quoted(dir / "out");
    const std::string lines[] = {
        "",                                   // no folder
        folder + " x --renderings",           // an option without its folder
        folder + " x --rendering " + folder,  // a misspelt option
        folder + " x --scenes text,nowhere",  // a scene there is not
    };
    for (const auto& line : lines) {
        std::string out;
        EXPECT_EQ(Shell(std::string(VORN_CONFORMANCE) + " " + line, out), 2) << line << "\n" << out;
        EXPECT_NE(out.find("usage: vorn-conformance"), std::string::npos) << line << "\n" << out;
    }
    EXPECT_FALSE(fs::exists(dir)) << "a refused command line made its folder";
}

} // namespace
