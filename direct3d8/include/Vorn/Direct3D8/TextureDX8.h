/// \file
/// TextureDX8, the Direct3D 8 renderer's textures.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D/Face8.h>
#include <Vorn/Direct3D/Textures.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::Textures<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer's textures: Vorn::Direct3D::Textures on Direct3D 8.
using TextureDX8 = Vorn::Direct3D::Textures<Vorn::Direct3D::Face8>;
