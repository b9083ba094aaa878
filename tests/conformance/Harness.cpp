#include "Harness.h"

#include <cstdlib>

namespace Conformance {

Rendering Render(const Scene& scene, const std::string& backEnd, const Data& data)
{
    Rendering out;
    std::unique_ptr<Vorn::Engine3D> renderer = Vorn::MakeRenderer(backEnd);
    if (!renderer) {
        out.error = "no back-end " + backEnd;
        return out;
    }
    HWND window = Vorn::Platform::CreateAppWindow(scene.name, kWidth, kHeight);
    if (!window) {
        out.error = "no window (DISPLAY?)";
        return out;
    }
    Vorn::Platform::ClearMessageBoxLog();
    std::vector<uint8_t> bytes;
    {
        Vorn::TraceRenderer tracer(*renderer, &bytes, backEnd);
        Prepare(tracer);
        if (tracer.Create(window, kWidth, kHeight, 0, 32) != 0) {
            out.error = backEnd + ": Create failed";
        } else {
            scene.draw(tracer, data);
            Vorn::Platform::PumpEvents();
            out.ok = VornReplay::Capture(window, out.live);
            if (!out.ok)
                out.error = "cannot capture the window";
            tracer.Delete();
        }
        tracer.Finish();
    }
    for (const auto& m : Vorn::Platform::MessageBoxLog())
        out.messages.push_back(m.title + ": " + m.text);
    renderer.reset();
    Vorn::Platform::DestroyAppWindow(window);
    if (!out.ok)
        return out;

    Vorn::Trace trace;
    if (!trace.Parse(bytes.data(), bytes.size())) {
        out.ok = false;
        out.error = "the trace does not read back: " + trace.Error();
        return out;
    }
    out.trace = bytes;
    VornReplay::Playback play = VornReplay::Play(trace, backEnd, {trace.Frames() - 1});
    if (!play.ok || play.frames.empty()) {
        out.ok = false;
        out.error = "replay: " + (play.error.empty() ? "no frame" : play.error);
        return out;
    }
    out.replayed = play.frames.rbegin()->second;
    return out;
}

double Covered(const VornReplay::Image& image)
{
    if (image.rgba.empty())
        return 0;
    size_t covered = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        covered += std::abs(image.rgba[i] - 32) + std::abs(image.rgba[i + 1] - 40) +
                       std::abs(image.rgba[i + 2] - 56) > 6;
    return double(covered) / double(image.rgba.size() / 4);
}

} // namespace Conformance
