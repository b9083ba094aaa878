// The Direct3D 8 face on the device core, driven through <d3d8.h> alone and
// read back through its own API (GetBackBuffer, CreateImageSurface, CopyRects).
#include <d3d8.h>

#include <VornTest/FaceDeviceTest.h>
#include <VornTest/ShaderTokens.h>

#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// What the shared device fixture needs of the Direct3D 8 face.
struct Face8 {
    using Direct3D = IDirect3D8;
    using Device = IDirect3DDevice8;
    using Parameters = D3DPRESENT_PARAMETERS;
    static constexpr const char* kWindowTitle = "d3d8 device";
    static IDirect3D8* Create() { return Direct3DCreate8(D3D_SDK_VERSION); }
    // A windowed Direct3D 8 device presents at once and must leave the
    // full-screen interval at its default.
    static void PresentWithoutWaiting(D3DPRESENT_PARAMETERS&) {}

    // The back buffer, copied into an image surface with CopyRects.
    static std::vector<DWORD> Read(IDirect3DDevice8* device, int width, int height);
    static std::vector<DWORD> Pixels(IDirect3DSurface8* surface);
};

class Device8Test : public VornTest::FaceDeviceTest<Face8> {
protected:
    static std::vector<DWORD> Pixels(IDirect3DSurface8* surface) { return Face8::Pixels(surface); }
};

std::vector<DWORD> Face8::Read(IDirect3DDevice8* device, int width, int height) {
    std::vector<DWORD> pixels;
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) return pixels;
    IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(device->CreateImageSurface(width, height, D3DFMT_X8R8G8B8, &image), D3D_OK);
    EXPECT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
    pixels = Pixels(image);
    image->Release();
    back->Release();
    return pixels;
}

std::vector<DWORD> Face8::Pixels(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    std::vector<DWORD> pixels(desc.Width * desc.Height);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&pixels[y * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    surface->UnlockRect();
    return pixels;
}

TEST_F(Device8Test, CreationTakesTheDirect3D8Parameters) {
    EXPECT_EQ(Direct3DCreate8(32), nullptr);
    D3DCAPS8 caps = {};
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_LE(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));

    // A windowed device must leave the full-screen interval at its default.
    D3DPRESENT_PARAMETERS pp = Params();
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);

    pp = Params();
    pp.BackBufferWidth = pp.BackBufferHeight = 0;  // taken from the window
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, UINT(kWidth));
    EXPECT_EQ(pp.BackBufferHeight, UINT(kHeight));
    IDirect3D8* owner = nullptr;
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner, d3d);
    owner->Release();
}

TEST_F(Device8Test, FailureSwitches) {
    Vorn::Platform::SetFailure("Direct3DCreate8", true);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    Vorn::Platform::SetFailure("Direct3DCreate8", false);

    Vorn::Platform::SetFailure("IDirect3D8::CreateDevice", true);
    D3DPRESENT_PARAMETERS pp = Params();
    EXPECT_TRUE(FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)));
    EXPECT_EQ(device, nullptr);
    Vorn::Platform::SetFailure("IDirect3D8::CreateDevice", false);

    // The shared switches act on this face too.
    Create();
    IDirect3DVertexBuffer8* vb = nullptr;
    Vorn::Platform::SetFailure("CreateVertexBuffer", true);
    EXPECT_TRUE(FAILED(device->CreateVertexBuffer(64, 0, kFvf, D3DPOOL_MANAGED, &vb)));
    Vorn::Platform::SetFailure("CreateVertexBuffer", false);
    EXPECT_EQ(vb, nullptr);
}

