// The platform's calls given null, or handles of windows and contexts that
// are gone: each answers its failure value and nothing else happens.
#include <VornTest/GL.h>

#include <functional>
#include <iostream>
#include <vector>

namespace {

struct Stale {
    HWND window = nullptr; // destroyed
    HDC dc = nullptr;      // of that window
    HGLRC rc = nullptr;    // deleted
};

struct Call {
    const char* name;
    std::function<bool(HWND live, const Stale& stale)> failsCleanly;
};

const std::vector<Call>& Calls()
{
    static const std::vector<Call> calls = {
        {"GetDC", [](HWND, const Stale& s) { return !GetDC(nullptr) && !GetDC(s.window); }},
        {"ReleaseDC", [](HWND, const Stale& s) { return !ReleaseDC(nullptr, nullptr) && !ReleaseDC(s.window, s.dc); }},
        {"ChoosePixelFormat",
         [](HWND live, const Stale& s) {
             PIXELFORMATDESCRIPTOR want{};
             return ChoosePixelFormat(GetDC(live), nullptr) == 0 && ChoosePixelFormat(s.dc, &want) == 0;
         }},
        {"SetPixelFormat", [](HWND, const Stale& s) { return !SetPixelFormat(nullptr, 1, nullptr) && !SetPixelFormat(s.dc, 1, nullptr); }},
        {"DescribePixelFormat",
         [](HWND live, const Stale& s) {
             // A null descriptor only asks for the count.
             return DescribePixelFormat(GetDC(live), 1, 0, nullptr) > 0 &&
                    DescribePixelFormat(s.dc, 1, 0, nullptr) == 0;
         }},
        {"SwapBuffers", [](HWND, const Stale& s) { return !SwapBuffers(nullptr) && !SwapBuffers(s.dc); }},
        {"wglCreateContext", [](HWND, const Stale& s) { return !wglCreateContext(nullptr) && !wglCreateContext(s.dc); }},
        {"wglMakeCurrent with a deleted context",
         [](HWND live, const Stale& s) { return !wglMakeCurrent(GetDC(live), s.rc) && !wglMakeCurrent(s.dc, s.rc); }},
        {"wglDeleteContext", [](HWND, const Stale& s) { return !wglDeleteContext(nullptr) && !wglDeleteContext(s.rc); }},
        {"wglGetProcAddress", [](HWND, const Stale&) { return !wglGetProcAddress(nullptr); }},
        {"GetWindowRect",
         [](HWND live, const Stale& s) {
             RECT r{};
             return !GetWindowRect(nullptr, &r) && !GetWindowRect(live, nullptr) && !GetWindowRect(s.window, &r);
         }},
        {"EnumDisplaySettingsA", [](HWND, const Stale&) { return !EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, nullptr); }},
        {"MessageBoxA", [](HWND, const Stale&) { return MessageBoxA(nullptr, nullptr, nullptr, MB_OK) == IDOK; }},
        {"GetClientSize",
         [](HWND live, const Stale& s) {
             int w = 0, h = 0;
             return !Vorn::Platform::GetClientSize(live, nullptr, nullptr) &&
                    !Vorn::Platform::GetClientSize(s.window, &w, &h);
         }},
        {"CaptureWindow",
         [](HWND live, const Stale& s) {
             std::vector<uint8_t> rgba;
             int w = 0, h = 0;
             return !Vorn::Platform::CaptureWindow(live, rgba, nullptr, nullptr) &&
                    !Vorn::Platform::CaptureWindow(s.window, rgba, &w, &h) && rgba.empty();
         }},
        {"SavePNG", [](HWND, const Stale&) { return !Vorn::Platform::SavePNG(nullptr, nullptr, 1, 1); }},
        {"DestroyAppWindow", [](HWND, const Stale& s) { Vorn::Platform::DestroyAppWindow(nullptr); Vorn::Platform::DestroyAppWindow(s.window); return true; }},
        {"Hide and ask with null names",
         [](HWND, const Stale&) {
             Vorn::Platform::HideGLExtension(nullptr);
             Vorn::Platform::HideGLEntryPoint(nullptr);
             Vorn::Platform::SetFailure(nullptr, true);
             return !Vorn::Platform::HasGLExtension(nullptr) && !Vorn::Platform::IsFailing(nullptr);
         }},
    };
    return calls;
}

class PlatformNullInput : public VornTest::WindowTest {};

TEST_F(PlatformNullInput, EveryCallFailsCleanly)
{
    VORN_STAND_INS_ONLY("the system's calls have failure values of their own (GetDC(null) is the screen's)");
    Vorn::Platform::SetMessageBoxEcho(false);
    // The live window's DC first, so that it cannot take the stale one's address.
    ASSERT_NE(GetDC(window), nullptr);
    // A window with a context, both gone: what an application holds after a
    // careless tear-down.
    Stale stale;
    stale.window = Vorn::Platform::CreateAppWindow("stale", 16, 16);
    ASSERT_NE(stale.window, nullptr);
    stale.dc = GetDC(stale.window);
    PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.cColorBits = 32;
    ASSERT_TRUE(SetPixelFormat(stale.dc, ChoosePixelFormat(stale.dc, &want), &want));
    stale.rc = wglCreateContext(stale.dc);
    ASSERT_NE(stale.rc, nullptr);
    ASSERT_TRUE(wglDeleteContext(stale.rc));
    Vorn::Platform::DestroyAppWindow(stale.window);

    for (const Call& call : Calls()) {
        std::cerr << "call: " << call.name << std::endl; // names the culprit of a crash
        EXPECT_TRUE(call.failsCleanly(window, stale)) << call.name;
    }
    // The live window is untouched by all that.
    int w = 0, h = 0;
    EXPECT_TRUE(Vorn::Platform::GetClientSize(window, &w, &h));
    EXPECT_EQ(w, width);
    Vorn::Platform::SetMessageBoxEcho(true);
}

} // namespace
