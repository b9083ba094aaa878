// Creation, refusals, failure switches, getters and reference counts.
#include "Device.h"


TEST(Direct3DCreate9, OnlyTheSdkVersionMakesAnObject) {
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9(220), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GT(mode.Height, 0u);
    EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5);
    D3DCAPS9 caps = {};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
    EXPECT_TRUE(caps.StencilCaps & D3DSTENCILCAPS_INCRSAT);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                     D3DFMT_R5G6B5),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A2B10G10R10),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Direct3DCreate9, FailureSwitches) {
    Vorn::Platform::SetFailure("Direct3DCreate9", true);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    Vorn::Platform::SetFailure("Direct3DCreate9", false);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DCAPS9 caps = {};
    Vorn::Platform::SetFailure("HardwareTransformAndLighting", true);
    Vorn::Platform::SetFailure("PixelShaders", true);
    Vorn::Platform::SetFailure("VertexShaders", true);
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    EXPECT_EQ(caps.VertexShaderVersion, 0u);
    Vorn::Platform::SetFailure("HardwareTransformAndLighting", false);
    Vorn::Platform::SetFailure("PixelShaders", false);
    Vorn::Platform::SetFailure("VertexShaders", false);
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    d3d->Release();
}

TEST_F(DeviceTest, CreateDeviceRefusals) {
    struct Case {
        const char* what;
        void (*change)(D3DPRESENT_PARAMETERS&, HWND&);
        HRESULT expected;
    } cases[] = {
        {"no window", [](D3DPRESENT_PARAMETERS& p, HWND& focus) { p.hDeviceWindow = nullptr; focus = nullptr; }, D3DERR_INVALIDCALL},
        {"zero size, no window", [](D3DPRESENT_PARAMETERS& p, HWND& focus) {
             p.hDeviceWindow = nullptr; focus = nullptr; p.BackBufferWidth = 0; }, D3DERR_INVALIDCALL},
        {"back-buffer format", [](D3DPRESENT_PARAMETERS& p, HWND&) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }, D3DERR_INVALIDCALL},
        {"depth format", [](D3DPRESENT_PARAMETERS& p, HWND&) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS pp = Params();
        HWND focus = window;
        c.change(pp, focus);
        IDirect3DDevice9* d = reinterpret_cast<IDirect3DDevice9*>(1);
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, focus, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &d), c.expected)
            << c.what;
        EXPECT_EQ(d, nullptr) << c.what;
    }
    D3DPRESENT_PARAMETERS pp = Params();
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, nullptr),
              D3DERR_INVALIDCALL);
    Vorn::Platform::SetFailure("IDirect3D9::CreateDevice", true);
    IDirect3DDevice9* d = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &d),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d, nullptr);
    Vorn::Platform::SetFailure("IDirect3D9::CreateDevice", false);
}

TEST_F(DeviceTest, ZeroSizedBackBufferTakesTheWindowSize) {
    D3DPRESENT_PARAMETERS pp = Params();
    pp.BackBufferWidth = pp.BackBufferHeight = 0;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
    D3DPRESENT_PARAMETERS got = {};
    chain->GetPresentParameters(&got);
    chain->Release();
    EXPECT_EQ(got.BackBufferWidth, UINT(kWidth));
    EXPECT_EQ(got.BackBufferHeight, UINT(kHeight));
}

TEST_F(DeviceTest, ReferenceDeviceWithSoftwareProcessingDrawsTheSame) {
    D3DPRESENT_PARAMETERS pp = Params();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    D3DDEVICE_CREATION_PARAMETERS cp = {};
    ASSERT_EQ(device->GetCreationParameters(&cp), D3D_OK);
    EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(cp.BehaviorFlags, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    EXPECT_TRUE(device->GetSoftwareVertexProcessing());
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Rect(10, 10, 20, 20, D3DCOLOR_XRGB(0, 255, 0));
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 15, 15), 0x00FF00u);
}