TEST_F(Device8Test, ClearAndDrawThroughVertexShaderFvfAndStreamWithoutOffset) {
    Create();
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    const Vertex quad[4] = {{16, 8, 0.5f, 1, 0xFFFF0000},
                            {48, 8, 0.5f, 1, 0xFFFF0000},
                            {16, 40, 0.5f, 1, 0xFFFF0000},
                            {48, 40, 0.5f, 1, 0xFFFF0000}};
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(vb->Unlock(), D3D_OK);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    DWORD shader = 0;
    EXPECT_EQ(device->GetVertexShader(&shader), D3D_OK);
    EXPECT_EQ(shader, kFvf);
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    EXPECT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, vb);  // the same object the application made
    EXPECT_EQ(stride, sizeof(Vertex));
    if (bound) bound->Release();

    std::vector<DWORD> p = Read();
    ASSERT_EQ(p.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(At(p, 32, 24), 0xFF0000u);
    EXPECT_EQ(At(p, 2, 2), 0x0000FFu);

    // SetVertexShader(0) unbinds the vertex format: nothing more is drawn.
    device->SetVertexShader(0);
    device->BeginScene();
    EXPECT_TRUE(FAILED(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2)));
    device->EndScene();
    device->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(Device8Test, IndexedDrawTakesTheBaseVertexFromSetIndices) {
    Create();
    // Two quads in one buffer: red at vertices 0-3, green at 4-7.
    Vertex v[8];
    const float xs[2] = {8, 40};
    const D3DCOLOR colors[2] = {0xFFFF0000, 0xFF00FF00};
    for (int q = 0; q < 2; ++q) {
        float x0 = xs[q], x1 = xs[q] + 16;
        v[q * 4 + 0] = {x0, 8, 0.5f, 1, colors[q]};
        v[q * 4 + 1] = {x1, 8, 0.5f, 1, colors[q]};
        v[q * 4 + 2] = {x0, 40, 0.5f, 1, colors[q]};
        v[q * 4 + 3] = {x1, 40, 0.5f, 1, colors[q]};
    }
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof v, 0, kFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetVertexShader(kFvf);
    ASSERT_EQ(device->SetIndices(ib, 4), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    device->EndScene();

    IDirect3DIndexBuffer8* bound = nullptr;
    UINT base = 0;
    ASSERT_EQ(device->GetIndices(&bound, &base), D3D_OK);
    EXPECT_EQ(bound, ib);
    EXPECT_EQ(base, 4u);
    if (bound) bound->Release();

    std::vector<DWORD> p = Read();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(At(p, 48, 24), 0x00FF00u);  // the second quad, through the base vertex
    EXPECT_EQ(At(p, 16, 24), 0x000000u);

    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    ib->Release();
    vb->Release();
}

TEST_F(Device8Test, AddressingAndFilteringAreStageStates) {
    Create();
    struct Case {
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    };
    const Case cases[] = {{D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR},
                          {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},   {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
                          {D3DTSS_MIPFILTER, D3DTEXF_LINEAR},   {D3DTSS_ADDRESSW, D3DTADDRESS_CLAMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        DWORD before = 0xDEAD;
        ASSERT_EQ(device->GetTextureStageState(1, c.state, &before), D3D_OK);
        EXPECT_NE(before, c.value);
        ASSERT_EQ(device->SetTextureStageState(1, c.state, c.value), D3D_OK);
        DWORD after = 0;
        ASSERT_EQ(device->GetTextureStageState(1, c.state, &after), D3D_OK);
        EXPECT_EQ(after, c.value);
        DWORD stage0 = 0;
        device->GetTextureStageState(0, c.state, &stage0);
        EXPECT_EQ(stage0, before);  // one stage only
    }
    // Stage states that kept their place still reach the stage.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    DWORD op = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_SELECTARG2));

    // Vertex fog mode has the number 140 in both versions; the render states
    // Direct3D 8 alone has are kept.
    ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(140), D3DFOG_LINEAR), D3D_OK);
    DWORD mode = 0;
    device->GetRenderState(D3DRS_FOGVERTEXMODE, &mode);
    EXPECT_EQ(mode, DWORD(D3DFOG_LINEAR));
    ASSERT_EQ(device->SetRenderState(D3DRS_ZBIAS, 3), D3D_OK);
    DWORD bias = 0;
    device->GetRenderState(D3DRS_ZBIAS, &bias);
    EXPECT_EQ(bias, 3u);
}

TEST_F(Device8Test, TextureSamplingFollowsTheStageFilter) {
    Create();
    // A 2x1 texture, red then green, stretched over the whole back buffer:
    // point filtering gives two hard halves, linear a blend in the middle.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[2] = {0xFFFF0000, 0xFF00FF00};
    std::memcpy(locked.pBits, texels, sizeof texels);
    texture->UnlockRect(0);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Size, 8u);
    EXPECT_EQ(desc.Width, 2u);

    struct TexVertex {
        float x, y, z, rhw, u, v;
    };
    const TexVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0},
                               {kWidth, 0, 0.5f, 1, 1, 0},
                               {0, kHeight, 0.5f, 1, 0, 1},
                               {kWidth, kHeight, 0.5f, 1, 1, 1}};
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const DWORD filters[2] = {D3DTEXF_POINT, D3DTEXF_LINEAR};
    std::vector<DWORD> results[2];
    for (int i = 0; i < 2; ++i) {
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filters[i]);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filters[i]);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        device->EndScene();
        results[i] = Read();
    }
    ASSERT_FALSE(results[0].empty());
    ASSERT_FALSE(results[1].empty());
    EXPECT_EQ(At(results[0], 28, 24), 0xFF0000u);
    EXPECT_EQ(At(results[0], 36, 24), 0x00FF00u);
    DWORD mid = At(results[1], 32, 24);
    EXPECT_GT((mid >> 16) & 0xFF, 0x40u);
    EXPECT_GT((mid >> 8) & 0xFF, 0x40u);

    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(texture));
    if (bound) bound->Release();
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DTexture8* container = nullptr;
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture8, reinterpret_cast<void**>(&container)), D3D_OK);
    EXPECT_EQ(container, texture);
    container->Release();
    level->Release();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(Device8Test, CopyRectsAndFrontBuffer) {
    Create();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    D3DRECT red = {0, 0, 32, 24};
    device->Clear(1, &red, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);

    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface8* again = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &again), D3D_OK);
    EXPECT_EQ(again, back);
    again->Release();

    // One rectangle to a point of a smaller surface.
    IDirect3DSurface8* small = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &small), D3D_OK);
    const RECT from = {28, 20, 36, 28};  // the corner where red meets green
    const POINT to = {0, 0};
    ASSERT_EQ(device->CopyRects(back, &from, 1, small, &to), D3D_OK);
    std::vector<DWORD> p = Pixels(small);
    EXPECT_EQ(At(p, 0, 0, 8), 0xFF0000u);
    EXPECT_EQ(At(p, 7, 0, 8), 0x00FF00u);
    EXPECT_EQ(At(p, 0, 7, 8), 0x00FF00u);

    // Out of bounds, other formats and the surface onto itself are refused.
    const RECT outside = {60, 40, 70, 48};
    EXPECT_EQ(device->CopyRects(back, &outside, 1, small, &to), D3DERR_INVALIDCALL);
    const POINT far = {4, 4};
    EXPECT_EQ(device->CopyRects(back, &from, 1, small, &far), D3DERR_INVALIDCALL);
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &other), D3D_OK);
    EXPECT_EQ(device->CopyRects(back, &from, 1, other, &to), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(small, nullptr, 0, small, nullptr), D3DERR_INVALIDCALL);
    other->Release();

    // Memory to memory.
    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &copy), D3D_OK);
    ASSERT_EQ(device->CopyRects(small, nullptr, 0, copy, nullptr), D3D_OK);
    EXPECT_EQ(Pixels(copy), p);
    copy->Release();
    small->Release();

    // The front buffer after Present is what was drawn.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* front = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &front), D3D_OK);
    ASSERT_EQ(device->GetFrontBuffer(front), D3D_OK);
    std::vector<DWORD> shown = Pixels(front);
    EXPECT_EQ(At(shown, 4, 4), 0xFF0000u);
    EXPECT_EQ(At(shown, 60, 4), 0x00FF00u);
    front->Release();
    back->Release();
}

} // namespace

