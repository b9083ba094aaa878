#include "SwapInterval.h"

#include <Vorn/Platform.h>

#include <GL/glx.h>


namespace vorn_d3d {

namespace {

template <class Fn>
Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

bool SetSwapInterval(int frames) {
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!dpy || !drawable || frames < 0) return false;
    int screen = DefaultScreen(dpy);
    glXQueryContext(dpy, glXGetCurrentContext(), GLX_SCREEN, &screen);
    const char* extensions = glXQueryExtensionsString(dpy, screen);
    // The EXT one is per drawable and the only one that can be read back.
    if (Vorn::Platform::ListsName(extensions, "GLX_EXT_swap_control")) {
        using Fn = void (*)(Display*, GLXDrawable, int);
        if (Fn set = Entry<Fn>("glXSwapIntervalEXT")) {
            set(dpy, drawable, frames);
            return true;
        }
    }
    if (Vorn::Platform::ListsName(extensions, "GLX_MESA_swap_control")) {
        using Fn = int (*)(unsigned);
        if (Fn set = Entry<Fn>("glXSwapIntervalMESA")) return set(static_cast<unsigned>(frames)) == 0;
    }
    // SGI's cannot switch the wait off.
    if (frames > 0 && Vorn::Platform::ListsName(extensions, "GLX_SGI_swap_control")) {
        using Fn = int (*)(int);
        if (Fn set = Entry<Fn>("glXSwapIntervalSGI")) return set(frames) == 0;
    }
    return false;
}

} // namespace vorn_d3d
