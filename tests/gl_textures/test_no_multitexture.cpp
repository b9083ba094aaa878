// Runs with GL_ARB_multitexture missing from the driver's extension string.
#include "TextureTest.h"

using namespace TextureTest;
using VornTest::GetInteger;
using VornTest::Messages;

namespace {

using NoMultitexture = Fixture;

// On this driver each Create shows the "ERROR 1" warning once before loading, and the texture
// still loads.
TEST_F(NoMultitexture, EveryCreateWarnsOnceAndStillLoads)
{
    Bytes file = TgaHeader(2, 1, 1, 32);
    // A 32-bit pixel is stored blue, green, red, alpha, so 30, 20, 10, 40 reads back as {10, 20,
    // 30, 40}.
    append(file, {30, 20, 10, 40});
    unsigned int* a = Load("a.tga", file);
    ASSERT_NE(a, nullptr);
    const std::string box = "ERROR 1: Votre carte graphique ne supporte pas les ARB multitexture.";
    EXPECT_EQ(Messages(), std::vector<std::string>{box});
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(gl.textures.multitexture, 0);
    EXPECT_EQ(gl.textures.textureCount, 1);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{10, 20, 30, 40}}));

    unsigned int* b = Load("b.tga", file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{box, box}));

    // A failing load still probes first.
    Vorn::Platform::ClearMessageBoxLog();
    // No loader handles ".gif". The first of its two boxes is still the multitexture warning.
    EXPECT_EQ(gl.textures.Create("/nonexistent/x.gif"), nullptr);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], box);

    // Binding only binds the texture object.
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.BindTexture(b, 2);
    EXPECT_EQ(Bound(), *b);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // A null handle leaves b bound.
    gl.BindTexture(nullptr, 0);
    EXPECT_EQ(Bound(), *b);

    Release(a);
    Release(b);
}

} // namespace
