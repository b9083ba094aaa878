#include "Upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace Vorn {
namespace Decode {

void UploadMipmapped(unsigned int* texture, const Pixels& pixels)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    // Rows are packed back to back: an RGB row of odd width is not a multiple
    // of 4 bytes, and GL would otherwise read past the end of the buffer.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = pixels.channels == 4;
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? 4 : 3, pixels.width, pixels.height,
                      rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels.data.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

} // namespace Decode
} // namespace Vorn
