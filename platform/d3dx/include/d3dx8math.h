// D3DX 8 math: the same vectors, matrices, quaternions, functions and matrix
// stack as D3DX 9.
#pragma once
#include <d3d8.h>
#define VORN_D3DX_MATH_TYPES_GIVEN
#include "d3dx9math.h"
#undef VORN_D3DX_MATH_TYPES_GIVEN
