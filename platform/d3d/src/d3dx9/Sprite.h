// ID3DXSprite: rectangles queued by Draw, drawn as pre-transformed triangles
// by Flush, with the device state saved by Begin and put back by End.
#include <d3dx9.h>

#include <Vorn/Platform.h>

#include "Debug.h"
#include "Unknown.h"

#include <new>
#include <vector>

namespace {

using vorn_d3d::Refuse;

// Pre-transformed vertex: x and y in screen pixels with rhw 1. The field order must follow
// kSpriteFVF: position, diffuse colour, one u,v pair.
struct SpriteVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kSpriteFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A state id and its value. The same pair serves render, texture-stage and sampler states, and is
// cast to the matching enum wherever it is used.
struct Setting {
    DWORD state;
    DWORD value;
};

// What the sprite draws with unless told to keep the device's own states.
const Setting kRenderStates[] = {
    {D3DRS_ALPHATESTENABLE, TRUE},   {D3DRS_ALPHAFUNC, D3DCMP_GREATER},  {D3DRS_ALPHAREF, 0},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_CULLMODE, D3DCULL_NONE},  {D3DRS_ZENABLE, D3DZB_FALSE},      {D3DRS_LIGHTING, FALSE},
    {D3DRS_FOGENABLE, FALSE},        {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_STENCILENABLE, FALSE},    {D3DRS_CLIPPING, TRUE},            {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_SPECULARENABLE, FALSE},   {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}, {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE}, {D3DRS_SRGBWRITEENABLE, FALSE},
};
// Both colour and alpha are texture times vertex colour, so the colour given to Draw tints and
// fades each sprite.
const Setting kStage0[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {D3DTSS_TEXCOORDINDEX, 0},         {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
};
// Stage 1 is disabled so that no later stage changes what stage 0 produces.
const Setting kStage1[] = {{D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
// Clamped addressing keeps the edge of a source rectangle from sampling the opposite side of the
// texture.
const Setting kSampler0[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},   {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
};

// Reads each listed state through the given getter and records only those the device returns
// successfully, so a restore writes back only values that were read. The getter type limits it to
// render states; the stage and sampler lists are read in Capture.
template <size_t N>
void ReadStates(const Setting (&list)[N], std::vector<Setting>& saved, IDirect3DDevice9* device,
                HRESULT (IDirect3DDevice9::*get)(D3DRENDERSTATETYPE, DWORD*))
{
    for (const Setting& s : list) {
        DWORD value = 0;
        if (SUCCEEDED((device->*get)(static_cast<D3DRENDERSTATETYPE>(s.state), &value)))
            saved.push_back(Setting{s.state, value});
    }
}

// The device state the sprite changes, read back so that End can put it back.
class SavedState {
public:
    // Release first drops anything a previous capture held. The Direct3D 9 getters add a reference
    // to each returned object, and Release gives those references back.
    void Capture(IDirect3DDevice9* device, bool renderStates)
    {
        Release();
        device->GetTexture(0, &texture_);
        device->GetFVF(&fvf_);
        device->GetVertexDeclaration(&declaration_);
        device->GetVertexShader(&vertexShader_);
        device->GetPixelShader(&pixelShader_);
        device->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_);
        // With the render states left untouched by the sprite, only the texture, shaders, vertex
        // format and stream are kept.
        haveRenderStates_ = renderStates;
        if (!renderStates)
            return;
        ReadStates(kRenderStates, renderStates_, device, &IDirect3DDevice9::GetRenderState);
        for (const Setting& s : kStage0) {
            DWORD value = 0;
            if (SUCCEEDED(device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), &value)))
                stage0_.push_back(Setting{s.state, value});
        }
        for (const Setting& s : kStage1) {
            DWORD value = 0;
            if (SUCCEEDED(device->GetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), &value)))
                stage1_.push_back(Setting{s.state, value});
        }
        for (const Setting& s : kSampler0) {
            DWORD value = 0;
            if (SUCCEEDED(device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), &value)))
                sampler0_.push_back(Setting{s.state, value});
        }
        // ALPHABLENDENABLE is not in kRenderStates because SetSpriteStates sets it from the Begin
        // flags, so it is saved here separately.
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &alphaBlend_);
    }

    // Writes the captured state back, then calls Release, so each capture is restored once and its
    // references are dropped.
    void Apply(IDirect3DDevice9* device)
    {
        if (haveRenderStates_) {
            for (const Setting& s : renderStates_)
                device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend_);
            for (const Setting& s : stage0_)
                device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
            for (const Setting& s : stage1_)
                device->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
            for (const Setting& s : sampler0_)
                device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
        }
        device->SetTexture(0, texture_);
        device->SetVertexShader(vertexShader_);
        device->SetPixelShader(pixelShader_);
        // The FVF and the vertex declaration share one slot on the device. A nonzero FVF, or no
        // declaration, restores with SetFVF. A zero FVF with a declaration restores the
        // declaration.
        if (fvf_ != 0 || !declaration_)
            device->SetFVF(fvf_);
        else
            device->SetVertexDeclaration(declaration_);
        device->SetStreamSource(0, stream_, streamOffset_, streamStride_);
        Release();
    }

    void Release()
    {
        if (texture_)
            texture_->Release();
        if (declaration_)
            declaration_->Release();
        if (vertexShader_)
            vertexShader_->Release();
        if (pixelShader_)
            pixelShader_->Release();
        if (stream_)
            stream_->Release();
        texture_ = nullptr;
        declaration_ = nullptr;
        vertexShader_ = nullptr;
        pixelShader_ = nullptr;
        stream_ = nullptr;
        fvf_ = 0;
        renderStates_.clear();
        stage0_.clear();
        stage1_.clear();
        sampler0_.clear();
        haveRenderStates_ = false;
    }

    ~SavedState() { Release(); }

