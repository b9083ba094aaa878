// D3DX 8 through <d3dx8.h> alone, on a Direct3D 8 device read back with CopyRects.
#include <d3dx8.h>

#include <Vorn/Platform.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class D3DX8Test : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        window = Vorn::Platform::CreateAppWindow("d3dx8", kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        if (window) Vorn::Platform::DestroyAppWindow(window);
        if (!file.empty()) std::remove(file.c_str());
    }

    std::vector<DWORD> Read() {
        std::vector<DWORD> pixels(kWidth * kHeight);
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image), D3D_OK);
        if (!back || !image) return {};
        EXPECT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[y * kWidth], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
        image->UnlockRect();
        image->Release();
        back->Release();
        return pixels;
    }
    static DWORD At(const std::vector<DWORD>& p, int x, int y) { return p[y * kWidth + x] & 0xFFFFFF; }

    // A 4x4 24-bit BMP, left half red, right half blue.
    void WriteBmp() {
        file = ::testing::TempDir() + "d3dx8_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bmp";
        std::vector<BYTE> bytes(54 + 4 * 4 * 3, 0);
        auto put32 = [&](size_t at, DWORD v) { std::memcpy(&bytes[at], &v, 4); };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put32(2, DWORD(bytes.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, 4);
        put32(22, 4);
        bytes[26] = 1;
        bytes[28] = 24;
        for (int i = 0; i < 16; ++i) {
            BYTE* px = &bytes[54 + i * 3];  // blue, green, red
            if (i % 4 < 2) px[2] = 0xFF;
            else px[0] = 0xFF;
        }
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::string file;
};

TEST_F(D3DX8Test, MathAndMatrixStackAreShared) {
    D3DXMATRIX a, b, c;
    D3DXMatrixTranslation(&a, 1, 2, 3);
    D3DXMatrixScaling(&b, 2, 2, 2);
    D3DXMatrixMultiply(&c, &a, &b);  // row vectors: translate, then scale
    EXPECT_FLOAT_EQ(c._41, 2.0f);
    EXPECT_FLOAT_EQ(c._43, 6.0f);
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    stack->LoadMatrix(&a);
    stack->Push();
    stack->MultMatrix(&b);
    EXPECT_FLOAT_EQ(stack->GetTop()->_41, 2.0f);
    stack->Pop();
    EXPECT_FLOAT_EQ(stack->GetTop()->_41, 1.0f);
    stack->Release();
}

TEST_F(D3DX8Test, BoxMeshDrawsOnTheDirect3D8Device) {
    ID3DXMesh* box = nullptr;
    ASSERT_EQ(D3DXCreateBox(device, 1, 1, 1, &box, nullptr), D3D_OK);
    EXPECT_EQ(box->GetNumFaces(), 12u);
    EXPECT_EQ(box->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(box->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(box->GetVertexBuffer(&vb), D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, box->GetNumVertices() * 24);
    vb->Release();

    D3DXMATRIX view, proj;
    D3DXVECTOR3 eye(0, 0, 3), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&proj, D3DX_PI / 4, float(kWidth) / kHeight, 0.1f, 10.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    D3DMATERIAL8 material = {};
    material.Ambient = {0, 1, 0, 1};
    device->SetMaterial(&material);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(box->DrawSubset(0), D3D_OK);
    device->EndScene();
    std::vector<DWORD> p = Read();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(At(p, 32, 24), 0x00FF00u);
    EXPECT_EQ(At(p, 1, 1), 0u);
    EXPECT_EQ(box->Release(), 0u);
}

TEST_F(D3DX8Test, TextureLoadingFallsBackFromTheExtendedLoader) {
    WriteBmp();
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    texture->Release();

    // The switch refuses the extended loader only; the plain one still reads the file.
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", true);
    texture = nullptr;
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExA(device, file.c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                    &texture)));
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, file.c_str(), &texture), D3D_OK);
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", false);
    ASSERT_NE(texture, nullptr);
    texture->Release();

    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, "/nonexistent/d3dx8.bmp", &texture)));
    EXPECT_EQ(texture, nullptr);
}

