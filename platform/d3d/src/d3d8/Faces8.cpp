// The Direct3D 8 resources: surfaces, textures and buffers over core objects.
#include "Device8.h"

#include "Debug.h"
#include "../Formats.h"

#include <type_traits>

namespace vorn_d3d {

template <class I8, class I9>
Face8<I8, I9>::Face8(Device8* device, I9* core) : device_(device), core_(core) {
    core_->AddRef();
    device_->Register(core_, this);
}

template <class I8, class I9>
Face8<I8, I9>::~Face8() {
    if (device_) device_->Unregister(core_);
    core_->Release();
}

template <class I8, class I9>
HRESULT Face8<I8, I9>::GetDevice(IDirect3DDevice8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetDevice", "null");
    *out = device_;
    if (!device_) return Refuse(D3DERR_INVALIDCALL, "GetDevice", "the device is gone");
    device_->AddRef();
    return D3D_OK;
}

template class Face8<IDirect3DSurface8, IDirect3DSurface9>;
template class Face8<IDirect3DTexture8, IDirect3DTexture9>;
template class Face8<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9>;
template class Face8<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9>;

namespace {

template <class T>
HRESULT Answer(T* self, bool known, void** out) {
    if (!out) return E_POINTER;
    if (!known) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = self;
    self->AddRef();
    return S_OK;
}

void DescFrom9(const D3DSURFACE_DESC& in, D3DSURFACE_DESC8& out) {
    out.Format = in.Format;
    out.Type = in.Type;
    out.Usage = in.Usage;
    out.Pool = in.Pool;
    out.MultiSampleType = in.MultiSampleType;
    out.Width = in.Width;
    out.Height = in.Height;
    out.Size = GetFormatInfo(in.Format) ? RowPitch(in.Format, in.Width) * RowCount(in.Format, in.Height) : 0;
}

} // namespace

HRESULT Surface8::QueryInterface(REFIID riid, void** out) {
    return Answer(static_cast<IDirect3DSurface8*>(this), riid == IID_IUnknown || riid == IID_IDirect3DSurface8, out);
}

HRESULT Surface8::GetContainer(REFIID riid, void** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetContainer", "null");
    *out = nullptr;
    if (!device_) return Refuse(D3DERR_INVALIDCALL, "GetContainer", "the device is gone");
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(core_->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&texture)))) {
        IDirect3DTexture8* face = FaceOf(device_, texture);
        texture->Release();
        HRESULT hr = face->QueryInterface(riid, out);
        face->Release();
        return hr;
    }
    return device_->QueryInterface(riid, out);
}

HRESULT Surface8::GetDesc(D3DSURFACE_DESC8* desc) {
    if (!desc) return Refuse(D3DERR_INVALIDCALL, "GetDesc", "null");
    D3DSURFACE_DESC d9 = {};
    HRESULT hr = core_->GetDesc(&d9);
    if (SUCCEEDED(hr)) DescFrom9(d9, *desc);
    return hr;
}

HRESULT Surface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return core_->LockRect(locked, rect, flags);
}

HRESULT Texture8::QueryInterface(REFIID riid, void** out) {
    bool known = riid == IID_IUnknown || riid == IID_IDirect3DTexture8 || riid == IID_IDirect3DBaseTexture8 ||
                 riid == IID_IDirect3DResource8;
    return Answer(static_cast<IDirect3DTexture8*>(this), known, out);
}

HRESULT Texture8::GetLevelDesc(UINT level, D3DSURFACE_DESC8* desc) {
    if (!desc) return Refuse(D3DERR_INVALIDCALL, "GetLevelDesc", "null");
    D3DSURFACE_DESC d9 = {};
    HRESULT hr = core_->GetLevelDesc(level, &d9);
    if (SUCCEEDED(hr)) DescFrom9(d9, *desc);
    return hr;
}

HRESULT Texture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetSurfaceLevel", "null");
    *out = nullptr;
    if (!device_) return Refuse(D3DERR_INVALIDCALL, "GetSurfaceLevel", "the device is gone");
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = core_->GetSurfaceLevel(level, &surface);
    if (FAILED(hr)) return hr;
    *out = FaceOf(device_, surface);
    surface->Release();
    return D3D_OK;
}

HRESULT Texture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return core_->LockRect(level, locked, rect, flags);
}

template <class I8, class I9, class Desc>
HRESULT Buffer8<I8, I9, Desc>::QueryInterface(REFIID riid, void** out) {
    const IID& own = std::is_same<I8, IDirect3DVertexBuffer8>::value ? IID_IDirect3DVertexBuffer8
                                                                      : IID_IDirect3DIndexBuffer8;
    bool known = riid == IID_IUnknown || riid == own || riid == IID_IDirect3DResource8;
    return Answer(static_cast<I8*>(this), known, out);
}

template <class I8, class I9, class Desc>
HRESULT Buffer8<I8, I9, Desc>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    // The same lock; Direct3D 8 only types the pointer as bytes.
    return this->core_->Lock(offset, size, reinterpret_cast<void**>(data), flags);
}

template class Buffer8<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class Buffer8<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// Our faces are the only implementations of the Direct3D 8 interfaces.
IDirect3DSurface9* CoreOf(IDirect3DSurface8* s) { return s ? static_cast<Surface8*>(s)->Core() : nullptr; }
IDirect3DTexture9* CoreOf(IDirect3DBaseTexture8* t) {
    return t ? static_cast<Texture8*>(static_cast<IDirect3DTexture8*>(t))->Core() : nullptr;
}
IDirect3DVertexBuffer9* CoreOf(IDirect3DVertexBuffer8* b) { return b ? static_cast<VertexBuffer8*>(b)->Core() : nullptr; }
IDirect3DIndexBuffer9* CoreOf(IDirect3DIndexBuffer8* b) { return b ? static_cast<IndexBuffer8*>(b)->Core() : nullptr; }
IDirect3DDevice9* CoreOf(IDirect3DDevice8* d) { return d ? static_cast<Device8*>(d)->Core() : nullptr; }

namespace {

template <class Face, class I8, class I9>
I8* FaceFor(IDirect3DDevice8* device, I9* core) {
    if (!core || !device) return nullptr;
    auto* d8 = static_cast<Device8*>(device);
    if (IUnknown* known = d8->Find(core)) {
        known->AddRef();
        return static_cast<I8*>(known);
    }
    return new Face(d8, core);
}

} // namespace

IDirect3DSurface8* FaceOf(IDirect3DDevice8* device, IDirect3DSurface9* core) {
    return FaceFor<Surface8, IDirect3DSurface8>(device, core);
}
IDirect3DTexture8* FaceOf(IDirect3DDevice8* device, IDirect3DTexture9* core) {
    return FaceFor<Texture8, IDirect3DTexture8>(device, core);
}
IDirect3DVertexBuffer8* FaceOf(IDirect3DDevice8* device, IDirect3DVertexBuffer9* core) {
    return FaceFor<VertexBuffer8, IDirect3DVertexBuffer8>(device, core);
}
IDirect3DIndexBuffer8* FaceOf(IDirect3DDevice8* device, IDirect3DIndexBuffer9* core) {
    return FaceFor<IndexBuffer8, IDirect3DIndexBuffer8>(device, core);
}

} // namespace vorn_d3d

#include <VornD3D/Face8.h>

IDirect3DDevice9* vorn_d3d::CoreDevice(IDirect3DDevice8* device) { return CoreOf(device); }
IDirect3DBaseTexture9* vorn_d3d::CoreTexture(IDirect3DBaseTexture8* texture) { return CoreOf(texture); }
