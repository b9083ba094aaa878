// The image library's own promises: one size limit for every format, files
// read only when regular and signature first, the data's length checked
// before the pixels are allocated, and one entry that finds the format.
#include "BmpWriter.h"
#include "DdsWriter.h"
#include "JpegFixture.h"
#include "PngFixture.h"

#include <VornTest/GL.h>
#include <Vorn/Image.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vorn::Image;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Tga(int type, int w, int h, int depth, const Bytes& rest, int descriptor = 0)
{
    Bytes b{0, 0, static_cast<uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0,
            static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(depth), static_cast<uint8_t>(descriptor)};
    b.reserve(b.size() + rest.size());
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The SOF0 size of a JPEG, rewritten.
Bytes ResizedJpeg(Bytes jpeg, unsigned w, unsigned h)
{
    size_t sof = 2;
    while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
        ++sof;
    jpeg.at(sof + 5) = static_cast<uint8_t>(h >> 8), jpeg.at(sof + 6) = static_cast<uint8_t>(h);
    jpeg.at(sof + 7) = static_cast<uint8_t>(w >> 8), jpeg.at(sof + 8) = static_cast<uint8_t>(w);
    return jpeg;
}

Bytes SmallJpeg()
{
    VornTest::JpegRecipe r;
    r.samples.assign(8 * 8 * 3, 100);
    return VornTest::EncodeJpeg(r);
}

Bytes SmallPng(unsigned w = 2, unsigned h = 2)
{
    return VornTest::EncodePng8(w, h, true, std::vector<unsigned char>(size_t(w) * h * 4, 7));
}

// The IHDR size of a PNG, rewritten with its CRC.
Bytes ResizedPng(Bytes png, uint32_t w, uint32_t h)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        c ^= png[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    c = ~c;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
    return png;
}

Bytes Bmp24(int w, int h, const Bytes& pixels)
{
    BmpWriter::Variant v;
    return BmpWriter::Assemble(v, w, h, pixels);
}

using Decoder = std::function<Result(const Bytes&, Decoded&)>;

// Just over the limit in every format: refused as too large, before any
// allocation and whatever the data. PNG once took 16384 x 16384.
TEST(ImageLimits, OneSizeLimitForEveryFormat)
{
    // A TGA must also carry enough runs for its claim: 128 pixels per 4 bytes.
    Bytes runs;
    for (uint64_t n = 0; n < (uint64_t(8193) * 8192 + 127) / 128; ++n)
        runs.insert(runs.end(), {0xFF, 1, 2, 3});
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"PNG 8193 x 8192", ResizedPng(SmallPng(), 8193, 8192)},
        {"PNG 16384 x 16384", ResizedPng(SmallPng(), 16384, 16384)},
        {"JPEG 8193 x 8192", ResizedJpeg(SmallJpeg(), 8193, 8192)},
        {"BMP 8193 x 8192", Bmp24(8193, 8192, {})},
        {"PPM 8193 x 8192", Text("P6 8193 8192 255\n")},
        {"TGA 8193 x 8192", Tga(10, 8193, 8192, 24, runs)},
        {"DDS 8193 x 8192", DdsWriter::Header("DXT1", 8193, 8192, 8, 1)},
    };
    for (const auto& c : cases) {
        Decoded out;
        EXPECT_EQ(Decode(c.bytes.data(), c.bytes.size(), out), Result::TooLarge) << c.what;
        EXPECT_TRUE(out.data.empty()) << c.what;
        EXPECT_NE(out.reason.find("over the size limit"), std::string::npos) << c.what << ": " << out.reason;
    }
}

