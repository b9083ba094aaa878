// Pixel work behind texture loading: pictures as 32-bit ARGB, colour keys,
// box-filtered resampling and mip levels, block decompression and the
// conversion to texture formats. Included after either face's header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn_d3dx {

// Top row first, one D3DCOLOR (A8R8G8B8) per pixel.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> argb;
};

// Packed 1 to 4 byte pixels (grey, grey + alpha, RGB, RGBA) into a picture;
// false for another pixel size or too little data.
bool PictureFromPixels(const uint8_t* data, size_t size, UINT width, UINT height, int channels, bool bottomUp,
                       Picture& out);

// DXT1, DXT3 or DXT5 blocks of one level into a picture; false when the data
// is shorter than the level needs.
bool PictureFromBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, UINT width, UINT height,
                       Picture& out);
size_t BlockBytes(D3DFORMAT format); // 8 or 16, 0 for other formats

// Every pixel equal to the key (alpha included) becomes transparent black.
void ApplyColourKey(Picture& picture, D3DCOLOR key);

// A picture of another size. D3DX_FILTER_NONE copies to the top-left corner
// and leaves the rest transparent black; D3DX_FILTER_POINT takes the nearest
// pixel; any other filter averages the source area each pixel covers (box).
Picture Resample(const Picture& source, UINT width, UINT height, DWORD filter);

// The next mip level: half the size (at least 1), box-filtered.
Picture NextLevel(const Picture& level);

// Levels of a full chain down to 1 x 1.
UINT FullChainLength(UINT width, UINT height);

// Formats a picture can be written in; bytes per pixel, 0 for the others.
UINT PixelBytes(D3DFORMAT format);
void WriteRow(D3DFORMAT format, const uint32_t* argb, UINT count, void* out);

} // namespace vorn_d3dx
