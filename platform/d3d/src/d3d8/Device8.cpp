// IDirect3DDevice8: forwards to the core device, translating what Direct3D 8
// does differently (stage states for sampling, FVF through SetVertexShader,
// the base vertex with the indices, CopyRects and image surfaces).
#include "Device8.h"

#include "Debug.h"
#include "../Device9.h"
#include "../Shader9.h"
#include "../Formats.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn_d3d {

namespace {

// Direct3D 8 stage states that became sampler states; 0 for the others.
D3DSAMPLERSTATETYPE SamplerOf(DWORD type) {
    switch (type) {
    case 13: return D3DSAMP_ADDRESSU;
    case 14: return D3DSAMP_ADDRESSV;
    case 15: return D3DSAMP_BORDERCOLOR;
    case 16: return D3DSAMP_MAGFILTER;
    case 17: return D3DSAMP_MINFILTER;
    case 18: return D3DSAMP_MIPFILTER;
    case 19: return D3DSAMP_MIPMAPLODBIAS;
    case 20: return D3DSAMP_MAXMIPLEVEL;
    case 21: return D3DSAMP_MAXANISOTROPY;
    case 25: return D3DSAMP_ADDRESSW;
    default: return static_cast<D3DSAMPLERSTATETYPE>(0);
    }
}

// Render states of Direct3D 8 that the core does not have.
bool Only8(DWORD state) {
    return state == 10 || state == 30 || state == 40 || state == 47 || state == 153 || state == 164;
}

} // namespace

Device8::Device8(Direct3D8* d3d, IDirect3DDevice9* core) : d3d_(d3d), core_(core) { d3d_->AddRef(); }

Device8::~Device8() {
    for (auto& entry : stateBlocks_) entry.second->Release();
    for (auto& entry : vertexShaders_) entry.second->Release();
    for (auto& entry : pixelShaders_) entry.second->Release();
    // Faces the application still holds keep their core objects, without a device.
    for (auto& entry : faces_) {
        IUnknown* face = entry.second;
        if (auto* s = dynamic_cast<Surface8*>(face)) s->Orphan();
        else if (auto* t = dynamic_cast<Texture8*>(face)) t->Orphan();
        else if (auto* v = dynamic_cast<VertexBuffer8*>(face)) v->Orphan();
        else if (auto* i = dynamic_cast<IndexBuffer8*>(face)) i->Orphan();
    }
    core_->Release();
    d3d_->Release();
}

HRESULT Device8::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice8) {
        *out = static_cast<IDirect3DDevice8*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Device8::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Device8::TestCooperativeLevel() { return core_->TestCooperativeLevel(); }
UINT Device8::GetAvailableTextureMem() { return core_->GetAvailableTextureMem(); }
HRESULT Device8::ResourceManagerDiscardBytes(DWORD) { return core_->EvictManagedResources(); }

HRESULT Device8::GetDirect3D(IDirect3D8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetDirect3D", "null");
    *out = d3d_;
    d3d_->AddRef();
    return D3D_OK;
}

HRESULT Device8::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return Refuse(D3DERR_INVALIDCALL, "GetDeviceCaps", "null");
    D3DCAPS9 d9 = {};
    HRESULT hr = core_->GetDeviceCaps(&d9);
    if (SUCCEEDED(hr)) CapsFrom9(d9, *caps);
    return hr;
}

HRESULT Device8::GetDisplayMode(D3DDISPLAYMODE* mode) { return core_->GetDisplayMode(0, mode); }
HRESULT Device8::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) { return core_->GetCreationParameters(p); }
HRESULT Device8::SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) {
    return core_->SetCursorProperties(x, y, CoreOf(bitmap));
}
void Device8::SetCursorPosition(int x, int y, DWORD flags) { core_->SetCursorPosition(x, y, flags); }
BOOL Device8::ShowCursor(BOOL show) { return core_->ShowCursor(show); }

HRESULT Device8::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS8*, IDirect3DSwapChain8** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateAdditionalSwapChain", "one swap chain per Direct3D 8 device");
}