private:
    IDirect3DBaseTexture9* texture_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexShader9* vertexShader_ = nullptr;
    IDirect3DPixelShader9* pixelShader_ = nullptr;
    IDirect3DVertexBuffer9* stream_ = nullptr;
    UINT streamOffset_ = 0, streamStride_ = 0;
    DWORD fvf_ = 0, alphaBlend_ = FALSE;
    bool haveRenderStates_ = false;
    std::vector<Setting> renderStates_, stage0_, stage1_, sampler0_;
};

// Call order: Begin, any number of Draw calls that queue quads, optional Flush calls that draw the
// queue, then End, which flushes and restores the state. The sprite holds a reference to the
// device for its whole life.
class Sprite final : public vorn_d3dx9::Unknown<ID3DXSprite> {
public:
    explicit Sprite(IDirect3DDevice9* device) : device_(device)
    {
        device_->AddRef();
        D3DXMatrixIdentity(&transform_);
        D3DXMatrixIdentity(&world_);
        D3DXMatrixIdentity(&view_);
    }

    // Quads still queued at destruction, such as after a Begin with no End, give back their
    // texture references before the device reference goes.
    ~Sprite() override
    {
        Discard();
        device_->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAs(iid, IID_ID3DXSprite, object); }

    HRESULT GetDevice(LPDIRECT3DDEVICE9* device) override
    {
        if (!device)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::GetDevice", "no place for the device");
        // The caller receives its own reference and must release it.
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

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

    // The right- and left-handed forms store the same two matrices; handedness changes nothing
    // here.
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override
    {
        return SetWorldView(world, view);
    }

    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override
    {
        return SetWorldView(world, view);
    }

    // flags_ is stored before SetSpriteStates, which reads D3DXSPRITE_ALPHABLEND from it. The
    // capture runs before the sprite's states are set, so it records the caller's values.
    HRESULT Begin(DWORD flags) override
    {
        if (begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Begin", "already begun");
        flags_ = flags;
        bool modify = !(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
        // With D3DXSPRITE_DONOTSAVESTATE nothing is captured, and End leaves the device as the
        // sprite set it.
        if (!(flags & D3DXSPRITE_DONOTSAVESTATE))
            saved_.Capture(device_, modify);
        if (modify)
            SetSpriteStates();
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "outside Begin and End");
        if (!texture)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "no texture");
        D3DSURFACE_DESC desc;
        // The size of level 0 scales the texture coordinates below, and a zero width or height
        // would divide by zero there.
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "texture without a first level");
        RECT source = sourceRect ? *sourceRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};

        // The corner is the position minus the centre: position (100, 50) with centre (16, 16)
        // puts the top-left corner at (84, 34).
        float left = position ? position->x : 0.0f, top = position ? position->y : 0.0f;
        float z = position ? position->z : 0.0f;
        if (center) {
            left -= center->x;
            top -= center->y;
            z -= center->z;
        }
        // One texel maps to one unit before the transform. A rectangle starting at x 32 on a
        // 128-wide texture gives u0 = 0.25.
        float width = float(source.right - source.left), height = float(source.bottom - source.top);
        float u0 = float(source.left) / desc.Width, u1 = float(source.right) / desc.Width;
        float v0 = float(source.top) / desc.Height, v1 = float(source.bottom) / desc.Height;

