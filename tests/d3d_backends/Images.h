// Small image files written by the tests, in each format D3DX reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Images {

// RGBA, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[4 * (static_cast<size_t>(y) * width + x)]; }
};

// width x height in a 4 x 4 grid of solid cells, each its own opaque colour.
Picture Grid(int width, int height);

std::vector<unsigned char> Bmp24(const Picture& p);           // bottom-up rows
std::vector<unsigned char> Tga32(const Picture& p);           // bottom-up rows
std::vector<unsigned char> Ppm(const Picture& p);             // P6
std::vector<unsigned char> Jpeg(const Picture& p, int quality); // no chroma subsampling
// A 4 x 4 DXT1 block: rows 0 and 1 colour0, rows 2 and 3 colour1 (5-6-5).
std::vector<unsigned char> Dxt1(uint16_t colour0, uint16_t colour1);

} // namespace Images