TEST_F(DeviceTest, RenderStateDefaultsAndReadBack) {
    Create();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);  // the fixture's change, back to the default
    const float one = 1.0f;
    DWORD oneBits;
    std::memcpy(&oneBits, &one, 4);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_DITHERENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_CLIPPING, TRUE}, {D3DRS_SCISSORTESTENABLE, FALSE},
        {D3DRS_POINTSIZE, oneBits}, {D3DRS_LIGHTING, TRUE}, {D3DRS_AMBIENT, 0}, {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE}, {D3DRS_FOGVERTEXMODE, D3DFOG_NONE}, {D3DRS_FOGEND, oneBits},
        {D3DRS_FOGDENSITY, oneBits}, {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_NORMALIZENORMALS, FALSE},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_LOCALVIEWER, TRUE},
    };
    for (const auto& d : defaults) {
        DWORD v = 0xDEADBEEF;
        ASSERT_EQ(device->GetRenderState(d.state, &v), D3D_OK);
        EXPECT_EQ(v, d.value) << "render state " << d.state;
        ASSERT_EQ(device->SetRenderState(d.state, d.value + 1), D3D_OK);
        device->GetRenderState(d.state, &v);
        EXPECT_EQ(v, d.value + 1) << "render state " << d.state;
    }
    DWORD v = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_SELECTARG1));
    device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 3u);
    device->GetTextureStageState(2, D3DTSS_COLORARG1, &v);
    EXPECT_EQ(v, DWORD(D3DTA_TEXTURE));
    device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->GetTextureStageState(2, D3DTSS_COLORARG1, &v);
    EXPECT_EQ(v, DWORD(D3DTA_DIFFUSE));
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
    device->GetSamplerState(5, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
    device->SetSamplerState(5, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->GetSamplerState(5, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(device->GetSamplerState(16, D3DSAMP_MINFILTER, &v), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, LightsAndMaterialAreStored) {
    Create();
    D3DLIGHT9 light = {};
    EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);
    light.Type = D3DLIGHT_SPOT;
    light.Diffuse = {1, 0.5f, 0.25f, 1};
    light.Range = 10;
    light.Theta = 0.5f;
    ASSERT_EQ(device->SetLight(3, &light), D3D_OK);
    D3DLIGHT9 got = {};
    ASSERT_EQ(device->GetLight(3, &got), D3D_OK);
    EXPECT_EQ(std::memcmp(&got, &light, sizeof got), 0);
    BOOL on = TRUE;
    ASSERT_EQ(device->GetLightEnable(3, &on), D3D_OK);
    EXPECT_FALSE(on);
    ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);
    device->GetLightEnable(3, &on);
    EXPECT_TRUE(on);
    // Enabled before being set: the default directional light.
    ASSERT_EQ(device->LightEnable(7, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLight(7, &got), D3D_OK);
    EXPECT_EQ(got.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(got.Direction.z, 1.0f);
    light.Type = static_cast<D3DLIGHTTYPE>(9);
    EXPECT_EQ(device->SetLight(1, &light), D3DERR_INVALIDCALL);

    D3DMATERIAL9 m = {};
    m.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    m.Power = 8;
    ASSERT_EQ(device->SetMaterial(&m), D3D_OK);
    D3DMATERIAL9 mg = {};
    device->GetMaterial(&mg);
    EXPECT_EQ(std::memcmp(&m, &mg, sizeof m), 0);
}

TEST_F(DeviceTest, DrawsOutsideASceneOrWithNothingBoundAreRefused) {
    Create();
    XyzrhwColor v[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF}, {40, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 40, 0.5f, 1, 0xFFFFFFFF}};
    device->SetFVF(kXyzrhwColor);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(7), 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof v[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 8), D3DERR_INVALIDCALL);  // stride too small
    device->SetFVF(0);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
    device->SetFVF(kXyzrhwColor);
    const WORD far[3] = {0, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, far, D3DFMT_INDEX16, v, sizeof v[0]),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 5, 5), 0u);
}

TEST_F(DeviceTest, DrawIndexedPrimitiveUPDrawsItsIndices) {
    Create();
    const D3DCOLOR c = D3DCOLOR_XRGB(0, 128, 255);
    XyzrhwColor v[4] = {{0, 0, 0.5f, 1, c}, {20, 0, 0.5f, 1, c}, {0, 20, 0.5f, 1, c}, {20, 20, 0.5f, 1, c}};
    const DWORD idx[6] = {0, 1, 2, 2, 1, 3};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzrhwColor);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX32, v, sizeof v[0]), D3D_OK);
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 3, 3), 0x0080FFu);
    EXPECT_EQ(At(p, 17, 17), 0x0080FFu);
}

