// The presentation parameters a back-end's device was made with, in plain
// types, so that the shared cases read them the same way from either face.
#pragma once

namespace VornTest {

struct Presentation {
    unsigned width = 0, height = 0;
    unsigned format = 0, count = 0, multiSample = 0, swapEffect = 0;
    void* window = nullptr;
    int windowed = -1, autoDepthStencil = -1;
    unsigned depthFormat = 0, interval = 0;
};

// From the Direct3D 9 D3DPRESENT_PARAMETERS (a template, so that this header
// needs neither face).
template <class Parameters>
Presentation PresentationOf(const Parameters& p)
{
    Presentation out;
    out.width = p.BackBufferWidth;
    out.height = p.BackBufferHeight;
    out.format = p.BackBufferFormat;
    out.count = p.BackBufferCount;
    out.multiSample = p.MultiSampleType;
    out.swapEffect = p.SwapEffect;
    out.window = p.hDeviceWindow;
    out.windowed = p.Windowed;
    out.autoDepthStencil = p.EnableAutoDepthStencil;
    out.depthFormat = p.AutoDepthStencilFormat;
    out.interval = p.PresentationInterval;
    return out;
}

} // namespace VornTest
