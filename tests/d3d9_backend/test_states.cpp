// Render states, lights, material and shapes of the Direct3D 9 renderer: the
// cases both Direct3D back-ends share, then what only Direct3D 9 does.
#include "Backend9.h"

#include "StateCases.inc"

namespace {

TEST_F(Direct3D9Test, FogModeLeavesTheVertexFogMode)
{
    for (int mode = 5; mode <= 7; ++mode) {
        dx.FogFunc(Vorn::FOG_MODE, mode);
        EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_NONE)) << mode;
    }
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
}

} // namespace
