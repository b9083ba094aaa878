// The Cg manager of the Direct3D 8 renderer: the cases both Direct3D
// back-ends share, on shader model 1 profiles.
#include "Backend8.h"

#include <Cg/cgD3D8.h>

struct CgBackend {
    using Manager = VornCgD3D8;
    static constexpr const char* kTitle = "CG D3D8";
    static CGprofile VertexProfile() { return CG_PROFILE_VS_1_1; }
    static CGprofile PixelProfile() { return CG_PROFILE_PS_1_3; }
    static IDirect3DDevice8* LayerDevice() { return cgD3D8GetDevice(); }
    static std::vector<CGprofile> Profiles(bool vertex)
    {
        if (vertex)
            return {CG_PROFILE_VS_1_1};
        return {CG_PROFILE_PS_1_1, CG_PROFILE_PS_1_2, CG_PROFILE_PS_1_3};
    }
    static HRESULT Load(CGprogram program) { return cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr); }
    static HRESULT Bind(CGprogram program) { return cgD3D8BindProgram(program); }
    // A vertex program is made when it is bound, declared by the current format.
    static HRESULT MakeShader(CGprogram program)
    {
        HRESULT hr = cgD3D8LoadProgram(program, CG_TRUE, 0, 0, nullptr);
        if (FAILED(hr) || cgGetProgramProfile(program) != CG_PROFILE_VS_1_1)
            return hr;
        IDirect3DDevice8* device = cgD3D8GetDevice();
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX4);
        hr = cgD3D8BindProgram(program);
        device->SetVertexShader(D3DFVF_XYZ);
        return hr;
    }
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

// In Direct3D 8 the vertex shader slot holds either a program or the vertex
// format: StreamSource chooses the format and binds the program again, and
// UnBindVS goes back to fixed function on the stream's format, so the next
// draw needs no StreamSource.
TEST_F(Direct3D8CgDrawTest, VertexProgramBindRebindAndUnbind)
{
    // Pixels to clip space over the 64 x 64 back buffer, coloured by tint.
    static const char kScreen[] = R"(
struct Out { float4 pos : POSITION; float4 col : COLOR0; };
Out main(float4 pos : POSITION, uniform float4 tint) {
    Out o;
    o.pos = float4(pos.x / 32 - 1, 1 - pos.y / 32, 0.5, 1);
    o.col = tint;
    return o;
}
)";
    dx.ShaderCreateContext();
    void* vs = Create(true, "screen.vs.cg", kScreen);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(*static_cast<CGprogram*>(vs), nullptr) << cgGetLastListing(dx.shaders.context);
    dx.ShaderLoadProgram(vs);
    void* tint = dx.ShaderCreateParam(vs, const_cast<char*>("tint"));
    EXPECT_EQ(Centre(), 0x0000FFu); // the quad, fixed function, makes the stream

    // Bound after the stream: drawn by the program.
    dx.BeginDraw();
    dx.ShaderBindVS(vs);
    dx.ShaderSetParameter4fv(tint, green);
    dx.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
    EXPECT_EQ(VornTest::ReadBackBuffer(dx.device).At(width / 2, height / 2) & 0xFFFFFF, 0x00FF00u);
    dx.EndDraw();

    // StreamSource sets the format, then binds the program again.
    EXPECT_EQ(Centre(), 0x00FF00u);

    // Unbound: the next draw, with no StreamSource between, is fixed function.
    dx.BeginDraw();
    dx.ShaderUnBindVS();
    dx.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
    EXPECT_EQ(VornTest::ReadBackBuffer(dx.device).At(width / 2, height / 2) & 0xFFFFFF, 0x0000FFu);
    dx.EndDraw();
    DWORD handle = 0;
    dx.device->GetVertexShader(&handle);
    EXPECT_EQ(handle, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));

    dx.ShaderDeleteParam(tint);
    dx.ShaderDestroyProgram(vs);
    dx.ShaderDeleteContext();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Direct3D8CgDrawTest, WithoutPixelShadersUnBindPSLeavesTheBoundProgram)
{
    VORN_STAND_INS_ONLY("our Direct3D's failure switches");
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
