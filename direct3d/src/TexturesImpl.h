// Textures of a Direct3D renderer, through D3DX, for the back-end that
// instantiates them on its face.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include "DeleteHandle.h"

#include <Vorn/Direct3D/Textures.h>

#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Image.h>
#include <VornWin32/win32.h>

#include <cstdio>
#include <cstring>

namespace Vorn {
namespace Direct3D {
namespace detail {

// Why a file did not load, on stderr as the OpenGL loaders print theirs: the
// decoder's reason when it refuses the file too, else what D3DX answered.
inline void LogLoadFailure(const char* file, HRESULT answer)
{
    Vorn::Image::Decoded decoded;
    if (file && Vorn::Image::Load(file, decoded) != Vorn::Image::Result::Ok)
        std::fprintf(stderr, "D3DXCreateTextureFromFile: %s: %s\n", file,
                     decoded.reason.empty() ? "no reason given" : decoded.reason.c_str());
    else
        std::fprintf(stderr, "D3DXCreateTextureFromFile: %s: D3DX answered 0x%08lx\n",
                     file ? file : "(null)", static_cast<unsigned long>(answer));
}

} // namespace detail

template <class Face>
Textures<Face>::Textures() : textureCount(0), stage(0), unbindStage(0)
{
}

template <class Face>
Textures<Face>::~Textures()
{
    if (textureCount > 0)
        MessageBoxA(nullptr, "Vous n'avez pas deleté toutes les textures. DX", "Erreur",
                    MB_ICONWARNING);
}

template <class Face>
typename Face::Texture* Textures<Face>::Create(char* file, typename Face::Device* device)
{
    typename Face::Texture* texture = nullptr;
    HRESULT answer = E_FAIL;
    if (device)
        answer = Face::LoadTexture(device, file, &texture);
    if (FAILED(answer)) {
        static const char kBefore[] = "Ce fichier: ";
        static const char kAfter[] = " n'est pas lisible par D3DXCreateTextureFromFile.";
        // The name is cut, never the message around it.
        char message[4096];
        const int room = static_cast<int>(sizeof message - sizeof kBefore - sizeof kAfter + 1);
        std::snprintf(message, sizeof message, "%s%.*s%s", kBefore, room, file ? file : "", kAfter);
        MessageBoxA(nullptr, message, "Erreur", MB_ICONWARNING);
        if (device)
            detail::LogLoadFailure(file, answer);
        if (texture)
            texture->Release();
        return nullptr;
    }
    ++textureCount;
    return texture;
}

template <class Face>
void Textures<Face>::Bind(void* handle, int newStage, typename Face::Device* device)
{
    unbindStage = newStage;
    if (device)
        device->SetTexture(static_cast<DWORD>(newStage), static_cast<typename Face::Texture*>(handle));
    stage = newStage;
}

// The mip filter goes first, to the same translated value, whatever the
// parameter: a filter call after an address call sets it again.
template <class Face>
void Textures<Face>::ParamTex(int parameter, int value, typename Face::Device* device)
{
    if (!device)
        return;
    const unsigned long code = static_cast<unsigned long>(parameter);
    const unsigned long v = static_cast<unsigned long>(value);
    const DWORD translated = static_cast<DWORD>(Vorn::Translate(Vorn::D3D::TexValue, v, v));
    const DWORD s = static_cast<DWORD>(stage);
    const unsigned long state =
        Vorn::Translate(Vorn::D3D::SamplingStates<Face::kVersion>::kByParam, code, code);
    Face::SetSampling(device, s, Face::kMipFilter, translated);
    Face::SetSampling(device, s, static_cast<DWORD>(state), translated);
}

template <class Face>
void Textures<Face>::TextureStageState(unsigned long state, unsigned long value, typename Face::Device* device)
{
    if (!device)
        return;
    const unsigned long type = Vorn::Translate(Vorn::D3D::StageParam, state, state);
    const unsigned long translated = Vorn::Translate(Vorn::D3D::StageValue, value, value);
    device->SetTextureStageState(static_cast<DWORD>(stage),
                                 static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                 static_cast<DWORD>(translated));
}

template <class Face>
void Textures<Face>::UnBind(typename Face::Device* device)
{
    const DWORD s = static_cast<DWORD>(unbindStage);
    if (device) {
        device->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTexture(s, nullptr);
    }
    if (unbindStage > 0)
        --unbindStage;
}

template <class Face>
void Textures<Face>::Delete(void* handle)
{
    detail::DeleteHandle(textureCount, static_cast<typename Face::Texture*>(handle));
}

} // namespace Direct3D
} // namespace Vorn
