// The Cg manager of the Direct3D 9 renderer: the cases both Direct3D
// back-ends share, then what is read through Direct3D 9's own shader objects.
#include "Backend9.h"

#include <Cg/cgD3D9.h>
#include <d3dx9math.h>

struct CgBackend {
    using Manager = VornCgD3D9;
    static constexpr const char* kTitle = "CG D3D9";
    // The newest the device offers: shader model 2 or 3, by the device.
    static CGprofile VertexProfile()
    {
        const CGprofile p = cgD3D9GetLatestVertexProfile();
        return p == CG_PROFILE_VS_2_0 || p == CG_PROFILE_VS_3_0 ? p : CG_PROFILE_UNKNOWN;
    }
    static CGprofile PixelProfile()
    {
        const CGprofile p = cgD3D9GetLatestPixelProfile();
        return p == CG_PROFILE_PS_2_0 || p == CG_PROFILE_PS_3_0 ? p : CG_PROFILE_UNKNOWN;
    }
    static IDirect3DDevice9* LayerDevice() { return cgD3D9GetDevice(); }
    // Every Direct3D 9 profile of the stage the device offers.
    static std::vector<CGprofile> Profiles(bool vertex)
    {
        const CGprofile all[] = {CG_PROFILE_VS_1_1, CG_PROFILE_VS_2_0, CG_PROFILE_VS_3_0, CG_PROFILE_PS_1_1,
                                 CG_PROFILE_PS_1_2, CG_PROFILE_PS_1_3, CG_PROFILE_PS_2_0, CG_PROFILE_PS_3_0};
        std::vector<CGprofile> out;
        for (CGprofile p : all)
            if ((p <= CG_PROFILE_VS_3_0) == vertex && cgD3D9IsProfileSupported(p))
                out.push_back(p);
        return out;
    }
    static HRESULT MakeShader(CGprogram program) { return cgD3D9LoadProgram(program, CG_TRUE, 0); }
    static HRESULT Load(CGprogram program) { return MakeShader(program); }
    static HRESULT Bind(CGprogram program) { return cgD3D9BindProgram(program); }
};

#include "CgCases.inc"

namespace {

TEST_F(Direct3D9CgTest, WithoutPixelShadersNoProgramAndUnbindLeavesTheDevice)
{
    VORN_STAND_INS_ONLY("our Direct3D's failure switches");
    // a pixel shader the device holds before it loses pixel shaders: white
    const DWORD white[] = {D3DPS_VERSION(2, 0),
                           0x05000051, 0xA00F0000, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000,  // def c0, 1, 1, 1, 1
                           0x02000001, 0x800F0800, 0xA0E40000,                                       // mov oC0, c0
                           D3DPS_END()};
    IDirect3DPixelShader9* held = nullptr;
    ASSERT_EQ(dx.device->CreatePixelShader(white, &held), D3D_OK);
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
