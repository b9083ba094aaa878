// Application windows on X11, the window queries of Win32, and capture.
#include "internal.h"

#include <Vorn/Platform.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace vorn_platform {
namespace {

std::set<HWND>& windows()
{
    // The registry of live windows: handles are looked up here before use, so a destroyed HWND is
    // rejected and never read.
    static std::set<HWND> live;
    return live;
}
// This is set when a window is created and on FocusIn, and replaced when the active window is
// destroyed; it is null when no window exists.
HWND activeWindow = nullptr;
// The atom is interned on the first window creation and shared by all windows.
Atom wmDeleteWindow = 0;

// Xlib's default handler ends the process; a bad drawable must not.
int recordXError(Display*, XErrorEvent* event)
{
    char text[256] = {0};
    XGetErrorText(event->display, event->error_code, text, sizeof text - 1);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, event->request_code);
    // The error is only logged; Xlib ignores the handler's return value.
    return 0;
}

} // namespace

Display* openDisplayPatiently(const char* name)
{
    // A server that has just seen many clients come and go (a test suite)
    // sometimes resets a new connection at once; a moment later it takes it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* connection = XOpenDisplay(name))
            return connection;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * (attempt + 1)));
    }
    return nullptr;
}

Display* display()
{
    // The handler is installed before the first connection so its errors are logged too; the
    // connection is opened once from DISPLAY, and a failure is not retried on later calls.
    static Display* connection = [] {
        XSetErrorHandler(recordXError);
        return openDisplayPatiently(nullptr);
    }();
    return connection;
}

bool isLiveWindow(HWND window)
{
    return window && windows().count(window) != 0;
}

bool isLiveDC(HDC dc)
{
    if (!dc)
        return false;
    // This is a linear scan that compares pointers only, so a freed DC is never dereferenced.
    for (HWND window : windows())
        if (window->dc == dc)
            return true;
    return false;
}

GLXFBConfig windowConfig()
{
    static GLXFBConfig config = [] () -> GLXFBConfig {
        Display* dpy = display();
        if (!dpy)
            return nullptr;
        // Attribute and value pairs end with None; the first entry of glXChooseFBConfig's sorted
        // result is kept. XFree releases the array, not the configuration it held.
        const int wanted[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                              GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8,
                              GLX_DOUBLEBUFFER, True, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), wanted, &count);
        if (!configs || count == 0) {
            if (configs)
                XFree(configs);
            return nullptr;
        }
        GLXFBConfig chosen = configs[0];
        XFree(configs);
        return chosen;
    }();
    return config;
}

} // namespace vorn_platform

using namespace vorn_platform;

