// Render states, lights, material and shapes of the Direct3D 8 renderer: the
// cases both Direct3D back-ends share, then what Direct3D 8 does differently.
#include "Backend8.h"

#include "StateCases.inc"

namespace {

TEST_F(Direct3D8Test, FogModeSetsTableAndVertexModes)
{
    dx.FogFunc(1, 7);
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
    dx.FogFunc(Vorn::FOG_MODE, 5);
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP));
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_EXP));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Direct3D8Test, UnknownEnableIsReportedUnderTheDirect3D8Title)
{
    dx.Enable(9);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Erreur DX8: Error Param SetRenderState Enable !"}));
}

} // namespace
