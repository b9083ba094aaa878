#include <VornTest/GL.h>

#include <GL/gl.h>
#include <png.h>

#include <cstring>
#include <thread>

namespace {

TEST(MessageBox, LogsCallsHandlerAndAnswersOK)
{
    Vorn::Platform::ClearMessageBoxLog();
    std::vector<std::string> seen;
    Vorn::Platform::SetMessageBoxHandler(
        [&](const Vorn::Platform::MessageBoxRecord& r) { seen.push_back(r.title + "|" + r.text); });
    EXPECT_EQ(MessageBoxA(nullptr, "Vous n'avez pas deleté toutes les textures. GL", "Erreur",
                          MB_ICONWARNING),
              IDOK);
    // Taken from now on too: on Windows a box nobody takes is a dialog.
    Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});
    ASSERT_EQ(Vorn::Platform::MessageBoxLog().size(), 1u);
    const auto& r = Vorn::Platform::MessageBoxLog()[0];
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(r.title, "Erreur");
    EXPECT_EQ(r.text, "Vous n'avez pas deleté toutes les textures. GL");
    EXPECT_EQ(r.style, MB_ICONWARNING);
    EXPECT_EQ(seen, std::vector<std::string>{"Erreur|Vous n'avez pas deleté toutes les textures. GL"});
    Vorn::Platform::ClearMessageBoxLog();
    EXPECT_TRUE(Vorn::Platform::MessageBoxLog().empty());
}

class Wgl : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        VornTest::WindowTest::SetUp();
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR want{};
        want.nSize = sizeof want;
        want.nVersion = 1;
        want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        want.cColorBits = 32;
        want.cDepthBits = 24;
        want.cStencilBits = 32;
        format = ChoosePixelFormat(dc, &want);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(dc, format, &want));
        rc = wglCreateContext(dc);
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc, rc));
    }
    void TearDown() override
    {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(rc);
        Vorn::Platform::ShowAllGLExtensions();
        VornTest::WindowTest::TearDown();
    }
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    int format = 0;
};

TEST_F(Wgl, PixelFormatIsDescribedAndSetOnce)
{
    VORN_STAND_INS_ONLY("the formats are the GLX configurations on the window");
    PIXELFORMATDESCRIPTOR got{};
    EXPECT_GE(DescribePixelFormat(dc, format, sizeof got, &got), format);
    EXPECT_EQ(got.cDepthBits, 24);
    EXPECT_EQ(got.cStencilBits, 8);
    EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_EQ(GetPixelFormat(dc), format);
    EXPECT_EQ(GetDC(window), dc);
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc);
}

// Another thread has no current context until it makes one current, and
// letting go of its own leaves this thread's alone.
TEST_F(Wgl, TheCurrentContextIsPerThread)
{
    HGLRC seen = rc;
    HDC seenDC = dc;
    HGLRC afterRelease = rc;
    std::thread([&] {
        seen = wglGetCurrentContext();
        seenDC = wglGetCurrentDC();
        wglMakeCurrent(nullptr, nullptr);
        afterRelease = wglGetCurrentContext();
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(seenDC, nullptr);
    EXPECT_EQ(afterRelease, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "this thread's context was let go";
}

TEST_F(Wgl, ProcAddressOnlyForWhatTheContextOffers)
{
    VORN_STAND_INS_ONLY("the system's wglGetProcAddress hides nothing");
    EXPECT_NE(wglGetProcAddress("glBindBufferARB"), nullptr);
    EXPECT_NE(wglGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("glNoSuchEntryPointARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("glFrobnicate"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);

    Vorn::Platform::HideGLEntryPoint("glClientActiveTextureARB");
    EXPECT_EQ(wglGetProcAddress("glClientActiveTextureARB"), nullptr);
    EXPECT_NE(wglGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_TRUE(Vorn::Platform::HasGLExtension("GL_ARB_multitexture"));

    Vorn::Platform::HideGLExtension("GL_ARB_vertex_buffer_object");
    EXPECT_FALSE(Vorn::Platform::HasGLExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_EQ(wglGetProcAddress("glBindBufferARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("glMapBufferARB"), nullptr);
    Vorn::Platform::ShowAllGLExtensions();
    EXPECT_NE(wglGetProcAddress("glMapBufferARB"), nullptr);

    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(wglGetProcAddress("glBindBufferARB"), nullptr) << "no context, no entry points";
}

TEST_F(Wgl, WindowRectIsTheOuterRectangle)
{
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_FALSE(GetWindowRect(nullptr, &r));
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(Wgl, CaptureSeesThePresentedFrameAndSavesIt)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width, height / 2); // the top half, in GL's bottom-up rows
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    SwapBuffers(dc);
    glFinish();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Vorn::Platform::CaptureWindow(window, rgba, &w, &h));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_EQ(rgba[0], 255) << "top row first";
    EXPECT_EQ(rgba[2], 0);
    const size_t bottom = (static_cast<size_t>(h - 1) * w) * 4;
    EXPECT_EQ(rgba[bottom + 0], 0);
    EXPECT_EQ(rgba[bottom + 2], 255);

    std::string path = VornTest::WriteTempFile("shot.png", "", 0);
    ASSERT_TRUE(Vorn::Platform::SavePNG(path.c_str(), rgba.data(), w, h));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
}

TEST(DisplayModes, CurrentModeAndRefusedSizes)
{
    VORN_STAND_INS_ONLY("the modes are Xvfb's through RandR");
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_GT(mode.dmPelsWidth, 0u);
    EXPECT_EQ(mode.dmBitsPerPel, 32u);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA odd = mode;
    odd.dmPelsWidth = 123;
    odd.dmPelsHeight = 45;
    EXPECT_NE(ChangeDisplaySettingsA(&odd, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, &mode)) << "only the current settings are known";
}

} // namespace
