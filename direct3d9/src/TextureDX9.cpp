// Textures and sprite text of the Direct3D 9 renderer, through D3DX.
#include "ThisBackend.h"

#include <VornWin32/win32.h>

TextureDX9::TextureDX9() : textureCount(0), stage(0), unbindStage(0) {}

TextureDX9::~TextureDX9()
{
    if (textureCount > 0)
        MessageBoxA(nullptr, "Vous n'avez pas deleté toutes les textures. DX", "Erreur",
                    MB_ICONWARNING);
}

TextDX9::TextDX9()
    : fontTexture(nullptr), sprite(nullptr), glyphWidth(0), lineHeight(0), glyphCount(0),
      firstChar(0)
{
}

// Releases nothing: that is Release's job.
TextDX9::~TextDX9() = default;

#include "Textures.inc"
#include "Text.inc"
