// The pixel work behind texture loading: block decoding, colour keys, box
// filtering and format conversion.
#include <d3dx9.h>

#include "ImageOps.h"

#include <gtest/gtest.h>

namespace {

using vorn_d3dx::Picture;

TEST(D3DXImageOps, DecodesDxtBlocks)
{
    // DXT1: red and blue end points, the four texel columns taking indices
    // 0, 1, 2, 3: red, blue, two thirds red, one third red.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    Picture p;
    ASSERT_TRUE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT1, dxt1, sizeof dxt1, 4, 4, p));
    EXPECT_EQ(0xFFFF0000u, p.argb[0]);
    EXPECT_EQ(0xFF0000FFu, p.argb[1]);
    EXPECT_EQ(0xFFAA0055u, p.argb[2]);
    EXPECT_EQ(0xFF5500AAu, p.argb[3]);
    // c0 <= c1: index 3 is transparent black.
    const uint8_t dxt1Alpha[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT1, dxt1Alpha, 8, 4, 4, p));
    EXPECT_EQ(0x00000000u, p.argb[5]);

    // DXT3: explicit 4-bit alpha, texel 0 gets 0x0 -> 0, texel 1 0xF -> 255.
    uint8_t dxt3[16] = {0xF0, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT3, dxt3, 16, 4, 4, p));
    EXPECT_EQ(0x00FF0000u, p.argb[0]);
    EXPECT_EQ(0xFFFF0000u, p.argb[1]);
    // DXT5: alpha end points 255 and 0, texel 0 index 0, texel 1 index 1,
    // texel 2 index 2 (6/7 of 255).
    const uint8_t dxt5[16] = {255, 0, (1 << 3) | (2 << 6), 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    ASSERT_TRUE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT5, dxt5, 16, 4, 4, p));
    EXPECT_EQ(0xFF00FF00u, p.argb[0]);
    EXPECT_EQ(0x0000FF00u, p.argb[1]);
    EXPECT_EQ(0xDA00FF00u, p.argb[2]);

    // A level smaller than a block keeps its own size; short data is refused.
    ASSERT_TRUE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT1, dxt1, 8, 2, 1, p));
    EXPECT_EQ(2u, p.argb.size());
    EXPECT_FALSE(vorn_d3dx::PictureFromBlocks(D3DFMT_DXT1, dxt1, 8, 8, 4, p));
    EXPECT_FALSE(vorn_d3dx::PictureFromBlocks(D3DFMT_X8R8G8B8, dxt1, 8, 4, 4, p));
}

TEST(D3DXImageOps, ReadsPixelsInEitherRowOrder)
{
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Picture p;
    ASSERT_TRUE(vorn_d3dx::PictureFromPixels(rgb, sizeof rgb, 2, 2, 3, true, p));
    EXPECT_EQ(0xFF070809u, p.argb[0]); // the last stored row is the top
    EXPECT_EQ(0xFF010203u, p.argb[2]);
    ASSERT_TRUE(vorn_d3dx::PictureFromPixels(rgb, sizeof rgb, 3, 1, 4, false, p));
    EXPECT_EQ(0x04010203u, p.argb[0]);
    EXPECT_FALSE(vorn_d3dx::PictureFromPixels(rgb, sizeof rgb, 3, 2, 4, false, p));
}

TEST(D3DXImageOps, ColourKeyAndBoxFilter)
{
    Picture p{4, 2, {0xFFFF00FF, 0xFF000000, 0xFFFFFFFF, 0xFFFF00FF, 0xFF202020, 0xFF404040, 0x00000000, 0xFEFF00FF}};
    vorn_d3dx::ApplyColourKey(p, 0xFFFF00FF);
    EXPECT_EQ(0u, p.argb[0]);
    EXPECT_EQ(0u, p.argb[3]);
    EXPECT_EQ(0xFEFF00FFu, p.argb[7]); // alpha differs: not the key

    // Halving averages 2 x 2 blocks.
    Picture q{4, 2, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}};
    Picture half = vorn_d3dx::NextLevel(q);
    ASSERT_EQ(2u, half.width);
    ASSERT_EQ(1u, half.height);
    EXPECT_EQ(0xBF000080u, half.argb[0]);
    EXPECT_EQ(0xFF808000u, half.argb[1]);
    Picture last = vorn_d3dx::NextLevel(half);
    EXPECT_EQ(1u, last.width);
    EXPECT_EQ(1u, last.height);
    EXPECT_EQ(4u, vorn_d3dx::FullChainLength(8, 5));
    EXPECT_EQ(1u, vorn_d3dx::FullChainLength(1, 1));
    EXPECT_EQ(10u, vorn_d3dx::FullChainLength(3, 512));

    // Up-sizing a 3-wide row to 4 weights each source pixel by its overlap.
    Picture row{3, 1, {0xFF000000, 0xFF0000F0, 0xFF000030}};
    Picture wide = vorn_d3dx::Resample(row, 4, 1, D3DX_FILTER_BOX);
    EXPECT_EQ(0xFF000000u, wide.argb[0]);
    EXPECT_EQ(0xFF0000A0u, wide.argb[1]); // (1/3 * 0 + 2/3 * 240)
    EXPECT_EQ(0xFF000030u, wide.argb[3]);
    // No filter: copied to the corner, the rest transparent black.
    Picture corner = vorn_d3dx::Resample(row, 4, 2, D3DX_FILTER_NONE);
    EXPECT_EQ(0xFF000030u, corner.argb[2]);
    EXPECT_EQ(0u, corner.argb[3]);
    EXPECT_EQ(0u, corner.argb[4]);
    Picture point = vorn_d3dx::Resample(row, 6, 1, D3DX_FILTER_POINT);
    EXPECT_EQ(0xFF0000F0u, point.argb[2]);
    EXPECT_EQ(0xFF0000F0u, point.argb[3]);
}

TEST(D3DXImageOps, WritesTextureFormats)
{
    const uint32_t pixel = 0x80FF8040;
    struct Case {
        D3DFORMAT format;
        UINT bytes;
        uint32_t expected;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 4, 0x80FF8040}, {D3DFMT_X8R8G8B8, 4, 0xFFFF8040}, {D3DFMT_A8B8G8R8, 4, 0x804080FF},
        {D3DFMT_R5G6B5, 2, 0xFC08},       {D3DFMT_A1R5G5B5, 2, 0xFE08},     {D3DFMT_X1R5G5B5, 2, 0xFE08},
        {D3DFMT_A4R4G4B4, 2, 0x8F84},     {D3DFMT_A8, 1, 0x80},             {D3DFMT_L8, 1, 0x9F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, vorn_d3dx::PixelBytes(c.format)) << c.format;
        uint8_t out[4] = {0, 0, 0, 0};
        vorn_d3dx::WriteRow(c.format, &pixel, 1, out);
        uint32_t value = out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
        EXPECT_EQ(c.expected, value) << c.format;
    }
    EXPECT_EQ(0u, vorn_d3dx::PixelBytes(D3DFMT_DXT1));
}

} // namespace
