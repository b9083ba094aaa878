/// \file
/// Vorn core: the abstract renderer and the math and scene classes that go
/// with it. Link Vorn::Engine3D and one back-end (for instance Vorn::OpenGL).
///
/// \mainpage Vorn reference
///
/// One renderer interface, Vorn::Engine3D, and three back-ends that implement
/// every one of its operations: OpenGL (<Vorn/OpenGL.h>), Direct3D 9
/// (<Vorn/Direct3D9.h>) and Direct3D 8 (<Vorn/Direct3D8.h>). An application
/// opens a window with <Vorn/Platform.h>, picks a back-end, and draws frame
/// after frame through Vorn::Engine3D alone.
///
/// Where to start:
///  - Vorn::Engine3D: the life of a renderer and its 69 operations;
///  - <Vorn/Core/RenderCodes.h> and <Vorn/Core/VertexFormat.h>: the codes and
///    the vertex layouts those operations take;
///  - Vorn::Camera, Vorn::Light, Vorn::Materiel: what View, Light and
///    Materiel read;
///  - Vorn::Platform: windows, the event pump, captures and message boxes;
///  - <Vorn/Trace.h>: record a renderer's calls and replay them on any back-end;
///  - Vorn::Image: image files to pixels.
#pragma once

#include <Vorn/Core/Frustrum.h>
#include <Vorn/Core/Matrix.h>
#include <Vorn/Core/Quaternion.h>
#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Core/Renderer.h>
#include <Vorn/Core/Scene.h>
#include <Vorn/Core/Vector.h>
#include <Vorn/Core/VertexFormat.h>
