// The Cg manager of the Direct3D 9 renderer: the cases both Direct3D
// back-ends share, then what is read through Direct3D 9's own shader objects.
#include "Backend9.h"

#include <Cg/cgD3D9.h>
#include <VornD3D/Shaders.h>
#include <d3dx9math.h>

struct CgBackend {
    using Manager = VornCgD3D9;
    static constexpr const char* kTitle = "CG D3D9";
    static constexpr CGprofile kVertexProfile = CG_PROFILE_VS_2_0;
    static constexpr CGprofile kPixelProfile = CG_PROFILE_PS_2_0;
    static IDirect3DDevice9* LayerDevice() { return cgD3D9GetDevice(); }
};

#include "CgCases.inc"

namespace {

TEST_F(Direct3D9CgTest, WithoutPixelShadersNoProgramAndUnbindLeavesTheDevice)
{
    // a pixel shader the device holds before it loses pixel shaders
    IDirect3DPixelShader9* held = nullptr;
    ASSERT_EQ(VornD3D::CreatePixelShaderFromGLSL(dx.device, "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }",
                                                 &held),
              D3D_OK);
    dx.device->SetPixelShader(held);
    Vorn::Platform::SetFailure("PixelShaders", true);
    dx.ShaderCreateContext();
    Vorn::Platform::SetFailure("PixelShaders", false);
    EXPECT_EQ(dx.shaders.pixelProfile, CG_PROFILE_UNKNOWN);
    EXPECT_TRUE(dx.shaders.pixelUsable);
    EXPECT_EQ(Create(false, "nops.ps.cg", kPixel), nullptr);
    EXPECT_FALSE(dx.shaders.pixelUsable);
    EXPECT_EQ(dx.shaders.programCount, 0);
    dx.ShaderUnBindPS();
    IDirect3DPixelShader9* bound = nullptr;
    dx.device->GetPixelShader(&bound);
    EXPECT_EQ(bound, held);
    if (bound) bound->Release();
    dx.ShaderUnBindVS();  // the vertex side is untouched by the pixel flag
    EXPECT_TRUE(dx.shaders.vertexUsable);
    dx.device->SetPixelShader(nullptr);
    held->Release();
    dx.ShaderDeleteContext();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Direct3D9CgTest, BindVSAndBindPSAreOneOperation)
{
    dx.ShaderCreateContext();
    void* vs = Create(true, "one.vs.cg", kVertex);
    dx.ShaderLoadProgram(vs);
    dx.ShaderBindPS(vs);  // a vertex program through the pixel slot is still the vertex shader
    IDirect3DVertexShader9* v = nullptr;
    IDirect3DPixelShader9* p = nullptr;
    dx.device->GetVertexShader(&v);
    dx.device->GetPixelShader(&p);
    EXPECT_NE(v, nullptr);
    EXPECT_EQ(p, nullptr);
    if (v) v->Release();
    dx.ShaderUnBindVS();
    dx.device->GetVertexShader(&v);
    EXPECT_EQ(v, nullptr);
    dx.ShaderDestroyProgram(vs);
    dx.ShaderDeleteContext();
}

} // namespace