HRESULT Device8::Reset(D3DPRESENT_PARAMETERS8* pp) {
    if (!pp) return Refuse(D3DERR_INVALIDCALL, "Reset", "null");
    D3DPRESENT_PARAMETERS d9 = {};
    d9.BackBufferWidth = pp->BackBufferWidth;
    d9.BackBufferHeight = pp->BackBufferHeight;
    d9.BackBufferFormat = pp->BackBufferFormat;
    d9.BackBufferCount = pp->BackBufferCount;
    d9.MultiSampleType = pp->MultiSampleType;
    d9.SwapEffect = pp->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? D3DSWAPEFFECT_COPY : pp->SwapEffect;
    d9.hDeviceWindow = pp->hDeviceWindow;
    d9.Windowed = pp->Windowed;
    d9.EnableAutoDepthStencil = pp->EnableAutoDepthStencil;
    d9.AutoDepthStencilFormat = pp->AutoDepthStencilFormat;
    d9.Flags = pp->Flags;
    d9.FullScreen_RefreshRateInHz = pp->FullScreen_RefreshRateInHz;
    d9.PresentationInterval = pp->Windowed ? D3DPRESENT_INTERVAL_IMMEDIATE : pp->FullScreen_PresentationInterval;
    HRESULT hr = core_->Reset(&d9);
    if (SUCCEEDED(hr)) {
        pp->BackBufferWidth = d9.BackBufferWidth;
        pp->BackBufferHeight = d9.BackBufferHeight;
        pp->BackBufferFormat = d9.BackBufferFormat;
        pp->BackBufferCount = d9.BackBufferCount;
        baseVertex_ = 0;
    }
    return hr;
}

HRESULT Device8::Present(const RECT* src, const RECT* dst, HWND window, const RGNDATA* dirty) {
    return core_->Present(src, dst, window, dirty);
}

HRESULT Device8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetBackBuffer", "null");
    *out = nullptr;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = core_->GetBackBuffer(0, index, type, &surface);
    if (FAILED(hr)) return hr;
    *out = FaceOf(this, surface);
    surface->Release();
    return D3D_OK;
}

HRESULT Device8::GetRasterStatus(D3DRASTER_STATUS* status) { return core_->GetRasterStatus(0, status); }
void Device8::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) { core_->SetGammaRamp(0, flags, ramp); }
void Device8::GetGammaRamp(D3DGAMMARAMP* ramp) { core_->GetGammaRamp(0, ramp); }

HRESULT Device8::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "CreateTexture", "null");
    *out = nullptr;
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = core_->CreateTexture(w, h, levels, usage, format, pool, &texture, nullptr);
    if (FAILED(hr)) return hr;
    *out = FaceOf(this, texture);
    texture->Release();
    return D3D_OK;
}

HRESULT Device8::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture8** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateVolumeTexture", "no volume textures on the Direct3D 8 face");
}

HRESULT Device8::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture8** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateCubeTexture", "no cube textures on the Direct3D 8 face");
}

HRESULT Device8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "CreateVertexBuffer", "null");
    *out = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    HRESULT hr = core_->CreateVertexBuffer(length, usage, fvf, pool, &buffer, nullptr);
    if (FAILED(hr)) return hr;
    *out = FaceOf(this, buffer);
    buffer->Release();
    return D3D_OK;
}

HRESULT Device8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "CreateIndexBuffer", "null");
    *out = nullptr;
    IDirect3DIndexBuffer9* buffer = nullptr;
    HRESULT hr = core_->CreateIndexBuffer(length, usage, format, pool, &buffer, nullptr);
    if (FAILED(hr)) return hr;
    *out = FaceOf(this, buffer);
    buffer->Release();
    return D3D_OK;
}

namespace {

template <class Make>
HRESULT MakeSurface(IDirect3DDevice8* device, IDirect3DSurface8** out, const char* call, Make make) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null");
    *out = nullptr;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = make(&surface);
    if (FAILED(hr)) return hr;
    *out = FaceOf(device, surface);
    surface->Release();
    return D3D_OK;
}

} // namespace

HRESULT Device8::CreateRenderTarget(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, BOOL lockable,
                                    IDirect3DSurface8** out) {
    return MakeSurface(this, out, "CreateRenderTarget", [&](IDirect3DSurface9** s) {
        return core_->CreateRenderTarget(w, h, format, ms, 0, lockable, s, nullptr);
    });
}

HRESULT Device8::CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                           IDirect3DSurface8** out) {
    return MakeSurface(this, out, "CreateDepthStencilSurface", [&](IDirect3DSurface9** s) {
        return core_->CreateDepthStencilSurface(w, h, format, ms, 0, FALSE, s, nullptr);
    });
}

// Image surfaces are Direct3D 8's plain surfaces in system memory.
HRESULT Device8::CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** out) {
    return MakeSurface(this, out, "CreateImageSurface", [&](IDirect3DSurface9** s) {
        return core_->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, s, nullptr);
    });
}

