/// \file
/// Vorn OpenGL back-end: the OpenGL renderer and its managers.
///
/// ```
/// #include <Vorn/OpenGL.h>
/// #include <Vorn/Platform.h>
///
/// HWND window = Vorn::Platform::CreateAppWindow("demo", 640, 480);
/// OpenGL renderer;
/// Vorn::Engine3D& r = renderer;
/// if (r.Create(window, 640, 480, 0, 32) != 0) { /* no GL context */ }
/// while (Vorn::Platform::PumpEvents()) {
///     r.BeginDraw();
///     r.View(&camera);           // a Vorn::Camera or nine floats
///     ...                        // states, lights, binds, draws, Write
///     r.EndDraw();
/// }
/// ...                            // delete every resource you created
/// r.Delete();
/// ```
///
/// The renderer needs its context current on the calling thread; it creates no
/// thread and takes no lock. Failures show a message box (see `<Vorn/Platform.h>`:
/// logged, and on Windows a dialog unless a handler takes it) and give null,
/// E_FAIL, or nothing.
#pragma once
#include <Vorn/OpenGL/Renderer.h>
