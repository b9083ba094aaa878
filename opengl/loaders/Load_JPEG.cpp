// JPEG files: decoded by libjpeg, uploaded with GLU-built mipmaps.
#include <Vorn/OpenGL/TextureGL.h>

#include "JpegDecoder.h"

#include <VornWin32/win32.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

long TextureGL::Load_JPEG(const char* fileName, unsigned int* texture)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        std::string text = std::string("Ce fichier: ") + fileName + " n'existe pas. Load_Jpeg";
        MessageBoxA(nullptr, text.c_str(), "Erreur", MB_OK | MB_ICONWARNING);
        return E_FAIL;
    }
    JpegImage image = DecodeJpeg(file);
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
    case JpegImage::OutOfMemory: {
        std::string text =
            std::string("Pas assez de mémoire pour l'image ") + fileName + ". Load_Jpeg";
        MessageBoxA(nullptr, text.c_str(), "Erreur", MB_OK | MB_ICONWARNING);
        return E_FAIL;
    }
    }

    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    // Rows are packed back to back: with the default 4-byte alignment a width
    // whose row is not a multiple of 4 bytes would be read askew and past the
    // end of the buffer.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, static_cast<GLint>(image.width),
                      static_cast<GLint>(image.height), GL_RGB, GL_UNSIGNED_BYTE,
                      image.pixels.data());
    glPopClientAttrib();
    return 0;
}