namespace {

// Copies a rectangle between two lockable surfaces of one format.
HRESULT CopyLocked(IDirect3DSurface9* src, const RECT& from, IDirect3DSurface9* dst, POINT to, D3DFORMAT format) {
    const FormatInfo* info = GetFormatInfo(format);
    if (!info || info->blockCompressed) return Refuse(D3DERR_INVALIDCALL, "CopyRects", "format not copied by rows");
    RECT target = {to.x, to.y, to.x + (from.right - from.left), to.y + (from.bottom - from.top)};
    D3DLOCKED_RECT in = {}, out = {};
    HRESULT hr = src->LockRect(&in, &from, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    hr = dst->LockRect(&out, &target, 0);
    if (FAILED(hr)) {
        src->UnlockRect();
        return hr;
    }
    UINT row = info->bytesPerPixel * UINT(from.right - from.left);
    for (LONG y = 0; y < from.bottom - from.top; ++y)
        std::memcpy(static_cast<BYTE*>(out.pBits) + y * out.Pitch, static_cast<const BYTE*>(in.pBits) + y * in.Pitch,
                    row);
    dst->UnlockRect();
    src->UnlockRect();
    return D3D_OK;
}

} // namespace

HRESULT Device8::CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* dest,
                           const POINT* points) {
    static const char* call = "CopyRects";
    IDirect3DSurface9* src = CoreOf(source);
    IDirect3DSurface9* dst = CoreOf(dest);
    if (!src || !dst) return Refuse(D3DERR_INVALIDCALL, call, "null surface");
    if (src == dst) return Refuse(D3DERR_INVALIDCALL, call, "source and destination are one surface");
    D3DSURFACE_DESC in = {}, out = {};
    src->GetDesc(&in);
    dst->GetDesc(&out);
    if (in.Format != out.Format) return Refuse(D3DERR_INVALIDCALL, call, "formats differ");

    // No rectangles: the whole source at the same place.
    std::vector<RECT> from;
    std::vector<POINT> to;
    if (!rects || count == 0) {
        from.push_back({0, 0, LONG(in.Width), LONG(in.Height)});
        to.push_back({0, 0});
    } else {
        for (UINT i = 0; i < count; ++i) {
            from.push_back(rects[i]);
            to.push_back(points ? points[i] : POINT{rects[i].left, rects[i].top});
        }
    }
    for (size_t i = 0; i < from.size(); ++i) {
        const RECT& r = from[i];
        LONG w = r.right - r.left, h = r.bottom - r.top;
        if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || UINT(r.right) > in.Width || UINT(r.bottom) > in.Height)
            return Refuse(D3DERR_INVALIDCALL, call, "source rectangle outside the surface");
        if (to[i].x < 0 || to[i].y < 0 || UINT(to[i].x + w) > out.Width || UINT(to[i].y + h) > out.Height)
            return Refuse(D3DERR_INVALIDCALL, call, "destination outside the surface");
    }

    const bool srcVideo = in.Pool == D3DPOOL_DEFAULT, dstVideo = out.Pool == D3DPOOL_DEFAULT;
    HRESULT hr = D3D_OK;
    if (dstVideo) {
        for (size_t i = 0; i < from.size() && SUCCEEDED(hr); ++i) {
            if (srcVideo) {
                RECT target = {to[i].x, to[i].y, to[i].x + from[i].right - from[i].left,
                               to[i].y + from[i].bottom - from[i].top};
                hr = core_->StretchRect(src, &from[i], dst, &target, D3DTEXF_NONE);
            } else {
                hr = core_->UpdateSurface(src, &from[i], dst, &to[i]);
            }
        }
        return hr;
    }
    // Into memory: a video surface is read back whole first.
    IDirect3DSurface9* readable = src;
    if (srcVideo) {
        hr = core_->CreateOffscreenPlainSurface(in.Width, in.Height, in.Format, D3DPOOL_SYSTEMMEM, &readable, nullptr);
        if (FAILED(hr)) return hr;
        hr = core_->GetRenderTargetData(src, readable);
        if (FAILED(hr)) {
            readable->Release();
            return hr;
        }
    }
    for (size_t i = 0; i < from.size() && SUCCEEDED(hr); ++i) hr = CopyLocked(readable, from[i], dst, to[i], in.Format);
    if (readable != src) readable->Release();
    return hr;
}

HRESULT Device8::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) {
    return core_->UpdateTexture(CoreOf(source), CoreOf(dest));
}

HRESULT Device8::GetFrontBuffer(IDirect3DSurface8* dest) {
    IDirect3DSurface9* dst = CoreOf(dest);
    if (!dst) return Refuse(D3DERR_INVALIDCALL, "GetFrontBuffer", "null surface");
    return core_->GetFrontBufferData(0, dst);
}

