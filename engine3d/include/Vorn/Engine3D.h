// Vorn core: the abstract renderer and the math and scene classes that go
// with it. Link Vorn::Engine3D and one back-end (e.g. Vorn::OpenGL).
#pragma once

#include <Vorn/Core/Frustrum.h>
#include <Vorn/Core/Matrix.h>
#include <Vorn/Core/Quaternion.h>
#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Core/Renderer.h>
#include <Vorn/Core/Scene.h>
#include <Vorn/Core/Vector.h>
#include <Vorn/Core/VertexFormat.h>