TEST_F(DeviceTest, BufferLocksAndTheirRefusals) {
    Create();
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kXyzrhwColor, D3DPOOL_DEFAULT, &vb,
                                         nullptr),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc = {};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.FVF, kXyzrhwColor);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    void* a = nullptr;
    void* b = nullptr;
    EXPECT_EQ(vb->Lock(60, 8, &a, 0), D3DERR_INVALIDCALL);  // past the end
    EXPECT_EQ(vb->Lock(65, 0, &a, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(16, 0, &a, D3DLOCK_DISCARD), D3D_OK);  // 0: to the end
    EXPECT_EQ(vb->Lock(0, 0, &b, 0), D3DERR_INVALIDCALL);     // second lock
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    Vorn::Platform::SetFailure("Lock", true);
    EXPECT_EQ(vb->Lock(0, 0, &a, 0), D3DERR_INVALIDCALL);
    Vorn::Platform::SetFailure("Lock", false);
    EXPECT_EQ(vb->Release(), 0u);

    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_INVALIDCALL);
    Vorn::Platform::SetFailure("CreateVertexBuffer", true);
    Vorn::Platform::SetFailure("CreateIndexBuffer", true);
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ib, nullptr);
    Vorn::Platform::SetFailure("CreateVertexBuffer", false);
    Vorn::Platform::SetFailure("CreateIndexBuffer", false);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    D3DINDEXBUFFER_DESC idesc = {};
    ib->GetDesc(&idesc);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(idesc.Size, 12u);
    EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(DeviceTest, LockWithDiscardBetweenDraws) {
    Create();
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(XyzrhwColor), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kXyzrhwColor,
                                         D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzrhwColor);
    device->SetStreamSource(0, vb, 0, sizeof(XyzrhwColor));
    const D3DCOLOR colours[3] = {D3DCOLOR_XRGB(255, 0, 0), D3DCOLOR_XRGB(0, 255, 0), D3DCOLOR_XRGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        const float x = 20.0f * i;
        XyzrhwColor q[4] = {{x, 0, 0.5f, 1, colours[i]}, {x + 16, 0, 0.5f, 1, colours[i]},
                            {x, 16, 0.5f, 1, colours[i]}, {x + 16, 16, 0.5f, 1, colours[i]}};
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, q, sizeof q);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // one vertex too many
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 8, 8), 0xFF0000u);
    EXPECT_EQ(At(p, 28, 8), 0x00FF00u);
    EXPECT_EQ(At(p, 48, 8), 0x0000FFu);
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(DeviceTest, BoundObjectsKeepAReferenceUntilUnbound) {
    Create();
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(XyzrhwColor), 0, kXyzrhwColor, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    XyzrhwColor v[3] = {{0, 0, 0.5f, 1, 0xFFFF00FF}, {30, 0, 0.5f, 1, 0xFFFF00FF}, {0, 30, 0.5f, 1, 0xFFFF00FF}};
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    device->SetStreamSource(0, vb, 0, sizeof(XyzrhwColor));
    device->SetIndices(ib);
    EXPECT_EQ(vb->AddRef(), 3u);  // the application's and the device's
    EXPECT_EQ(vb->Release(), 2u);
    EXPECT_EQ(vb->Release(), 1u);  // the application lets go: the device still holds it
    EXPECT_EQ(ib->Release(), 1u);
    IDirect3DVertexBuffer9* got = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &got, &offset, &stride), D3D_OK);
    EXPECT_EQ(got, vb);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(stride, sizeof(XyzrhwColor));
    EXPECT_EQ(got->Release(), 1u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzrhwColor);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device->EndScene();
    EXPECT_EQ(At(Read(), 5, 5), 0xFF00FFu);
    IDirect3DIndexBuffer9* gotIb = nullptr;
    device->GetIndices(&gotIb);
    EXPECT_EQ(gotIb, ib);
    gotIb->Release();
    device->SetStreamSource(0, nullptr, 0, 0);  // frees the buffer
    device->SetIndices(nullptr);
    device->GetStreamSource(0, &got, &offset, &stride);
    EXPECT_EQ(got, nullptr);
}

