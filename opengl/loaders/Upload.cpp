#include "Upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace Vorn {
namespace Decode {

void UploadMipmapped(unsigned int* texture, const Pixels& pixels)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);

    // The decoders pack rows back to back; GL reads rows of whole 4-byte
    // words. An RGB row of odd width is therefore padded first (GLU's scaling
    // of non-power-of-two images mishandles any other alignment).
    const size_t row = static_cast<size_t>(pixels.width) * pixels.channels;
    const size_t paddedRow = (row + 3) & ~size_t(3);
    std::vector<uint8_t> padded;
    const uint8_t* data = pixels.data.data();
    if (paddedRow != row) {
        padded.resize(paddedRow * static_cast<size_t>(pixels.height));
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(padded.data() + paddedRow * y, data + row * y, row);
        data = padded.data();
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const bool rgba = pixels.channels == 4;
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? 4 : 3, pixels.width, pixels.height,
                      rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

} // namespace Decode
} // namespace Vorn