namespace Vorn {
namespace Platform {

HWND CreateAppWindow(const char* title, int clientWidth, int clientHeight)
{
    Display* dpy = display();
    if (!dpy) {
        // Without this line a headless run only sees a null window.
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            std::fprintf(stderr, "CreateAppWindow: no display to open: DISPLAY is not set\n");
        else
            std::fprintf(stderr, "CreateAppWindow: cannot open display \"%s\": no X server "
                                 "accepts a connection there\n", name);
        return nullptr;
    }
    // This check comes after the display check, so the diagnostics above appear only when no
    // server is reached.
    if (clientWidth <= 0 || clientHeight <= 0)
        return nullptr;
    GLXFBConfig config = windowConfig();
    XVisualInfo* info = config ? glXGetVisualFromFBConfig(dpy, config) : nullptr;
    if (!info) {
        std::fprintf(stderr, "CreateAppWindow: display \"%s\" has no double-buffered GLX "
                             "visual with 8-bit RGBA, 24-bit depth and 8-bit stencil\n",
                     DisplayString(dpy));
        return nullptr;
    }

    Window root = RootWindow(dpy, info->screen);
    XSetWindowAttributes attributes{};
    // A visual that differs from the root's needs its own colormap and an explicit border pixel,
    // or XCreateWindow fails with BadMatch.
    attributes.colormap = XCreateColormap(dpy, root, info->visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    // StructureNotifyMask is needed for the MapNotify wait below, and FocusChangeMask delivers the
    // FocusIn that PumpEvents uses to track the active window.
    attributes.event_mask = StructureNotifyMask | ExposureMask | FocusChangeMask | KeyPressMask;
    // Windows of several applications overlap on a bare server; with backing
    // store a capture still reads this window's own pixels where it is covered.
    attributes.backing_store = Always;
    Window window = XCreateWindow(dpy, root, 0, 0, static_cast<unsigned>(clientWidth),
                                  static_cast<unsigned>(clientHeight), 0, info->depth, InputOutput,
                                  info->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask | CWBackingStore,
                                  &attributes);
    HWND handle = new HWND__;
    handle->window = window;
    handle->visual = info->visual;
    handle->depth = info->depth;
    XFree(info);

    XStoreName(dpy, window, title ? title : "Vorn");
    if (!wmDeleteWindow)
        wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    // With WM_DELETE_WINDOW the window manager sends a ClientMessage instead of killing the
    // client, and PumpEvents turns it into the closed flag.
    XSetWMProtocols(dpy, window, &wmDeleteWindow, 1);
    XMapWindow(dpy, window);
    // Wait until the window is on screen, so that a context made current on it
    // gets the whole client area as its first viewport.
    XEvent event;
    // XWindowEvent blocks until a matching event arrives, which relies on StructureNotifyMask
    // being set above.
    do {
        XWindowEvent(dpy, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSync(dpy, False);

    // The window is registered only once it is mapped, so it fails isLiveWindow during creation.
    windows().insert(handle);
    activeWindow = handle;
    return handle;
}

void DestroyAppWindow(HWND window)
{
    if (!isLiveWindow(window))
        return;
    windows().erase(window);
    // The set orders handles by address, so the new active window is the live one with the
    // greatest handle address.
    if (activeWindow == window)
        activeWindow = windows().empty() ? nullptr : *windows().rbegin();
    // XSync waits until the server has processed the destroy before the handle is freed.
    XDestroyWindow(display(), window->window);
    XSync(display(), False);
    // The DC is freed with its window; isLiveDC already fails for it, because the window has left
    // the set.
    delete window->dc;
    delete window;
}

bool PumpEvents()
{
    Display* dpy = display();
    if (!dpy)
        return false;
    bool open = true;
    // All queued events are drained without blocking; events for windows outside the set are
    // dropped.
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        for (HWND window : windows()) {
            if (window->window != event.xany.window)
                continue;
            if (event.type == ClientMessage &&
                static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow)
                window->closed = true;
            if (event.type == FocusIn)
                activeWindow = window;
        }
    }
    // The result is false once any live window has been closed; the flag is never cleared, so it
    // stays false until that window is destroyed.
    for (HWND window : windows())
        open = open && !window->closed;
    return open;
}

bool GetClientSize(HWND window, int* width, int* height)
{
    if (!isLiveWindow(window) || !width || !height)
        return false;
    XWindowAttributes attributes;
    // X window attributes give the inside size without the border, which is the client area.
    if (!XGetWindowAttributes(display(), window->window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool CaptureWindow(HWND window, std::vector<uint8_t>& rgba, int* width, int* height)
{
    int w = 0, h = 0;
    if (!width || !height || !GetClientSize(window, &w, &h))
        return false;
    Display* dpy = display();
    // XSync makes the server finish pending requests before the pixels are read back.
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, window->window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // This finds the position of the mask's lowest set bit: a red mask of 0xff0000 gives 16, so
    // red lands in out[0] as 0 to 255.
    auto shiftOf = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask),
              bs = shiftOf(image->blue_mask);
    // The buffer holds rows top to bottom, 4 bytes per pixel, with alpha always 255.
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> rs);
            out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> gs);
            out[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> bs);
            out[3] = 255;
        }
    XDestroyImage(image);
    *width = w;
    *height = h;
    return true;
}

} // namespace Platform
} // namespace Vorn

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!isLiveWindow(window) || !rect)
        return FALSE;
    Display* dpy = display();
    // The outer rectangle is the frame a window manager put around the window,
    // that is its ancestor just below the root; without a manager, the window.
    Window frame = window->window;
    // The walk climbs parents until the next one is the root, which leaves the window-manager
    // frame, or the window itself when it has no frame.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, frame, &root, &parent, &children, &count))
            return FALSE;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, frame, &attributes))
        return FALSE;
    int x = 0, y = 0;
    Window child;
    // The frame origin is translated to root coordinates and the border added on each side: a
    // frame at (100, 50) with width 640 and border 2 gives left 98 and right 742.
    XTranslateCoordinates(dpy, frame, attributes.root, 0, 0, &x, &y, &child);
    rect->left = x - attributes.border_width;
    rect->top = y - attributes.border_width;
    rect->right = x + attributes.width + attributes.border_width;
    rect->bottom = y + attributes.height + attributes.border_width;
    return TRUE;
}

HWND GetActiveWindow()
{
    // This is null before any window is created and after the last one is destroyed.
    return activeWindow;
}
