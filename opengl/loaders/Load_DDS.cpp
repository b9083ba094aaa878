// DDS files: DXT1/3/5 blocks uploaded as they are, level by level, through
// ARB texture compression. Nothing is decompressed or generated.
#include <Vorn/OpenGL/TextureGL.h>

#include "DdsDecoder.h"

#include <VornWin32/win32.h>

#include <GL/gl.h>

#include <cstring>

namespace {

typedef void(WINAPI* CompressedTexImage2DProc)(GLenum target, GLint level, GLenum internalFormat,
                                               GLsizei width, GLsizei height, GLint border,
                                               GLsizei imageSize, const void* data);

void show(const char* text, const char* fileName)
{
    MessageBoxA(nullptr, Vorn::Decode::WithFileName(text, fileName).c_str(), "ERROR",
                MB_OK | MB_ICONWARNING);
}

} // namespace

long TextureGL::Load_DDS(const char* fileName, unsigned int* texture)
{
    using namespace Vorn::Decode;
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

    std::vector<uint8_t> file;
    if (!ReadFileBytes(fileName, file)) {
        show("le fichier %s n'a pas été trouvé, Load_DDS", fileName);
        return E_FAIL;
    }
    DdsImage image;
    const Result result = ParseDDS(file.data(), file.size(), image);
    if (result == Result::Unsupported) {
        show("Le fichier %s n'utilise pas la compression DXT1, DXT3, ou DXT5, Load_DDS", fileName);
        return E_FAIL;
    }
    if (result != Result::WrongFormat && image.linearSize == 0)
        show("dwLinearSize est à 0", fileName);
    if (result != Result::Ok) {
        // No magic, or levels the buffer or the file cannot hold.
        show("Le fichier %s n'est pas valide, Load_DDS", fileName);
        return E_FAIL;
    }

    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    for (size_t level = 0; level < image.levels.size(); ++level) {
        const DdsLevel& l = image.levels[level];
        compressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), image.internalFormat, l.width,
                             l.height, 0, static_cast<GLsizei>(l.size), file.data() + l.offset);
    }
    return 0;
}
