// D3DXCreateBox, Sphere, Torus and Teapot: the geometry of Shapes.cpp copied
// into a managed mesh through the mesh's own locks.
#include <d3dx9.h>

#include "Shapes.h"

#include <cstring>
#include <new>

namespace {

// Copies the built geometry into a new managed mesh whose vertices hold a position and a normal.
// After the mesh exists, any failure releases it and returns that HRESULT. *mesh is written only
// on success.
HRESULT MakeMesh(LPDIRECT3DDEVICE9 device, const vorn_d3dx9::ShapeGeometry& geometry, LPD3DXMESH* mesh,
                 LPD3DXBUFFER* adjacency)
{
    DWORD vertices = static_cast<DWORD>(geometry.vertices.size());
    DWORD faces = static_cast<DWORD>(geometry.indices.size() / 3);
    // Indices switch to 32 bits once the vertex count passes 0xFFFF: 65,535 vertices keep 16-bit
    // indices, 65,536 get 32-bit ones.
    DWORD options = D3DXMESH_MANAGED | (vertices > 0xFFFF ? D3DXMESH_32BIT : 0);
    LPD3DXMESH made = nullptr;
    HRESULT hr = D3DXCreateMeshFVF(faces, vertices, options, D3DFVF_XYZ | D3DFVF_NORMAL, device, &made);
    if (FAILED(hr))
        return hr;

    void* data = nullptr;
    hr = made->LockVertexBuffer(0, &data);
    if (SUCCEEDED(hr)) {
        // The copy is byte for byte, so ShapeVertex must lay out exactly as D3DFVF_XYZ |
        // D3DFVF_NORMAL: three position floats, then three normal floats.
        std::memcpy(data, geometry.vertices.data(), geometry.vertices.size() * sizeof(vorn_d3dx9::ShapeVertex));
        made->UnlockVertexBuffer();
        // The index lock reuses data and is reached only when the vertex lock succeeded.
        hr = made->LockIndexBuffer(0, &data);
    }
    if (SUCCEEDED(hr)) {
        if (options & D3DXMESH_32BIT) {
            std::memcpy(data, geometry.indices.data(), geometry.indices.size() * 4);
        } else {
            // The 16-bit buffer cannot take the source indices as they are, so each one is
            // narrowed in turn; with fewer than 65,536 vertices a valid index fits.
            uint16_t* out = static_cast<uint16_t*>(data);
            for (size_t i = 0; i < geometry.indices.size(); ++i)
                out[i] = static_cast<uint16_t>(geometry.indices[i]);
        }
        made->UnlockIndexBuffer();
        // A single range with attribute id 0 spans every face and vertex, so the whole shape is
        // subset 0.
        D3DXATTRIBUTERANGE all = {0, 0, faces, 0, vertices};
        hr = made->SetAttributeTable(&all, 1);
    }
    if (SUCCEEDED(hr) && adjacency) {
        *adjacency = nullptr;
        // The adjacency buffer holds one DWORD per face edge, three per face. With epsilon 0, only
        // vertices at exactly the same position link faces.
        hr = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), adjacency);
        if (SUCCEEDED(hr)) {
            hr = made->GenerateAdjacency(0.0f, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
            // A failed adjacency pass releases the buffer and nulls *adjacency; the mesh is
            // released just below.
            if (FAILED(hr)) {
                (*adjacency)->Release();
                *adjacency = nullptr;
            }
        }
    }
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *mesh = made;
    return D3D_OK;
}

// Entry shared by the shape functions. It checks the pointers, clears *mesh before anything can
// fail, fills geometry through the builder and hands the result to MakeMesh. A builder returning
// false means its parameters were refused. A bad_alloc while building becomes E_OUTOFMEMORY.
// adjacency may be null.
template <class Build>
HRESULT CreateShape(LPDIRECT3DDEVICE9 device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency, Build build)
{
    if (!device || !mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    vorn_d3dx9::ShapeGeometry geometry;
    try {
        if (!build(geometry))
            return D3DERR_INVALIDCALL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return MakeMesh(device, geometry, mesh, adjacency);
}

} // namespace

HRESULT D3DXCreateBox(LPDIRECT3DDEVICE9 device, FLOAT width, FLOAT height, FLOAT depth, LPD3DXMESH* mesh,
                      LPD3DXBUFFER* adjacency)
{
    return CreateShape(device, mesh, adjacency, [&](vorn_d3dx9::ShapeGeometry& g) {
        return vorn_d3dx9::BuildBox(width, height, depth, g);
    });
}

HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE9 device, FLOAT radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                         LPD3DXBUFFER* adjacency)
{
    return CreateShape(device, mesh, adjacency, [&](vorn_d3dx9::ShapeGeometry& g) {
        return vorn_d3dx9::BuildSphere(radius, slices, stacks, g);
    });
}

HRESULT D3DXCreateTorus(LPDIRECT3DDEVICE9 device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                        LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency)
{
    return CreateShape(device, mesh, adjacency, [&](vorn_d3dx9::ShapeGeometry& g) {
        return vorn_d3dx9::BuildTorus(innerRadius, outerRadius, sides, rings, g);
    });
}

HRESULT D3DXCreateTeapot(LPDIRECT3DDEVICE9 device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency)
{
    // BuildTeapot takes no parameters and returns nothing, so the builder always reports success.
    return CreateShape(device, mesh, adjacency, [](vorn_d3dx9::ShapeGeometry& g) {
        vorn_d3dx9::BuildTeapot(g);
        return true;
    });
}
