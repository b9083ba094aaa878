// Direct3D 9 as the shared D3DX code sees it.
#pragma once
#include <Vorn/Direct3D/Face9.h>
#include <d3dx9.h>

#include "SpriteSetting.h"

namespace vorn_d3dx {

// The names and the calls that differ are the engine's face of Direct3D 9;
// D3DX adds what only its sprite needs.
struct Face9 : Vorn::Direct3D::Face9 {
    // The sprite's states beside those both faces have.
    static constexpr SpriteSetting kSpriteStates[] = {
        {Place::Render, D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
        {Place::Render, D3DRS_SRGBWRITEENABLE, FALSE},
        {Place::Sampler0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
        {Place::Sampler0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
        {Place::Sampler0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    };

    // Fixed-function drawing of pre-transformed vertices of this FVF.
    static void UseFixedFunction(Device* device, DWORD fvf)
    {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetFVF(fvf);
    }

    // The shaders, declaration or FVF that UseFixedFunction replaces, read back
    // so that they can be put back.
    class Shaders {
    public:
        Shaders() = default;
        Shaders(const Shaders&) = delete;
        Shaders& operator=(const Shaders&) = delete;
        ~Shaders() { Release(); }

        void Capture(Device* device)
        {
            Release();
            device->GetFVF(&fvf_);
            device->GetVertexDeclaration(&declaration_);
            device->GetVertexShader(&vertexShader_);
            device->GetPixelShader(&pixelShader_);
        }

        void Restore(Device* device)
        {
            device->SetVertexShader(vertexShader_);
            device->SetPixelShader(pixelShader_);
            if (fvf_ != 0 || !declaration_)
                device->SetFVF(fvf_);
            else
                device->SetVertexDeclaration(declaration_);
            Release();
        }

        void Release()
        {
            if (declaration_)
                declaration_->Release();
            if (vertexShader_)
                vertexShader_->Release();
            if (pixelShader_)
                pixelShader_->Release();
            declaration_ = nullptr;
            vertexShader_ = nullptr;
            pixelShader_ = nullptr;
            fvf_ = 0;
        }

    private:
        DWORD fvf_ = 0;
        IDirect3DVertexDeclaration9* declaration_ = nullptr;
        IDirect3DVertexShader9* vertexShader_ = nullptr;
        IDirect3DPixelShader9* pixelShader_ = nullptr;
    };
};

} // namespace vorn_d3dx
