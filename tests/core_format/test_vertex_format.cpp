// The vertex-format functions every back-end shares.
#include <Vorn/Core/VertexFormat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Vorn;

namespace {

struct LayoutCase {
    unsigned long format;
    int normal, color;
    int tex[8];
    int stride;
    unsigned long fvf;
};

// Offsets "where the component would start" count too: a back-end asks for
// them only when the flag is present, but they must still add up.
const LayoutCase kLayouts[] = {
    // position, normal, colour, one set: the usual lit, textured vertex
    {0x002 | 0x004 | 0x008 | 0x010, 12, 24, {28, 36, 36, 36, 36, 36, 36, 36}, 36, 0x152},
    // two sets read by OpenGL at 12 and 20, declared as three sets to Direct3D
    {0x002 | 0x010 | 0x020, 12, 12, {12, 20, 28, 28, 28, 28, 28, 28}, 28, 0x302},
    // pre-transformed and coloured
    {0x001 | 0x008, 16, 16, {20, 20, 20, 20, 20, 20, 20, 20}, 20, 0x044},
    {0x002 | 0x004 | 0x010 | 0x020, 12, 24, {24, 32, 40, 40, 40, 40, 40, 40}, 40, 0x312},
    // one flag for n sets, as Direct3D reads it: 0x010 << 3 declares four
    {0x002 | 0x080, 12, 12, {12, 12, 12, 12, 20, 20, 20, 20}, 20, 0x402},
    {0x002 | 0x800, 12, 12, {12, 12, 12, 12, 12, 12, 12, 12}, 20, 0x802},
    // every set: counts 1 to 8 OR-ed together make 0xF00
    {0x002 | 0xFF0, 12, 12, {12, 20, 28, 36, 44, 52, 60, 68}, 76, 0xF02},
    // no position: everything moves up
    {0x004 | 0x008 | 0x010, 0, 12, {16, 24, 24, 24, 24, 24, 24, 24}, 24, 0x150},
    {0x000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0x000},
    // bits outside the table change nothing
    {0xF000 | 0x002 | 0x008, 12, 12, {16, 16, 16, 16, 16, 16, 16, 16}, 16, 0x042},
};

TEST(VertexFormat, OffsetsStrideAndFVF)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE("format 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%lx", c.format);
            return std::string(hex);
        }());
        EXPECT_EQ(NormalOffset(c.format), c.normal);
        EXPECT_EQ(ColorOffset(c.format), c.color);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(TexCoordOffset(c.format, k), c.tex[k]) << "set " << k;
        EXPECT_EQ(NaturalStride(c.format), c.stride);
        EXPECT_EQ(FormatToFVF(c.format), c.fvf);
    }
    EXPECT_EQ(TexCoordOffset(0x002 | 0x010, -1), -1);
    EXPECT_EQ(TexCoordOffset(0x002 | 0x010, 8), -1);
    EXPECT_EQ(TexCoordFlag(3), 0x080u);
    EXPECT_EQ(TexCoordFlag(8), 0u);
    EXPECT_EQ(TexCoordFlag(-1), 0u);
}

TEST(VertexFormat, PrimitiveCodes)
{
    struct Case {
        unsigned long code;
        int n;
        long long elements;
        unsigned long d3d;
    };
    const Case cases[] = {
        {0, 7, 7, 1},   {1, 7, 14, 2},  {2, 7, 8, 3},  {3, 10, 30, 4}, {4, 10, 12, 5},
        {5, 10, 12, 6}, {6, 10, 0, 0},  {7, 1, 0, 0},  {~0UL, 1, 0, 0},
        // no count of an int overflows
        {3, 0x7FFFFFFF, 3LL * 0x7FFFFFFF, 4}, {4, 0x7FFFFFFF, 0x7FFFFFFFLL + 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " n " + std::to_string(c.n));
        EXPECT_EQ(IsPrimitiveCode(c.code), c.d3d != 0);
        EXPECT_EQ(PrimitiveElementCount(c.code, c.n), c.elements);
        EXPECT_EQ(PrimitiveToD3D(c.code), c.d3d);
    }
}

// Bytes of a colour word as a vertex buffer holds it: the low 32 bits, in
// memory order of this (little-endian) machine.
std::array<uint8_t, 4> Bytes(unsigned long word)
{
    const uint32_t low = static_cast<uint32_t>(word);
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &low, 4);
    return bytes;
}

TEST(VertexFormat, ColourWords)
{
    struct Case {
        float r, g, b, a;
        unsigned long gl, d3d;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0xFF0000FFUL, 0xFFFF0000UL},
        {0, 1, 0, 0, 0x0000FF00UL, 0x0000FF00UL},
        {0, 0, 1, 0.5f, 0x7FFF0000UL, 0x7F0000FFUL},
        // truncated, not rounded: 0.999 * 255 = 254.7
        {0.999f, 0.5f, 0.1f, 1, 0xFF197FFEUL, 0xFFFE7F19UL},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) +
                     " " + std::to_string(c.a));
        EXPECT_EQ(ColorWordGL(c.r, c.g, c.b, c.a), c.gl);
        EXPECT_EQ(ColorWordD3D(c.r, c.g, c.b, c.a), c.d3d);
    }
    // In memory: R G B A for OpenGL, B G R A for Direct3D.
    const std::array<uint8_t, 4> gl = {10, 20, 30, 40}, d3d = {30, 20, 10, 40};
    EXPECT_EQ(Bytes(ColorWordGL(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f)), gl);
    EXPECT_EQ(Bytes(ColorWordD3D(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f)), d3d);
    // Unmasked: an out-of-range channel spills into its neighbour.
    EXPECT_EQ(ColorWordGL(2.0f, 0, 0, 0), 510UL);
}

} // namespace
