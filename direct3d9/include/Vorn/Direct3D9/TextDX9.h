/// \file
/// TextDX9, the Direct3D 9 renderer's sprite text.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D/Face9.h>
#include <Vorn/Direct3D/Text.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::Text<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer's sprite text: Vorn::Direct3D::Text on Direct3D 9.
using TextDX9 = Vorn::Direct3D::Text<Vorn::Direct3D::Face9>;
