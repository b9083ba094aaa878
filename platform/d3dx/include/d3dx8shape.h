// D3DX 8 shapes: the solids of D3DX 9 on a Direct3D 8 device.
#pragma once
#include "d3dx8mesh.h"

extern "C" {
// Each function writes a new mesh to mesh; slices, stacks, sides and rings set how finely the
// curved solids are divided, and larger values give more faces.
HRESULT D3DXCreateBox(IDirect3DDevice8* device, FLOAT width, FLOAT height, FLOAT depth, ID3DXMesh8** mesh,
                      LPD3DXBUFFER* adjacency);
HRESULT D3DXCreateSphere(IDirect3DDevice8* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh8** mesh,
                         LPD3DXBUFFER* adjacency);
HRESULT D3DXCreateTorus(IDirect3DDevice8* device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                        ID3DXMesh8** mesh, LPD3DXBUFFER* adjacency);
HRESULT D3DXCreateTeapot(IDirect3DDevice8* device, ID3DXMesh8** mesh, LPD3DXBUFFER* adjacency);
} // extern "C"
