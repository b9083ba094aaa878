#include <VornTest/GL.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace VornTest {

std::array<int, 4> ReadPixel(int x, int y, int height)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

int GetInteger(unsigned int pname)
{
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

float GetFloat(unsigned int pname)
{
    GLfloat value = 0;
    glGetFloatv(pname, &value);
    return value;
}

void SetEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::vector<std::string> Messages()
{
    std::vector<std::string> out;
    for (const auto& record : Vorn::Platform::MessageBoxLog())
        out.push_back(record.title + ": " + record.text);
    return out;
}

void WindowTest::SetUp()
{
    Vorn::Platform::ClearMessageBoxLog();
    window = Vorn::Platform::CreateAppWindow("test", width, height);
    ASSERT_NE(window, nullptr) << "no X display (DISPLAY unset or Xvfb not running)";
}

void WindowTest::TearDown()
{
    Vorn::Platform::DestroyAppWindow(window);
    Vorn::Platform::ClearMessageBoxLog();
}

std::string WriteTempFile(const std::string& name, const void* data, size_t size)
{
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / "vorn-tests" /
                   (info ? std::string(info->test_suite_name()) + "." + info->name() : "any");
    fs::create_directories(dir);
    fs::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace VornTest
