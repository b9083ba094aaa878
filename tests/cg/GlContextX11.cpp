// The Cg tests' context on Linux: a GLX pbuffer.
#include "GlContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <ctime>

GlContext::GlContext() {
    const char* name = std::getenv("DISPLAY");
    // A busy server may refuse a connection for a moment: try again for a while.
    Display* dpy = nullptr;
    for (int attempt = 0; attempt < 100 && !dpy; ++attempt) {
        dpy = XOpenDisplay(name && *name ? name : ":11");
        if (!dpy) {
            timespec pause = {0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    if (!dpy) {
        why_ = "cannot open the X display";
        return;
    }
    display_ = dpy;
    const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                           GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attribs, &count);
    if (!configs || count == 0) {
        why_ = "no GLX pbuffer config";
        return;
    }
    const int pbAttribs[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
    GLXPbuffer pb = glXCreatePbuffer(dpy, configs[0], pbAttribs);
    GLXContext ctx = glXCreateNewContext(dpy, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    if (!pb || !ctx) {
        why_ = "cannot create the pbuffer or the context";
        return;
    }
    pbuffer_ = pb;
    context_ = ctx;
    if (!glXMakeContextCurrent(dpy, pb, pb, ctx)) {
        why_ = "cannot make the context current";
        return;
    }
    ok_ = makeFramebuffer();
}

GlContext::~GlContext() {
    Display* dpy = static_cast<Display*>(display_);
    if (!dpy) return;
    glXMakeContextCurrent(dpy, None, None, nullptr);
    if (context_) glXDestroyContext(dpy, static_cast<GLXContext>(context_));
    if (pbuffer_) glXDestroyPbuffer(dpy, pbuffer_);
    XCloseDisplay(dpy);
}

