#include <VornReplay/Replay.h>

namespace VornReplay {

Playback Play(const Vorn::Trace& trace, const std::string& backEnd, const std::set<int>& frames)
{
    Playback out;
    std::unique_ptr<Vorn::Engine3D> renderer = Vorn::MakeRenderer(backEnd);
    if (!renderer) {
        out.error = "no back-end named " + backEnd + " in this build";
        return out;
    }
    const int width = trace.Width() > 0 ? trace.Width() : 640;
    const int height = trace.Height() > 0 ? trace.Height() : 480;
    HWND window = Vorn::Platform::CreateAppWindow(("vorn-replay " + backEnd).c_str(), width,
                                                  height);
    if (!window) {
        out.error = "cannot open a window (is DISPLAY set?)";
        return out;
    }
    {
        Vorn::TracePlayer player(trace);
        out.ok = player.Play(*renderer, window, [&](int frame) {
            Vorn::Platform::PumpEvents();
            if (frames.empty() || frames.count(frame)) {
                Image image;
                if (Capture(window, image))
                    out.frames[frame] = std::move(image);
            }
        });
        if (!out.ok)
            out.error = player.Error();
        out.differences = player.Report();
    }
    renderer.reset();
    Vorn::Platform::DestroyAppWindow(window);
    return out;
}

} // namespace VornReplay
