// D3DX 8: the utility library over Direct3D 8. The math and the matrix stack
// are those of D3DX 9 (one source); meshes, texture loading and the
// sprite are D3DX 9's code too, speaking to the device through the Direct3D 8
// interfaces alone.
//
// The functions have C linkage and the published names, in a library of
// their own (Vorn_D3DX8). Its sprite, mesh, shape and texture calls have the
// names of D3DX 9's (Vorn_D3DX9), so the two headers never meet in one unit
// and a module (library or program) calls one version's device functions
// only; on Linux each library's names carry a version of their own, so each
// module's calls reach the library it was linked with.
#pragma once
#include <d3d8.h>

#include "d3dx8math.h"
#include "d3dx8core.h"
#include "d3dx8mesh.h"
#include "d3dx8tex.h"
#include "d3dx8shape.h"
