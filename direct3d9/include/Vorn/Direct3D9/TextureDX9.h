/// \file
/// TextureDX9, the Direct3D 9 renderer's textures.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <d3d9.h>

/// Textures of one Direct3D 9 renderer, loaded through D3DX from any file it
/// reads. A handle is the IDirect3DTexture9 itself.
///
///  1. Bind(handle, stage) sets the texture on the stage; ParamTex and
///     TextureStageState then address that stage.
///  2. ParamTex sets the sampler's mip filter as well, to the same value.
///  3. UnBind() resets one stage per call (colour op back to modulate, no
///     texture), walking down from the last bound stage to 0, then staying at 0.
///  4. Delete(handle) once per handle; live handles at destruction get one
///     warning box.
class VORN_DIRECT3D9_API TextureDX9 {
public:
    /// No textures; stage 0.
    TextureDX9();
    /// Releases nothing; warns when textures are still alive.
    ~TextureDX9();
    /// Copies the count and the stages.
    TextureDX9(const TextureDX9& other) = default;
    /// Copies the count and the stages.
    TextureDX9& operator=(const TextureDX9& other) = default;

    /// Loads an image file as a texture through D3DX; null, after a message box
    /// naming the file, when it cannot be read.
    IDirect3DTexture9* Create(char* file, IDirect3DDevice9* device);
    /// Sets a texture on a stage (step 1 above); null leaves the stage empty.
    void Bind(void* handle, int stage, IDirect3DDevice9* device);
    /// Sets a sampling parameter of the current stage: TexParamCode to
    /// TexValueCode, and the mip filter to the same value (step 2 above).
    void ParamTex(int parameter, int value, IDirect3DDevice9* device);
    /// Sets the current stage's combiner: StageParamCode to StageValueCode.
    void TextureStageState(unsigned long state, unsigned long value, IDirect3DDevice9* device);
    /// Resets one stage and steps down (step 3 above).
    void UnBind(IDirect3DDevice9* device);
    /// Releases a texture; null does nothing.
    void Delete(void* handle);

    int textureCount; ///< created and not yet deleted
    int stage;        ///< of the latest Bind
    int unbindStage;  ///< what the next UnBind resets
};