HRESULT Device8::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
    // A null target keeps the current one, as in Direct3D 8.
    if (target) {
        HRESULT hr = core_->SetRenderTarget(0, CoreOf(target));
        if (FAILED(hr)) return hr;
    }
    return core_->SetDepthStencilSurface(CoreOf(depth));
}

HRESULT Device8::GetRenderTarget(IDirect3DSurface8** out) {
    return MakeSurface(this, out, "GetRenderTarget", [&](IDirect3DSurface9** s) { return core_->GetRenderTarget(0, s); });
}

HRESULT Device8::GetDepthStencilSurface(IDirect3DSurface8** out) {
    return MakeSurface(this, out, "GetDepthStencilSurface",
                       [&](IDirect3DSurface9** s) { return core_->GetDepthStencilSurface(s); });
}

HRESULT Device8::BeginScene() { return core_->BeginScene(); }
HRESULT Device8::EndScene() { return core_->EndScene(); }
HRESULT Device8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    return core_->Clear(count, rects, flags, color, z, stencil);
}
HRESULT Device8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) { return core_->SetTransform(state, m); }
HRESULT Device8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) { return core_->GetTransform(state, m); }
HRESULT Device8::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
    return core_->MultiplyTransform(state, m);
}
HRESULT Device8::SetViewport(const D3DVIEWPORT8* v) { return core_->SetViewport(v); }
HRESULT Device8::GetViewport(D3DVIEWPORT8* v) { return core_->GetViewport(v); }
HRESULT Device8::SetMaterial(const D3DMATERIAL8* m) { return core_->SetMaterial(m); }
HRESULT Device8::GetMaterial(D3DMATERIAL8* m) { return core_->GetMaterial(m); }
HRESULT Device8::SetLight(DWORD i, const D3DLIGHT8* l) { return core_->SetLight(i, l); }
HRESULT Device8::GetLight(DWORD i, D3DLIGHT8* l) { return core_->GetLight(i, l); }
HRESULT Device8::LightEnable(DWORD i, BOOL on) { return core_->LightEnable(i, on); }
HRESULT Device8::GetLightEnable(DWORD i, BOOL* on) { return core_->GetLightEnable(i, on); }
HRESULT Device8::SetClipPlane(DWORD i, const float* p) { return core_->SetClipPlane(i, p); }
HRESULT Device8::GetClipPlane(DWORD i, float* p) { return core_->GetClipPlane(i, p); }

HRESULT Device8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (Only8(state)) {
        if (state == D3DRS_SOFTWAREVERTEXPROCESSING) {
            HRESULT hr = core_->SetSoftwareVertexProcessing(value);
            if (FAILED(hr)) return hr;
        }
        only8_[state] = value;
        return D3D_OK;
    }
    return core_->SetRenderState(state, value);
}

HRESULT Device8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (Only8(state)) {
        if (!value) return Refuse(D3DERR_INVALIDCALL, "GetRenderState", "null");
        *value = state == D3DRS_SOFTWAREVERTEXPROCESSING ? DWORD(core_->GetSoftwareVertexProcessing()) : only8_[state];
        return D3D_OK;
    }
    return core_->GetRenderState(state, value);
}

HRESULT Device8::BeginStateBlock() { return core_->BeginStateBlock(); }

HRESULT Device8::EndStateBlock(DWORD* token) {
    if (!token) return Refuse(D3DERR_INVALIDCALL, "EndStateBlock", "null");
    IDirect3DStateBlock9* block = nullptr;
    HRESULT hr = core_->EndStateBlock(&block);
    if (FAILED(hr)) return hr;
    *token = nextBlock_++;
    stateBlocks_[*token] = block;
    return D3D_OK;
}

HRESULT Device8::ApplyStateBlock(DWORD token) {
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(D3DERR_INVALIDCALL, "ApplyStateBlock", "unknown token %u", token);
    return it->second->Apply();
}

HRESULT Device8::CaptureStateBlock(DWORD token) {
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(D3DERR_INVALIDCALL, "CaptureStateBlock", "unknown token %u", token);
    return it->second->Capture();
}

HRESULT Device8::DeleteStateBlock(DWORD token) {
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(D3DERR_INVALIDCALL, "DeleteStateBlock", "unknown token %u", token);
    it->second->Release();
    stateBlocks_.erase(it);
    return D3D_OK;
}

HRESULT Device8::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
    if (!token) return Refuse(D3DERR_INVALIDCALL, "CreateStateBlock", "null");
    IDirect3DStateBlock9* block = nullptr;
    HRESULT hr = core_->CreateStateBlock(type, &block);
    if (FAILED(hr)) return hr;
    *token = nextBlock_++;
    stateBlocks_[*token] = block;
    return D3D_OK;
}

