// A renderer on a test window, with helpers to write image files and read
// back what the loaders put into GL.
#pragma once
#include <VornTest/OpenGLTest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TextureTest {

using Bytes = std::vector<uint8_t>;
using Texel = std::array<int, 4>;

// Stores the low byte first, then the next, so only the low 16 bits of v survive: 0x1234 becomes
// 0x34, 0x12.
inline void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Little-endian in four bytes: 0x11223344 is written as 44 33 22 11.
inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// 18-byte TGA header.
inline Bytes TgaHeader(int type, int width, int height, int depth, int idLength = 0,
                       int mapType = 0, int mapLength = 0, int mapEntryBits = 0,
                       int descriptor = 0)
{
    // Fields in TGA order: id length, colour-map type, image type, colour-map first index (always
    // 0 here), map length, map entry bits, x and y origin (both 0), width, height, pixel depth,
    // descriptor: 3+2+2+1+2+2+2+2+1+1 = 18 bytes.
    Bytes b{static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapType),
            static_cast<uint8_t>(type)};
    put16(b, 0);
    put16(b, static_cast<unsigned>(mapLength));
    b.push_back(static_cast<uint8_t>(mapEntryBits));
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<unsigned>(width));
    put16(b, static_cast<unsigned>(height));
    b.push_back(static_cast<uint8_t>(depth));
    b.push_back(static_cast<uint8_t>(descriptor));
    return b;
}

class Fixture : public VornTest::OpenGLTest {
protected:
    // Level 0 of the texture bound to GL_TEXTURE_2D, as RGBA bytes.
    std::vector<Texel> Texels(int* w = nullptr, int* h = nullptr)
    {
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        if (w)
            *w = tw;
        if (h)
            *h = th;
        // Four bytes per texel of level 0; when nothing is bound GL reports 0 x 0 and the result
        // is empty.
        Bytes raw(static_cast<size_t>(tw) * th * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        std::vector<Texel> out;
        // Regroups the bytes four at a time in row-major order, so index 0 is the texel at s = 0,
        // t = 0 and row t = 0 comes first.
        for (size_t i = 0; i + 3 < raw.size(); i += 4)
            out.push_back({raw[i], raw[i + 1], raw[i + 2], raw[i + 3]});
        return out;
    }
    // Lets a test check that the loader left its new texture bound to GL_TEXTURE_2D.
    GLuint Bound() { return static_cast<GLuint>(VornTest::GetInteger(GL_TEXTURE_BINDING_2D)); }
    // Tests that later check textureCount rely on every loaded handle being passed back here.
    void Release(unsigned int* handle) { gl.textures.Delete(handle); }
};

} // namespace TextureTest
