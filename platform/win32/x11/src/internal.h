// Shared state of the X11 platform layer.
#pragma once
#include "failures.h"

#include <VornWin32/win32.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

struct HWND__ {
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    bool closed = false;
    HDC dc = nullptr; // one device context per window, made on first GetDC
};

struct HDC__ {
    HWND owner = nullptr;
    int pixelFormat = 0;
};

struct HGLRC__ {
    GLXContext context = nullptr;
};

namespace vorn_platform {

// The process-wide connection; null when no X server can be reached.
Display* display();
// XOpenDisplay, tried again for a while when the server refuses at once.
Display* openDisplayPatiently(const char* name);
bool isLiveWindow(HWND window);
// The DC of a live window (never reads dc itself).
bool isLiveDC(HDC dc);
// The frame-buffer configuration used for application windows.
GLXFBConfig windowConfig();

} // namespace vorn_platform
