// The Cg tests' context on Windows: WGL on a window that is never shown.
#include "GlContext.h"

GlContext::GlContext() {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VornCgTestContext";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, kSize, kSize, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!window) {
        why_ = "cannot create a window";
        return;
    }
    display_ = window;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (!format || !SetPixelFormat(dc, format, &pfd)) {
        why_ = "no pixel format";
        return;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        why_ = "cannot create or make current the context";
        return;
    }
    context_ = context;
    ok_ = makeFramebuffer();
}

GlContext::~GlContext() {
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(static_cast<HGLRC>(context_));
    if (display_) DestroyWindow(static_cast<HWND>(display_));
}
