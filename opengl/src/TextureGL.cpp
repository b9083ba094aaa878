// The texture manager: loader dispatch, binding to units, sampling and the
// ARB combiner environment.
#include <Vorn/OpenGL/TextureGL.h>
#include <Vorn/OpenGL/VertexBufferGL.h>

#include <VornWin32/win32.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <new>

namespace {

const char kNoMultitexture[] = "Votre carte graphique ne supporte pas les ARB multitexture.";

bool sameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

// Text after the last '.', path included; the whole name when there is none.
const char* extensionOf(const char* fileName)
{
    const char* dot = std::strrchr(fileName, '.');
    return dot ? dot + 1 : fileName;
}

GLint sampling(int parameter, int value)
{
    switch (value) {
    case 2: return GL_CLAMP_TO_EDGE;
    case 3: return GL_REPEAT;
    case 6: return parameter == 4 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    case 7: return parameter == 4 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return value; // unknown codes go to GL as they are
    }
}

} // namespace

TextureGL::TextureGL()
    : textureCount(0), multitexture(1), activeUnit(0), pglActiveTextureARB(nullptr),
      pglClientActiveTextureARB(nullptr)
{
}

TextureGL::~TextureGL()
{
    if (textureCount > 0)
        MessageBoxA(nullptr, "Vous n'avez pas deleté toutes les textures. GL", "Erreur",
                    MB_OK | MB_ICONWARNING);
}

unsigned int* TextureGL::Create(const char* fileName)
{
    // Probed on every call: the renderer may have been given a new context.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_multitexture")) {
        multitexture = 0;
        MessageBoxA(nullptr, kNoMultitexture, "ERROR 1", MB_OK | MB_ICONWARNING);
    } else {
        pglActiveTextureARB =
            reinterpret_cast<ActiveTextureProc>(wglGetProcAddress("glActiveTextureARB"));
        pglClientActiveTextureARB =
            reinterpret_cast<ActiveTextureProc>(wglGetProcAddress("glClientActiveTextureARB"));
        if (!pglActiveTextureARB || !pglClientActiveTextureARB) {
            multitexture = 0;
            MessageBoxA(nullptr, kNoMultitexture, "Error 2", MB_OK | MB_ICONWARNING);
        }
    }

    if (!fileName) {
        MessageBoxA(nullptr,
                    "Ce format de TextureGL n'est pas reconnu par l'application. TextureGL::DoTextureGL",
                    "Erreur", MB_OK | MB_ICONWARNING);
        return nullptr;
    }

    unsigned int* handle = new (std::nothrow) unsigned int;
    if (!handle)
        return nullptr;

    const char* extension = extensionOf(fileName);
    long result;
    if (sameIgnoringCase(extension, "jpg") || sameIgnoringCase(extension, "jpeg"))
        result = Load_JPEG(fileName, handle);
    else if (sameIgnoringCase(extension, "tga"))
        result = Load_TGA(fileName, handle);
    else if (sameIgnoringCase(extension, "bmp"))
        result = Load_BMP(fileName, handle);
    else if (sameIgnoringCase(extension, "ppm"))
        result = Load_PPM(fileName, handle);
    else if (sameIgnoringCase(extension, "png"))
        result = Load_PNG(fileName, handle);
    else if (sameIgnoringCase(extension, "dds"))
        result = Load_DDS(fileName, handle);
    else {
        MessageBoxA(nullptr,
                    "Ce format de TextureGL n'est pas reconnu par l'application. TextureGL::DoTextureGL",
                    "Erreur", MB_OK | MB_ICONWARNING);
        delete handle;
        return nullptr;
    }
    if (result != 0) {
        delete handle; // the loader has said why
        return nullptr;
    }
    ++textureCount;
    return handle;
}

