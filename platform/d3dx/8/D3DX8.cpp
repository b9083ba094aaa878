// D3DX 8's device-facing calls: the sprite, mesh, shapes and texture loading
// that D3DX 9 shares, on the published Direct3D 8 interfaces alone.
#include "D3DXFace8.h"

#include "Mesh.h"
#include "ShapeMeshes.h"
#include "Sprite.h"
#include "TextureLoad.h"

namespace {

using vorn_d3dx8::Face8;
using vorn_d3dx::Refuse;

// Begin takes no flags: the sprite always saves the state, sets its own and
// blends. Draw's vectors make the transform of D3DX 9's sprite.
class Sprite final : public vorn_d3dx::Unknown<ID3DXSprite8> {
public:
    // The core receives the device; how it holds that pointer is left to SpriteCore.
    explicit Sprite(IDirect3DDevice8* device) : core_(device) {}

    // QueryAs is given IID_IUnknown as the one interface to match, where the Direct3D 9 sprite
    // passes IID_ID3DXSprite.
    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAs(iid, IID_IUnknown, object); }
    HRESULT GetDevice(IDirect3DDevice8** device) override { return core_.GetDevice(device); }
    // A value-initialised SpriteMode is the one mode this version offers, since Begin has no flags
    // to build it from as D3DX 9's Begin does.
    HRESULT Begin() override { return core_.Begin(vorn_d3dx::SpriteMode{}); }

    HRESULT Draw(IDirect3DTexture8* texture, const RECT* source, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* center, FLOAT rotation, const D3DXVECTOR2* translation, D3DCOLOR colour) override
    {
        // Scale, turn around the centre, move.
        D3DXMATRIX m, step;
        // Each multiply appends the next step on the right, so a point is scaled first, then
        // shifted, turned, shifted back and moved; a missing scaling counts as 1 on both axes.
        // Example: scaling (2,2), no rotation, translation (10,5) takes (1,1) to (2,2) and then to
        // (12,7).
        D3DXMatrixScaling(&m, scaling ? scaling->x : 1.0f, scaling ? scaling->y : 1.0f, 1.0f);
        // With a rotation of 0 the centre shifts are skipped, so a centre alone changes nothing;
        // when it is used, the centre is measured after scaling.
        if (rotation != 0.0f) {
            const float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f;
            D3DXMatrixMultiply(&m, &m, D3DXMatrixTranslation(&step, -cx, -cy, 0.0f));
            D3DXMatrixMultiply(&m, &m, D3DXMatrixRotationZ(&step, rotation));
            D3DXMatrixMultiply(&m, &m, D3DXMatrixTranslation(&step, cx, cy, 0.0f));
        }
        if (translation)
            D3DXMatrixMultiply(&m, &m, D3DXMatrixTranslation(&step, translation->x, translation->y, 0.0f));
        // Both draw calls reach the core through DrawTransform, so the matrix built here is
        // handled exactly like one a caller passes in.
        return DrawTransform(texture, source, &m, colour);
    }

    HRESULT DrawTransform(IDirect3DTexture8* texture, const RECT* source, const D3DXMATRIX* transform,
                          D3DCOLOR colour) override
    {
        // A null matrix is refused with D3DERR_INVALIDCALL before the core is reached.
        if (!transform)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::DrawTransform", "no matrix");
        // The core gets no centre or position because the matrix already carries the whole
        // placement.
        return core_.Draw(texture, source, nullptr, nullptr, colour, *transform);
    }

    HRESULT End() override { return core_.End(); }

private:
    vorn_d3dx::SpriteCore<Face8> core_;
};

// MeshCore does the mesh work; this class adds only the answers that depend on Direct3D 8's
// declarations.
class Mesh final : public vorn_d3dx::MeshCore<Face8> {
public:
    using MeshCore::MeshCore;

    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAs(iid, IID_IUnknown, object); }

    // Direct3D 8 declares vertices with shader tokens, which this mesh does not produce, so the
    // call is refused and the format must be read through GetFVF.
    HRESULT GetDeclaration(DWORD*) override
    {
        return Refuse(D3DERR_NOTAVAILABLE, "ID3DXMesh::GetDeclaration", "no shader declaration tokens; use GetFVF");
    }

    // The output is cleared before refusing, so a caller that tests the pointer instead of the
    // result never sees a stale interface.
    HRESULT CloneMesh(DWORD, const DWORD*, IDirect3DDevice8*, ID3DXMesh8** out) override
    {
        if (out)
            *out = nullptr;
        return Refuse(D3DERR_NOTAVAILABLE, "ID3DXMesh::CloneMesh", "no shader declaration tokens; use CloneMeshFVF");
    }
};

} // namespace

// CreateSprite builds the Sprite above on the device and hands it out through the sprite pointer.
HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite8** sprite)
{
    return vorn_d3dx::CreateSprite<Sprite>(device, sprite);
}

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice8* device,
                          ID3DXMesh8** mesh)
{
    // Create is instantiated with this file's Mesh, so the object handed out answers with the
    // Direct3D 8 overrides above.
    return Mesh::Create<Mesh>(numFaces, numVertices, options, fvf, device, mesh);
}

HRESULT D3DXCreateBox(IDirect3DDevice8* device, FLOAT width, FLOAT height, FLOAT depth, ID3DXMesh8** mesh,
                      LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateBox<Mesh>(device, width, height, depth, mesh, adjacency);
}

HRESULT D3DXCreateSphere(IDirect3DDevice8* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh8** mesh,
                         LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateSphere<Mesh>(device, radius, slices, stacks, mesh, adjacency);
}

HRESULT D3DXCreateTorus(IDirect3DDevice8* device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                        ID3DXMesh8** mesh, LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateTorus<Mesh>(device, innerRadius, outerRadius, sides, rings, mesh, adjacency);
}

HRESULT D3DXCreateTeapot(IDirect3DDevice8* device, ID3DXMesh8** mesh, LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateTeapot<Mesh>(device, mesh, adjacency);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR file, IDirect3DTexture8** texture)
{
    return vorn_d3dx::CreateTextureFromFile<Face8>(device, file, texture);
}

// The palette argument is dropped; every other argument passes unchanged to the shared loader.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                     IDirect3DTexture8** texture)
{
    return vorn_d3dx::CreateTextureFromFileEx<Face8>(device, file, width, height, mipLevels, usage, format, pool,
                                                      filter, mipFilter, colorKey, srcInfo, texture);
}
