// The swap interval GLX holds for the current drawable, read back through the
// display's swap control. Include it last: the X11 headers define short
// macros (None, Bool, Status) that no header after them should meet.
#pragma once
#include <Vorn/Platform.h>

#include <GL/glx.h>

#include <string>

namespace SwapControl {

// The interval of the current drawable, or -1 with the reason in `why` when
// the display offers no swap control that can be read back.
inline int Current(std::string* why) {
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!dpy || !drawable) {
        *why = "no current GLX drawable";
        return -1;
    }
    const char* extensions = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (Vorn::Platform::ListsName(extensions, "GLX_EXT_swap_control")) {
        unsigned value = 0;
        glXQueryDrawable(dpy, drawable, GLX_SWAP_INTERVAL_EXT, &value);
        return static_cast<int>(value);
    }
    if (Vorn::Platform::ListsName(extensions, "GLX_MESA_swap_control")) {
        using Get = int (*)();
        const auto* name = reinterpret_cast<const GLubyte*>("glXGetSwapIntervalMESA");
        auto get = reinterpret_cast<Get>(glXGetProcAddressARB(name));
        if (get) return get();
    }
    *why = std::string("the display offers no readable swap control: ") + (extensions ? extensions : "(none)");
    return -1;
}

} // namespace SwapControl
