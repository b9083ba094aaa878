#include "Images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace Images {

namespace {

void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8 & 0xFF);
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Magic, the 124-byte header and its pixel format.
void DdsHeader(std::vector<unsigned char>& out, int width, int height, uint32_t flags,
               uint32_t pitchOrSize, uint32_t formatFlags, uint32_t fourCC, uint32_t bits,
               const uint32_t masks[4])
{
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    Put32(out, 124);
    Put32(out, flags);
    Put32(out, static_cast<uint32_t>(height));
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, pitchOrSize);
    Put32(out, 0); // depth
    Put32(out, 1); // mip levels
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    Put32(out, 32);
    Put32(out, formatFlags);
    Put32(out, fourCC);
    Put32(out, bits);
    for (int i = 0; i < 4; ++i)
        Put32(out, masks[i]);
    Put32(out, 0x1000); // DDSCAPS_TEXTURE
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
}

} // namespace

Picture Grid(int width, int height)
{
    static const uint8_t colours[16][3] = {
        {255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
        {0, 255, 255}, {255, 0, 255},   {255, 255, 255}, {0, 0, 0},
        {128, 64, 32}, {32, 128, 64},   {64, 32, 128},   {200, 200, 40},
        {40, 200, 200}, {200, 40, 200}, {96, 96, 96},    {240, 160, 80},
    };
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(4 * static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = colours[(y * 4 / height) * 4 + x * 4 / width];
            uint8_t* d = &p.rgba[4 * (static_cast<size_t>(y) * width + x)];
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = 255;
        }
    return p;
}

std::vector<unsigned char> Bmp24(const Picture& p)
{
    const int rowBytes = (p.width * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * p.height);
    std::vector<unsigned char> out = {'B', 'M'};
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(p.width));
    Put32(out, static_cast<uint32_t>(p.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            out.insert(out.end(), {c[2], c[1], c[0]});
        }
        for (int pad = p.width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<unsigned char> Tga32(const Picture& p)
{
    std::vector<unsigned char> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, static_cast<uint32_t>(p.width));
    Put16(out, static_cast<uint32_t>(p.height));
    out.push_back(32);
    out.push_back(8); // 8 alpha bits, rows from the bottom
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            out.insert(out.end(), {c[2], c[1], c[0], c[3]});
        }
    return out;
}

std::vector<unsigned char> Ppm(const Picture& p)
{
    const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    std::vector<unsigned char> out(header.begin(), header.end());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            out.insert(out.end(), {c[0], c[1], c[2]});
        }
    return out;
}

std::vector<unsigned char> Dxt1(uint16_t colour0, uint16_t colour1)
{
    std::vector<unsigned char> out;
    const uint32_t masks[4] = {0, 0, 0, 0};
    const uint32_t fourCC = 'D' | 'X' << 8 | 'T' << 16 | static_cast<uint32_t>('1') << 24;
    // CAPS | HEIGHT | WIDTH | PIXELFORMAT | LINEARSIZE; FOURCC.
    DdsHeader(out, 4, 4, 0x81007, 8, 0x4, fourCC, 0, masks);
    Put16(out, colour0);
    Put16(out, colour1);
    // Two bits per texel, row by row: index 0 for rows 0 and 1, 1 for rows 2 and 3.
    out.insert(out.end(), {0x00, 0x00, 0x55, 0x55});
    return out;
}

std::vector<unsigned char> Jpeg(const Picture& p, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(p.width);
    info.image_height = static_cast<JDIMENSION>(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(3 * static_cast<size_t>(p.width));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < p.width; ++x)
            std::memcpy(&row[3 * static_cast<size_t>(x)], p.At(x, y), 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace Images
