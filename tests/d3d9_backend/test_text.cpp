// Sprite text of the Direct3D 9 renderer: the cases both Direct3D back-ends
// share, then what only Direct3D 9 does.
#include "Backend9.h"

#include "TextCases.inc"

namespace {

TEST_F(Direct3D9TextTest, WithoutASpriteTheCellSizesAreStillSet)
{
    VORN_OUR_D3DX_ONLY();
    Vorn::Platform::SetFailure("D3DXCreateSprite", true);
    CreateFont();
    EXPECT_EQ(dx.text.sprite, nullptr);
    EXPECT_EQ(dx.text.glyphWidth, 8);
    EXPECT_EQ(dx.text.lineHeight, 32);
}

} // namespace
