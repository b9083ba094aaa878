// The Win32, GDI and WGL calls the engine makes, implemented on X11 and GLX.
#pragma once
#include <VornWin32/types.h>

// The published C names, as the system's libraries export them: a program
// that declares one itself, or looks it up by name, finds it.
#ifdef __cplusplus
extern "C" {
#endif

// Never blocks: the text goes to stderr, to the in-process log and to the
// application's handler (see <Vorn/Platform.h>); the answer is always IDOK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Outer rectangle of the window in screen coordinates (frame included).
BOOL GetWindowRect(HWND window, RECT* rect);
// The application window that last had the focus (or was last created).
HWND GetActiveWindow();

// Only the current settings of the default display (device NULL) are known.
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNumber, DEVMODEA* mode);
// A size the X server offers through RandR is switched to; any other fails.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// Pixel formats are the GLX frame-buffer configurations usable on the window,
// numbered from 1.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int GetPixelFormat(HDC dc);
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
BOOL SwapBuffers(HDC dc);

// Compatibility-profile GLX contexts.
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Null for an entry point the current context does not offer, or that a test
// has hidden.
PROC wglGetProcAddress(LPCSTR name);

#ifdef __cplusplus
} // extern "C"
#endif
