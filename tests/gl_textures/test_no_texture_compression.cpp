// Runs with every "ARB_texture_compression..." name missing from the driver's
// extension string.
#include "TextureTest.h"

#include "DdsWriter.h"

using namespace TextureTest;
using VornTest::Messages;

namespace {

using NoTextureCompression = Fixture;

// Mesa drops to GL 2.1 without these names and then lists no multitexturing
// either: the manager's own "ERROR 1" box is not what this test is about.
std::vector<std::string> LoaderBoxes()
{
    std::vector<std::string> out;
    for (const std::string& m : Messages())
        if (m.find("Load_DDS") != std::string::npos)
            out.push_back(m);
    return out;
}

TEST_F(NoTextureCompression, DdsOpensNoFileAndCreateReleasesTheHandle)
{
    const std::string box = "ERROR: ARB_texture_compression n'a pas été trouvé, Load_DDS";
    // A missing file would have its own box if the loader went as far as opening it.
    EXPECT_EQ(gl.textures.Create("/nonexistent/missing.dds"), nullptr);
    EXPECT_EQ(LoaderBoxes(), std::vector<std::string>{box});
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().title, "ERROR");

    Vorn::Platform::ClearMessageBoxLog();
    std::string path = File("good.dds", DdsWriter::File("DXT1", 4, 4, 1, {0xF800}));
    EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr);
    EXPECT_EQ(LoaderBoxes(), std::vector<std::string>{box});
    EXPECT_EQ(gl.textures.textureCount, 0);
}

} // namespace
