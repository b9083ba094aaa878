// Pixels to GL: the upload the BMP, TGA and PPM loaders share.
#pragma once
#include "Image.h"

namespace Vorn {
namespace Decode {

// Generates a texture name into *texture, binds it to GL_TEXTURE_2D and builds
// the whole mipmap chain from the pixels (3 channels as GL_RGB, 4 as GL_RGBA);
// the first row becomes t = 0. The texture stays bound.
void UploadMipmapped(unsigned int* texture, const Pixels& pixels);

} // namespace Decode
} // namespace Vorn
