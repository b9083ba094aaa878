// vorn-replay end to end: a trace recorded on OpenGL into a file, played by
// the tool, gives back the recorded frames as PNG files, --compare of the
// back-end with itself finds every pixel equal, and --diff compares two of the
// pictures, or pairs of them into one picture.
#include <Vorn/OpenGL.h>
#include <Vorn/Trace.h>
#include <VornTest/GL.h>

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// RGBA rows of a PNG file, empty when it cannot be read.
std::vector<uint8_t> ReadPNG(const std::string& path, int* w, int* h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgba;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return rgba;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        rgba.clear();
    *w = int(image.width);
    *h = int(image.height);
    return rgba;
}

std::string Shell(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (p && fgets(buffer, sizeof buffer, p))
        out += buffer;
    *status = p ? pclose(p) : -1;
    return out;
}

class ReplayTool : public VornTest::WindowTest {
protected:
    void SetUp() override
    {
        width = 96;
        height = 72;
        WindowTest::SetUp();
    }
};

TEST_F(ReplayTool, WritesTheRecordedFramesAndComparesBackEnds)
{
    const fs::path dir = fs::path(VornTest::WriteTempFile("x", "", 0)).parent_path();
    const std::string trace = (dir / "spin.vtrace").string();
    std::vector<std::vector<uint8_t>> live;
    {
        OpenGL gl;
        Vorn::TraceRenderer r(gl, trace, "OpenGL");
        r.SetBackGroundRBG(20, 30, 40);
        ASSERT_EQ(r.Create(window, width, height, 0, 32), 0);
        float v[3][4] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {0, 1, 0, 0}};
        const unsigned long colors[3] = {r.ColorRGBA(1, 0, 0, 1), r.ColorRGBA(0, 1, 0, 1),
                                         r.ColorRGBA(0, 0, 1, 1)};
        for (int k = 0; k < 3; ++k)
            std::memcpy(&v[k][3], &colors[k], 4);
        void* vb = r.CreateVertexBuffer(v, 3, 16, 0x00A, 0);
        float camera[9] = {0, 0, 4, 0, 0, 0, 0, 1, 0};
        for (int frame = 0; frame < 3; ++frame) {
            r.BeginDraw();
            r.View(camera);
            r.Rotatef(0.4f * float(frame), 0, 0, 1);
            r.StreamSource(vb, 16, 0x00A);
            r.DrawVertexBuffer(1, 3);
            r.EndDraw();
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            ASSERT_TRUE(Vorn::Platform::CaptureWindow(window, rgba, &w, &h));
            live.push_back(rgba);
        }
        r.DeleteVertexBuffer(vb);
        r.Delete();
    }
    ASSERT_NE(live[0], live[2]);

    int status = 0;
    const std::string tool = VORN_REPLAY;
    std::string out = Shell(tool + " " + trace + " --frames all --out " + dir.string(), &status);
    ASSERT_EQ(status, 0) << out;
    for (int frame = 0; frame < 3; ++frame) {
        int w = 0, h = 0;
        const std::string png = (dir / ("spin-frame" + std::to_string(frame) + "-OpenGL.png")).string();
        std::vector<uint8_t> rgba = ReadPNG(png, &w, &h);
        ASSERT_EQ(w, width) << png;
        ASSERT_EQ(h, height) << png;
        EXPECT_TRUE(rgba == live[size_t(frame)]) << "frame " << frame << " differs";
    }

    // Two pictures compared: the same one is all within, two frames are not,
    // and what cannot be read or compared is an error.
    const std::string first = (dir / "spin-frame0-OpenGL.png").string();
    const std::string last = (dir / "spin-frame2-OpenGL.png").string();
    out = Shell(tool + " --diff " + first + " " + first, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("100.00 % of pixels within 2/255, largest difference 0/255"), std::string::npos) << out;
    out = Shell(tool + " --diff " + first + " " + last + " --tolerance 0", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("100.00 %"), std::string::npos) << out;
    EXPECT_NE(out.find("within 0/255"), std::string::npos) << out;
    out = Shell(tool + " --diff " + first + " " + (dir / "missing.png").string(), &status);
    EXPECT_NE(status, 0) << out;

    // Two pairs and their picture: a line and a row each (first, second, the
    // difference 16 times), 4 pixels apart.
    const std::string picture = (dir / "pairs.png").string();
    out = Shell(tool + " --diff " + first + " " + first + " --diff " + first + " " + last +
                    " --tolerance 0 --picture " + picture, &status);
    ASSERT_EQ(status, 0) << out;
    {
        std::istringstream lines(out);
        std::vector<std::string> said;
        for (std::string line; std::getline(lines, line);)
            if (line.find("within 0/255") != std::string::npos)
                said.push_back(line);
        ASSERT_EQ(said.size(), 2u) << out;
        EXPECT_EQ(said[0].find("100.00 %"), 0u) << out;
        EXPECT_EQ(said[1].find("100.00 %"), std::string::npos) << out;
    }
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> rows = ReadPNG(picture, &w, &h);
        ASSERT_EQ(w, 3 * width + 8);
        ASSERT_EQ(h, 2 * height + 4);
        size_t lit = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * width + x) * 4 + c;
                    auto at = [&](int row, int panel) {
                        return rows[((size_t(row * (height + 4) + y)) * w + panel * (width + 4) + x) * 4 + c];
                    };
                    const int d = std::abs(int(live[0][i]) - int(live[2][i]));
                    lit += at(0, 2) != 0;
                    wrong += at(0, 0) != live[0][i] || at(1, 1) != live[2][i] ||
                             at(1, 2) != std::min(255, 16 * d);
                }
        EXPECT_EQ(lit, 0u) << "a picture against itself shows a difference";
        EXPECT_EQ(wrong, 0u) << "pixels unlike the pictures or their amplified difference";
    }
    out = Shell(tool + " --picture " + picture, &status);
    EXPECT_NE(status, 0) << out;

    out = Shell(tool + " " + trace + " --compare OpenGL,OpenGL --out " + dir.string(), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("100.00%"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "spin-frame2-OpenGL-OpenGL-diff.png"));
    EXPECT_TRUE(fs::exists(dir / "spin-frame2.png"));

    // A damaged trace: the reader's message, and no PNG.
    {
        std::fstream f(trace, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5A');
    }
    out = Shell(tool + " " + trace + " --out " + (dir / "none").string(), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("corrupt trace"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "none"));
    out = Shell(tool + " " + trace + " --backend Nowhere", &status);
    EXPECT_NE(status, 0);
}

} // namespace