TEST_F(D3DX8Test, SpriteDrawsAtItsTranslationAndScale) {
    WriteBmp();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, file.c_str(), &texture), D3D_OK);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(sprite->Begin(), D3D_OK);
    const D3DXVECTOR2 at(10, 20), twice(2, 2);
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, &at, 0xFFFFFFFF), D3D_OK);
    const D3DXVECTOR2 far(40, 8);
    ASSERT_EQ(sprite->Draw(texture, nullptr, &twice, nullptr, 0, &far, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    device->EndScene();

    std::vector<DWORD> p = Read();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(At(p, 10, 20), 0xFF0000u);  // the 4x4 texture at (10, 20)
    EXPECT_EQ(At(p, 13, 23), 0x0000FFu);
    EXPECT_EQ(At(p, 14, 20), 0u);
    EXPECT_EQ(At(p, 9, 20), 0u);
    EXPECT_EQ(At(p, 41, 15), 0xFF0000u);  // scaled to 8x8 at (40, 8)
    EXPECT_EQ(At(p, 46, 15), 0x0000FFu);
    EXPECT_EQ(At(p, 48, 15), 0u);

    // Switched off, no sprite is made.
    ID3DXSprite* none = nullptr;
    Vorn::Platform::SetFailure("D3DXCreateSprite", true);
    EXPECT_TRUE(FAILED(D3DXCreateSprite(device, &none)));
    Vorn::Platform::SetFailure("D3DXCreateSprite", false);
    EXPECT_EQ(none, nullptr);
    sprite->Release();
    texture->Release();
}

// Begin sets the sprite's states, Direct3D 8's addressing and filtering among
// its stage states, and End puts back the states, the texture, the vertex
// shader (here an FVF) and the stream.
TEST_F(D3DX8Test, SpriteBeginSetsItsStatesAndEndPutsBackTheDevices) {
    struct Setting {
        int stage;  // -1 for a render state
        DWORD state;
        DWORD application;
        DWORD sprite;
    };
    const Setting settings[] = {
        {-1, D3DRS_ALPHABLENDENABLE, FALSE, TRUE},
        {-1, D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_NONE},
        {-1, D3DRS_ZENABLE, D3DZB_TRUE, D3DZB_FALSE},
        {-1, D3DRS_LIGHTING, TRUE, FALSE},
        {-1, D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2, D3DTOP_MODULATE},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP},
        {0, D3DTSS_MINFILTER, D3DTEXF_POINT, D3DTEXF_LINEAR},
        {1, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE},
    };
    auto get = [&](const Setting& s) {
        DWORD value = 0xDEADBEEF;
        if (s.stage < 0)
            device->GetRenderState(D3DRENDERSTATETYPE(s.state), &value);
        else
            device->GetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.state), &value);
        return value;
    };
    for (const Setting& s : settings) {
        if (s.stage < 0)
            device->SetRenderState(D3DRENDERSTATETYPE(s.state), s.application);
        else
            device->SetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.state), s.application);
    }
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
    IDirect3DTexture8* bound = nullptr;    // the application's
    IDirect3DTexture8* texture = nullptr;  // the sprite's
    IDirect3DVertexBuffer8* stream = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &bound), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(3 * 24, 0, fvf, D3DPOOL_MANAGED, &stream), D3D_OK);
    device->SetTexture(0, bound);
    device->SetVertexShader(fvf);
    device->SetStreamSource(0, stream, 24);

    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    device->BeginScene();
    ASSERT_EQ(sprite->Begin(), D3D_OK);
    for (const Setting& s : settings)
        EXPECT_EQ(get(s), s.sprite) << "stage " << s.stage << ", state " << s.state << ", after Begin";
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    device->EndScene();

    for (const Setting& s : settings)
        EXPECT_EQ(get(s), s.application) << "stage " << s.stage << ", state " << s.state << ", after End";
    DWORD shader = 0;
    device->GetVertexShader(&shader);
    EXPECT_EQ(shader, fvf);
    IDirect3DBaseTexture8* texture0 = nullptr;
    device->GetTexture(0, &texture0);
    EXPECT_EQ(texture0, static_cast<IDirect3DBaseTexture8*>(bound));
    IDirect3DVertexBuffer8* stream0 = nullptr;
    UINT stride = 0;
    device->GetStreamSource(0, &stream0, &stride);
    EXPECT_EQ(stream0, stream);
    EXPECT_EQ(stride, 24u);
    if (texture0) texture0->Release();
    if (stream0) stream0->Release();
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    sprite->Release();
    texture->Release();
    stream->Release();
    bound->Release();
}

