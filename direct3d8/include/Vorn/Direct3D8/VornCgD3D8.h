/// \file
/// VornCgD3D8, the Direct3D 8 renderer's Cg programs.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D/Face8.h>
#include <Vorn/Direct3D/CgPrograms.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer's Cg programs: Vorn::Direct3D::CgPrograms on Direct3D 8.
using VornCgD3D8 = Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face8>;
