// The sprite's work on either face: rectangles queued by Draw, drawn as
// pre-transformed triangles by Flush, with the device state saved by Begin
// and put back by End. Included after a face's traits (D3DXFace9.h or
// D3DXFace8.h); each face's sprite interface is a thin layer over it.
#pragma once
#include <Vorn/Platform.h>

#include "Debug.h"
#include "SpriteSetting.h"

#include <new>
#include <vector>

namespace vorn_d3dx {

using vorn_d3d::Refuse;

struct SpriteVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kSpriteFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// What the sprite draws with unless told to keep the device's own states,
// beside each face's own (Face::kSpriteStates) and the blending Begin asks for.
constexpr SpriteSetting kSpriteStates[] = {
    {Place::Render, D3DRS_ALPHATESTENABLE, TRUE},     {Place::Render, D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {Place::Render, D3DRS_ALPHAREF, 0},               {Place::Render, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {Place::Render, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {Place::Render, D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {Place::Render, D3DRS_CULLMODE, D3DCULL_NONE},    {Place::Render, D3DRS_ZENABLE, D3DZB_FALSE},
    {Place::Render, D3DRS_LIGHTING, FALSE},           {Place::Render, D3DRS_FOGENABLE, FALSE},
    {Place::Render, D3DRS_FILLMODE, D3DFILL_SOLID},   {Place::Render, D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {Place::Render, D3DRS_STENCILENABLE, FALSE},      {Place::Render, D3DRS_CLIPPING, TRUE},
    {Place::Render, D3DRS_CLIPPLANEENABLE, 0},        {Place::Render, D3DRS_SPECULARENABLE, FALSE},
    {Place::Render, D3DRS_VERTEXBLEND, D3DVBF_DISABLE}, {Place::Render, D3DRS_COLORWRITEENABLE, 0xF},
    {Place::Stage0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {Place::Stage0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {Place::Stage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {Place::Stage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {Place::Stage0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {Place::Stage0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {Place::Stage0, D3DTSS_TEXCOORDINDEX, 0},         {Place::Stage0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {Place::Stage1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {Place::Stage1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// How Begin was asked to work: D3DX 9 says it with flags, D3DX 8's sprite
// always does everything.
struct SpriteMode {
    bool saveState = true;
    bool setStates = true;
    bool blend = true;
    bool holdTextures = true; // a reference on each queued texture until it is drawn
};

template <class Face>
HRESULT GetSetting(typename Face::Device* device, const SpriteSetting& s, DWORD* value)
{
    switch (s.place) {
    case Place::Render: return device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), value);
    case Place::Sampler0: return Face::GetSampling(device, 0, s.state, value);
    default:
        return device->GetTextureStageState(s.place == Place::Stage1 ? 1 : 0,
                                            static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), value);
    }
}

template <class Face>
void Set(typename Face::Device* device, const SpriteSetting& s)
{
    switch (s.place) {
    case Place::Render: device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value); break;
    case Place::Sampler0: Face::SetSampling(device, 0, s.state, s.value); break;
    default:
        device->SetTextureStageState(s.place == Place::Stage1 ? 1 : 0,
                                     static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
    }
}

// Every state the sprite sets, blending last.
template <class Face, class Visit>
void ForEachSpriteSetting(bool blend, Visit visit)
{
    for (const SpriteSetting& s : kSpriteStates)
        visit(s);
    for (const SpriteSetting& s : Face::kSpriteStates)
        visit(s);
    visit(SpriteSetting{Place::Render, D3DRS_ALPHABLENDENABLE, DWORD(blend ? TRUE : FALSE)});
}

// The device state the sprite changes, read back so that End can put it back.
template <class Face>
class SavedState {
public:
    using Device = typename Face::Device;

    SavedState() = default;
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
    ~SavedState() { Release(); }

    void Capture(Device* device, bool settings)
    {
        Release();
        device->GetTexture(0, &texture_);
        shaders_.Capture(device);
        Face::GetStream(device, &stream_, &streamOffset_, &streamStride_);
        if (!settings)
            return;
        ForEachSpriteSetting<Face>(false, [&](const SpriteSetting& s) {
            DWORD value = 0;
            if (SUCCEEDED(GetSetting<Face>(device, s, &value)))
                settings_.push_back(SpriteSetting{s.place, s.state, value});
        });
    }

    void Apply(Device* device)
    {
        for (const SpriteSetting& s : settings_)
            Set<Face>(device, s);
        device->SetTexture(0, texture_);
        shaders_.Restore(device);
        Face::SetStream(device, stream_, streamOffset_, streamStride_);
        Release();
    }

    void Release()
    {
        if (texture_)
            texture_->Release();
        if (stream_)
            stream_->Release();
        texture_ = nullptr;
        stream_ = nullptr;
        shaders_.Release();
        settings_.clear();
    }

private:
    typename Face::BaseTexture* texture_ = nullptr;
    typename Face::Shaders shaders_;
    typename Face::VertexBuffer* stream_ = nullptr;
    UINT streamOffset_ = 0, streamStride_ = 0;
    std::vector<SpriteSetting> settings_;
};

template <class Face>
class SpriteCore {
public:
    using Device = typename Face::Device;
    using Texture = typename Face::Texture;

    explicit SpriteCore(Device* device) : device_(device) { device_->AddRef(); }
    SpriteCore(const SpriteCore&) = delete;
    SpriteCore& operator=(const SpriteCore&) = delete;

    ~SpriteCore()
    {
        Discard();
        device_->Release();
    }

    HRESULT GetDevice(Device** device)
    {
        if (!device)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::GetDevice", "no place for the device");
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT Begin(const SpriteMode& mode)
    {
        if (begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Begin", "already begun");
        mode_ = mode;
        if (mode.saveState)
            saved_.Capture(device_, mode.setStates);
        if (mode.setStates)
            ForEachSpriteSetting<Face>(mode.blend, [&](const SpriteSetting& s) { Set<Face>(device_, s); });
        begun_ = true;
        return D3D_OK;
    }

    // A rectangle of the source rectangle's size (the whole texture when null)
    // with its top-left texel at position minus centre, through the transform.
    HRESULT Draw(Texture* texture, const RECT* sourceRect, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                 D3DCOLOR colour, const D3DXMATRIX& transform)
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "outside Begin and End");
        if (!texture)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "no texture");
        typename Face::SurfaceDesc desc;
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Draw", "texture without a first level");
        RECT source = sourceRect ? *sourceRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};

        float left = position ? position->x : 0.0f, top = position ? position->y : 0.0f;
        float z = position ? position->z : 0.0f;
        if (center) {
            left -= center->x;
            top -= center->y;
            z -= center->z;
        }
        float width = float(source.right - source.left), height = float(source.bottom - source.top);
        float u0 = float(source.left) / desc.Width, u1 = float(source.right) / desc.Width;
        float v0 = float(source.top) / desc.Height, v1 = float(source.bottom) / desc.Height;

        Quad quad;
        quad.texture = texture;
        const float cornerX[4] = {left, left + width, left + width, left};
        const float cornerY[4] = {top, top, top + height, top + height};
        const float cornerU[4] = {u0, u1, u1, u0};
        const float cornerV[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            D3DXVECTOR3 corner(cornerX[k], cornerY[k], z), screen;
            D3DXVec3TransformCoord(&screen, &corner, &transform);
            // Direct3D puts pixel centres on integers: shifting by half a
            // pixel lays texel centres on pixel centres.
            quad.corners[k] = SpriteVertex{screen.x - 0.5f, screen.y - 0.5f, screen.z, 1.0f, colour,
                                           cornerU[k], cornerV[k]};
        }
        try {
            queue_.push_back(quad);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (mode_.holdTextures)
            texture->AddRef();
        return D3D_OK;
    }

    HRESULT Flush()
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::Flush", "outside Begin and End");
        HRESULT result = D3D_OK;
        if (!queue_.empty()) {
            Face::UseFixedFunction(device_, kSpriteFVF);
            std::vector<SpriteVertex> vertices;
            size_t start = 0;
            while (start < queue_.size()) {
                // One draw per run of rectangles on the same texture, in order.
                size_t end = start;
                vertices.clear();
                while (end < queue_.size() && queue_[end].texture == queue_[start].texture) {
                    const SpriteVertex* c = queue_[end].corners;
                    const SpriteVertex triangles[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
                    vertices.insert(vertices.end(), triangles, triangles + 6);
                    ++end;
                }
                device_->SetTexture(0, queue_[start].texture);
                HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(),
                                                      sizeof(SpriteVertex));
                if (FAILED(hr))
                    result = hr;
                start = end;
            }
        }
        Discard();
        return result;
    }

    HRESULT End()
    {
        if (!begun_)
            return Refuse(D3DERR_INVALIDCALL, "ID3DXSprite::End", "not begun");
        HRESULT hr = Flush();
        if (mode_.saveState)
            saved_.Apply(device_);
        begun_ = false;
        return hr;
    }

private:
    struct Quad {
        Texture* texture;
        SpriteVertex corners[4]; // top-left, top-right, bottom-right, bottom-left
    };

    void Discard()
    {
        if (mode_.holdTextures)
            for (Quad& q : queue_)
                q.texture->Release();
        queue_.clear();
    }

    Device* device_;
    SpriteMode mode_;
    bool begun_ = false;
    std::vector<Quad> queue_;
    SavedState<Face> saved_;
};

// D3DXCreateSprite on either face; Made is the face's sprite over SpriteCore.
template <class Made, class Device, class Interface>
HRESULT CreateSprite(Device* device, Interface** sprite)
{
    if (!sprite)
        return Refuse(D3DERR_INVALIDCALL, "D3DXCreateSprite", "no place for the sprite");
    *sprite = nullptr;
    if (!device)
        return Refuse(D3DERR_INVALIDCALL, "D3DXCreateSprite", "no device");
    if (Vorn::Platform::IsFailing("D3DXCreateSprite"))
        return Refuse(E_OUTOFMEMORY, "D3DXCreateSprite", "made to fail by the test switch");
    *sprite = new (std::nothrow) Made(device);
    return *sprite ? D3D_OK : E_OUTOFMEMORY;
}

} // namespace vorn_d3dx
