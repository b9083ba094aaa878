// A created Direct3D renderer on the test's window, for either face. Include
// it through <VornTest/Direct3D9Test.h> or <VornTest/Direct3D8Test.h>, which
// bring the face's headers first (the two never meet in one unit).
#pragma once
#include <VornTest/GL.h>

#include <string>
#include <vector>

namespace VornTest {

template <class Renderer>
class RendererTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The boxes a test provokes are checked through the log, not read.
        Vorn::Platform::SetMessageBoxEcho(false);
        ASSERT_EQ(dx.Create(window, width, height, 0, 32), 0);
    }
    void TearDown() override
    {
        dx.Delete();
        Vorn::Platform::SetMessageBoxEcho(true);
        WindowTest::TearDown();
    }
    std::string File(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        return WriteTempFile(name, bytes.data(), bytes.size());
    }
    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADBEEF;
        dx.device->GetRenderState(state, &value);
        return value;
    }
    D3DMATRIX Transform(D3DTRANSFORMSTATETYPE which)
    {
        D3DMATRIX m;
        dx.device->GetTransform(which, &m);
        return m;
    }

    Renderer dx;
};

} // namespace VornTest