HRESULT Device8::SetClipStatus(const D3DCLIPSTATUS8* s) { return core_->SetClipStatus(s); }
HRESULT Device8::GetClipStatus(D3DCLIPSTATUS8* s) { return core_->GetClipStatus(s); }

HRESULT Device8::GetTexture(DWORD stage, IDirect3DBaseTexture8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetTexture", "null");
    *out = nullptr;
    IDirect3DBaseTexture9* texture = nullptr;
    HRESULT hr = core_->GetTexture(stage, &texture);
    if (FAILED(hr) || !texture) return hr;
    IDirect3DTexture9* plain = nullptr;
    if (SUCCEEDED(texture->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(&plain)))) {
        *out = FaceOf(this, plain);
        plain->Release();
    }
    texture->Release();
    return D3D_OK;
}

HRESULT Device8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    return core_->SetTexture(stage, CoreOf(texture));
}

HRESULT Device8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (D3DSAMPLERSTATETYPE sampler = SamplerOf(type)) return core_->GetSamplerState(stage, sampler, value);
    return core_->GetTextureStageState(stage, type, value);
}

HRESULT Device8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (D3DSAMPLERSTATETYPE sampler = SamplerOf(type)) return core_->SetSamplerState(stage, sampler, value);
    return core_->SetTextureStageState(stage, type, value);
}

HRESULT Device8::ValidateDevice(DWORD* passes) { return core_->ValidateDevice(passes); }
HRESULT Device8::GetInfo(DWORD, void*, DWORD) {
    return Refuse(E_FAIL, "GetInfo", "no device information is kept");
}
HRESULT Device8::SetPaletteEntries(UINT n, const PALETTEENTRY* e) { return core_->SetPaletteEntries(n, e); }
HRESULT Device8::GetPaletteEntries(UINT n, PALETTEENTRY* e) { return core_->GetPaletteEntries(n, e); }
HRESULT Device8::SetCurrentTexturePalette(UINT n) { return core_->SetCurrentTexturePalette(n); }
HRESULT Device8::GetCurrentTexturePalette(UINT* n) { return core_->GetCurrentTexturePalette(n); }

HRESULT Device8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    return core_->DrawPrimitive(type, start, count);
}

HRESULT Device8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT startIndex,
                                      UINT count) {
    // The base vertex came with SetIndices.
    return core_->DrawIndexedPrimitive(type, INT(baseVertex_), minIndex, vertices, startIndex, count);
}

HRESULT Device8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    return core_->DrawPrimitiveUP(type, count, data, stride);
}

HRESULT Device8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                        const void* indices, D3DFORMAT format, const void* data, UINT stride) {
    return core_->DrawIndexedPrimitiveUP(type, minIndex, vertices, count, indices, format, data, stride);
}

HRESULT Device8::ProcessVertices(UINT src, UINT dst, UINT count, IDirect3DVertexBuffer8* buffer, DWORD flags) {
    return core_->ProcessVertices(src, dst, count, CoreOf(buffer), nullptr, flags);
}

