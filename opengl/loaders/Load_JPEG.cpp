// JPEG files: decoded by libjpeg, uploaded with GLU-built mipmaps.
#include <Vorn/OpenGL/TextureGL.h>

#include "Image.h"
#include "JpegDecoder.h"
#include "Resample.h"
#include "Upload.h"

#include <VornWin32/win32.h>

#include <GL/gl.h>

#include <cstdio>
#include <new>
#include <string>
#include <utility>

long TextureGL::Load_JPEG(const char* fileName, unsigned int* texture)
{
    auto fail = [fileName](const char* before, const char* after) {
        std::string text = std::string(before) + fileName + after;
        MessageBoxA(nullptr, text.c_str(), "Erreur", MB_OK | MB_ICONWARNING);
        return E_FAIL;
    };
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return fail("Ce fichier: ", " n'existe pas. Load_Jpeg");
    // The size limit every loader shares keeps a lying header from asking
    // for gigabytes (libjpeg would fill what the file lacks).
    JpegImage image = DecodeJpeg(file, Vorn::Decode::kMaxPixels);
    std::fclose(file);

    // libjpeg's own words go to the window the user is looking at.
    for (const std::string& message : image.messages)
        MessageBoxA(GetActiveWindow(), message.c_str(), "JPEG Library Error",
                    MB_OK | MB_ICONERROR);
    switch (image.status) {
    case JpegImage::Decoded:
        break;
    case JpegImage::NotRGB:
        MessageBoxA(nullptr, "Erreur : l'image doit etre de type RGB", "Erreur",
                    MB_OK | MB_ICONWARNING);
        return E_FAIL;
    case JpegImage::LibraryError:
        return E_FAIL; // libjpeg's message is out already
    case JpegImage::TooLarge:
    case JpegImage::OutOfMemory:
        return fail("Ce fichier: ", " est trop grand. Load_Jpeg");
    }

    // GLU would scale a size that is not a power of two itself, losing a row;
    // the picture reaches it already at the size GLU would pick.
    Vorn::Decode::Pixels pixels;
    pixels.width = Vorn::Decode::GluPowerOfTwo(static_cast<int>(image.width));
    pixels.height = Vorn::Decode::GluPowerOfTwo(static_cast<int>(image.height));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    while (maxSize > 0 && (pixels.width > maxSize || pixels.height > maxSize)) {
        pixels.width = pixels.width > 1 ? pixels.width / 2 : 1;
        pixels.height = pixels.height > 1 ? pixels.height / 2 : 1;
    }
    pixels.channels = 3;
    try {
        if (pixels.width == static_cast<int>(image.width) &&
            pixels.height == static_cast<int>(image.height))
            pixels.data = std::move(image.pixels);
        else
            pixels.data = Vorn::Decode::ResampleBilinear(
                image.pixels.data(), static_cast<int>(image.width),
                static_cast<int>(image.height), 3, pixels.width, pixels.height);
    } catch (const std::bad_alloc&) {
        return fail("Ce fichier: ", " est trop grand. Load_Jpeg");
    }
    // Packs rows back to back for GL and builds the chain.
    Vorn::Decode::UploadMipmapped(texture, pixels);
    return 0;
}
