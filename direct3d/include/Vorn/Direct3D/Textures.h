/// \file
/// Vorn::Direct3D::Textures, a Direct3D renderer's textures.
#pragma once

namespace Vorn {
namespace Direct3D {

/// Textures of one Direct3D renderer of a Face, loaded through D3DX from any
/// file it reads. A handle is the Direct3D texture itself.
///
///  1. Bind(handle, stage) sets the texture on the stage; ParamTex and
///     TextureStageState then address that stage.
///  2. ParamTex sets the stage's mip filter as well, to the same value.
///  3. UnBind() resets one stage per call (colour op back to modulate, no
///     texture), walking down from the last bound stage to 0, then staying at 0.
///  4. Delete(handle) once per handle; live handles at destruction get one
///     warning box.
template <class Face>
class Textures {
public:
    /// No textures; stage 0.
    Textures();
    /// Releases nothing; warns when textures are still alive.
    ~Textures();
    /// Copies the count and the stages.
    Textures(const Textures& other) = default;
    /// Copies the count and the stages.
    Textures& operator=(const Textures& other) = default;

    /// Loads an image file as a texture through D3DX; null, after a message box
    /// naming the file, when it cannot be read.
    typename Face::Texture* Create(char* file, typename Face::Device* device);
    /// Sets a texture on a stage (step 1 above); null leaves the stage empty.
    void Bind(void* handle, int stage, typename Face::Device* device);
    /// Sets a sampling parameter of the current stage: TexParamCode to
    /// TexValueCode, and the mip filter to the same value (step 2 above).
    void ParamTex(int parameter, int value, typename Face::Device* device);
    /// Sets the current stage's combiner: StageParamCode to StageValueCode.
    void TextureStageState(unsigned long state, unsigned long value,
                           typename Face::Device* device);
    /// Resets one stage and steps down (step 3 above).
    void UnBind(typename Face::Device* device);
    /// Releases a texture; null does nothing.
    void Delete(void* handle);

    int textureCount; ///< created and not yet deleted
    int stage;        ///< of the latest Bind
    int unbindStage;  ///< what the next UnBind resets
};

} // namespace Direct3D
} // namespace Vorn
