// DDS files: DXT1/3/5 blocks uploaded as they are, level by level, through
// ARB texture compression. Nothing is decompressed or generated.
#include <Vorn/OpenGL/TextureGL.h>

#include "Loader.h"

#include <VornWin32/win32.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>

namespace {

typedef void(WINAPI* CompressedTexImage2DProc)(GLenum target, GLint level, GLenum internalFormat,
                                               GLsizei width, GLsizei height, GLint border,
                                               GLsizei imageSize, const void* data);

void show(const char* text, const char* fileName)
{
    MessageBoxA(nullptr, Vorn::Loaders::WithFileName(text, fileName).c_str(), "ERROR",
                MB_OK | MB_ICONWARNING);
}

GLenum internalFormatOf(Vorn::Image::Compression compression)
{
    switch (compression) {
    case Vorn::Image::Compression::DXT3: return 0x83F2; // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
    case Vorn::Image::Compression::DXT5: return 0x83F3; // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
    default: return 0x83F1;                              // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
    }
}

} // namespace

long TextureGL::Load_DDS(const char* fileName, unsigned int* texture)
{
    using Vorn::Image::Result;
    // Both checked on every call: the context may not be the one of last time.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "ARB_texture_compression")) {
        show("ARB_texture_compression n'a pas été trouvé, Load_DDS", fileName);
        return E_FAIL;
    }
    auto compressedTexImage2D =
        reinterpret_cast<CompressedTexImage2DProc>(wglGetProcAddress("glCompressedTexImage2DARB"));
    if (!compressedTexImage2D) {
        show("Une ou plusieurs fonction ARB_texture_compression ont été trouvées, Load_DDS", fileName);
        return E_FAIL;
    }

    Vorn::Image::Decoded image;
    Result result = Vorn::Image::LoadDDS(fileName, image);
    auto fail = [&](const char* text) {
        show(text, fileName);
        Vorn::Loaders::LogReason("Load_DDS", fileName, image.reason);
        return E_FAIL;
    };
    if (result == Result::CannotRead)
        return fail("le fichier %s n'a pas été trouvé, Load_DDS");
    if (result == Result::Unsupported)
        return fail("Le fichier %s n'utilise pas la compression DXT1, DXT3, ou DXT5, Load_DDS");
    if (result != Result::WrongFormat && image.linearSize == 0)
        show("dwLinearSize est à 0", fileName);
    if (result == Result::Ok) {
        // GL would refuse the upload and leave an empty texture: such a file
        // is as unusable as a broken one.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (maxSize > 0 && (image.width > maxSize || image.height > maxSize)) {
            result = Result::TooLarge;
            image.reason = std::to_string(image.width) + " x " + std::to_string(image.height) +
                           " is over the GL limit of " + std::to_string(maxSize);
        }
    }
    if (result != Result::Ok) // no magic, levels the buffer or the file cannot hold, too large
        return fail("Le fichier %s n'est pas valide, Load_DDS");

    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    const GLenum internalFormat = internalFormatOf(image.compression);
    for (size_t level = 0; level < image.levels.size(); ++level) {
        const Vorn::Image::Level& l = image.levels[level];
        compressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internalFormat, l.width,
                             l.height, 0, static_cast<GLsizei>(l.size), image.data.data() + l.offset);
    }
    // Without its smaller levels the texture would be mipmap-incomplete and
    // draw nothing under the default minifying filter: the chain ends at the
    // last level the file gave.
    int chain = 1;
    for (int side = image.width > image.height ? image.width : image.height; side > 1; side /= 2)
        ++chain;
    if (static_cast<int>(image.levels.size()) < chain)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                        static_cast<GLint>(image.levels.size()) - 1);
    return 0;
}