// A mesh filled through its byte locks, two faces in two subsets: DrawSubset
// draws only its own, with 16-bit or 32-bit indices.
TEST_F(D3DX8Test, MeshSubsetsDrawOnlyTheirFaces) {
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const Vertex vertices[6] = {
        {4, 4, 0.5f, 1, 0xFFFF0000},  {28, 4, 0.5f, 1, 0xFFFF0000}, {4, 40, 0.5f, 1, 0xFFFF0000},
        {36, 4, 0.5f, 1, 0xFF0000FF}, {60, 4, 0.5f, 1, 0xFF0000FF}, {36, 40, 0.5f, 1, 0xFF0000FF},
    };
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (DWORD options : {DWORD(D3DXMESH_MANAGED), DWORD(D3DXMESH_MANAGED | D3DXMESH_32BIT)}) {
        ID3DXMesh* mesh = nullptr;
        ASSERT_EQ(D3DXCreateMeshFVF(2, 6, options, fvf, device, &mesh), D3D_OK);
        EXPECT_EQ(mesh->GetOptions(), options);
        BYTE* data = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
        std::memcpy(data, vertices, sizeof vertices);
        mesh->UnlockVertexBuffer();
        ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
        for (int i = 0; i < 6; ++i) {
            if (options & D3DXMESH_32BIT) {
                const DWORD index = DWORD(i);
                std::memcpy(data + i * 4, &index, 4);
            } else {
                const WORD index = WORD(i);
                std::memcpy(data + i * 2, &index, 2);
            }
        }
        mesh->UnlockIndexBuffer();
        DWORD* attributes = nullptr;
        ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
        attributes[0] = 0;
        attributes[1] = 1;
        mesh->UnlockAttributeBuffer();

        for (DWORD subset : {0u, 1u}) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            ASSERT_EQ(mesh->DrawSubset(subset), D3D_OK);
            device->EndScene();
            std::vector<DWORD> p = Read();
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(At(p, 12, 16), subset == 0 ? 0xFF0000u : 0u) << "options " << options << ", subset " << subset;
            EXPECT_EQ(At(p, 44, 16), subset == 1 ? 0x0000FFu : 0u) << "options " << options << ", subset " << subset;
        }
        EXPECT_EQ(mesh->Release(), 0u);
    }
}

// Without filtering the file's pixels keep their place at the top left of a
// larger texture and the rest is black, in either pool (a device that will
// not lock a default-pool texture has it filled from a system-memory copy).
TEST_F(D3DX8Test, TextureWithoutFilteringKeepsTheFilePixelsTopLeftInEitherPool) {
    WriteBmp();
    for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), 8, 8, 1, 0, D3DFMT_UNKNOWN, pool,
                                               D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
                  D3D_OK)
            << "pool " << pool;
        D3DSURFACE_DESC desc;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, 8u);
        EXPECT_EQ(desc.Pool, pool);

        ID3DXSprite* sprite = nullptr;
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        device->BeginScene();
        sprite->Begin();
        const D3DXVECTOR2 at(10, 20);
        EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, &at, 0xFFFFFFFF), D3D_OK);
        sprite->End();
        device->EndScene();
        std::vector<DWORD> p = Read();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(At(p, 10, 20), 0xFF0000u) << "pool " << pool;
        // The last blue texel has black beside it now: filtering may take a little.
        EXPECT_EQ(At(p, 13, 23) & 0xFFFF00, 0u) << "pool " << pool;
        EXPECT_GE(At(p, 13, 23) & 0xFF, 0xF0u) << "pool " << pool;
        EXPECT_EQ(At(p, 15, 21), 0u) << "pool " << pool;   // right of the file's pixels
        EXPECT_EQ(At(p, 11, 26), 0u) << "pool " << pool;   // below them
        EXPECT_EQ(At(p, 19, 21), 0x00FF00u) << "pool " << pool;  // past the texture
        sprite->Release();
        texture->Release();
    }
}

} // namespace
