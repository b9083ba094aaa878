// D3DX 9 shapes: solids as meshes with D3DFVF_XYZ | D3DFVF_NORMAL vertices,
// centred on the origin, outward unit normals, each triangle clockwise seen
// from outside (Direct3D's front faces), all faces in subset 0. When
// adjacency is asked for, it receives three DWORDs per face: the face across
// each edge, or 0xFFFFFFFF.
#pragma once
#include "d3dx9mesh.h"

extern "C" {

// width along x, height along y, depth along z; 24 vertices, 12 faces.
HRESULT D3DXCreateBox(LPDIRECT3DDEVICE9 device, FLOAT width, FLOAT height, FLOAT depth, LPD3DXMESH* mesh,
                      LPD3DXBUFFER* adjacency);
// Poles on z; slices around the z axis (at least 2), stacks from pole to pole
// (at least 2).
HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE9 device, FLOAT radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                         LPD3DXBUFFER* adjacency);
// Axis on z: a tube of radius innerRadius around a circle of radius
// outerRadius; sides per cross-section and rings around (each at least 3).
HRESULT D3DXCreateTorus(LPDIRECT3DDEVICE9 device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                        LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);
// The classic teapot: y up, spout toward +x, 1.575 high with its height
// centred on the origin.
HRESULT D3DXCreateTeapot(LPDIRECT3DDEVICE9 device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);

} // extern "C"
