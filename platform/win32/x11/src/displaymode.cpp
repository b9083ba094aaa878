// Display modes through XRandR: the current mode, and switches to the sizes
// the server offers.
#include "internal.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>

using namespace vorn_platform;

namespace {

// Colour depth as Windows reports it: 24-bit true colour is a 32-bit mode.
DWORD reportedDepth(Display* dpy)
{
    // The default screen's depth is used; 24 is reported as 32 and other depths, such as 16, pass
    // through, so ChangeDisplaySettingsA checks requests against the same value.
    int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    return depth == 24 ? 32u : static_cast<DWORD>(depth);
}

} // namespace

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNumber, DEVMODEA* mode)
{
    // The call fails for a named device, any mode number but the current one, a null mode, no X
    // connection, or when failing reports true for this call.
    Display* dpy = display();
    if (failing("EnumDisplaySettingsA") || device || modeNumber != ENUM_CURRENT_SETTINGS ||
        !mode || !dpy)
        return FALSE;
    // The Xlib screen size and 60 Hz are fallbacks, kept when RandR gives no configuration or
    // reports a rate of 0.
    Window root = DefaultRootWindow(dpy);
    int width = DisplayWidth(dpy, DefaultScreen(dpy));
    int height = DisplayHeight(dpy, DefaultScreen(dpy));
    short rate = 60;
    if (XRRScreenConfiguration* config = XRRGetScreenInfo(dpy, root)) {
        Rotation rotation;
        int count = 0;
        SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
        XRRScreenSize* sizes = XRRConfigSizes(config, &count);
        // The current size ID indexes the size list only when it is below the count.
        if (sizes && current < count) {
            width = sizes[current].width;
            height = sizes[current].height;
        }
        if (short r = XRRConfigCurrentRate(config))
            rate = r;
        XRRFreeScreenConfigInfo(config);
    }
    // dmSize survives the memset: a value the caller set is kept, and 0 becomes sizeof(DEVMODEA).
    const WORD size = mode->dmSize;
    std::memset(mode, 0, sizeof *mode);
    mode->dmSize = size ? size : static_cast<WORD>(sizeof *mode);
    // The memset zeroed the array and at most 31 bytes are copied, so the name stays terminated
    // even for a longer display string.
    std::strncpy(reinterpret_cast<char*>(mode->dmDeviceName), DisplayString(dpy),
                 sizeof mode->dmDeviceName - 1);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = reportedDepth(dpy);
    mode->dmPelsWidth = static_cast<DWORD>(width);
    mode->dmPelsHeight = static_cast<DWORD>(height);
    mode->dmDisplayFrequency = static_cast<DWORD>(rate);
    return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD /*flags*/)
{
    Display* dpy = display();
    if (failing("ChangeDisplaySettingsA") || !dpy)
        return DISP_CHANGE_FAILED;
    if (!mode) // back to the registry mode: ours is always the current one
        return DISP_CHANGE_SUCCESSFUL;
    // Depth is checked only when dmFields names it; asking for 16 bits on a screen reported as 32
    // gives BADMODE.
    if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != reportedDepth(dpy))
        return DISP_CHANGE_BADMODE;

    Window root = DefaultRootWindow(dpy);
    XRRScreenConfiguration* config = XRRGetScreenInfo(dpy, root);
    // Without RandR, only the present size counts: asking for it succeeds with no change, and any
    // other size is BADMODE.
    if (!config) {
        bool same = mode->dmPelsWidth == static_cast<DWORD>(DisplayWidth(dpy, DefaultScreen(dpy))) &&
                    mode->dmPelsHeight == static_cast<DWORD>(DisplayHeight(dpy, DefaultScreen(dpy)));
        return same ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
    }
    Rotation rotation;
    SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    LONG result = DISP_CHANGE_BADMODE;
    // The first size with matching width and height decides; if it is already current nothing is
    // sent, otherwise the switch keeps the current rotation. Rate and flags play no part, and no
    // match leaves BADMODE.
    for (int i = 0; sizes && i < count; ++i) {
        if (static_cast<DWORD>(sizes[i].width) != mode->dmPelsWidth ||
            static_cast<DWORD>(sizes[i].height) != mode->dmPelsHeight)
            continue;
        if (i == current) {
            result = DISP_CHANGE_SUCCESSFUL;
        } else {
            Status status = XRRSetScreenConfig(dpy, config, root, static_cast<SizeID>(i), rotation,
                                               CurrentTime);
            result = status == RRSetConfigSuccess ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
        }
        break;
    }
    // The configuration is freed after the loop on every path that obtained one.
    XRRFreeScreenConfigInfo(config);
    return result;
}
