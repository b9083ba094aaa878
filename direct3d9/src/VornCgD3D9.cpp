// Cg programs of the Direct3D 9 renderer, through the Cg runtime's Direct3D 9
// layer.
#include "ThisBackend.h"

#include <d3dx9math.h>

#include "VornCg.inc"

VornCgD3D9::VornCgD3D9()
    : context(nullptr), vertexProfile(CG_PROFILE_UNKNOWN), pixelProfile(CG_PROFILE_UNKNOWN),
      device(nullptr), pixelUsable(1), vertexUsable(1), programCount(0), paramCount(0)
{
}

VornCgD3D9::~VornCgD3D9() { ReportLiveCells(programCount, paramCount); }
