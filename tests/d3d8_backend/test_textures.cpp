// Textures of the Direct3D 8 renderer: the cases both Direct3D back-ends
// share, then what Direct3D 8 does differently.
#include "Backend8.h"

#include "TextureCases.inc"

namespace {

TEST_F(Direct3D8TextureTest, TextureParametersAreStageStates)
{
    void* texture = Load("grid.bmp", Images::Bmp24(Images::Grid(4, 4)));
    ASSERT_NE(texture, nullptr);
    dx.BindTexture(texture, 0);
    dx.ParamTex(5, 6);
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(TextureOn(0), static_cast<IDirect3DBaseTexture8*>(static_cast<IDirect3DTexture8*>(texture)));
    dx.UnBindTexture();
    dx.DeleteTexture(texture);
}

TEST_F(Direct3D8TextureTest, AnUnlistedParameterIsAStageStateNumber)
{
    dx.BindTexture(Plain(), 0);
    // 3 is no parameter code: it goes through as stage state 3, COLORARG2.
    dx.ParamTex(3, Vorn::TEX_CLAMP);
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), 3u);
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), 3u);
    dx.UnBindTexture();
}

TEST_F(Direct3D8TextureTest, PlainLoaderReadsWhatTheExtendedOneRefuses)
{
    const std::string file = File("plain.bmp", Images::Bmp24(Images::Grid(4, 4)));
    std::string name = file;
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", true);
    void* texture = dx.CreateTexture(&name[0]);
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", false);
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(dx.textures.textureCount, 1);
    EXPECT_TRUE(Messages().empty());
    // Both refusing: one message, no texture.
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", true);
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileA", true);
    EXPECT_EQ(dx.CreateTexture(&name[0]), nullptr);
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileExA", false);
    Vorn::Platform::SetFailure("D3DXCreateTextureFromFileA", false);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Erreur: Ce fichier: " + file +
                                                   " n'est pas lisible par D3DXCreateTextureFromFile."});
    EXPECT_EQ(dx.textures.textureCount, 1);
    dx.DeleteTexture(texture);
}

} // namespace