void TextureGL::Bind(void* handle, int unit)
{
    // The entry points come from Create; a manager that never created has none.
    if (multitexture == 1 && pglActiveTextureARB && pglClientActiveTextureARB) {
        if (!handle)
            return;
        activeUnit = GL_TEXTURE0_ARB + static_cast<unsigned int>(unit);
        pglActiveTextureARB(activeUnit);
        glEnable(GL_TEXTURE_2D);
        pglClientActiveTextureARB(activeUnit);
        VertexBufferGL::getVertexBufferGL()->SetTexAttribut(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (handle)
        glBindTexture(GL_TEXTURE_2D, *static_cast<unsigned int*>(handle));
}

void TextureGL::ParamTex(int parameter, int value)
{
    GLenum name;
    switch (parameter) {
    case 0: name = GL_TEXTURE_WRAP_S; break;
    case 1: name = GL_TEXTURE_WRAP_T; break;
    case 4: name = GL_TEXTURE_MAG_FILTER; break;
    case 5: name = GL_TEXTURE_MIN_FILTER; break;
    default: name = static_cast<GLenum>(parameter); break;
    }
    glTexParameteri(GL_TEXTURE_2D, name, sampling(parameter, value));
}

void TextureGL::TextureStageState(unsigned long parameter, unsigned long value)
{
    GLenum firstName, secondName;
    switch (parameter) {
    case 7: firstName = GL_TEXTURE_ENV_MODE; secondName = GL_COMBINE_RGB_ARB; break;
    case 8: firstName = GL_SOURCE0_RGB_ARB; secondName = GL_OPERAND0_RGB_ARB; break;
    case 9: firstName = GL_SOURCE1_RGB_ARB; secondName = GL_OPERAND1_RGB_ARB; break;
    case 11: firstName = GL_TEXTURE_ENV_MODE; secondName = GL_COMBINE_ALPHA_ARB; break;
    case 13: firstName = GL_SOURCE0_ALPHA_ARB; secondName = GL_OPERAND0_ALPHA_ARB; break;
    case 14: firstName = GL_SOURCE1_ALPHA_ARB; secondName = GL_OPERAND1_ALPHA_ARB; break;
    default: firstName = secondName = static_cast<GLenum>(parameter); break;
    }
    // Arguments take the alpha of their source for the alpha operands.
    const GLenum operand = (secondName == GL_OPERAND0_ALPHA_ARB ||
                            secondName == GL_OPERAND1_ALPHA_ARB ||
                            secondName == GL_OPERAND2_ALPHA_ARB)
                               ? GL_SRC_ALPHA
                               : GL_SRC_COLOR;
    GLenum firstValue, secondValue;
    switch (value) {
    case 0: firstValue = GL_COMBINE_ARB; secondValue = GL_MODULATE; break;
    case 1: firstValue = GL_COMBINE_ARB; secondValue = GL_DOT3_RGB_EXT; break;
    case 2: firstValue = GL_COMBINE_ARB; secondValue = GL_ADD_SIGNED_ARB; break;
    case 3: firstValue = GL_COMBINE_ARB; secondValue = GL_SUBTRACT_ARB; break;
    case 4: firstValue = GL_TEXTURE; secondValue = operand; break;
    case 5: firstValue = GL_PRIMARY_COLOR_ARB; secondValue = operand; break;
    case 6: firstValue = GL_PREVIOUS_ARB; secondValue = operand; break;
    case 10: firstValue = GL_COMBINE_ARB; secondValue = GL_INTERPOLATE_ARB; break;
    case 12: firstValue = GL_COMBINE_ARB; secondValue = GL_ADD; break;
    case 19: firstValue = GL_COMBINE_ARB; secondValue = GL_REPLACE; break;
    // Unknown codes go to GL as they are, like unknown parameters.
    default: firstValue = secondValue = static_cast<GLenum>(value); break;
    }
    glTexEnvf(GL_TEXTURE_ENV, firstName, static_cast<GLfloat>(firstValue));
    glTexEnvf(GL_TEXTURE_ENV, secondName, static_cast<GLfloat>(secondValue));
}

void TextureGL::UnBind()
{
    if (multitexture == 1 && activeUnit != 0 && pglActiveTextureARB && pglClientActiveTextureARB) {
        pglActiveTextureARB(activeUnit);
        pglClientActiveTextureARB(activeUnit);
    }
    glDisable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
    if (activeUnit > GL_TEXTURE0_ARB)
        --activeUnit;
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TextureGL::Delete(void* handle)
{
    if (!handle)
        return;
    unsigned int* texture = static_cast<unsigned int*>(handle);
    glDeleteTextures(1, texture);
    delete texture;
    --textureCount;
}
