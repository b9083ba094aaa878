// Helpers for tests that need a real window and GL context.
#pragma once
#include <Vorn/Platform.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VornTest {

// RGBA of one pixel of the current read buffer; (x, y) from the top-left
// corner of a viewport of the given height.
std::array<int, 4> ReadPixel(int x, int y, int height);

// One value of GL state, read back with glGet.
int GetInteger(unsigned int pname);
float GetFloat(unsigned int pname);

// Whether the tests talk to our own stand-ins of Win32 and WGL (Linux) or
// to the system's (Windows). What only the stand-ins have (the SetFailure
// switches, hidden GL extensions and entry points, their X11 ways) is
// skipped on the system's, with the reason.
#if defined(_WIN32)
constexpr bool kStandIns = false;
#else
constexpr bool kStandIns = true;
#endif
#define VORN_STAND_INS_ONLY(why)                     \
    do {                                             \
        if (!VornTest::kStandIns)                    \
            GTEST_SKIP() << "stand-ins only: " why; \
    } while (0)

// Sets an environment variable of this process, or removes it when value is
// null.
void SetEnvironment(const char* name, const char* value);

// Titles and texts of the message boxes since the log was last cleared.
std::vector<std::string> Messages();
// A window for the test's lifetime; the log is cleared on entry.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND window = nullptr;
    int width = 64;
    int height = 64;
};

// A window for tests that provoke message boxes and read them from the log:
// the boxes stay off stderr while the test runs.
class QuietWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Vorn::Platform::SetMessageBoxEcho(false);
    }
    void TearDown() override
    {
        Vorn::Platform::SetMessageBoxEcho(true);
        WindowTest::TearDown();
    }
};

// Writes data to a fresh file under the test's temporary folder.
std::string WriteTempFile(const std::string& name, const void* data, size_t size);

} // namespace VornTest
