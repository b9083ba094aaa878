/// \file
/// IndexBufferDX9, the Direct3D 9 renderer's index buffers.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D/Face9.h>
#include <Vorn/Direct3D/IndexBuffers.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer's index buffers: Vorn::Direct3D::IndexBuffers on Direct3D 9.
using IndexBufferDX9 = Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face9>;
