// D3DXCreateBox, Sphere, Torus and Teapot on either face: the geometry of
// Shapes.cpp copied into a managed mesh through the mesh's own locks. Made is
// the face's mesh over MeshCore (Mesh.h), included before this header.
#pragma once
#include "Shapes.h"

#include <cstring>
#include <new>

namespace vorn_d3dx {

template <class Made>
HRESULT MakeShapeMesh(typename Made::Device* device, const ShapeGeometry& geometry, typename Made::Interface** mesh,
                      LPD3DXBUFFER* adjacency)
{
    DWORD vertices = static_cast<DWORD>(geometry.vertices.size());
    DWORD faces = static_cast<DWORD>(geometry.indices.size() / 3);
    // Indices are 32 bits only when 16-bit ones could not address every vertex. For example, a
    // sphere with 300 slices and 300 stacks has 299 * 300 + 2 = 89702 vertices, above 0xFFFF.
    DWORD options = D3DXMESH_MANAGED | (vertices > 0xFFFF ? D3DXMESH_32BIT : 0);
    Made* made = nullptr;
    HRESULT hr = Made::template Create<Made>(faces, vertices, options, D3DFVF_XYZ | D3DFVF_NORMAL, device, &made);
    if (FAILED(hr))
        return hr;

    typename Made::Bytes data = nullptr;
    hr = made->LockVertexBuffer(0, &data);
    if (SUCCEEDED(hr)) {
        // The vertices are copied raw. This relies on ShapeVertex laying out a position and then a
        // normal, the order D3DFVF_XYZ | D3DFVF_NORMAL expects.
        std::memcpy(data, geometry.vertices.data(), geometry.vertices.size() * sizeof(ShapeVertex));
        made->UnlockVertexBuffer();
        hr = made->LockIndexBuffer(0, &data);
    }
    if (SUCCEEDED(hr)) {
        if (options & D3DXMESH_32BIT) {
            std::memcpy(data, geometry.indices.data(), geometry.indices.size() * 4);
        } else {
            // In the 16-bit case, each uint32_t index is narrowed. This cannot lose bits, because
            // the vertex count is at most 0xFFFF here.
            uint16_t* out = reinterpret_cast<uint16_t*>(data);
            for (size_t i = 0; i < geometry.indices.size(); ++i)
                out[i] = static_cast<uint16_t>(geometry.indices[i]);
        }
        made->UnlockIndexBuffer();
        // One range covers every face with attribute 0, matching the zeroed attributes, so
        // DrawSubset(0) draws the whole shape.
        D3DXATTRIBUTERANGE all = {0, 0, faces, 0, vertices};
        hr = made->SetTable(&all, 1);
    }
    if (SUCCEEDED(hr) && adjacency) {
        *adjacency = nullptr;
        hr = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), adjacency);
        if (SUCCEEDED(hr)) {
            // An epsilon of 0 merges only vertices at exactly the same position, such as
            // duplicated corners along a seam.
            hr = made->GenerateAdjacency(0.0f, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
            if (FAILED(hr)) {
                (*adjacency)->Release();
                *adjacency = nullptr;
            }
        }
    }
    // Any failure releases the mesh, which also releases its buffers. *mesh stays null, as
    // CreateShape set it.
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *mesh = made;
    return D3D_OK;
}

// A false return from build means invalid shape parameters and gives D3DERR_INVALIDCALL. Building
// the vectors can throw bad_alloc, which is reported as E_OUTOFMEMORY.
template <class Made, class Build>
HRESULT CreateShape(typename Made::Device* device, typename Made::Interface** mesh, LPD3DXBUFFER* adjacency,
                    Build build)
{
    if (!device || !mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    ShapeGeometry geometry;
    try {
        if (!build(geometry))
            return D3DERR_INVALIDCALL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return MakeShapeMesh<Made>(device, geometry, mesh, adjacency);
}

template <class Made>
HRESULT CreateBox(typename Made::Device* device, FLOAT width, FLOAT height, FLOAT depth,
                  typename Made::Interface** mesh, LPD3DXBUFFER* adjacency)
{
    return CreateShape<Made>(device, mesh, adjacency,
                             [&](ShapeGeometry& g) { return BuildBox(width, height, depth, g); });
}

template <class Made>
HRESULT CreateSphere(typename Made::Device* device, FLOAT radius, UINT slices, UINT stacks,
                     typename Made::Interface** mesh, LPD3DXBUFFER* adjacency)
{
    return CreateShape<Made>(device, mesh, adjacency,
                             [&](ShapeGeometry& g) { return BuildSphere(radius, slices, stacks, g); });
}

template <class Made>
HRESULT CreateTorus(typename Made::Device* device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                    typename Made::Interface** mesh, LPD3DXBUFFER* adjacency)
{
    return CreateShape<Made>(device, mesh, adjacency, [&](ShapeGeometry& g) {
        return BuildTorus(innerRadius, outerRadius, sides, rings, g);
    });
}

template <class Made>
HRESULT CreateTeapot(typename Made::Device* device, typename Made::Interface** mesh, LPD3DXBUFFER* adjacency)
{
    // The teapot has no parameters, so its build always succeeds.
    return CreateShape<Made>(device, mesh, adjacency, [](ShapeGeometry& g) {
        BuildTeapot(g);
        return true;
    });
}

} // namespace vorn_d3dx
