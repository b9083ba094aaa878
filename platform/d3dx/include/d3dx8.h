// D3DX 8: the utility library over Direct3D 8. The math and the matrix stack
// are those of D3DX 9 (one definition); meshes, texture loading and the
// sprite are D3DX 9's code too, speaking to the device through the Direct3D 8
// interfaces alone.
#pragma once
#include <d3d8.h>

#include "d3dx8math.h"
#include "d3dx8core.h"
#include "d3dx8mesh.h"
#include "d3dx8tex.h"
#include "d3dx8shape.h"
