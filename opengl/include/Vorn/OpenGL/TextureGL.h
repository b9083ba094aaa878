/// \file
/// TextureGL, the OpenGL renderer's textures.
#pragma once
#include <VornWin32/types.h>

/// Textures of one OpenGL renderer: image files in, GL texture names out.
///
///  1. Create(fileName) picks a loader from the extension after the last "."
///     (jpg/jpeg, tga, bmp, ppm, png, dds; any case) and returns a handle: a
///     heap cell holding the GL texture name, or null after a message box.
///  2. Bind(handle, unit) selects the unit, enables texturing there and points
///     the unit's coordinates at set `unit` of the current vertex stream.
///  3. ParamTex / TextureStageState set the sampling and the combiner of the
///     unit the last Bind or UnBind left active.
///  4. UnBind() walks back down the units, one per call.
///  5. Delete(handle) once per handle; live handles at destruction get one
///     warning box.
///
/// Without ARB multitexturing (probed on every Create) Bind only binds the
/// texture object.
class TextureGL {
public:
    /// glActiveTextureARB and glClientActiveTextureARB: select a texture unit.
    typedef void(WINAPI* ActiveTextureProc)(unsigned int unit);

    /// No textures; multitexturing assumed until Create probes for it.
    TextureGL();
    /// Frees nothing; warns when textures are still alive.
    ~TextureGL();
    /// Copies every field, shallow: both then count the same textures.
    TextureGL& operator=(const TextureGL& other) = default;

    /// Loads an image file as a texture (step 1 above); null, after a message
    /// box, for an unknown extension, an unreadable file or no current context.
    unsigned int* Create(const char* fileName);
    /// Binds a texture to a unit (step 2 above); null binds nothing.
    void Bind(void* handle, int unit);
    /// Sets a sampling parameter of the active unit: TexParamCode to TexValueCode.
    void ParamTex(int parameter, int value);
    /// Sets the active unit's combiner: StageParamCode to StageValueCode.
    void TextureStageState(unsigned long parameter, unsigned long value);
    /// Disables texturing on the active unit, unbinds its texture and steps down one unit.
    void UnBind();
    /// Deletes a texture and its handle; null does nothing.
    void Delete(void* handle);

    int textureCount;        ///< created and not yet deleted
    BYTE multitexture;       ///< 1 until a probe in Create fails
    unsigned int activeUnit; ///< GL_TEXTURE0_ARB + unit of the last Bind; 0 before any
    ///@{
    /// Unit selection entry point fetched by Create; null without ARB multitexturing.
    ActiveTextureProc pglActiveTextureARB;
    ActiveTextureProc pglClientActiveTextureARB;
    ///@}

private:
    long Load_JPEG(const char* fileName, unsigned int* texture);
    long Load_TGA(const char* fileName, unsigned int* texture);
    long Load_BMP(const char* fileName, unsigned int* texture);
    long Load_PPM(const char* fileName, unsigned int* texture);
    long Load_PNG(const char* fileName, unsigned int* texture);
    long Load_DDS(const char* fileName, unsigned int* texture);
};
