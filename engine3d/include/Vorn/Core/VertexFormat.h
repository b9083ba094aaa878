/// \file
/// Vertex format: the flag word that says what one interleaved vertex holds.
///
/// Each flag adds one component; components follow each other without gaps in
/// flag order: position, normal, colour, texture sets 0 to 7.
///
///     flag   component                        bytes
///     0x001  pre-transformed x, y, z, 1/w     16    (x, y in window pixels)
///     0x002  position x, y, z                 12
///     0x004  normal                           12
///     0x008  colour word (ColorRGBA)           4
///     0x010  texture set 0 (u, v)              8    ... 0x800: set 7
///
/// A format carries one of the two position flags. Draws walk the vertices
/// with the stride given to StreamSource, never with the natural stride below.
///
/// Every back-end takes offsets from here instead of adding them up itself;
/// the Direct3D back-ends also take their FVF and primitive type from here.
/// Only plain numbers: the core includes no API header.
#pragma once

namespace Vorn {

/// The components a vertex format may carry, one flag each; the file's table
/// gives their sizes.
enum VertexFlag : unsigned long {
    VERTEX_XYZRHW = 0x001,  ///< pre-transformed x, y, z, 1/w, x and y in window pixels
    VERTEX_XYZ = 0x002,     ///< position x, y, z
    VERTEX_NORMAL = 0x004,  ///< normal x, y, z
    VERTEX_DIFFUSE = 0x008, ///< colour word, as ColorRGBA packs it
    VERTEX_TEX0 = 0x010,    ///< texture set 0 (u, v); the sets up to 7 follow
    VERTEX_TEX1 = 0x020,
    VERTEX_TEX2 = 0x040,
    VERTEX_TEX3 = 0x080,
    VERTEX_TEX4 = 0x100,
    VERTEX_TEX5 = 0x200,
    VERTEX_TEX6 = 0x400,
    VERTEX_TEX7 = 0x800,
};

/// Texture-coordinate sets a format can carry.
constexpr int kTexCoordSets = 8;

/// Flag of texture set k (0 to 7); 0 for any other k.
constexpr unsigned long TexCoordFlag(int set)
{
    return set >= 0 && set < kTexCoordSets ? VERTEX_TEX0 << set : 0;
}

/// Bytes of the position: 16 pre-transformed, 12 in model space, 0 without.
constexpr int PositionSize(unsigned long format)
{
    return (format & VERTEX_XYZRHW ? 16 : 0) + (format & VERTEX_XYZ ? 12 : 0);
}

/// Byte offset of the normal in a vertex (or where it would start).
constexpr int NormalOffset(unsigned long format) { return PositionSize(format); }

/// Byte offset of the colour word in a vertex (or where it would start).
constexpr int ColorOffset(unsigned long format)
{
    return NormalOffset(format) + (format & VERTEX_NORMAL ? 12 : 0);
}

/// Byte offset of texture set k in a vertex (or where it would start): after
/// the colour and the sets below k that the format carries. -1 for a k
/// outside 0 to 7.
constexpr int TexCoordOffset(unsigned long format, int set)
{
    if (set < 0 || set >= kTexCoordSets)
        return -1;
    int offset = ColorOffset(format) + (format & VERTEX_DIFFUSE ? 4 : 0);
    for (int j = 0; j < set; ++j)
        if (format & TexCoordFlag(j))
            offset += 8;
    return offset;
}

/// Bytes of one vertex without padding: the sum of the components present.
constexpr int NaturalStride(unsigned long format)
{
    return TexCoordOffset(format, kTexCoordSets - 1) + (format & VERTEX_TEX7 ? 8 : 0);
}

/// Direct3D flexible-vertex-format bits that FormatToFVF sets.
enum D3DFormatBits : unsigned long {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_NORMAL = 0x010,
    FVF_DIFFUSE = 0x040,
    FVF_TEXCOUNT_SHIFT = 8, ///< where the texture-set count starts
};

/// The FVF both Direct3D back-ends declare for a format. Each texture flag
/// brings the set count of its own row (set k: k + 1) and the counts are OR-ed,
/// so 0x010 | 0x020 declares three sets: with one texture flag, 0x010 << (n - 1)
/// is the way to say n sets. Nothing else passes.
constexpr unsigned long FormatToFVF(unsigned long format)
{
    unsigned long fvf = 0;
    if (format & VERTEX_XYZRHW)
        fvf |= FVF_XYZRHW;
    if (format & VERTEX_XYZ)
        fvf |= FVF_XYZ;
    if (format & VERTEX_NORMAL)
        fvf |= FVF_NORMAL;
    if (format & VERTEX_DIFFUSE)
        fvf |= FVF_DIFFUSE;
    for (int k = 0; k < kTexCoordSets; ++k)
        if (format & TexCoordFlag(k))
            fvf |= static_cast<unsigned long>(k + 1) << FVF_TEXCOUNT_SHIFT;
    return fvf;
}

/// Primitive codes of DrawVertexBuffer and DrawIndexedVertexBuffer. Any other
/// code draws nothing.
enum PrimitiveCode : unsigned long {
    PRIM_POINTS = 0,
    PRIM_LINES = 1,
    PRIM_LINE_STRIP = 2,
    PRIM_TRIANGLES = 3,
    PRIM_TRIANGLE_STRIP = 4,
    PRIM_TRIANGLE_FAN = 5,
};

/// Whether a code is one of the PrimitiveCodes.
constexpr bool IsPrimitiveCode(unsigned long code) { return code <= PRIM_TRIANGLE_FAN; }

/// Vertices (or indices) read for n primitives of a code; 0 for an unknown
/// code. Wide enough that no count of an int overflows.
constexpr long long PrimitiveElementCount(unsigned long code, int n)
{
    const long long count = n;
    switch (code) {
    case PRIM_POINTS: return count;
    case PRIM_LINES: return 2 * count;
    case PRIM_LINE_STRIP: return count + 1;
    case PRIM_TRIANGLES: return 3 * count;
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN: return count + 2;
    default: return 0;
    }
}

/// D3DPRIMITIVETYPE of a code (D3DPT_POINTLIST 1 to D3DPT_TRIANGLEFAN 6);
/// 0 for an unknown code.
constexpr unsigned long PrimitiveToD3D(unsigned long code)
{
    return IsPrimitiveCode(code) ? code + 1 : 0;
}

/// Usage flag of CreateVertexBuffer: only 1 asks for a dynamic buffer.
constexpr bool IsDynamicUsage(int dynamic) { return dynamic == 1; }

/// One channel of a colour word: value * 255.0, truncated toward zero.
constexpr unsigned long ColorChannel(float value)
{
    return static_cast<unsigned long>(static_cast<long>(value * 255.0));
}

/// The OpenGL colour word: alpha, blue, green, red from the high byte down
/// (bytes R G B A). Channels outside 0 to 1 spill into their neighbours.
constexpr unsigned long ColorWordGL(float red, float green, float blue, float alpha)
{
    return ColorChannel(alpha) << 24 | ColorChannel(blue) << 16 | ColorChannel(green) << 8 |
           ColorChannel(red);
}

/// The Direct3D colour word: alpha, red, green, blue from the high byte down
/// (bytes B G R A). Channels outside 0 to 1 spill into their neighbours.
constexpr unsigned long ColorWordD3D(float red, float green, float blue, float alpha)
{
    return ColorChannel(alpha) << 24 | ColorChannel(red) << 16 | ColorChannel(green) << 8 |
           ColorChannel(blue);
}

} // namespace Vorn
