/// \file
/// TextureDX9, the Direct3D 9 renderer's textures.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D/Face9.h>
#include <Vorn/Direct3D/Textures.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::Textures<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer's textures: Vorn::Direct3D::Textures on Direct3D 9.
using TextureDX9 = Vorn::Direct3D::Textures<Vorn::Direct3D::Face9>;
