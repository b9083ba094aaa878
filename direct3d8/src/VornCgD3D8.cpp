// Cg programs of the Direct3D 8 renderer, through the Cg runtime's Direct3D 8
// layer.
#include <Vorn/Direct3D8/VornCgD3D8.h>

#include "CgProgramsImpl.h"

template class Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face8>;
