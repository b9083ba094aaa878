#include "Upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace Vorn {
namespace Decode {
namespace {

// The power of two GLU rounds a size to: down, unless the next bit is set too.
int nearestPower(int value)
{
    int power = 1;
    for (;;) {
        if (value == 1)
            return power;
        if (value == 3)
            return power * 4;
        value >>= 1;
        power *= 2;
    }
}

} // namespace

void UploadMipmapped(unsigned int* texture, const Pixels& pixels)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);

    GLint unpackAlignment = 4, packAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // The decoders pack rows back to back: an RGB row of odd width is not a
    // multiple of 4 bytes, so GL must be told.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const bool rgba = pixels.channels == 4;
    const GLenum format = rgba ? GL_RGBA : GL_RGB;
    int width = pixels.width, height = pixels.height;
    const uint8_t* data = pixels.data.data();

    // GLU scales sizes that are not powers of two, but gluBuild2DMipmaps
    // leaves the last row black when only the width changes: scale first
    // (to the size it would pick), so that it never has to.
    int scaledWidth = nearestPower(width), scaledHeight = nearestPower(height);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    while (maxSize > 0 && (scaledWidth > maxSize || scaledHeight > maxSize)) {
        scaledWidth = scaledWidth > 1 ? scaledWidth / 2 : 1;
        scaledHeight = scaledHeight > 1 ? scaledHeight / 2 : 1;
    }
    std::vector<uint8_t> scaled;
    if (scaledWidth != width || scaledHeight != height) {
        scaled.resize(static_cast<size_t>(scaledWidth) * scaledHeight * pixels.channels);
        if (gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, data, scaledWidth, scaledHeight,
                          GL_UNSIGNED_BYTE, scaled.data()) == 0) {
            width = scaledWidth;
            height = scaledHeight;
            data = scaled.data();
        }
    }
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? 4 : 3, width, height, format, GL_UNSIGNED_BYTE, data);

    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
}

} // namespace Decode
} // namespace Vorn