#include "../d3d9_device/SwapControl.h"

TEST_F(Device8Test, SwapEffectSetsTheSwapIntervalOfAWindowedDevice) {
    // Windowed, Direct3D 8 presents at once unless the swap effect asks to
    // wait for the retrace; alternating, so each device changes the last value.
    struct Case {
        D3DSWAPEFFECT effect;
        int frames;
    } cases[] = {{D3DSWAPEFFECT_DISCARD, 0}, {D3DSWAPEFFECT_COPY_VSYNC, 1}, {D3DSWAPEFFECT_COPY, 0},
                 {D3DSWAPEFFECT_COPY_VSYNC, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "swap effect " << c.effect);
        D3DPRESENT_PARAMETERS pp = Params();
        pp.SwapEffect = c.effect;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Any call that reaches GL makes the device's context current.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        std::string why;
        const int frames = SwapControl::Current(&why);
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
        if (frames < 0) GTEST_SKIP() << why;
        EXPECT_EQ(frames, c.frames);
    }
}

// A declaration binds v registers to the FVF elements it describes; vs_1_1
// and ps_1_1 run on them, with a constant the declaration loads.
TEST_F(Device8Test, DeclarationVertexShaderAndPixelShaderDraw) {
    using namespace VornTest;
    Create();
    struct ShadedVertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
    };
    const DWORD declaration[] = {
        D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_D3DCOLOR),
        D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_CONST(4, 1), Bits(1.0f), Bits(0.5f), Bits(1.0f), Bits(1.0f),
        D3DVSD_END()};
    Stream vs(D3DVS_VERSION(1, 1));
    vs.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    vs.Op(D3DSIO_MUL, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_INPUT, 3), Src(D3DSPR_CONST, 4)});
    vs.Op(D3DSIO_MOV, {Dst(D3DSPR_TEXCRDOUT, 0), Src(D3DSPR_INPUT, 7)});
    const std::vector<DWORD> vsTokens = vs.End();
    Stream ps(D3DPS_VERSION(1, 1));
    ps.Op(D3DSIO_TEX, {Dst(D3DSPR_TEXTURE, 0)});
    ps.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_INPUT, 0)});
    const std::vector<DWORD> psTokens = ps.End();

    DWORD vsHandle = 0, psHandle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, vsTokens.data(), &vsHandle, 0), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(psTokens.data(), &psHandle), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

    const ShadedVertex quad[4] = {{-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}, {1, -1, 0.5f, 0xFFFFFFFF, 1, 1},
                                  {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0}};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(vsHandle), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(psHandle), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 8, 6), 0xFF0000u);
    EXPECT_EQ(At(p, 56, 40) & 0xFF00FF, 0xFF00FFu);
    EXPECT_NEAR(static_cast<int>((At(p, 56, 40) >> 8) & 0xFF), 128, 2);  // the declaration's c4.y

    // The tokens come back as given.
    DWORD size = 0;
    ASSERT_EQ(device->GetVertexShaderDeclaration(vsHandle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, sizeof declaration);
    std::vector<DWORD> back(size / 4);
    ASSERT_EQ(device->GetVertexShaderDeclaration(vsHandle, back.data(), &size), D3D_OK);
    EXPECT_EQ(std::memcmp(back.data(), declaration, sizeof declaration), 0);
    ASSERT_EQ(device->GetVertexShaderFunction(vsHandle, nullptr, &size), D3D_OK);
    back.resize(size / 4);
    ASSERT_EQ(device->GetVertexShaderFunction(vsHandle, back.data(), &size), D3D_OK);
    EXPECT_EQ(back, vsTokens);
    ASSERT_EQ(device->GetPixelShaderFunction(psHandle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, psTokens.size() * 4);

    // A declaration alone: the fixed-function pipeline on the FVF it describes.
    const DWORD fixed[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                           D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR), D3DVSD_END()};
    DWORD fixedHandle = 0;
    ASSERT_EQ(device->CreateVertexShader(fixed, nullptr, &fixedHandle, 0), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(fixedHandle), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(0), D3D_OK);
    device->SetTexture(0, nullptr);
    struct { float x, y, z; D3DCOLOR c; } plain[4] = {{-1, -1, 0.5f, 0xFF00FF00}, {1, -1, 0.5f, 0xFF00FF00},
                                                    {-1, 1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF00FF00}};
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof plain[0]), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(At(Read(), 32, 24), 0x00FF00u);

    device->SetVertexShader(0);
    EXPECT_EQ(device->DeleteVertexShader(vsHandle), D3D_OK);
    EXPECT_EQ(device->DeleteVertexShader(fixedHandle), D3D_OK);
    EXPECT_EQ(device->DeletePixelShader(psHandle), D3D_OK);
    EXPECT_EQ(device->DeleteVertexShader(vsHandle), D3DERR_INVALIDCALL);
    texture->Release();
}

