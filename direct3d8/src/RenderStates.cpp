// The Direct3D 8 renderer: render states, lights, material and the D3DX shapes.
#include "ThisBackend.h"

#include "RenderStates.inc"
