// Peak resident memory of CreateTexture on a 4096 x 4096 file, per format.
//
// Each load runs in a fresh child process (this program again, with
// --child), so that one format's peak cannot hide another's:
//   1. window and OpenGL renderer, then one small load of the same format so
//      that code and driver state are paged in;
//   2. the peak is reset (/proc/self/clear_refs) and VmRSS read: the base;
//   3. CreateTexture on the big file, glFinish;
//   4. VmHWM minus the base is the peak the load added.
// The ratio is that peak over the decoded image (4096 x 4096 x the channels
// the loader decodes to; for DDS, whose blocks go to GL undecoded, the block
// data of the level chain).
//
// llvmpipe keeps textures in process memory, so the peak includes the
// driver's copy of the whole mipmap chain (4 bytes a texel, RGB included).
// The floor rows show what the upload alone costs from decoded pixels already
// in a buffer: "gl_floor" with glTexImage2D and GL_GENERATE_MIPMAP, nothing
// else; "glu_floor" with gluBuild2DMipmaps, as the TGA, PPM, BMP and JPEG
// loaders upload.
#include <Vorn/OpenGL.h>
#include <Vorn/Platform.h>
#include <VornBench/Images.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kSmall = 64;
const char kDir[] = "/tmp/vorn-bench-memory";

struct Format {
    const char* key;       // pair name in the table
    const char* extension; // what picks the loader
    int channels;          // of the decoded image
};

const Format kFormats[] = {
    {"tga_raw", "tga", 4}, {"tga_rle", "tga", 4}, {"ppm_p6", "ppm", 3},
    {"bmp", "bmp", 3},     {"jpeg", "jpg", 3},    {"png", "png", 4},
    {"dds", "dds", 0}, // DXT5 blocks, uploaded as stored
};

std::vector<uint8_t> encode(const std::string& key, const VornBench::Picture& p)
{
    if (key == "tga_raw")
        return VornBench::EncodeTGA(p, false);
    if (key == "tga_rle")
        return VornBench::EncodeTGA(p, true);
    if (key == "ppm_p6")
        return VornBench::EncodePPM(p, true);
    if (key == "bmp")
        return VornBench::EncodeBMP(p);
    if (key == "dds")
        return VornBench::EncodeDDS(p);
    if (key == "jpeg")
        return VornBench::EncodeJPEG(p, 90);
    return VornBench::EncodePNG(p, true);
}

std::string path(const Format& f, int side)
{
    return std::string(kDir) + "/" + f.key + "-" + std::to_string(side) + "." + f.extension;
}

bool makeFiles()
{
    mkdir(kDir, 0755);
    for (int side : {kSmall, kSide}) {
        const VornBench::Picture picture = VornBench::MakePicture(side, side);
        for (const Format& f : kFormats)
            if (!VornBench::WriteFile(path(f, side), encode(f.key, picture)))
                return false;
    }
    return true;
}

long statusKB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

// ---- the child: one load, one line on stdout ----

int child(const std::string& key)
{
    HWND window = Vorn::Platform::CreateAppWindow("vorn bench memory", 64, 64);
    OpenGL renderer;
    if (!window) {
        std::fprintf(stderr, "child %s: no window (DISPLAY?)\n", key.c_str());
        return 2;
    }
    if (renderer.Create(window, 64, 64, 0, 32) != 0) {
        std::fprintf(stderr, "child %s: no GL context\n", key.c_str());
        return 2;
    }
    // "floor_gl3", "floor_glu4", ...: an upload from pixels already decoded.
    const bool floor = key.compare(0, 6, "floor_") == 0;
    const bool glu = key.compare(0, 9, "floor_glu") == 0;
    const int floorChannels = floor ? key.back() - '0' : 0;
    const Format* format = nullptr;
    for (const Format& f : kFormats)
        if (key == f.key)
            format = &f;
    if (!format && !(floor && (floorChannels == 3 || floorChannels == 4)))
        return 3;

    auto load = [&](int side) -> bool {
        if (floor) {
            std::vector<uint8_t> pixels(size_t(side) * side * floorChannels, 0x80);
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const GLenum layout = floorChannels == 4 ? GL_RGBA : GL_RGB;
            if (glu) {
                gluBuild2DMipmaps(GL_TEXTURE_2D, floorChannels, side, side, layout,
                                  GL_UNSIGNED_BYTE, pixels.data());
            } else {
                glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(layout), side, side, 0, layout,
                             GL_UNSIGNED_BYTE, pixels.data());
            }
            glFinish();
            return glGetError() == GL_NO_ERROR;
        }
        std::string name = path(*format, side);
        void* texture = renderer.CreateTexture(name.data());
        glFinish();
        return texture != nullptr; // kept: the driver's copy is part of what loading costs
    };
    if (!load(kSmall)) {
        std::fprintf(stderr, "child %s: the small load failed\n", key.c_str());
        return 4;
    }
    if (!resetPeak()) {
        std::fprintf(stderr, "child %s: cannot reset the peak (/proc/self/clear_refs)\n", key.c_str());
        return 5;
    }
    const long base = statusKB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const bool ok = load(kSide);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = statusKB("VmHWM");
    const long after = statusKB("VmRSS");
    if (!ok) {
        std::fprintf(stderr, "child %s: the 4096 x 4096 load failed\n", key.c_str());
        return 6;
    }
    std::printf("%ld %ld %ld %.6f\n", base, peak, after, seconds);
    std::fflush(stdout);
    // The process ends here: what it holds goes with it, leak boxes included.
    std::_Exit(0);
}

// ---- the parent: one benchmark per format, one child per run ----

std::string self;

void Load(benchmark::State& state, std::string key, int channels)
{
    long base = 0, peak = 0, after = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::string command = self + " --child " + key;
        std::FILE* pipe = popen(command.c_str(), "r");
        const int fields = pipe ? std::fscanf(pipe, "%ld %ld %ld %lf", &base, &peak, &after, &seconds) : 0;
        const int status = pipe ? pclose(pipe) : -1;
        if (fields != 4 || status != 0) {
            state.SkipWithError(("child failed for " + key + " (status " + std::to_string(status) + ")").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    // DXT5: 16 bytes a 4 x 4 block, over the whole chain down to 1 x 1.
    double decoded = double(kSide) * kSide * channels;
    if (channels == 0) {
        decoded = 0;
        for (int s = kSide; s >= 1; s /= 2)
            decoded += double((s + 3) / 4) * ((s + 3) / 4) * 16;
    }
    const double added = double(peak - base) * 1024.0;
    state.counters["decoded_MB"] = decoded / 1048576.0;
    state.counters["peak_MB"] = added / 1048576.0;
    state.counters["kept_MB"] = double(after - base) * 1024.0 / 1048576.0;
    state.counters["peak_ratio"] = added / decoded;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2]);

    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return 1;
    exe[n] = '\0';
    self = exe;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!makeFiles()) {
        std::fprintf(stderr, "cannot write the test files in %s\n", kDir);
        return 1;
    }
    for (const Format& f : kFormats)
        benchmark::RegisterBenchmark((std::string("memory.") + f.key + ":vorn").c_str(), Load,
                                     std::string(f.key), f.channels)
            ->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const char* way : {"gl", "glu"})
        for (int channels : {3, 4}) {
            const std::string name = std::string("memory.") + way + "_floor_" +
                                     (channels == 4 ? "rgba" : "rgb") + ":gl";
            benchmark::RegisterBenchmark(name.c_str(), Load,
                                         std::string("floor_") + way + std::to_string(channels), channels)
                ->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
