// Direct3D 8 as the shared D3DX code sees it.
#pragma once
#include <Vorn/Direct3D/Face8.h>
#include <d3dx8.h>

#include "SpriteSetting.h"

namespace vorn_d3dx8 {

using vorn_d3dx::Place;
using vorn_d3dx::SpriteSetting;

// The names and the calls that differ are the engine's face of Direct3D 8;
// D3DX adds what only its sprite needs.
struct Face8 : Vorn::Direct3D::Face8 {
    // The sprite's states beside those both faces have.
    static constexpr SpriteSetting kSpriteStates[] = {
        {Place::Sampler0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    };

    // Fixed-function drawing of pre-transformed vertices of this FVF.
    static void UseFixedFunction(Device* device, DWORD fvf)
    {
        device->SetPixelShader(0);
        device->SetVertexShader(fvf);
    }

    // The shader handles (or FVF) that UseFixedFunction replaces, read back so
    // that they can be put back.
    class Shaders {
    public:
        void Capture(Device* device)
        {
            Release();
            device->GetVertexShader(&vertexShader_);
            device->GetPixelShader(&pixelShader_);
        }

        void Restore(Device* device)
        {
            device->SetVertexShader(vertexShader_);
            device->SetPixelShader(pixelShader_);
            Release();
        }

        void Release()
        {
            vertexShader_ = 0;
            pixelShader_ = 0;
        }

    private:
        DWORD vertexShader_ = 0;
        DWORD pixelShader_ = 0;
    };
};

} // namespace vorn_d3dx8
