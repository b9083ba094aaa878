/// \file
/// VornCgD3D9, the Direct3D 9 renderer's Cg programs.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D/Face9.h>
#include <Vorn/Direct3D/CgPrograms.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer's Cg programs: Vorn::Direct3D::CgPrograms on Direct3D 9.
using VornCgD3D9 = Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face9>;
