/// \file
/// Vorn::TracePlayer, which plays a loaded trace on any renderer.
#pragma once
#include <Vorn/Engine3D.h>
#include <Vorn/Trace/TraceReader.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Vorn {

/// Plays a loaded trace on a renderer. Files the trace carries come back as
/// temporary files under their own names, removed with the player.
class TracePlayer {
public:
    /// Plays trace, which must outlive the player.
    explicit TracePlayer(const Trace& trace);
    /// Removes the files it wrote.
    ~TracePlayer();
    /// Not copyable: the player owns the files it wrote.
    TracePlayer(const TracePlayer&) = delete;
    /// Not copyable: the player owns the files it wrote.
    TracePlayer& operator=(const TracePlayer&) = delete;

    /// Makes every recorded call on target, with window for Create; onFrame(n)
    /// runs after the n-th EndDraw (from 0). False, with Error() set, when the
    /// files cannot be written out.
    bool Play(Engine3D& target, HWND window, const std::function<void(int)>& onFrame = {});
    /// Why the last Play failed; empty when it did not.
    const std::string& Error() const { return error_; }

    /// Where the replay's results differ from the recorded ones.
    struct Differences {
        int handles = 0;  ///< null where the recording had a handle, or the reverse
        int colors = 0;   ///< ColorRGBA words (differ by design between families)
        int matrices = 0; ///< GetMatrix results, beyond 1e-4 relative
        int creates = 0;  ///< Create results
        int skipped = 0;  ///< calls with a null pointer the back-end would read
    };
    /// What the last Play found different from the recording.
    const Differences& Report() const { return differences_; }

private:
    // The file's contents written out under its own name; empty on failure.
    std::string PathOf(uint32_t file, const std::string& name);

    const Trace& trace_;
    std::string folder_;
    std::string error_;
    Differences differences_;
    std::set<std::string> written_;
};

} // namespace Vorn
