#pragma once
#include <VornWin32/types.h>

// Textures of one OpenGL renderer: image files in, GL texture names out.
//
//  1. Create(fileName) picks a loader from the extension after the last "."
//     (jpg/jpeg, tga, bmp, ppm, png, dds; any case) and returns a handle: a
//     heap cell holding the GL texture name, or null after a message box.
//  2. Bind(handle, unit) selects the unit, enables texturing there and points
//     the unit's coordinates at set `unit` of the current vertex stream.
//  3. ParamTex / TextureStageState set the sampling and the combiner of the
//     unit the last Bind or UnBind left active.
//  4. UnBind() walks back down the units, one per call.
//  5. Delete(handle) once per handle; live handles at destruction get one
//     warning box.
//
// Without ARB multitexturing (probed on every Create) Bind only binds the
// texture object.
class TextureGL {
public:
    typedef void(WINAPI* ActiveTextureProc)(unsigned int unit);

    TextureGL();
    ~TextureGL();
    TextureGL& operator=(const TextureGL& other) = default; // shallow: both then count the same textures

    unsigned int* Create(const char* fileName);
    void Bind(void* handle, int unit);
    void ParamTex(int parameter, int value);
    void TextureStageState(unsigned long parameter, unsigned long value);
    void UnBind();
    void Delete(void* handle);

    int textureCount;          // created and not yet deleted
    BYTE multitexture;         // 1 until a probe in Create fails
    unsigned int activeUnit;   // GL_TEXTURE0_ARB + unit of the last Bind; 0 before any
    ActiveTextureProc pglActiveTextureARB;
    ActiveTextureProc pglClientActiveTextureARB;

private:
    long Load_JPEG(const char* fileName, unsigned int* texture);
    long Load_TGA(const char* fileName, unsigned int* texture);
    long Load_BMP(const char* fileName, unsigned int* texture);
    long Load_PPM(const char* fileName, unsigned int* texture);
    long Load_PNG(const char* fileName, unsigned int* texture);
    long Load_DDS(const char* fileName, unsigned int* texture);
};
