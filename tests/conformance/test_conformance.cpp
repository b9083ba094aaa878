// Every scene on every back-end of the build: the trace of each replays to the
// same pixels on its own back-end, and back-ends that the table promises the
// same picture give it within 2/255 on 99.5 % of the pixels.
#include "Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Conformance::Verdict;

// SceneData builds the scene files once per process, in a temporary folder named after the process
// id, and every test instance shares the same Data through the function-local statics. If MakeData
// fails, made stays false, so the next call tries again and its EXPECT_TRUE reports the failure in
// that test too.
const Conformance::Data& SceneData()
{
    static Conformance::Data data;
    static bool made = false;
    if (!made) {
        auto folder = std::filesystem::temp_directory_path() /
                      ("vorn-conformance-" + std::to_string(getpid()));
        made = Conformance::MakeData(folder.string(), data);
        EXPECT_TRUE(made) << "cannot write the scene files to " << folder;
    }
    return data;
}

class SceneTest : public ::testing::TestWithParam<Conformance::Scene> {};

TEST_P(SceneTest, ReplaysIdenticallyAndMatchesAcrossBackEnds)
{
    const Conformance::Scene& scene = GetParam();
    const auto backEnds = Vorn::BackEndNames();
    std::vector<Conformance::Rendering> renderings;
    for (const auto& backEnd : backEnds) {
        // The rendering is pushed before it is checked, so renderings[k] always belongs to
        // backEnds[k]. A failed ASSERT ends the test before later back-ends are drawn.
        renderings.push_back(Conformance::Render(scene, backEnd, SceneData()));
        const auto& r = renderings.back();
        ASSERT_TRUE(r.ok) << backEnd << ": " << r.error;
        // gtest streams the message only when the expectation fails, which is when messages is
        // non-empty, so front() is never read on an empty vector.
        EXPECT_TRUE(r.messages.empty()) << backEnd << " showed: " << r.messages.front();
        // Recorded and replayed on one back-end: the very same pixels.
        auto roundTrip = VornReplay::Compare(r.live, r.replayed, 0);
        ASSERT_TRUE(roundTrip.sameSize) << backEnd;
        // within is the fraction of pixels inside the tolerance. For example, within = 0.998
        // reports 0.2 % of pixels differing.
        EXPECT_EQ(roundTrip.largest, 0) << backEnd << ": replay differs in "
                                         << 100 * (1 - roundTrip.within) << " % of pixels";
    }
    // A scene that drew nothing would match anything.
    EXPECT_GT(Conformance::Covered(renderings[0].live), 0.02) << "nothing drawn";

    // Each unordered pair is compared once. With three back-ends the pairs are (0,1), (0,2) and
    // (1,2).
    for (size_t a = 0; a < backEnds.size(); ++a)
        for (size_t b = a + 1; b < backEnds.size(); ++b) {
            auto c = VornReplay::Compare(renderings[a].live, renderings[b].live, 2);
            ASSERT_TRUE(c.sameSize);
            const bool shifted = Conformance::HalfPixelApart(backEnds[a], backEnds[b]);
            // Pairs that HalfPixelApart names are judged on withinShifted, the figure that allows
            // half a pixel; all other pairs are judged on within.
            const double figure = shifted ? c.withinShifted : c.within;
            const std::string text = backEnds[a] + " / " + backEnds[b] + ": " +
                                     std::to_string(100 * c.within) + " % within 2/255, " +
                                     std::to_string(100 * c.withinShifted) +
                                     " % allowing half a pixel";
            // The figure goes into the test's XML report under both back-end names, whether or not
            // it is checked.
            RecordProperty(backEnds[a] + "_" + backEnds[b], std::to_string(100 * figure));
            // Scenes that are not promised the same picture only print their figures and never
            // fail.
            if (!Conformance::SamePromised(scene))
                std::printf("%s (not promised here: %s)\n", text.c_str(), scene.reason);
            else
                EXPECT_GE(figure, 0.995) << text;
        }
}

// gtest accepts only letters, digits and underscores in parameter names, so "text-culled" becomes
// "text_culled".
std::string Name(const ::testing::TestParamInfo<Conformance::Scene>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Conformance, SceneTest, ::testing::ValuesIn(Conformance::Scenes()), Name);

} // namespace
