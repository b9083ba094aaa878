// The GL layer on a context whose shading-language extensions are hidden with Mesa's
// extension override: no profile, and loading fails cleanly.
#include <Cg/cgGL.h>

#include "GlContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(CgGLWithoutShaders, NoProfileAndNoLoad) {
    // before the first context of the process
    setenv("MESA_EXTENSION_OVERRIDE",
           "-GL_ARB_vertex_shader -GL_ARB_fragment_shader -GL_ARB_shading_language_100 -GL_ARB_shader_objects", 1);
    GlContext& gl = GlContext::shared();
    ASSERT_TRUE(gl.ok()) << gl.why();
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(ext, nullptr);
    ASSERT_EQ(std::strstr(ext, "GL_ARB_vertex_shader "), nullptr) << "the override did not hide the extension";
    cgGetError();
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_VERTEX), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_FRAGMENT), CG_PROFILE_UNKNOWN);
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_GLSLV));
    CGcontext ctx = cgCreateContext();
    CGprogram p = cgCreateProgram(ctx, CG_SOURCE, "float4 main() : COLOR { return 1; }", CG_PROFILE_GLSLF, nullptr,
                                  nullptr);
    ASSERT_NE(p, nullptr);
    cgGLLoadProgram(p);
    EXPECT_EQ(cgGetError(), CG_UNSUPPORTED_GL_EXTENSION_ERROR);
    EXPECT_FALSE(cgGLIsProgramLoaded(p));
    cgGLBindProgram(p);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    cgDestroyContext(ctx);
}

}  // namespace
