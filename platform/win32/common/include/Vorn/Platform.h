/// \file
/// Vorn platform layer: what an application needs around a renderer.
///
///  1. HWND window = Vorn::Platform::CreateAppWindow("title", 640, 480);
///     A real X11 window with the given client size. Without a display the
///     scripts start Xvfb; DISPLAY must name a server.
///  2. Hand the window to a renderer's Create, draw frames, and call
///     PumpEvents() once per frame; it answers false once the user closed a
///     window.
///  3. CaptureWindow() reads what was presented (RGBA, top row first);
///     SavePNG() writes it out.
///  4. DestroyAppWindow() when the renderer has been deleted.
///
/// Message boxes: every MessageBoxA call of the engine is kept in an
/// in-process log that tests read and clear, and handed to the application's
/// handler if one is installed. On Linux a box never blocks: it is written to
/// stderr. On Windows a box that no handler takes is the system's dialog,
/// which waits for a click: install a handler (SetMessageBoxHandler) where
/// nobody is there to click.
///
/// Test switches hide GL extensions and entry points so that fallback paths
/// run for real, and make chosen platform calls fail.
#pragma once
#include <VornWin32/win32.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vorn {
/// What an application needs around a renderer: windows, the event pump,
/// window captures, the message-box log and handler, and test switches.
namespace Platform {

/// Opens and shows a window with a client area of the given size; null for a
/// size below 1 or when no window can be made (on Linux, with a line on stderr
/// saying why, such as no display).
HWND CreateAppWindow(const char* title, int clientWidth, int clientHeight);
/// Closes a window of CreateAppWindow; any other handle, or null, does nothing.
void DestroyAppWindow(HWND window);
/// Handles pending events of every window; false once a window was closed by
/// the user.
bool PumpEvents();
/// Current client size, as the window system knows it; false for a window that
/// CreateAppWindow did not open or that is destroyed.
bool GetClientSize(HWND window, int* width, int* height);

/// RGBA pixels of the window's client area, top row first, alpha 255; false
/// when the window cannot be read.
bool CaptureWindow(HWND window, std::vector<uint8_t>& rgba, int* width, int* height);
/// Writes width x height RGBA pixels, top row first, to a PNG file; false when
/// it cannot be written.
bool SavePNG(const char* path, const uint8_t* rgba, int width, int height);

/// One MessageBoxA call, as the log keeps it.
struct MessageBoxRecord {
    HWND owner;        ///< the owner window given, often null
    std::string title; ///< the caption
    std::string text;  ///< the message
    UINT style;        ///< the MB_ flags given
};
/// Every MessageBoxA call since the start or the last ClearMessageBoxLog, oldest first.
const std::vector<MessageBoxRecord>& MessageBoxLog();
/// Empties the message-box log.
void ClearMessageBoxLog();
/// What SetMessageBoxHandler takes: called with each message box as it is logged.
using MessageBoxHandler = std::function<void(const MessageBoxRecord&)>;
/// Installs the application's message-box handler; an empty one removes it. On
/// Windows a box that a handler takes shows no dialog.
void SetMessageBoxHandler(MessageBoxHandler handler);
/// Whether MessageBoxA also writes its line to stderr (on by default).
void SetMessageBoxEcho(bool echo);

/// Hides an extension (for instance "GL_ARB_vertex_buffer_object") and the
/// entry points that belong to it. The extension string of the driver can only
/// be changed before the first context of the process; the entry points
/// disappear at once. VORN_HIDE_GL_EXTENSIONS (space-separated names) does the
/// same at start-up.
void HideGLExtension(const char* name);
/// Hides a single entry point (for instance "glClientActiveTextureARB").
void HideGLEntryPoint(const char* name);
/// Shows again every extension and entry point that was hidden.
void ShowAllGLExtensions();
/// True when the current context lists the extension and it is not hidden.
bool HasGLExtension(const char* name);
/// Whether a space-separated list of names (GL's or GLX's extension string)
/// holds this one whole; false for a null list or an empty name.
bool ListsName(const char* list, const char* name);
/// The display the current GL context draws on, as GLUT takes it; null when
/// no context is current.
const char* CurrentGLDisplay();

/// Makes a platform call fail from now on ("EnumDisplaySettingsA",
/// "ChangeDisplaySettingsA", "ChoosePixelFormat", "SetPixelFormat",
/// "wglCreateContext"), until cleared.
void SetFailure(const char* call, bool fail);
/// Whether SetFailure has switched the call to fail; for the platform's own
/// libraries (Direct3D, D3DX, the Cg layers), which fail on the same switches.
bool IsFailing(const char* call);

} // namespace Platform
} // namespace Vorn
