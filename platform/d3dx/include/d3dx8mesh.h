// D3DX 8 meshes: vertex and index buffers of a Direct3D 8 device with an
// attribute per face, drawn subset by subset.
#pragma once
#include "d3dx8core.h"

// Option bits for mesh creation and cloning: the VB_ bits place the vertex buffer and the IB_ bits
// the index buffer, and each combined value is the OR of the pair, so D3DXMESH_MANAGED 0x220 is
// VB_MANAGED 0x020 | IB_MANAGED 0x200 and D3DXMESH_SOFTWAREPROCESSING 0x18000 is 0x8000 | 0x10000.
enum _D3DXMESH {
    D3DXMESH_32BIT = 0x001,
    D3DXMESH_DONOTCLIP = 0x002,
    D3DXMESH_POINTS = 0x004,
    D3DXMESH_RTPATCHES = 0x008,
    D3DXMESH_NPATCHES = 0x4000,
    D3DXMESH_VB_SYSTEMMEM = 0x010,
    D3DXMESH_VB_MANAGED = 0x020,
    D3DXMESH_VB_WRITEONLY = 0x040,
    D3DXMESH_VB_DYNAMIC = 0x080,
    D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000,
    D3DXMESH_IB_SYSTEMMEM = 0x100,
    D3DXMESH_IB_MANAGED = 0x200,
    D3DXMESH_IB_WRITEONLY = 0x400,
    D3DXMESH_IB_DYNAMIC = 0x800,
    D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000,
    D3DXMESH_VB_SHARE = 0x1000,
    D3DXMESH_USEHWONLY = 0x2000,
    D3DXMESH_SYSTEMMEM = 0x110,
    D3DXMESH_MANAGED = 0x220,
    D3DXMESH_WRITEONLY = 0x440,
    D3DXMESH_DYNAMIC = 0x880,
    D3DXMESH_SOFTWAREPROCESSING = 0x18000,
};

// One run of faces sharing an attribute id: faces FaceStart to FaceStart + FaceCount - 1 and the
// vertices from VertexStart that they use.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};
typedef D3DXATTRIBUTERANGE* LPD3DXATTRIBUTERANGE;

// Bytes in one vertex of the given flexible vertex format, the stride of a mesh's vertex buffer.
extern "C" UINT D3DXGetFVFVertexSize(DWORD fvf);

// Direct3D 8 declarations are shader tokens, at most this many.
#define MAX_FVF_DECL_SIZE_8 20

class ID3DXMesh8;

class ID3DXBaseMesh8 : public IUnknown {
public:
    // Draws only the faces whose attribute value equals attribId.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    // Fills at most MAX_FVF_DECL_SIZE_8 shader tokens, so the caller's array needs that many
    // entries.
    virtual HRESULT GetDeclaration(DWORD declaration[MAX_FVF_DECL_SIZE_8]) = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh8** cloneMesh) = 0;
    virtual HRESULT CloneMesh(DWORD options, const DWORD* declaration, IDirect3DDevice8* device,
                              ID3DXMesh8** cloneMesh) = 0;
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** vertexBuffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** indexBuffer) = 0;
    // Each Lock call is paired with its Unlock before the mesh is drawn or the buffer is locked
    // again.
    virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) = 0;
    virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
    virtual HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) = 0;
    virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
};

class ID3DXMesh8 : public ID3DXBaseMesh8 {
public:
    // One DWORD attribute per face, in face order; these values are the ids that DrawSubset
    // matches.
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    virtual HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                             LPD3DXBUFFER* vertexRemap, ID3DXMesh8** optMesh) = 0;
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    LPD3DXBUFFER* vertexRemap) = 0;
};

// The unsuffixed published names point to the Direct3D 8 types, so code written for D3DX 8 builds
// unchanged.
#define MAX_FVF_DECL_SIZE MAX_FVF_DECL_SIZE_8
typedef ID3DXBaseMesh8 ID3DXBaseMesh;
typedef ID3DXMesh8 ID3DXMesh;
typedef ID3DXBaseMesh8* LPD3DXBASEMESH;
typedef ID3DXMesh8* LPD3DXMESH;

extern "C" {
// options takes the _D3DXMESH bits, and the device here is a Direct3D 8 device.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice8* device,
                          ID3DXMesh8** mesh);
} // extern "C"