// Direct3D 8 takes a shader that reads registers its declaration leaves out;
// they read Direct3D's default (0, 0, 0, 1).
TEST_F(Device8Test, RegistersTheDeclarationLeavesOutReadZeroZeroZeroOne) {
    using namespace VornTest;
    Create();
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    // oD0 = v5.wxyz + v6.zzzz: red only when both read (0, 0, 0, 1).
    Stream vs(D3DVS_VERSION(1, 1));
    vs.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, D3DSRO_POSITION), Src(D3DSPR_INPUT, 0)});
    vs.Op(D3DSIO_ADD, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_INPUT, 5, Swizzle(3, 0, 1, 2)),
                       Src(D3DSPR_INPUT, 6, Swizzle(2, 2, 2, 2))});
    const std::vector<DWORD> tokens = vs.End();
    DWORD handle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, tokens.data(), &handle, 0), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const float quad[4][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(handle), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(At(Read(), 32, 24), 0xFF0000u);
    device->SetVertexShader(0);
    EXPECT_EQ(device->DeleteVertexShader(handle), D3D_OK);
}

TEST_F(Device8Test, DeclarationsAnFvfCannotCarryAreRefused) {
    using namespace VornTest;
    Create();
    Stream vs(D3DVS_VERSION(1, 1));
    vs.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0)});
    const std::vector<DWORD> function = vs.End();
    Stream vs2(D3DVS_VERSION(2, 0));
    const std::vector<DWORD> tooNew = vs2.End();
    struct Case {
        const char* what;
        std::vector<DWORD> declaration;
        const std::vector<DWORD>* function;
    } cases[] = {
        {"a second stream", {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()}, &function},
        {"skipped bytes", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_SKIP(1), D3DVSD_END()}, &function},
        {"short elements", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_SHORT2), D3DVSD_END()}, &function},
        {"colour before position", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_D3DCOLOR), D3DVSD_END()}, &function},
        {"a third colour", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_D3DCOLOR),
                                   D3DVSD_REG(2, D3DVSDT_D3DCOLOR), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_END()}, &function},
        {"an element before its stream", {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()}, &function},
        {"vs_2_0 in Direct3D 8", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()}, &tooNew},
    };
    for (const Case& c : cases) {
        DWORD handle = 1;
        EXPECT_EQ(device->CreateVertexShader(c.declaration.data(), c.function->data(), &handle, 0), D3DERR_INVALIDCALL)
            << c.what;
        EXPECT_EQ(handle, 0u) << c.what;
    }
    const float eight[4 * 2] = {};
    EXPECT_EQ(device->SetPixelShaderConstant(7, eight, 1), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstant(7, eight, 2), D3DERR_INVALIDCALL);
}
