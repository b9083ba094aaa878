// The Cg manager of the Direct3D 8 renderer: the cases both Direct3D
// back-ends share, on shader model 1 profiles.
#include "Backend8.h"

#include <Cg/cgD3D8.h>

struct CgBackend {
    using Manager = VornCgD3D8;
    static constexpr const char* kTitle = "CG D3D8";
    static constexpr CGprofile kVertexProfile = CG_PROFILE_VS_1_1;
    static constexpr CGprofile kPixelProfile = CG_PROFILE_PS_1_3;
    static IDirect3DDevice8* LayerDevice() { return cgD3D8GetDevice(); }
};

#include "CgCases.inc"

namespace {

// Direct3D 8 unbinds with SetPixelShader(0), under the same flag as Direct3D
// 9: read through what the pixel program draws.
class Direct3D8CgDrawTest : public Direct3D8CgTest {
protected:
    void TearDown() override
    {
        if (dx.device)
            dx.StreamSource(nullptr, 0, kFormat);
        dx.DeleteVertexBuffer(quad);
        Direct3D8CgTest::TearDown();
    }
    // The centre of a blue quad over the whole back buffer.
    uint32_t Centre()
    {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        if (!quad) {
            const float w = static_cast<float>(width), h = static_cast<float>(height);
            const uint32_t blue = 0xFF0000FF;
            const Vertex v[] = {{0, 0, 0, 1, blue}, {0, h, 0, 1, blue}, {w, 0, 0, 1, blue}, {w, h, 0, 1, blue}};
            quad = dx.CreateVertexBuffer(const_cast<Vertex*>(v), 4, sizeof(Vertex), kFormat, 0);
        }
        dx.BeginDraw();
        dx.StreamSource(quad, sizeof(Vertex), kFormat);
        dx.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
        const auto pixels = VornTest::ReadBackBuffer(dx.device);
        dx.EndDraw();
        return pixels.width == width ? pixels.At(width / 2, height / 2) & 0xFFFFFF : 0xDEADBEEF;
    }

    static constexpr unsigned long kFormat = Vorn::VERTEX_XYZRHW | Vorn::VERTEX_DIFFUSE;
    static constexpr char kTint[] = "float4 main(uniform float4 tint) : COLOR { return tint; }\n";
    const float green[4] = {0, 1, 0, 1};
    void* quad = nullptr;
};

TEST_F(Direct3D8CgDrawTest, UnBindPSGoesBackToTheFixedColour)
{
    dx.ShaderCreateContext();
    void* ps = Create(false, "tint.ps.cg", kTint);
    ASSERT_NE(ps, nullptr);
    dx.ShaderLoadProgram(ps);
    void* tint = dx.ShaderCreateParam(ps, const_cast<char*>("tint"));
    dx.ShaderBindPS(ps);
    dx.ShaderSetParameter4fv(tint, green);
    EXPECT_EQ(Centre(), 0x00FF00u);
    dx.ShaderUnBindPS();
    EXPECT_EQ(Centre(), 0x0000FFu);
    dx.ShaderDeleteParam(tint);
    dx.ShaderDestroyProgram(ps);
    dx.ShaderDeleteContext();
}

TEST_F(Direct3D8CgDrawTest, WithoutPixelShadersUnBindPSLeavesTheBoundProgram)
{
    Vorn::Platform::SetFailure("PixelShaders", true);
    dx.ShaderCreateContext();
    Vorn::Platform::SetFailure("PixelShaders", false);
    EXPECT_EQ(dx.shaders.pixelProfile, CG_PROFILE_UNKNOWN);
    EXPECT_EQ(Create(false, "nops.ps.cg", kTint), nullptr);
    EXPECT_FALSE(dx.shaders.pixelUsable);

    // A program the application bound through the layer itself stays bound.
    CGprogram held = cgCreateProgram(dx.shaders.context, CG_SOURCE, kTint, CG_PROFILE_PS_1_3, nullptr, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(cgD3D8LoadProgram(held, CG_TRUE, 0, 0, nullptr), D3D_OK);
    ASSERT_EQ(cgD3D8BindProgram(held), D3D_OK);
    ASSERT_EQ(cgD3D8SetUniform(cgGetNamedParameter(held, "tint"), green), D3D_OK);
    dx.ShaderUnBindPS();
    EXPECT_EQ(Centre(), 0x00FF00u);
    dx.device->SetPixelShader(0);
    EXPECT_EQ(Centre(), 0x0000FFu);
    cgDestroyProgram(held);
    dx.ShaderDeleteContext();
    EXPECT_TRUE(Messages().empty());
}

} // namespace
