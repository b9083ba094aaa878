#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3d8.h>

// Textures of one Direct3D 8 renderer, loaded through D3DX from any file it
// reads. A handle is the IDirect3DTexture8 itself.
//
//  1. Bind(handle, stage) sets the texture on the stage; ParamTex and
//     TextureStageState then address that stage.
//  2. ParamTex sets the sampler's mip filter as well, to the same value.
//  3. UnBind() resets one stage per call (colour op back to modulate, no
//     texture), walking down from the last bound stage to 0, then staying at 0.
//  4. Delete(handle) once per handle; live handles at destruction get one
//     warning box.
class VORN_DIRECT3D8_API TextureDX8 {
public:
    TextureDX8();
    // Releases nothing; warns when textures are still alive.
    ~TextureDX8();
    TextureDX8(const TextureDX8& other) = default;
    TextureDX8& operator=(const TextureDX8& other) = default;

    IDirect3DTexture8* Create(char* file, IDirect3DDevice8* device);
    void Bind(void* handle, int stage, IDirect3DDevice8* device);
    void ParamTex(int parameter, int value, IDirect3DDevice8* device);
    void TextureStageState(unsigned long state, unsigned long value, IDirect3DDevice8* device);
    void UnBind(IDirect3DDevice8* device);
    void Delete(void* handle);

    int textureCount; // created and not yet deleted
    int stage;        // of the latest Bind
    int unbindStage;  // what the next UnBind resets
};