// Where the header fixes the data's length, a file too short for it is
// refused before allocating; compressed data is capped by what it can expand
// to. A short P6 is still filled with white, within that bound.
TEST(ImageLimits, ClaimsTheDataCannotMeetAreRefusedFirst)
{
    BmpWriter::Variant rle8;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = {{0, 0, 0}};
    const struct {
        const char* what;
        Bytes bytes;
        Result result;
    } cases[] = {
        {"P6 header alone claiming 8192 x 8192", Text("P6 8192 8192 255\n"), Result::Truncated},
        {"P6 lacking more than 64 KiB and more than it holds", Text("P6 200 200 255\n" + std::string(1000, 'x')),
         Result::Truncated},
        {"BMP rows short", Bmp24(4096, 4096, Bytes(100, 1)), Result::Truncated},
        {"BMP runs that end at once", BmpWriter::Assemble(rle8, 8192, 8192, {0, 1}), Result::Truncated},
        {"PNG of a few bytes claiming 8192 x 8192", ResizedPng(SmallPng(), 8192, 8192), Result::Truncated},
        {"JPEG of a few bytes claiming 4096 x 4096", ResizedJpeg(SmallJpeg(), 4096, 4096), Result::TooLarge},
    };
    for (const auto& c : cases) {
        Decoded out;
        EXPECT_EQ(Decode(c.bytes.data(), c.bytes.size(), out), c.result) << c.what;
        EXPECT_TRUE(out.data.empty()) << c.what;
        EXPECT_FALSE(out.reason.empty()) << c.what;
    }

    // Within the bound the white tail stays: half a raster, and a short tail.
    for (size_t present : {size_t(45000), size_t(4)}) {
        const int side = present == 4 ? 2 : 150;
        Bytes p6 = Text("P6 " + std::to_string(side) + " " + std::to_string(side) + " 255\n");
        p6.resize(p6.size() + present, 9);
        Decoded out;
        ASSERT_EQ(DecodePPM(p6.data(), p6.size(), out), Result::Ok) << present;
        EXPECT_EQ(out.data[present - 1], 9);
        EXPECT_EQ(out.data[present], 255);
        EXPECT_EQ(out.data[out.data.size() - 1], 255);
    }
}

class ImageFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        return VornTest::WriteTempFile(name, bytes.data(), bytes.size());
    }
    std::string Folder() { return Write("anchor", {0}).substr(0, Write("anchor", {0}).rfind('/') + 1); }
};

using Loader = Result (*)(const char*, Decoded&);
Result LoadJPEGPlain(const char* f, Decoded& o) { return LoadJPEG(f, o); }
Result LoadPNGPlain(const char* f, Decoded& o) { return LoadPNG(f, o); }
Result LoadAny(const char* f, Decoded& o) { return Load(f, o); }

const struct {
    const char* name;
    Loader load;
} kLoaders[] = {
    {"BMP", LoadBMP}, {"TGA", LoadTGA}, {"PPM", LoadPPM}, {"JPEG", LoadJPEGPlain},
    {"PNG", LoadPNGPlain}, {"DDS", LoadDDS}, {"any", LoadAny},
};

TEST_F(ImageFiles, OnlyRegularFilesAreRead)
{
#if defined(_WIN32)
    GTEST_SKIP() << "FIFOs and /dev/zero are POSIX's";
#else
    const std::string folder = Folder();
    const std::string directory = folder + "directory.png", pipe = folder + "pipe.png";
    ::rmdir(directory.c_str()), ::unlink(pipe.c_str()); // left by an earlier run
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const auto& loader : kLoaders)
        for (const std::string& path : {directory, pipe, std::string("/dev/zero")}) {
            Decoded out;
            EXPECT_EQ(loader.load(path.c_str(), out), Result::CannotRead) << loader.name << " " << path;
            EXPECT_EQ(out.reason, "not a regular file") << loader.name << " " << path;
        }
    Decoded out;
    EXPECT_EQ(LoadPNG("/nonexistent/vorn.png", out), Result::CannotRead);
    EXPECT_EQ(out.reason, "No such file or directory");
    EXPECT_EQ(LoadPNG(nullptr, out), Result::CannotRead);
#endif
}

// A file of 2 GiB (sparse: it costs no disk) that does not start as the
// format does is refused after its first bytes, not after reading it all.
TEST_F(ImageFiles, TheSignatureIsCheckedBeforeTheRestIsRead)
{
    const std::string path = Write("huge.img", {'n', 'o', 'p', 'e'});
    std::error_code grown;
    std::filesystem::resize_file(path, std::uintmax_t(1) << 31, grown);
    ASSERT_FALSE(grown) << grown.message();
    for (const auto& loader : kLoaders) {
        const auto start = std::chrono::steady_clock::now();
        Decoded out;
        const Result result = loader.load(path.c_str(), out);
        EXPECT_NE(result, Result::Ok) << loader.name;
        EXPECT_NE(result, Result::TooLarge) << loader.name << ": the whole file was read";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << loader.name;
    }
}

