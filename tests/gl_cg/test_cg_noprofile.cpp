#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <Cg/cgGL.h>

namespace {

// Runs with the GLSL stage extensions hidden from the driver.
using CgWithoutGLSL = VornTest::WindowTest;

TEST_F(CgWithoutGLSL, RefusesProgramsAndUnbindLeavesCgAlone)
{
    OpenGL gl;
    ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
    gl.ShaderCreateContext();
    EXPECT_EQ(gl.shaders.vertexProfile, CG_PROFILE_UNKNOWN);
    EXPECT_EQ(gl.shaders.fragmentProfile, CG_PROFILE_UNKNOWN);

    // Before any refusal the flags are set and UnBind reaches Cg, which
    // rejects the unknown profile.
    gl.ShaderUnBindVS();
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);

    char name[] = "never-read.cg";
    EXPECT_EQ(gl.ShaderCreateVSFromFile(name), nullptr);
    EXPECT_EQ(gl.ShaderCreatePSFromFile(name), nullptr);
    EXPECT_FALSE(gl.shaders.vertexUsable);
    EXPECT_FALSE(gl.shaders.fragmentUsable);
    EXPECT_EQ(gl.shaders.programCount, 0);
    EXPECT_TRUE(VornTest::Messages().empty()) << "refused silently";

    cgGetError();
    gl.ShaderUnBindVS();
    gl.ShaderUnBindPS();
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "UnBind no longer touches Cg or GL";

    gl.ShaderDeleteContext();
    gl.Delete();
}

} // namespace
