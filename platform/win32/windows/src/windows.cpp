// Application windows on Win32, their queries, and capture.
#include <Vorn/Platform.h>

#include <set>

namespace {

const char kWindowClass[] = "VornAppWindow";

std::set<HWND>& windows()
{
    static std::set<HWND> live;
    return live;
}
bool closedByUser = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // The application decides when the window goes: PumpEvents tells it.
        closedByUser = true;
        return 0;
    case WM_ERASEBKGND:
        return 1; // the renderer paints every pixel
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterOnce()
{
    static const bool registered = [] {
        WNDCLASSA wc = {};
        // Own DC: a GL context keeps the pixel format it was made for.
        wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

namespace Vorn {
namespace Platform {

HWND CreateAppWindow(const char* title, int clientWidth, int clientHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0 || !RegisterOnce())
        return nullptr;
    // No frame, as the windows on Linux have none: the window rectangle is
    // the client area, so what the engine places in window pixels (text,
    // pre-transformed vertices) lands on the same pixels on both platforms.
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, title ? title : "", style, 0, 0, clientWidth,
                                  clientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    windows().insert(window);
    return window;
}

void DestroyAppWindow(HWND window)
{
    if (!window || !windows().erase(window))
        return;
    DestroyWindow(window);
}

bool PumpEvents()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !closedByUser;
}

bool GetClientSize(HWND window, int* width, int* height)
{
    RECT client;
    if (!window || !windows().count(window) || !GetClientRect(window, &client))
        return false;
    if (width)
        *width = client.right - client.left;
    if (height)
        *height = client.bottom - client.top;
    return true;
}

// What was presented, as the window shows it: its pixels through GDI.
bool CaptureWindow(HWND window, std::vector<uint8_t>& rgba, int* width, int* height)
{
    int w = 0, h = 0;
    rgba.clear();
    if (!width || !height || !GetClientSize(window, &w, &h) || w <= 0 || h <= 0)
        return false;
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        const uint8_t* bgra = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; copied && i < rgba.size(); i += 4) {
            rgba[i] = bgra[i + 2];
            rgba[i + 1] = bgra[i + 1];
            rgba[i + 2] = bgra[i];
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    if (!copied) {
        rgba.clear();
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    *width = w;
    *height = h;
    return true;
}

} // namespace Platform
} // namespace Vorn
