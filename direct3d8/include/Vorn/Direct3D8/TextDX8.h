/// \file
/// TextDX8, the Direct3D 8 renderer's sprite text.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D/Face8.h>
#include <Vorn/Direct3D/Text.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::Text<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer's sprite text: Vorn::Direct3D::Text on Direct3D 8.
using TextDX8 = Vorn::Direct3D::Text<Vorn::Direct3D::Face8>;