namespace {

// A declaration read: the FVF it describes, the element of each register,
// the constants it loads. The elements must come in an FVF's order and types
// (this face draws FVF vertices on one stream).
bool ReadDeclaration(const DWORD* d, Device8ShaderDeclaration& out, std::string& why) {
    constexpr size_t kMaxTokens = 4096;
    enum Next { kPosition, kNormal, kPointSize, kDiffuse, kSpecular, kTexture } next = kPosition;
    bool stream = false;
    int textures = 0;
    char text[128];
    for (size_t i = 0;; ++i) {
        if (i >= kMaxTokens) {
            why = "no end token";
            return false;
        }
        const DWORD t = d[i];
        out.tokens.push_back(t);
        if (t == D3DVSD_END()) break;
        const DWORD type = (t & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT;
        if (type == D3DVSD_TOKEN_NOP) {
            continue;
        } else if (type == D3DVSD_TOKEN_STREAM) {
            if (t & D3DVSD_STREAMTESSMASK) { why = "tessellator streams"; return false; }
            if ((t & D3DVSD_STREAMNUMBERMASK) != 0 || stream) { why = "a stream other than stream 0"; return false; }
            stream = true;
        } else if (type == D3DVSD_TOKEN_STREAMDATA) {
            if (!stream) { why = "an element before its stream"; return false; }
            if (t & D3DVSD_DATALOADTYPEMASK) { why = "skipped bytes (an FVF has no gaps)"; return false; }
            const DWORD reg = t & D3DVSD_VERTEXREGMASK, data = (t & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
            if (reg >= 16) { why = "a register past v15"; return false; }
            if (out.inputs[reg].usage != 0xFF) { why = "a register twice"; return false; }
            vorn_d3d::shader::InputBinding& b = out.inputs[reg];
            if (next == kPosition) {
                if (data != D3DVSDT_FLOAT3 && data != D3DVSDT_FLOAT4) { why = "a position that is not float3 or float4"; return false; }
                out.fvf |= data == D3DVSDT_FLOAT3 ? D3DFVF_XYZ : D3DFVF_XYZW;
                b.usage = D3DDECLUSAGE_POSITION;
                next = kNormal;
            } else if (next <= kNormal && data == D3DVSDT_FLOAT3) {
                out.fvf |= D3DFVF_NORMAL;
                b.usage = D3DDECLUSAGE_NORMAL;
                next = kPointSize;
            } else if (next <= kPointSize && data == D3DVSDT_FLOAT1 && reg == D3DVSDE_PSIZE) {
                out.fvf |= D3DFVF_PSIZE;
                b.usage = D3DDECLUSAGE_PSIZE;
                next = kDiffuse;
            } else if (next <= kSpecular && data == D3DVSDT_D3DCOLOR) {
                const bool diffuse = next <= kDiffuse;
                out.fvf |= diffuse ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
                b.usage = D3DDECLUSAGE_COLOR;
                b.index = diffuse ? 0 : 1;
                next = diffuse ? kSpecular : kTexture;
            } else if (data <= D3DVSDT_FLOAT4 && textures < 8) {
                static const DWORD sizes[4] = {3, 0, 1, 2};  // D3DFVF_TEXTUREFORMAT1..4
                out.fvf |= sizes[data] << (16 + 2 * textures);
                b.usage = D3DDECLUSAGE_TEXCOORD;
                b.index = static_cast<BYTE>(textures++);
                next = kTexture;
            } else {
                std::snprintf(text, sizeof text, "element type %u in v%u, where an FVF has none", data, reg);
                why = text;
                return false;
            }
        } else if (type == D3DVSD_TOKEN_CONSTMEM) {
            const DWORD count = (t & D3DVSD_CONSTCOUNTMASK) >> D3DVSD_CONSTCOUNTSHIFT;
            const DWORD address = t & D3DVSD_CONSTADDRESSMASK;
            std::vector<float> values(count * 4);
            for (DWORD k = 0; k < count * 4; ++k) {
                if (++i >= kMaxTokens) { why = "no end token"; return false; }
                out.tokens.push_back(d[i]);
                std::memcpy(&values[k], &d[i], 4);
            }
            out.constants.emplace_back(address, std::move(values));
        } else {
            std::snprintf(text, sizeof text, "declaration token %#x", t);
            why = text;
            return false;
        }
    }
    if (next == kPosition) {
        why = "no position";
        return false;
    }
    out.fvf |= static_cast<DWORD>(textures) << D3DFVF_TEXCOUNT_SHIFT;
    return true;
}

} // namespace

HRESULT Device8::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
    const char* call = "CreateVertexShader";
    if (!handle) return Refuse(D3DERR_INVALIDCALL, call, "null handle");
    *handle = 0;
    if (!declaration) return Refuse(D3DERR_INVALIDCALL, call, "null declaration");
    Device8ShaderDeclaration decl;
    std::string why;
    if (!ReadDeclaration(declaration, decl, why)) return Refuse(D3DERR_INVALIDCALL, call, "declaration: %s", why.c_str());
    IDirect3DVertexShader9* shader = nullptr;
    VertexShaderInfo info;
    if (function) {
        auto* core = dynamic_cast<Device9*>(core_);
        if (!core) return Refuse(D3DERR_INVALIDCALL, call, "no device core");
        IUnknown* made = nullptr;
        HRESULT hr = core->CreateShaderFromTokens(call, true, function, decl.inputs, &made);
        if (FAILED(hr)) return hr;
        shader = static_cast<VertexShader9*>(made);
        UINT size = 0;
        shader->GetFunction(nullptr, &size);
        info.function.resize(size / 4);
        shader->GetFunction(info.function.data(), &size);
        if (info.function.size() && D3DSHADER_VERSION_MAJOR(info.function[0]) > 1) {
            shader->Release();
            return Refuse(D3DERR_INVALIDCALL, call, "vertex shader version %u.%u in Direct3D 8",
                          D3DSHADER_VERSION_MAJOR(info.function[0]), D3DSHADER_VERSION_MINOR(info.function[0]));
        }
    }
    info.fvf = decl.fvf;
    info.declaration = std::move(decl.tokens);
    info.constants = std::move(decl.constants);
    *handle = AdoptVertexShader(shader);
    vertexInfo_[*handle] = std::move(info);
    return D3D_OK;
}

DWORD Device8::AdoptVertexShader(IDirect3DVertexShader9* shader) {
    DWORD handle = (nextShader_++ << 1) | 1;
    vertexShaders_[handle] = shader;
    return handle;
}

DWORD Device8::AdoptPixelShader(IDirect3DPixelShader9* shader) {
    DWORD handle = (nextShader_++ << 1) | 1;
    pixelShaders_[handle] = shader;
    return handle;
}

HRESULT Device8::SetVertexShader(DWORD handle) {
    HRESULT hr;
    if (handle & 1) {
        auto it = vertexShaders_.find(handle);
        if (it == vertexShaders_.end()) return Refuse(D3DERR_INVALIDCALL, "SetVertexShader", "unknown handle %#x", handle);
        hr = core_->SetVertexShader(it->second);
        auto info = vertexInfo_.find(handle);
        if (SUCCEEDED(hr) && info != vertexInfo_.end()) {
            if (info->second.fvf) hr = core_->SetFVF(info->second.fvf);
            for (const auto& c : info->second.constants)
                if (SUCCEEDED(hr))
                    hr = core_->SetVertexShaderConstantF(c.first, c.second.data(), static_cast<UINT>(c.second.size() / 4));
        }
    } else {
        // An FVF code selects the fixed-function pipeline; 0 unbinds everything.
        hr = core_->SetVertexShader(nullptr);
        if (SUCCEEDED(hr)) hr = core_->SetFVF(handle);
    }
    if (SUCCEEDED(hr)) vertexShader_ = handle;
    return hr;
}

HRESULT Device8::GetVertexShader(DWORD* handle) {
    if (!handle) return Refuse(D3DERR_INVALIDCALL, "GetVertexShader", "null");
    *handle = vertexShader_;
    return D3D_OK;
}

HRESULT Device8::DeleteVertexShader(DWORD handle) {
    auto it = vertexShaders_.find(handle);
    if (it == vertexShaders_.end()) return Refuse(D3DERR_INVALIDCALL, "DeleteVertexShader", "unknown handle %#x", handle);
    if (vertexShader_ == handle) SetVertexShader(0);
    if (it->second) it->second->Release();
    vertexShaders_.erase(it);
    vertexInfo_.erase(handle);
    return D3D_OK;
}

HRESULT Device8::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
    return core_->SetVertexShaderConstantF(reg, static_cast<const float*>(data), count);
}
HRESULT Device8::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
    return core_->GetVertexShaderConstantF(reg, static_cast<float*>(data), count);
}
namespace {

// Tokens into a caller's buffer, Direct3D 8's way: a null buffer asks the size.
HRESULT CopyTokens(const char* call, const std::vector<DWORD>& tokens, void* data, DWORD* size) {
    if (!size) return Refuse(D3DERR_INVALIDCALL, call, "null size");
    const DWORD need = static_cast<DWORD>(tokens.size() * sizeof(DWORD));
    if (data) {
        if (*size < need) {
            const DWORD given = *size;
            *size = need;
            return Refuse(D3DERR_MOREDATA, call, "buffer of %u bytes, %u needed", given, need);
        }
        std::memcpy(data, tokens.data(), need);
    }
    *size = need;
    return D3D_OK;
}

} // namespace

