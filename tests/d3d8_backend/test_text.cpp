// Sprite text of the Direct3D 8 renderer: the cases both Direct3D back-ends
// share, then what Direct3D 8 does differently.
#include "Backend8.h"

#include "TextCases.inc"

namespace {

TEST_F(Direct3D8TextTest, WithoutASpriteTheCellSizesAreNotSet)
{
    Vorn::Platform::SetFailure("D3DXCreateSprite", true);
    CreateFont();
    EXPECT_EQ(dx.text.sprite, nullptr);
    EXPECT_NE(dx.text.fontTexture, nullptr);
    EXPECT_EQ(dx.text.glyphWidth, 0);
    EXPECT_EQ(dx.text.lineHeight, 0);
    EXPECT_EQ(dx.text.glyphCount, 64);
    EXPECT_EQ(dx.text.firstChar, 32);
}

} // namespace