        Quad quad;
        quad.texture = texture;
        // Corners run clockwise from the top-left; Flush depends on this order when it splits each
        // quad into triangles.
        const float cornerX[4] = {left, left + width, left + width, left};
        const float cornerY[4] = {top, top, top + height, top + height};
        const float cornerU[4] = {u0, u1, u1, u0};
        const float cornerV[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            D3DXVECTOR3 corner(cornerX[k], cornerY[k], z), screen;
            // D3DXVec3TransformCoord divides by w, and the transformed z becomes the vertex depth.
            D3DXVec3TransformCoord(&screen, &corner, &transform_);
            // Direct3D 9 puts pixel centres on integers: shifting by half a
            // pixel lays texel centres on pixel centres.
            quad.corners[k] = SpriteVertex{screen.x - 0.5f, screen.y - 0.5f, screen.z, 1.0f, colour,
                                           cornerU[k], cornerV[k]};
        }
        // A failed push_back returns before the AddRef below, so a refused quad takes no texture
        // reference.
        try {
            queue_.push_back(quad);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Each queued quad holds one texture reference unless D3DXSPRITE_DO_NOT_ADDREF_TEXTURE is
        // set. Discard tests the same flag, and flags_ changes only in Begin, when the queue is
        // empty, so the AddRef and Release calls stay paired.
        if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
            texture->AddRef();
        return D3D_OK;
    }

    HRESULT Flush() override
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Flush", "outside Begin and End");
        HRESULT result = D3D_OK;
        if (!queue_.empty()) {
            // Shaders are cleared and the pre-transformed format is set for every flush. Only
            // End's Apply puts back what they replaced, and only when state was saved.
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            device_->SetFVF(kSpriteFVF);
            std::vector<SpriteVertex> vertices;
            size_t start = 0;
            while (start < queue_.size()) {
                // One draw per run of rectangles on the same texture, in order.
                size_t end = start;
                vertices.clear();
                // Only neighbouring quads that share a texture pointer are batched, so the order
                // of drawing is kept. Textures A, B, A give three draws.
                while (end < queue_.size() && queue_[end].texture == queue_[start].texture) {
                    const SpriteVertex* c = queue_[end].corners;
                    // Each quad becomes the triangles 0-1-2 and 0-2-3. Culling is off in
                    // kRenderStates, so the winding does not matter.
                    const SpriteVertex triangles[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
                    vertices.insert(vertices.end(), triangles, triangles + 6);
                    ++end;
                }
                device_->SetTexture(0, queue_[start].texture);
                // Three quads in a run give 18 vertices, and so 6 triangles.
                HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(),
                                                      sizeof(SpriteVertex));
                // A failed run does not stop the later runs; the last failure is the one returned.
                if (FAILED(hr))
                    result = hr;
                start = end;
            }
        }
        // The queue is emptied, and its references released, whether or not the draws succeeded.
        Discard();
        return result;
    }

    HRESULT End() override
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::End", "not begun");
        // The queue is drawn while the sprite's states are still set. begun_ is cleared even when
        // Flush fails, so Begin can be called again.
        HRESULT hr = Flush();
        if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE))
            saved_.Apply(device_);
        begun_ = false;
        return hr;
    }

    // The shown sprite creates no device resources of its own, so it has nothing to free or
    // rebuild around a reset.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    struct Quad {
        // Whether this pointer holds a reference depends on D3DXSPRITE_DO_NOT_ADDREF_TEXTURE.
        IDirect3DTexture9* texture;
        SpriteVertex corners[4]; // top-left, top-right, bottom-right, bottom-left
    };

    HRESULT SetWorldView(const D3DXMATRIX* world, const D3DXMATRIX* view)
    {
        // Kept for object-space sprites, which this sprite draws in screen space.
        if (world)
            world_ = *world;
        if (view)
            view_ = *view;
        return D3D_OK;
    }

    // Alpha blending is on only when Begin was given D3DXSPRITE_ALPHABLEND; the other states come
    // from the fixed lists.
    void SetSpriteStates()
    {
        for (const Setting& s : kRenderStates)
            device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, (flags_ & D3DXSPRITE_ALPHABLEND) ? TRUE : FALSE);
        for (const Setting& s : kStage0)
            device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
        for (const Setting& s : kStage1)
            device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
        for (const Setting& s : kSampler0)
            device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
    }

    void Discard()
    {
        // Tests the same flag as Draw, so each AddRef made there is matched by exactly one
        // Release.
        if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
            for (Quad& q : queue_)
                q.texture->Release();
        queue_.clear();
    }

    IDirect3DDevice9* device_;
    D3DXMATRIX transform_, world_, view_;
    DWORD flags_ = 0;
    bool begun_ = false;
    std::vector<Quad> queue_;
    SavedState saved_;
};

} // namespace

// *sprite is cleared once it is known to be writable, so every later refusal leaves it null.
HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite)
{
    if (!sprite)
        return Refuse(D3DERR_INVALIDCALL, "D3DXCreateSprite", "no place for the sprite");
    *sprite = nullptr;
    if (!device)
        return Refuse(D3DERR_INVALIDCALL, "D3DXCreateSprite", "no device");
    if (Vorn::Platform::IsFailing("D3DXCreateSprite"))
        return Refuse(E_OUTOFMEMORY, "D3DXCreateSprite", "made to fail by the test switch");
    *sprite = new (std::nothrow) Sprite(device);
    return *sprite ? D3D_OK : E_OUTOFMEMORY;
}