HRESULT Device8::GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) {
    auto it = vertexInfo_.find(handle);
    if (it == vertexInfo_.end())
        return Refuse(D3DERR_INVALIDCALL, "GetVertexShaderDeclaration", "handle %#x has no declaration", handle);
    return CopyTokens("GetVertexShaderDeclaration", it->second.declaration, data, size);
}
HRESULT Device8::GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) {
    auto it = vertexInfo_.find(handle);
    if (it == vertexInfo_.end())
        return Refuse(D3DERR_INVALIDCALL, "GetVertexShaderFunction", "handle %#x has no bytecode", handle);
    return CopyTokens("GetVertexShaderFunction", it->second.function, data, size);
}

HRESULT Device8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    return core_->SetStreamSource(stream, CoreOf(buffer), 0, stride);
}

HRESULT Device8::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** out, UINT* stride) {
    if (!out || !stride) return Refuse(D3DERR_INVALIDCALL, "GetStreamSource", "null");
    *out = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    HRESULT hr = core_->GetStreamSource(stream, &buffer, &offset, stride);
    if (FAILED(hr) || !buffer) return hr;
    *out = FaceOf(this, buffer);
    buffer->Release();
    return D3D_OK;
}

HRESULT Device8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) {
    HRESULT hr = core_->SetIndices(CoreOf(buffer));
    if (SUCCEEDED(hr)) baseVertex_ = baseVertex;
    return hr;
}

