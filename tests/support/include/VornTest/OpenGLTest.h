// A created OpenGL renderer on the test's window. Tests that include this
// link Vorn_OpenGL.
#pragma once
#include <Vorn/OpenGL.h>
#include <VornTest/GL.h>

#include <string>
#include <vector>

namespace VornTest {

class OpenGLTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
        // The boxes a test provokes are checked through the log, not read.
        Vorn::Platform::SetMessageBoxEcho(false);
    }
    void TearDown() override
    {
        gl.Delete();
        Vorn::Platform::SetMessageBoxEcho(true);
        WindowTest::TearDown();
    }
    std::string File(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        return WriteTempFile(name, bytes.data(), bytes.size());
    }
    // A texture from those bytes through the texture manager's dispatch.
    unsigned int* Load(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        return gl.textures.Create(File(name, bytes).c_str());
    }

    OpenGL gl;
};

} // namespace VornTest
