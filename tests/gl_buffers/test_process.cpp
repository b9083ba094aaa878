// Whole processes: the vertex manager picks its path once per process and
// reports its leaks when the process ends, so these tests fork a child that
// has not yet touched X or GL. The parent never opens the display itself.
#include "BufferTest.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

using namespace BufferTest;

namespace {

struct Child {
    int status = -1;
    std::string err;
    std::string out;
};

std::string TempPath(const char* tag)
{
    std::string path = std::string("/tmp/vorn-buffers-") + tag + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    return path;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs body in a child whose stderr goes to a file; body writes what it wants
// to report to the out file and returns the exit code. The child ends with
// exit(), so static destructors run as at any normal end of a program.
Child RunChild(const std::function<int(std::ostream& out)>& body)
{
    const std::string errPath = TempPath("err"), outPath = TempPath("out");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(fd, 2);
        close(fd);
        int code;
        {
            std::ofstream out(outPath, std::ios::binary);
            code = body(out);
        }
        std::exit(code);
    }
    Child child;
    waitpid(pid, &child.status, 0);
    child.err = Slurp(errPath);
    child.out = Slurp(outPath);
    std::remove(errPath.c_str());
    std::remove(outPath.c_str());
    return child;
}

int Occurrences(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

constexpr int kSize = 64;

// Draws the shared scene under the given switches and reports which path each
// manager took, then the picture.
int RenderScene(const char* hiddenExtension, const char* hiddenEntryPoint, std::ostream& out)
{
    if (hiddenExtension)
        Vorn::Platform::HideGLExtension(hiddenExtension);
    if (hiddenEntryPoint)
        Vorn::Platform::HideGLEntryPoint(hiddenEntryPoint);
    HWND window = Vorn::Platform::CreateAppWindow("paths", kSize, kSize);
    if (!window)
        return 10;
    {
        OpenGL gl;
        if (gl.Create(window, kSize, kSize, 0, 32) != 0)
            return 11;
        DrawScene(gl, kSize, kSize);
        const Image image = ReadImage(kSize, kSize);
        out.put(VertexBufferGL::getVertexBufferGL()->useARB ? 'A' : 'S');
        out.put(gl.indexBuffers.useARB ? 'A' : 'S');
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
        if (VertexBufferGL::getVertexBufferGL()->liveCount != 0 || gl.indexBuffers.liveCount != 0)
            return 12;
        gl.Delete();
    }
    Vorn::Platform::DestroyAppWindow(window);
    return 0;
}

TEST(BufferPaths, BufferObjectsAndSystemMemoryDrawTheSamePicture)
{
    VORN_STAND_INS_ONLY("the paths are chosen by hiding GL extensions and entry points");
    struct Case {
        const char* name;
        const char* extension;
        const char* entryPoint;
        const char* paths; // vertex manager, index manager
    };
    const Case cases[] = {
        {"buffer objects", nullptr, nullptr, "AA"},
        {"extension hidden", "GL_ARB_vertex_buffer_object", nullptr, "SS"},
        // Only the vertex manager needs the mapping: the index manager stays on ARB.
        {"glMapBufferARB hidden", nullptr, "glMapBufferARB", "SA"},
    };
    std::string reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Child child = RunChild(
            [&](std::ostream& out) { return RenderScene(c.extension, c.entryPoint, out); });
        ASSERT_TRUE(WIFEXITED(child.status)) << child.err;
        ASSERT_EQ(WEXITSTATUS(child.status), 0) << child.err;
        ASSERT_EQ(child.out.size(), 2u + kSize * kSize * 4);
        EXPECT_EQ(child.out.substr(0, 2), c.paths);
        EXPECT_EQ(child.err.find("Erreur"), std::string::npos) << child.err;
        const std::string image = child.out.substr(2);
        if (reference.empty()) {
            // The scene is no blank picture: count its colours.
            std::set<uint32_t> colors;
            for (size_t i = 0; i < image.size(); i += 4) {
                uint32_t rgba;
                std::memcpy(&rgba, image.data() + i, 4);
                colors.insert(rgba);
            }
            EXPECT_GT(colors.size(), 50u);
            reference = image;
            continue;
        }
        int differing = 0;
        for (size_t i = 0; i < image.size(); i += 4)
            differing += image.compare(i, 4, reference, i, 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

// The vertex manager lives until the library goes away; a buffer still alive
// then is reported from its destructor, after main. The platform's message
// log and the application's handler come to life after the manager here, so
// they would be gone first if their lifetime were that of ordinary statics.
void* leftAlive = nullptr;

int ExitWithBuffers(bool leak)
{
    HWND window = Vorn::Platform::CreateAppWindow("exit", kSize, kSize);
    if (!window)
        return 10;
    OpenGL gl;
    if (gl.Create(window, kSize, kSize, 0, 32) != 0)
        return 11;
    const std::string tag = "handled by the application at exit, with a long enough string";
    Vorn::Platform::SetMessageBoxHandler([tag](const Vorn::Platform::MessageBoxRecord& record) {
        const std::string line = tag + ": " + record.text + "\n";
        (void)!write(2, line.data(), line.size());
    });
    Vorn::Platform::ClearMessageBoxLog();
    PosColor vertex{};
    void* kept = gl.CreateVertexBuffer(&vertex, 1, sizeof vertex, 0x00A, 0);
    void* deleted = gl.CreateVertexBuffer(&vertex, 1, sizeof vertex, 0x00A, 1);
    if (!kept || !deleted)
        return 12;
    gl.DeleteVertexBuffer(deleted);
    if (leak)
        leftAlive = kept; // still reachable: a leak checker has nothing to say
    else
        gl.DeleteVertexBuffer(kept);
    gl.Delete();
    Vorn::Platform::DestroyAppWindow(window);
    return 0;
}

TEST(BufferPaths, LiveVertexBufferIsReportedOnceWhenTheProcessEnds)
{
    const std::string warning = "Erreur: Les vertexbuffer n'ont pas tous été supprimés. GL\n";
    const std::string handled = "handled by the application at exit, with a long enough string: "
                                "Les vertexbuffer n'ont pas tous été supprimés. GL\n";
    for (bool leak : {true, false}) {
        SCOPED_TRACE(leak ? "one buffer left" : "all deleted");
        const Child child = RunChild([&](std::ostream&) { return ExitWithBuffers(leak); });
        ASSERT_TRUE(WIFEXITED(child.status)) << "signal " << WTERMSIG(child.status) << "\n"
                                             << child.err;
        EXPECT_EQ(WEXITSTATUS(child.status), 0) << child.err;
        EXPECT_EQ(Occurrences(child.err, warning), leak ? 1 : 0) << child.err;
        EXPECT_EQ(Occurrences(child.err, handled), leak ? 1 : 0) << child.err;
    }
}

} // namespace
