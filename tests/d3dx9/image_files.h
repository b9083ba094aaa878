// Small image files written by the tests: TGA, PPM, BMP, DDS, PNG and JPEG
// from a picture given top row first as 0xAARRGGBB.
#pragma once
#include <Vorn/Platform.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <random>
#include <string>
#include <vector>

namespace image_files {

using Bytes = std::vector<uint8_t>;

struct Picture {
    int width;
    int height;
    std::vector<uint32_t> argb; // top row first
};

inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline std::string TempPath(const char* name)
{
    // A folder per test program: two programs may run at once.
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() /
                 ("vorn_d3dx_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return (folder / name).string();
}

inline std::string Write(const char* name, const Bytes& bytes)
{
    std::string path = TempPath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) // an empty vector's data() may be null, which fwrite must not get
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Uncompressed true colour, 24 or 32 bits, top-left origin.
inline Bytes Tga(const Picture& p, bool alpha)
{
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, uint32_t(p.width));
    Put16(b, uint32_t(p.height));
    b.push_back(alpha ? 32 : 24);
    b.push_back(uint8_t(0x20 | (alpha ? 8 : 0)));
    for (uint32_t c : p.argb) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        if (alpha)
            b.push_back(uint8_t(c >> 24));
    }
    return b;
}

inline Bytes Ppm(const Picture& p)
{
    std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes b(header.begin(), header.end());
    for (uint32_t c : p.argb) {
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    }
    return b;
}

// 24 bits, bottom-up rows padded to four bytes.
inline Bytes Bmp(const Picture& p)
{
    uint32_t rowBytes = (uint32_t(p.width) * 3 + 3) & ~3u;
    uint32_t pixelBytes = rowBytes * uint32_t(p.height);
    Bytes b = {'B', 'M'};
    Put32(b, 54 + pixelBytes);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(p.width));
    Put32(b, uint32_t(p.height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, pixelBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < p.width; ++x) {
            uint32_t c = p.argb[size_t(y) * p.width + x];
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        while (b.size() - start < rowBytes)
            b.push_back(0);
    }
    return b;
}

// A DXTn file: the header, then `blocks` (every level, top first).
inline Bytes Dds(const char fourCC[4], int width, int height, int levels, const Bytes& blocks)
{
    int blockBytes = fourCC[3] == '1' ? 8 : 16;
    Bytes b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (levels > 1 ? 0x20000 : 0));
    Put32(b, uint32_t(height));
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(((width + 3) / 4) * ((height + 3) / 4) * blockBytes));
    Put32(b, 0);
    Put32(b, uint32_t(levels));
    for (int i = 0; i < 11; ++i)
        Put32(b, 0);
    Put32(b, 32);
    Put32(b, 0x4);
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(fourCC[i]));
    for (int i = 0; i < 5; ++i)
        Put32(b, 0);
    Put32(b, 0x1000 | (levels > 1 ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

inline std::string Png(const char* name, const Picture& p)
{
    std::vector<uint8_t> rgba;
    for (uint32_t c : p.argb) {
        rgba.push_back(uint8_t(c >> 16));
        rgba.push_back(uint8_t(c >> 8));
        rgba.push_back(uint8_t(c));
        rgba.push_back(uint8_t(c >> 24));
    }
    std::string path = TempPath(name);
    Vorn::Platform::SavePNG(path.c_str(), rgba.data(), p.width, p.height);
    return path;
}

inline std::string Jpeg(const char* name, const Picture& p)
{
    std::string path = TempPath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return path;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(p.width);
    info.image_height = JDIMENSION(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1; // no chroma subsampling
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(p.width) * 3);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            uint32_t c = p.argb[size_t(y) * p.width + x];
            row[size_t(x) * 3] = uint8_t(c >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return path;
}

} // namespace image_files
