// The Direct3D 9 renderer: render states, lights, material and the D3DX shapes.
#include "ThisBackend.h"

#include "RenderStates.inc"
