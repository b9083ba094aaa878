// Sprite text of a Direct3D renderer, for the back-end that instantiates it
// on its face.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include <Vorn/Direct3D/Text.h>
#include <VornWin32/win32.h>

namespace Vorn {
namespace Direct3D {

template <class Face>
Text<Face>::Text()
    : fontTexture(nullptr), sprite(nullptr), glyphWidth(0), lineHeight(0), glyphCount(0),
      firstChar(0)
{
}

// Releases nothing: that is Release's job.
template <class Face>
Text<Face>::~Text() = default;

template <class Face>
void Text<Face>::CreateText(char* file, int count, int first, typename Face::Device* device)
{
    glyphCount = count;
    firstChar = first;
    if (!device || FAILED(D3DXCreateSprite(device, &sprite))) {
        sprite = nullptr;
        MessageBoxA(nullptr, "création du sprite impossible", "SpriteD3D Text Error", MB_OK);
    }
    // No filter: a size the device rounds up keeps the image at the top left,
    // pixel for pixel, so the cells cut in the file's pixels stay its cells.
    D3DXIMAGE_INFO info;
    if (!device ||
        FAILED(D3DXCreateTextureFromFileExA(device, file, 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                            &info, nullptr, &fontTexture))) {
        fontTexture = nullptr;
        MessageBoxA(nullptr, file ? file : "", "TextureD3D Text Error", MB_OK);
        return;
    }
    if constexpr (Face::kCellSizesNeedSprite)
        if (!sprite)
            return;
    // Sizes of the file, not of the texture D3DX made (which may be larger).
    lineHeight = static_cast<int>(info.Height);
    // No cells means no glyph to cut out, rather than a division by zero.
    glyphWidth = count > 0 ? static_cast<int>(info.Width) / count : 0;
}

template <class Face>
void Text<Face>::Write(const char* text, float x, float y, typename Face::Device* device)
{
    if (!sprite || !text || !device)
        return;
    DWORD lighting = FALSE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    if (lighting == TRUE)
        device->SetRenderState(D3DRS_LIGHTING, FALSE);

    Face::BeginSprite(sprite);
    for (const char* p = text; *p; ++p) {
        const int c = static_cast<signed char>(*p);
        if (c == '\n') {
            y += static_cast<float>(lineHeight); // x stays where the line ended
            continue;
        }
        RECT cell;
        cell.left = (c - firstChar) * glyphWidth;
        cell.top = 0;
        cell.right = cell.left + glyphWidth;
        cell.bottom = lineHeight;
        Face::DrawSprite(sprite, fontTexture, cell, x, y);
        x += static_cast<float>(glyphWidth);
    }
    sprite->End();

    if (lighting == TRUE)
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

template <class Face>
void Text<Face>::Release()
{
    if (sprite) {
        sprite->Release();
        sprite = nullptr;
    }
    if (fontTexture) {
        fontTexture->Release();
        fontTexture = nullptr;
    }
}

} // namespace Direct3D
} // namespace Vorn
