// IDirect3D8 over the Direct3D 9 object of the core.
#include "Device8.h"

#include "Debug.h"
#include "../Direct3D9.h"

#include <Vorn/Platform.h>

#include <cstring>

using namespace vorn_d3d;

IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
    if (Vorn::Platform::IsFailing("Direct3DCreate8")) {
        Refuse(E_FAIL, "Direct3DCreate8", "failure switch");
        return nullptr;
    }
    if (SDKVersion != D3D8_SDK_VERSION) {
        Refuse(E_FAIL, "Direct3DCreate8", "SDK version %u, this runtime is %d", SDKVersion, D3D8_SDK_VERSION);
        return nullptr;
    }
    return new Direct3D8(new Direct3D9());
}

namespace vorn_d3d {

void CapsFrom9(const D3DCAPS9& in, D3DCAPS8& out) {
    // D3DCAPS8 is the head of D3DCAPS9, up to the pixel shader value.
    static_assert(offsetof(D3DCAPS8, MaxPixelShaderValue) == offsetof(D3DCAPS9, PixelShader1xMaxValue),
                  "D3DCAPS8 is the start of D3DCAPS9");
    std::memcpy(&out, &in, sizeof(D3DCAPS8));
    // Direct3D 8 knows shader models 1.x only.
    if (out.VertexShaderVersion > D3DVS_VERSION(1, 1)) out.VertexShaderVersion = D3DVS_VERSION(1, 1);
    if (out.PixelShaderVersion > D3DPS_VERSION(1, 4)) out.PixelShaderVersion = D3DPS_VERSION(1, 4);
}

Direct3D8::~Direct3D8() { core_->Release(); }

HRESULT Direct3D8::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3D8) {
        *out = static_cast<IDirect3D8*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D8::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3D8::RegisterSoftwareDevice(void* f) { return core_->RegisterSoftwareDevice(f); }
UINT Direct3D8::GetAdapterCount() { return core_->GetAdapterCount(); }

HRESULT Direct3D8::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) {
    if (!id) return Refuse(D3DERR_INVALIDCALL, "GetAdapterIdentifier", "null");
    D3DADAPTER_IDENTIFIER9 d9 = {};
    HRESULT hr = core_->GetAdapterIdentifier(adapter, flags, &d9);
    if (FAILED(hr)) return hr;
    std::memcpy(id->Driver, d9.Driver, sizeof(id->Driver));
    std::memcpy(id->Description, d9.Description, sizeof(id->Description));
    id->DriverVersion = d9.DriverVersion;
    id->VendorId = d9.VendorId;
    id->DeviceId = d9.DeviceId;
    id->SubSysId = d9.SubSysId;
    id->Revision = d9.Revision;
    id->DeviceIdentifier = d9.DeviceIdentifier;
    id->WHQLLevel = d9.WHQLLevel;
    return D3D_OK;
}

// Direct3D 8 lists the modes of every format together: those of the desktop format.
UINT Direct3D8::GetAdapterModeCount(UINT adapter) { return core_->GetAdapterModeCount(adapter, D3DFMT_X8R8G8B8); }
HRESULT Direct3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
    return core_->EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, mode, out);
}
HRESULT Direct3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
    return core_->GetAdapterDisplayMode(adapter, out);
}
HRESULT Direct3D8::CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT display, D3DFORMAT back, BOOL windowed) {
    return core_->CheckDeviceType(a, t, display, back, windowed);
}
HRESULT Direct3D8::CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE type, D3DFORMAT format) {
    return core_->CheckDeviceFormat(a, t, adapterFormat, usage, type, format);
}
HRESULT Direct3D8::CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT format, BOOL windowed,
                                              D3DMULTISAMPLE_TYPE type) {
    return core_->CheckDeviceMultiSampleType(a, t, format, windowed, type, nullptr);
}
HRESULT Direct3D8::CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT adapterFormat, D3DFORMAT target,
                                          D3DFORMAT depth) {
    return core_->CheckDepthStencilMatch(a, t, adapterFormat, target, depth);
}

HRESULT Direct3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    if (!caps) return Refuse(D3DERR_INVALIDCALL, "GetDeviceCaps", "null");
    D3DCAPS9 d9 = {};
    HRESULT hr = core_->GetDeviceCaps(adapter, type, &d9);
    if (SUCCEEDED(hr)) CapsFrom9(d9, *caps);
    return hr;
}

HMONITOR Direct3D8::GetAdapterMonitor(UINT adapter) { return core_->GetAdapterMonitor(adapter); }

HRESULT Direct3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS8* pp,
                                IDirect3DDevice8** out) {
    static const char* call = "IDirect3D8::CreateDevice";
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null device pointer");
    *out = nullptr;
    if (!pp) return Refuse(D3DERR_INVALIDCALL, call, "null presentation parameters");
    if (Vorn::Platform::IsFailing(call)) return Refuse(D3DERR_NOTAVAILABLE, call, "failure switch");
    if (pp->Windowed && pp->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
        return Refuse(D3DERR_INVALIDCALL, call, "a windowed device takes the default interval");

    D3DPRESENT_PARAMETERS d9 = {};
    d9.BackBufferWidth = pp->BackBufferWidth;
    d9.BackBufferHeight = pp->BackBufferHeight;
    d9.BackBufferFormat = pp->BackBufferFormat;
    d9.BackBufferCount = pp->BackBufferCount;
    d9.MultiSampleType = pp->MultiSampleType;
    d9.SwapEffect = pp->SwapEffect;
    d9.hDeviceWindow = pp->hDeviceWindow;
    d9.Windowed = pp->Windowed;
    d9.EnableAutoDepthStencil = pp->EnableAutoDepthStencil;
    d9.AutoDepthStencilFormat = pp->AutoDepthStencilFormat;
    d9.Flags = pp->Flags;
    d9.FullScreen_RefreshRateInHz = pp->FullScreen_RefreshRateInHz;
    // A windowed Direct3D 8 device presents at once unless it asked to wait
    // for the retrace with its own swap effect.
    if (pp->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) {
        d9.SwapEffect = D3DSWAPEFFECT_COPY;
        d9.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    } else {
        d9.PresentationInterval = pp->Windowed ? D3DPRESENT_INTERVAL_IMMEDIATE : pp->FullScreen_PresentationInterval;
    }

    IDirect3DDevice9* core = nullptr;
    HRESULT hr = core_->CreateDevice(adapter, type, focus, flags, &d9, &core);
    if (FAILED(hr)) return hr;
    // The core fills in what was left zero (sizes, count).
    pp->BackBufferWidth = d9.BackBufferWidth;
    pp->BackBufferHeight = d9.BackBufferHeight;
    pp->BackBufferFormat = d9.BackBufferFormat;
    pp->BackBufferCount = d9.BackBufferCount;
    *out = new Device8(this, core);
    return D3D_OK;
}

} // namespace vorn_d3d
