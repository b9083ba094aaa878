// Cg's Direct3D 8 layer on a Direct3D 8 device, read back through CopyRects.
#include <Cg/cgD3D8.h>

#include <Vorn/Platform.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

class CgD3D8Test : public ::testing::Test {
protected:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 32;

    void SetUp() override {
        window = Vorn::Platform::CreateAppWindow("cg d3d8", kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        ASSERT_EQ(cgD3D8SetDevice(device), D3D_OK);
        context = cgCreateContext();
    }

    void TearDown() override {
        cgD3D8SetDevice(nullptr);
        if (context) cgDestroyContext(context);
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        if (window) Vorn::Platform::DestroyAppWindow(window);
    }

    DWORD Centre(D3DCOLOR colour = 0xFF0000FF) {
        const Vertex quad[4] = {{0, 0, 0.5f, 1, colour},
                                {kWidth, 0, 0.5f, 1, colour},
                                {0, kHeight, 0.5f, 1, colour},
                                {kWidth, kHeight, 0.5f, 1, colour}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        device->EndScene();
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* image = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image);
        if (!back || !image) return 0xDEADBEEF;
        EXPECT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        DWORD value;
        std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + 16 * locked.Pitch + 16 * 4, 4);
        image->UnlockRect();
        image->Release();
        back->Release();
        return value & 0xFFFFFF;
    }

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    CGcontext context = nullptr;
};

TEST_F(CgD3D8Test, ProfilesAreThoseOfShaderModelOne) {
    EXPECT_EQ(cgD3D8GetDevice(), device);
    EXPECT_EQ(cgD3D8GetLatestVertexProfile(), CG_PROFILE_VS_1_1);
    EXPECT_EQ(cgD3D8GetLatestPixelProfile(), CG_PROFILE_PS_1_3);
    Vorn::Platform::SetFailure("PixelShaders", true);
    EXPECT_EQ(cgD3D8GetLatestPixelProfile(), CG_PROFILE_UNKNOWN);
    Vorn::Platform::SetFailure("PixelShaders", false);
    Vorn::Platform::SetFailure("VertexShaders", true);
    EXPECT_EQ(cgD3D8GetLatestVertexProfile(), CG_PROFILE_UNKNOWN);
    Vorn::Platform::SetFailure("VertexShaders", false);
    cgD3D8SetDevice(nullptr);
    EXPECT_EQ(cgD3D8GetLatestPixelProfile(), CG_PROFILE_UNKNOWN);
}

TEST_F(CgD3D8Test, PixelProgramReplacesTheFixedColourUntilUnbound) {
    const char* source = "float4 main(uniform float4 tint) : COLOR { return tint; }";
    CGprogram program = cgCreateProgram(context, CG_SOURCE, source, cgD3D8GetLatestPixelProfile(), nullptr, nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context);
    ASSERT_EQ(cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr), D3D_OK);
    ASSERT_EQ(cgD3D8BindProgram(program), D3D_OK);
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(cgD3D8SetUniform(cgGetNamedParameter(program, "tint"), green), D3D_OK);
    EXPECT_EQ(Centre(), 0x00FF00u);
    device->SetPixelShader(0);
    EXPECT_EQ(Centre(), 0x0000FFu);
    cgDestroyProgram(program);
}

bool Near(DWORD got, DWORD want) {
    for (int shift = 0; shift < 24; shift += 8) {
        int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
        if (a - b > 2 || b - a > 2) return false;
    }
    return true;
}

// The conformance scene's banded colour: a comparison selecting between two
// values has to fit ps_1_3's two temporaries and eight slots, and pick right.
TEST_F(CgD3D8Test, BandedColourFitsShaderModelOneAndPicksTheBand) {
    const char* source =
        "float4 main(float4 color : COLOR0, uniform float4 tint, uniform float3 bands) : COLOR\n"
        "{\n"
        "    float3 c = color.rgb * tint.rgb;\n"
        "    float luma = dot(c, bands);\n"
        "    return float4(luma > 0.45 ? c : c * 0.5, 1);\n"
        "}\n";
    CGprogram program = cgCreateProgram(context, CG_SOURCE, source, CG_PROFILE_PS_1_3, nullptr, nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context);
    ASSERT_EQ(cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr), D3D_OK);
    ASSERT_EQ(cgD3D8BindProgram(program), D3D_OK);
    const float tint[4] = {1, 0.5f, 1, 1};
    ASSERT_EQ(cgD3D8SetUniform(cgGetNamedParameter(program, "tint"), tint), D3D_OK);
    // vertex colour (0.8, 0.4, 1.0) tinted: c = (0.8, 0.2, 1.0), so luma = 2 * band weight
    struct Case {
        float weight;
        DWORD want;
    } cases[] = {
        {0.25f, 0xCC33FF},   // luma 0.5: bright, c itself
        {0.23f, 0xCC33FF},   // luma 0.46, just above the threshold
        {0.2f, 0x661A80},    // luma 0.4: dark, half of c
        {-0.5f, 0x661A80},   // a negative luma stays dark
    };
    for (const Case& k : cases) {
        const float bands[3] = {k.weight, k.weight, k.weight};
        ASSERT_EQ(cgD3D8SetUniform(cgGetNamedParameter(program, "bands"), bands), D3D_OK);
        DWORD got = Centre(0xFFCC66FF);
        EXPECT_TRUE(Near(got, k.want)) << "band weight " << k.weight << ": got " << std::hex << got << ", want " << k.want
                                       << "\n" << cgGetProgramString(program, CG_COMPILED_PROGRAM);
    }
    cgDestroyProgram(program);
}

} // namespace