TEST_F(DeviceTest, GettersSayHowTheDeviceWasMade) {
    Create();
    IDirect3D9* owner = nullptr;
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner, d3d);
    owner->Release();
    D3DCAPS9 caps = {};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, UINT(kWidth));
    EXPECT_EQ(desc.Height, UINT(kHeight));
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    back->Release();
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    depth->Release();
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
    D3DPRESENT_PARAMETERS pp = {};
    chain->GetPresentParameters(&pp);
    EXPECT_EQ(pp.hDeviceWindow, window);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    chain->Release();
    D3DDISPLAYMODE mode = {};
    EXPECT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
    D3DVIEWPORT9 vp = {};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, UINT(kWidth));
    EXPECT_EQ(vp.Height, UINT(kHeight));
    EXPECT_EQ(vp.MaxZ, 1.0f);
    DWORD fvf = 0;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1));
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1)));
    D3DMATRIX m = Identity();
    m._41 = 3;
    D3DMATRIX s = Identity();
    s._11 = 2;
    device->SetTransform(D3DTS_TEXTURE5, &m);
    device->MultiplyTransform(D3DTS_TEXTURE5, &s);  // s * m
    device->GetTransform(D3DTS_TEXTURE5, &m);
    EXPECT_EQ(m._11, 2.0f);
    EXPECT_EQ(m._41, 3.0f);
    EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), &m), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, PresentShowsTheBackBufferStretchedOnTheWindow) {
    D3DPRESENT_PARAMETERS pp = Params();
    pp.BackBufferWidth = kWidth / 2;  // stretched twice over
    pp.BackBufferHeight = kHeight / 2;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    device->BeginScene();
    Rect(0, 0, 16, 12, D3DCOLOR_XRGB(255, 0, 0));  // top-left quarter of the back buffer
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Vorn::Platform::CaptureWindow(window, rgba, &w, &h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(px(8, 8)[0], 255);  // red, top left, over 32 x 24 window pixels
    EXPECT_EQ(px(8, 8)[2], 0);
    EXPECT_EQ(px(28, 20)[0], 255);
    EXPECT_EQ(px(40, 8)[2], 255);  // blue elsewhere
    EXPECT_EQ(px(8, 40)[2], 255);

    IDirect3DSurface9* front = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(front->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD topLeft, bottomRight;
    std::memcpy(&topLeft, static_cast<BYTE*>(locked.pBits) + 8 * locked.Pitch + 8 * 4, 4);
    std::memcpy(&bottomRight, static_cast<BYTE*>(locked.pBits) + 40 * locked.Pitch + 40 * 4, 4);
    EXPECT_EQ(topLeft, 0xFFFF0000u);
    EXPECT_EQ(bottomRight, 0xFF0000FFu);
    front->UnlockRect();
    front->Release();
}

TEST_F(DeviceTest, FullScreenOnAOneModeDisplayIsNotAnError) {
    D3DPRESENT_PARAMETERS pp = Params();
    pp.Windowed = FALSE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    D3DDISPLAYMODE mode = {};
    device->GetDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, UINT(kWidth));
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, ReleasingTheDeviceWithChildrenAliveSaysSoOnce) {
    Create();
    IDirect3DVertexBuffer9* vb1 = nullptr;
    IDirect3DVertexBuffer9* vb2 = nullptr;
    IDirect3DSurface9* plain = nullptr;
    device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &vb1, nullptr);
    device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &vb2, nullptr);
    device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("2 vertex buffers"), std::string::npos) << err;
    EXPECT_NE(err.find("1 surface"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // The orphans are still safe to use and to release.
    IDirect3DDevice9* none = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(vb1->GetDevice(&none), D3DERR_INVALIDCALL);
    void* data = nullptr;
    EXPECT_EQ(vb1->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(vb1->Unlock(), D3D_OK);
    EXPECT_EQ(vb1->Release(), 0u);
    EXPECT_EQ(vb2->Release(), 0u);
    EXPECT_EQ(plain->Release(), 0u);
}

TEST_F(DeviceTest, RefusalsAreSilentWithoutTheDebugSwitch) {
    Create();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().empty());
}

TEST_F(DeviceTest, PresentIntoAnOverrideWindowAndRectangle) {
    Create();
    HWND other = Vorn::Platform::CreateAppWindow("d3d9 override", 32, 32);
    ASSERT_NE(other, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0);
    RECT src = {0, 0, 16, 16};
    RECT dst = {0, 0, 32, 32};
    ASSERT_EQ(device->Present(&src, &dst, other, nullptr), D3D_OK);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Vorn::Platform::CaptureWindow(other, rgba, &w, &h));
    ASSERT_EQ(w, 32);
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4 + 1], 255);
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4 + 0], 0);
    // The device still draws into its own back buffer afterwards.
    device->BeginScene();
    Rect(0, 0, 8, 8, D3DCOLOR_XRGB(255, 0, 0));
    device->EndScene();
    EXPECT_EQ(At(Read(), 4, 4), 0xFF0000u);
    Vorn::Platform::DestroyAppWindow(other);
}

#include "SwapControl.h"

TEST_F(DeviceTest, PresentationIntervalSetsTheSwapInterval) {
    // Alternating, so that each device has to change what the last one left.
    struct Case {
        UINT interval;
        int frames;
    } cases[] = {{D3DPRESENT_INTERVAL_IMMEDIATE, 0},
                 {D3DPRESENT_INTERVAL_ONE, 1},
                 {D3DPRESENT_INTERVAL_IMMEDIATE, 0},
                 {D3DPRESENT_INTERVAL_DEFAULT, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval 0x" << std::hex << c.interval);
        D3DPRESENT_PARAMETERS pp = Params();
        pp.PresentationInterval = c.interval;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Any call that reaches GL makes the device's context current.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        std::string why;
        const int frames = SwapControl::Current(&why);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
        if (frames < 0) GTEST_SKIP() << why;
        EXPECT_EQ(frames, c.frames);
    }
}
