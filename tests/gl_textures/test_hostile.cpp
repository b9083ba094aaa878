// Files an attacker or an accident hands the loaders: what is not a regular
// file, and a few bytes that claim an enormous image. Each is refused at once
// with the loader's own box, and the decoder's reason on stderr beside it.
#include "TextureTest.h"

#include "BmpWriter.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace TextureTest;
using VornTest::Messages;

namespace {

using Hostile = Fixture;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

[[maybe_unused]] std::string Folder(const std::string& anyFileThere)
{
    return anyFileThere.substr(0, anyFileThere.rfind('/') + 1);
}

// The boxes each loader shows when it cannot read its file, %s its name.
const struct {
    const char* extension;
    std::vector<std::string> boxes;
    const char* loader; // as it names itself on stderr
} kCannotRead[] = {
    {"png", {"Erreur: Ce fichier: %s n'existe pas. Load_PNG"}, "Load_PNG"},
    {"jpg", {"Erreur: Ce fichier: %s n'existe pas. Load_Jpeg"}, "Load_JPEG"},
    {"ppm", {"Erreur: Ce fichier: %s n'existe pas. Load_Ppm"}, "Load_PPM"},
    {"tga", {"Erreur: Erreur %s. Load_TGA"}, "Load_TGA"},
    {"dds", {"ERROR: le fichier %s n'a pas été trouvé, Load_DDS"}, "Load_DDS"},
    {"bmp", {"Error: Failed to open DIB file %s.\n", "Erreur: Ce fichier: %s n'est pas un .bmp. Load_BMP"},
     "LoadDIBImage"},
};

std::vector<std::string> Named(std::vector<std::string> boxes, const std::string& path)
{
    for (std::string& box : boxes) {
        const size_t at = box.find("%s");
        if (at != std::string::npos)
            box.replace(at, 2, path);
    }
    return boxes;
}

// A directory, an endless device and a pipe without a writer, each under an
// image's name: opening them succeeds, reading them must not be tried.
TEST_F(Hostile, WhatIsNotARegularFileCannotBeRead)
{
#if defined(_WIN32)
    GTEST_SKIP() << "FIFOs and links to /dev/zero are POSIX's";
#else
    const std::string folder = Folder(File("anchor", {0}));
    for (const auto& loader : kCannotRead) {
        const std::string directory = folder + "directory." + loader.extension;
        const std::string zero = folder + "zero." + loader.extension;
        const std::string pipe = folder + "pipe." + loader.extension;
        for (const std::string& path : {directory, zero, pipe}) // left by an earlier run
            ::rmdir(path.c_str()), ::unlink(path.c_str());
        ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
        ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        for (const std::string& path : {directory, zero, pipe}) {
            Vorn::Platform::ClearMessageBoxLog();
            testing::internal::CaptureStderr();
            EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << path;
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Messages(), Named(loader.boxes, path)) << path;
            EXPECT_NE(err.find(std::string(loader.loader) + ": " + path + ": not a regular file\n"),
                      std::string::npos)
                << path << "\n"
                << err;
        }
    }
    EXPECT_EQ(gl.textures.textureCount, 0);
#endif
}

uint32_t Crc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void Chunk(Bytes& png, const char* type, const Bytes& data)
{
    for (int i = 3; i >= 0; --i)
        png.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    append(png, data);
    const uint32_t crc = Crc(png.data() + start, png.size() - start);
    for (int i = 3; i >= 0; --i)
        png.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

// An RGBA PNG header claiming 8192 x 8192, with a few bytes of image data.
Bytes LyingPng()
{
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(png, "IHDR", {0, 0, 0x20, 0, 0, 0, 0x20, 0, 8, 6, 0, 0, 0});
    Chunk(png, "IDAT", {0x78, 0x9C, 0x63, 0, 0, 0, 0, 0x01});
    Chunk(png, "IEND", {});
    return png;
}

// A few bytes may not ask for the largest image there is: the data each
// format needs is checked against the file before the pixels are allocated.
TEST_F(Hostile, FewBytesClaimingAnEnormousImageAreRefused)
{
    BmpWriter::Variant rle8;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = {{0, 0, 0}};
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::string> boxes;
        const char* loader;
        const char* reason;
    } cases[] = {
        {"p6.ppm", Text("P6 8192 8192 255\n"), {"Erreur: Ce fichier: %s est incomplet. Load_Ppm"}, "Load_PPM",
         "raster of 0 bytes for 8192 x 8192"},
        {"rle.bmp", BmpWriter::Assemble(rle8, 8192, 8192, {0, 1}),
         {"Error: Image file conversion error.", "Erreur: Ce fichier: %s n'est pas un .bmp. Load_BMP"},
         "LoadDIBImage", "run-length data far too short for 8192 x 8192"},
        {"huge.png", LyingPng(), {"Erreur: Ce fichier: %s n'existe pas. Load_PNG"}, "Load_PNG",
         "image data far too short for the size"},
        {"huge.tga", TgaHeader(2, 8192, 8192, 32), {"Erreur: Erreur %s. Load_TGA"}, "Load_TGA",
         "the file holds fewer pixels than 8192 x 8192"},
    };
    for (const auto& c : cases) {
        Vorn::Platform::ClearMessageBoxLog();
        const std::string path = File(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Messages(), Named(c.boxes, path)) << c.name;
        EXPECT_NE(err.find(std::string(c.loader) + ": " + path + ": " + c.reason + "\n"), std::string::npos)
            << c.name << "\n"
            << err;
    }
    EXPECT_EQ(gl.textures.textureCount, 0);
}

// The box keeps its fixed text; the line beside it says what went wrong.
TEST_F(Hostile, CorruptFilesSayWhyOnStderr)
{
    Bytes png = LyingPng();
    png[18] = png[22] = 0; // 2 x 2
    png[19] = png[23] = 2;
    png[31] ^= 0xFF;       // the header's CRC no longer matches
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"crc.png", png, "Load_PNG: %s: IHDR: CRC error\n"},
        {"type5.tga", TgaHeader(5, 1, 1, 24), "Load_TGA: %s: image type 5 is not read\n"},
        {"p5.ppm", Text("P5 1 1 255\n\x01"), "Load_PPM: %s: no P6 or P3 magic\n"},
    };
    for (const auto& c : cases) {
        const std::string path = File(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gl.textures.Create(path.c_str()), nullptr) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, Named({c.line}, path)[0]) << c.name;
    }
}

} // namespace
