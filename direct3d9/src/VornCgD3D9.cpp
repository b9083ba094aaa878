// Cg programs of the Direct3D 9 renderer, through the Cg runtime's Direct3D 9
// layer.
#include <Vorn/Direct3D9/VornCgD3D9.h>

#include "CgProgramsImpl.h"

template class Vorn::Direct3D::CgPrograms<Vorn::Direct3D::Face9>;
