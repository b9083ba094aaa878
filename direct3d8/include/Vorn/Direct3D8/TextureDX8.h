/// \file
/// TextureDX8, the Direct3D 8 renderer's textures.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3d8.h>

/// Textures of one Direct3D 8 renderer, loaded through D3DX from any file it
/// reads. A handle is the IDirect3DTexture8 itself.
///
///  1. Bind(handle, stage) sets the texture on the stage; ParamTex and
///     TextureStageState then address that stage.
///  2. ParamTex sets the sampler's mip filter as well, to the same value.
///  3. UnBind() resets one stage per call (colour op back to modulate, no
///     texture), walking down from the last bound stage to 0, then staying at 0.
///  4. Delete(handle) once per handle; live handles at destruction get one
///     warning box.
class VORN_DIRECT3D8_API TextureDX8 {
public:
    /// No textures; stage 0.
    TextureDX8();
    /// Releases nothing; warns when textures are still alive.
    ~TextureDX8();
    /// Copies the count and the stages.
    TextureDX8(const TextureDX8& other) = default;
    /// Copies the count and the stages.
    TextureDX8& operator=(const TextureDX8& other) = default;

    /// Loads an image file as a texture through D3DX; null, after a message box
    /// naming the file, when it cannot be read.
    IDirect3DTexture8* Create(char* file, IDirect3DDevice8* device);
    /// Sets a texture on a stage (step 1 above); null leaves the stage empty.
    void Bind(void* handle, int stage, IDirect3DDevice8* device);
    /// Sets a sampling parameter of the current stage: TexParamCode to
    /// TexValueCode, and the mip filter to the same value (step 2 above).
    void ParamTex(int parameter, int value, IDirect3DDevice8* device);
    /// Sets the current stage's combiner: StageParamCode to StageValueCode.
    void TextureStageState(unsigned long state, unsigned long value, IDirect3DDevice8* device);
    /// Resets one stage and steps down (step 3 above).
    void UnBind(IDirect3DDevice8* device);
    /// Releases a texture; null does nothing.
    void Delete(void* handle);

    int textureCount; ///< created and not yet deleted
    int stage;        ///< of the latest Bind
    int unbindStage;  ///< what the next UnBind resets
};
