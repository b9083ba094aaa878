/// \file
/// IndexBufferDX8, the Direct3D 8 renderer's index buffers.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D/Face8.h>
#include <Vorn/Direct3D/IndexBuffers.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer's index buffers: Vorn::Direct3D::IndexBuffers on Direct3D 8.
using IndexBufferDX8 = Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face8>;
