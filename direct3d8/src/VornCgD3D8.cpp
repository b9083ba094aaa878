// Cg programs of the Direct3D 8 renderer, through the Cg runtime's Direct3D 8
// layer.
#include "ThisBackend.h"

#include <d3dx8math.h>

#include "VornCg.inc"

VornCgD3D8::VornCgD3D8()
    : context(nullptr), vertexProfile(CG_PROFILE_UNKNOWN), pixelProfile(CG_PROFILE_UNKNOWN),
      device(nullptr), pixelUsable(1), vertexUsable(1), programCount(0), paramCount(0)
{
}

VornCgD3D8::~VornCgD3D8() { ReportLiveCells(programCount, paramCount); }

void VornCgD3D8::RebindVertexProgram(DWORD format)
{
    streamFormat = format;
    if (boundVertex) cgD3D8BindProgram(boundVertex);
}