// Sniffing finds every format, and the file and memory entries agree.
TEST_F(ImageFiles, EveryFormatIsFoundAndDecodesAlike)
{
    const struct {
        Format format;
        Bytes bytes;
        int channels;
    } cases[] = {
        {Format::PNG, SmallPng(3, 2), 4},
        {Format::JPEG, SmallJpeg(), 3},
        {Format::BMP, Bmp24(2, 1, {1, 2, 3, 4, 5, 6, 0, 0}), 3},
        {Format::PPM, Text("P3 1 1 255 1 2 3"), 3},
        {Format::TGA, Tga(2, 1, 2, 24, {1, 2, 3, 4, 5, 6}, 0x20), 4},
        {Format::DDS, DdsWriter::File("DXT5", 8, 8, 4, {0xF800}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sniff(c.bytes.data(), c.bytes.size()), c.format) << FormatName(c.format);
        Decoded memory, file;
        ASSERT_EQ(Decode(c.bytes.data(), c.bytes.size(), memory), Result::Ok) << FormatName(c.format);
        ASSERT_EQ(Load(Write("image", c.bytes).c_str(), file), Result::Ok) << FormatName(c.format);
        EXPECT_EQ(memory.format, c.format);
        EXPECT_EQ(memory.channels, c.channels) << FormatName(c.format);
        EXPECT_EQ(memory.bottomUp, c.format == Format::BMP) << FormatName(c.format);
        EXPECT_EQ(file.width, memory.width);
        EXPECT_EQ(file.height, memory.height);
        EXPECT_EQ(file.data.vector(), memory.data.vector()) << FormatName(c.format);
        EXPECT_EQ(file.levels.size(), memory.levels.size());
    }
    const Bytes nothing = Text("GIF89a");
    Decoded out;
    EXPECT_EQ(Sniff(nothing.data(), nothing.size()), Format::Unknown);
    EXPECT_EQ(Decode(nothing.data(), nothing.size(), out), Result::WrongFormat);
    EXPECT_FALSE(out.reason.empty());
}

// Decodes the bytes as a PNG; exits 0 when they end as a short file and the
// process's peak resident memory grew by less than 64 MB.
long PeakResidentKb()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

[[noreturn]] void DecodeWithLittleMemory(const Bytes& png)
{
    const long before = PeakResidentKb();
    Decoded out;
    const Result result = DecodePNG(png.data(), png.size(), out);
    const long grownKb = PeakResidentKb() - before;
    std::fprintf(stderr, "%s: %s, %ld KB\n", Describe(result), out.reason.c_str(), grownKb);
    std::_Exit(result == Result::Truncated && grownKb < 64 * 1024 ? 0 : 1);
}

// Found by fuzzing: 65 bytes whose iTXt chunk claims 1.3 GB had libpng
// allocate and fill that much (seconds, and the memory) before finding that
// the file ends. Text is now skipped as it is read.
TEST(ImagePng, AChunkClaimingGigabytesIsNotAllocated)
{
    const Bytes png{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                    0x52, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x07, 0x08, 0x00, 0x00, 0x00, 0x00, 0xfb,
                    0x05, 0xe8, 0x81, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4e, 0x53, 0x00, 0x55, 0x6d, 0x92,
                    0x67, 0x41, 0x4d, 0x41, 0x00, 0x12, 0x69, 0x54, 0x58, 0x74, 0x08, 0x99, 0x63, 0x64, 0x50,
                    0x85, 0x03, 0x26, 0x6e, 0x04};
    EXPECT_EXIT(DecodeWithLittleMemory(png), ::testing::ExitedWithCode(0), "truncated: data ends early");
}

// DDS levels come as stored, packed from the start of the data.
TEST(ImageDds, LevelsAreTheFilesBlocks)
{
    const Bytes file = DdsWriter::File("DXT1", 8, 8, 4, {0xF800, 0x07E0, 0x001F, 0xFFFF});
    Decoded out;
    ASSERT_EQ(DecodeDDS(file.data(), file.size(), out), Result::Ok);
    EXPECT_EQ(out.compression, Compression::DXT1);
    ASSERT_EQ(out.levels.size(), 4u);
    EXPECT_EQ(out.data.size(), file.size() - 128);
    EXPECT_EQ(std::memcmp(out.data.data(), file.data() + 128, out.data.size()), 0);
    EXPECT_EQ(out.levels[3].offset, 32u + 8 + 8);
    EXPECT_EQ(out.levels[3].width, 1);
}

} // namespace
