// D3DX 9's device-facing calls: the shared sprite, mesh, shapes and texture
// loading on Direct3D 9, with what ID3DXSprite and ID3DXMesh alone have; and
// the image calls D3DX 8 lacks.
#include "D3DXFace9.h"

#include "Mesh.h"
#include "ShapeMeshes.h"
#include "Sprite.h"
#include "TextureLoad.h"

namespace {

using vorn_d3dx::Face9;
using vorn_d3dx::Refuse;

// The sprite keeps the matrix that SetTransform sets and hands it to the core on each Draw; the
// world and view matrices are only stored.
class Sprite final : public vorn_d3dx::Unknown<ID3DXSprite> {
public:
    // All three matrices start as identity, so a Draw before any SetTransform places rectangles
    // untransformed.
    explicit Sprite(IDirect3DDevice9* device) : core_(device)
    {
        D3DXMatrixIdentity(&transform_);
        D3DXMatrixIdentity(&world_);
        D3DXMatrixIdentity(&view_);
    }

    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAs(iid, IID_ID3DXSprite, object); }
    HRESULT GetDevice(LPDIRECT3DDEVICE9* device) override { return core_.GetDevice(device); }

    // A null output is refused with D3DERR_INVALIDCALL and nothing is written.
    HRESULT GetTransform(D3DXMATRIX* transform) override
    {
        if (!transform)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::GetTransform", "no matrix");
        *transform = transform_;
        return D3D_OK;
    }

    HRESULT SetTransform(const D3DXMATRIX* transform) override
    {
        if (!transform)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::SetTransform", "no matrix");
        // Rectangles already queued keep the transform they were drawn with.
        transform_ = *transform;
        return D3D_OK;
    }

    // Both handednesses write to the same store; as the matrices never reach drawing, the
    // convention makes no difference.
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override
    {
        return SetWorldView(world, view);
    }

    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override
    {
        return SetWorldView(world, view);
    }

    // Each D3DX flag turns one mode field off or on. Example: flags of D3DXSPRITE_ALPHABLEND alone
    // give saveState, setStates, blend and holdTextures all true; flags of 0 give the same with
    // blend false.
    HRESULT Begin(DWORD flags) override
    {
        vorn_d3dx::SpriteMode mode;
        mode.saveState = !(flags & D3DXSPRITE_DONOTSAVESTATE);
        mode.setStates = !(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
        mode.blend = (flags & D3DXSPRITE_ALPHABLEND) != 0;
        mode.holdTextures = !(flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE);
        return core_.Begin(mode);
    }

    // The transform is read at the time of each call, so changing it between draws affects only
    // later rectangles.
    HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override
    {
        return core_.Draw(texture, sourceRect, center, position, colour, transform_);
    }

    HRESULT Flush() override { return core_.Flush(); }
    HRESULT End() override { return core_.End(); }
    // Both device-loss calls do nothing here and always report success.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // A null matrix leaves the stored one as it was instead of being refused.
    HRESULT SetWorldView(const D3DXMATRIX* world, const D3DXMATRIX* view)
    {
        // Kept for object-space sprites, which this sprite draws in screen space.
        if (world)
            world_ = *world;
        if (view)
            view_ = *view;
        return D3D_OK;
    }

    vorn_d3dx::SpriteCore<Face9> core_;
    D3DXMATRIX transform_, world_, view_;
};

class Mesh final : public vorn_d3dx::MeshCore<Face9> {
public:
    using MeshCore::MeshCore;

