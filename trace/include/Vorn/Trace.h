/// \file
/// Vorn call traces: record what an application asks of a renderer, replay it
/// on any back-end.
///
///  1. Record: wrap the back-end in a TraceRenderer and draw through the wrapper.
///     \code
///     OpenGL gl;
///     Vorn::TraceRenderer r(gl, "frames.vtrace");   // or (gl, &bytes)
///     r.SetProjection(60, 0.1f, 200);                // fields pass through
///     r.Create(window, 640, 480, 0, 32);
///     ... frames, exactly as with the back-end itself ...
///     r.Delete();
///     r.Finish();                    // end mark; the destructor does it too
///     \endcode
///     Every one of the 69 operations goes to the wrapped renderer unchanged and
///     is written down with its arguments and results. Data behind pointers
///     (vertices, indices, camera, light, material, fog colour, parameter
///     values, text) is copied; files named in calls (textures, fonts, Cg
///     programs) are stored once by content; handles become small ids. The
///     trace is flushed at every EndDraw, so a crash loses at most one frame.
///
///  2. Read: Trace::Load checks the whole file before anything is played:
///     magic, version, checksums, every record, every handle id. A trace from
///     a newer version, a truncated or a corrupt one is refused with a message
///     saying which and where.
///
///  3. Replay: TracePlayer plays a loaded trace on any Engine3D, handing it the
///     window you give for Create and calling you back after each EndDraw (take
///     a capture there). Files come back as temporary files with their names.
///
/// What a trace does not carry: handles the application made without the
/// wrapper (they replay as null), files a Cg program includes, and the window
/// itself. The base fields (SetBackGroundRBG, SetProjection, or written
/// directly) are recorded when they change, before the next operation.
#pragma once
#include <Vorn/Trace/TraceRenderer.h>
#include <Vorn/Trace/TraceReader.h>
#include <Vorn/Trace/TracePlayer.h>
