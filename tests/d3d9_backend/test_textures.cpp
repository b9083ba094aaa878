// Textures of the Direct3D 9 renderer: the cases both Direct3D back-ends
// share, then what only Direct3D 9 does.
#include "Backend9.h"

#include "TextureCases.inc"

namespace {

TEST_F(Direct3D9TextureTest, AnUnlistedParameterIsASamplerStateNumber)
{
    dx.BindTexture(Plain(), 0);
    // 3 is no parameter code: it goes through as D3DSAMP_ADDRESSW.
    dx.ParamTex(D3DSAMP_ADDRESSW, Vorn::TEX_CLAMP);
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSW), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), DWORD(D3DTADDRESS_CLAMP));
    dx.UnBindTexture();
}

} // namespace
