/// \file
/// VertexBufferDX8, the Direct3D 8 renderer's vertex buffers.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D/Face8.h>
#include <Vorn/Direct3D/VertexBuffers.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer's vertex buffers: Vorn::Direct3D::VertexBuffers on Direct3D 8.
using VertexBufferDX8 = Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face8>;