HRESULT Device8::GetIndices(IDirect3DIndexBuffer8** out, UINT* baseVertex) {
    if (!out || !baseVertex) return Refuse(D3DERR_INVALIDCALL, "GetIndices", "null");
    *out = nullptr;
    *baseVertex = baseVertex_;
    IDirect3DIndexBuffer9* buffer = nullptr;
    HRESULT hr = core_->GetIndices(&buffer);
    if (FAILED(hr) || !buffer) return hr;
    *out = FaceOf(this, buffer);
    buffer->Release();
    return D3D_OK;
}

HRESULT Device8::CreatePixelShader(const DWORD* function, DWORD* handle) {
    const char* call = "CreatePixelShader";
    if (!handle) return Refuse(D3DERR_INVALIDCALL, call, "null handle");
    *handle = 0;
    if (function && (function[0] & 0xFFFF0000u) == 0xFFFF0000u && D3DSHADER_VERSION_MAJOR(function[0]) > 1)
        return Refuse(D3DERR_INVALIDCALL, call, "pixel shader version %u.%u in Direct3D 8",
                      D3DSHADER_VERSION_MAJOR(function[0]), D3DSHADER_VERSION_MINOR(function[0]));
    IDirect3DPixelShader9* shader = nullptr;
    HRESULT hr = core_->CreatePixelShader(function, &shader);
    if (FAILED(hr)) return hr;
    *handle = AdoptPixelShader(shader);
    return D3D_OK;
}

HRESULT Device8::SetPixelShader(DWORD handle) {
    IDirect3DPixelShader9* shader = nullptr;
    if (handle) {
        auto it = pixelShaders_.find(handle);
        if (it == pixelShaders_.end()) return Refuse(D3DERR_INVALIDCALL, "SetPixelShader", "unknown handle %#x", handle);
        shader = it->second;
    }
    HRESULT hr = core_->SetPixelShader(shader);
    if (SUCCEEDED(hr)) pixelShader_ = handle;
    return hr;
}

HRESULT Device8::GetPixelShader(DWORD* handle) {
    if (!handle) return Refuse(D3DERR_INVALIDCALL, "GetPixelShader", "null");
    *handle = pixelShader_;
    return D3D_OK;
}

HRESULT Device8::DeletePixelShader(DWORD handle) {
    auto it = pixelShaders_.find(handle);
    if (it == pixelShaders_.end()) return Refuse(D3DERR_INVALIDCALL, "DeletePixelShader", "unknown handle %#x", handle);
    if (pixelShader_ == handle) SetPixelShader(0);
    it->second->Release();
    pixelShaders_.erase(it);
    return D3D_OK;
}

HRESULT Device8::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
    if (reg > 8 || count > 8 - reg)  // ps_1_x has c0..c7
        return Refuse(D3DERR_INVALIDCALL, "SetPixelShaderConstant", "registers %u..%u past c7", reg, reg + count - 1);
    return core_->SetPixelShaderConstantF(reg, static_cast<const float*>(data), count);
}
HRESULT Device8::GetPixelShaderConstant(DWORD reg, void* data, DWORD count) {
    return core_->GetPixelShaderConstantF(reg, static_cast<float*>(data), count);
}
HRESULT Device8::GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) {
    auto it = pixelShaders_.find(handle);
    if (it == pixelShaders_.end()) return Refuse(D3DERR_INVALIDCALL, "GetPixelShaderFunction", "unknown handle %#x", handle);
    UINT bytes = 0;
    it->second->GetFunction(nullptr, &bytes);
    std::vector<DWORD> tokens((bytes + 3) / 4);
    it->second->GetFunction(tokens.data(), &bytes);
    return CopyTokens("GetPixelShaderFunction", tokens, data, size);
}

HRESULT Device8::DrawRectPatch(UINT h, const float* segs, const D3DRECTPATCH_INFO* info) {
    return core_->DrawRectPatch(h, segs, info);
}
HRESULT Device8::DrawTriPatch(UINT h, const float* segs, const D3DTRIPATCH_INFO* info) {
    return core_->DrawTriPatch(h, segs, info);
}
HRESULT Device8::DeletePatch(UINT h) { return core_->DeletePatch(h); }

} // namespace vorn_d3d