    // ID3DXBaseMesh is answered here, with the reference count raised first, because QueryAs is
    // handed only IID_ID3DXMesh; every other ID and a null output go to QueryAs.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && IsEqualGUID(iid, IID_ID3DXBaseMesh)) {
            AddRef();
            *object = static_cast<ID3DXBaseMesh*>(this);
            return S_OK;
        }
        return QueryAs(iid, IID_ID3DXMesh, object);
    }

    // The declaration is derived from the mesh's FVF by D3DXDeclaratorFromFVF, so it fails
    // whenever that format has no declaration.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override
    {
        return D3DXDeclaratorFromFVF(GetFVF(), declaration);
    }

    // The size of a vertex is the core's stride rather than a value recomputed from the format.
    DWORD GetNumBytesPerVertex() override { return Stride(); }
    // Cloning by declaration and changing semantics both report E_NOTIMPL.
    HRESULT CloneMesh(DWORD, const D3DVERTEXELEMENT9*, LPDIRECT3DDEVICE9, ID3DXMesh**) override { return E_NOTIMPL; }
    HRESULT UpdateSemantics(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) override { return E_NOTIMPL; }

    // The table goes to the core's SetTable unchanged, with its size.
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD tableSize) override
    {
        return SetTable(table, tableSize);
    }
};

} // namespace

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite)
{
    return vorn_d3dx::CreateSprite<Sprite>(device, sprite);
}

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, LPDIRECT3DDEVICE9 device,
                          LPD3DXMESH* mesh)
{
    return Mesh::Create<Mesh>(numFaces, numVertices, options, fvf, device, mesh);
}

HRESULT D3DXCreateBox(LPDIRECT3DDEVICE9 device, FLOAT width, FLOAT height, FLOAT depth, LPD3DXMESH* mesh,
                      LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateBox<Mesh>(device, width, height, depth, mesh, adjacency);
}

HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE9 device, FLOAT radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                         LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateSphere<Mesh>(device, radius, slices, stacks, mesh, adjacency);
}

HRESULT D3DXCreateTorus(LPDIRECT3DDEVICE9 device, FLOAT innerRadius, FLOAT outerRadius, UINT sides, UINT rings,
                        LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateTorus<Mesh>(device, innerRadius, outerRadius, sides, rings, mesh, adjacency);
}

HRESULT D3DXCreateTeapot(LPDIRECT3DDEVICE9 device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency)
{
    return vorn_d3dx::CreateTeapot<Mesh>(device, mesh, adjacency);
}

// The build stops if the shared loader's special sizes and format differ from the D3DX 9 header's
// values, since callers pass the header's values straight through.
static_assert(vorn_d3dx::kNonPowerOfTwo == D3DX_DEFAULT_NONPOW2 && vorn_d3dx::kFromFile == D3DX_FROM_FILE &&
                  vorn_d3dx::kFormatFromFile == D3DFMT_FROM_FILE,
              "the shared loader reads D3DX 9's special sizes and format");

HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, LPDIRECT3DTEXTURE9* texture)
{
    return vorn_d3dx::CreateTextureFromFile<Face9>(device, file, texture);
}

HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* /*palette*/, LPDIRECT3DTEXTURE9* texture)
{
    return vorn_d3dx::CreateTextureFromFileEx<Face9>(device, file, width, height, mipLevels, usage, format, pool,
                                                      filter, mipFilter, colorKey, srcInfo, texture);
}

// The description is written only after a successful decode, so on failure the caller's record is
// left untouched and the decoder's error is returned.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info)
{
    const char* call = "D3DXGetImageInfoFromFileInMemory";
    if (!info)
        return Refuse(D3DERR_INVALIDCALL, call, "no place for the description");
    Vorn::Image::Decoded image;
    HRESULT hr = vorn_d3dx::DecodeImage(data, size, image, call);
    if (SUCCEEDED(hr))
        *info = vorn_d3dx::DescribeImage(image);
    return hr;
}

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                          LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileInMemory";
    HRESULT hr;
    // Ready checks the device and the output pointer; when it returns false, the error to return
    // has been left in hr.
    if (!vorn_d3dx::Ready(device, texture, call, hr))
        return hr;
    // The plain call is the Ex call with D3DX's defaults: default size and mip levels, no usage,
    // format taken as unknown, managed pool, default filters, no colour key and no image
    // description.
    return vorn_d3dx::CreateFromMemory<Face9>(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, texture, call);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                            LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileInMemoryEx";
    HRESULT hr;
    if (!vorn_d3dx::Ready(device, texture, call, hr))
        return hr;
    // Unlike the file-based Ex call, the palette is dropped here after the same Ready check as the
    // plain call.
    return vorn_d3dx::CreateFromMemory<Face9>(device, data, size, width, height, mipLevels, usage, format, pool,
                                               filter, mipFilter, colorKey, srcInfo, texture, call);
}
