/// \file
/// VertexBufferDX9, the Direct3D 9 renderer's vertex buffers.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D/Face9.h>
#include <Vorn/Direct3D/VertexBuffers.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer's vertex buffers: Vorn::Direct3D::VertexBuffers on Direct3D 9.
using VertexBufferDX9 = Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face9>;
