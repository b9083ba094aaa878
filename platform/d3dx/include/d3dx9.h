// D3DX 9: the utility library over Direct3D 9.
//
//  1. Math (d3dx9math.h): D3DXMATRIX, D3DXVECTOR2/3/4, D3DXQUATERNION with
//     their operators, the matrix builders (look-at, perspective, ortho,
//     rotations...) and ID3DXMatrixStack.
//  2. ID3DXBuffer (d3dx9core.h): bytes handed out by D3DX.
//  3. Meshes (d3dx9mesh.h, d3dx9shape.h): ID3DXMesh over a device's vertex
//     and index buffers; D3DXCreateBox, Sphere, Torus and Teapot make solids
//     with positions and outward normals, wound for the default culling.
//  4. Textures (d3dx9tex.h): D3DXCreateTextureFromFile[Ex]A reads BMP, TGA,
//     PNG, JPEG, PPM and DDS files into IDirect3DTexture9 objects with their
//     mip chains; D3DXGetImageInfoFromFileA describes a file.
//  5. Sprites (d3dx9core.h): ID3DXSprite draws textured rectangles in screen
//     pixels, saving and restoring the device state around its drawing.
//
// Everything is built on the public Direct3D 9 interfaces only. Not here:
// effects, shaders, fonts, animation, the X file format.
//
// The functions have C linkage and the published names, in a library of
// their own (Vorn_D3DX9): a program that declares one itself or looks it up
// by name finds it. D3DX 8 (Vorn_D3DX8) has the same names for its Direct3D 8
// calls, so a module (library or program) calls one version's device
// functions only; the math is the same in both.
#pragma once
#include <d3d9.h>

#include "d3dx9math.h"
#include "d3dx9core.h"
#include "d3dx9mesh.h"
#include "d3dx9tex.h"
#include "d3dx9shape.h"
