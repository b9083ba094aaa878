/// \file
/// Vorn Direct3D 8 back-end: the Direct3D 8 renderer and its managers.
///
/// ```
/// #include <Vorn/Direct3D8.h>
/// #include <Vorn/Platform.h>
///
/// HWND window = Vorn::Platform::CreateAppWindow("demo", 640, 480);
/// Direct3D8 renderer;
/// Vorn::Engine3D& r = renderer;
/// if (r.Create(window, 640, 480, 0, 32) != 0) { /* no device */ }
/// while (Vorn::Platform::PumpEvents()) {
///     r.BeginDraw();             // clears, then BeginScene
///     r.View(&camera);           // sets the view only: the world stays
///     ...                        // states, lights, binds, draws, Write
///     r.EndDraw();               // EndScene, Present
/// }
/// ...                            // delete every resource, DeleteText
/// r.Delete();                    // releases the device; the destructor does not
/// ```
///
/// Everything the renderer sets can be read back from its public `device`
/// (GetRenderState, GetTransform, GetLight, GetTexture ...), and what it drew
/// from the device's back buffer. It creates no thread and takes no lock.
/// Failures show a message box (see `<Vorn/Platform.h>`: logged, and on
/// Windows a dialog unless a handler takes it) and give null, E_FAIL, or
/// nothing.
#pragma once
#include <Vorn/Direct3D8/Renderer.h>
