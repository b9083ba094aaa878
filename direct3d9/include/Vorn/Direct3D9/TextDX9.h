/// \file
/// TextDX9, the Direct3D 9 renderer's sprite text.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <d3dx9.h>

/// Text of one Direct3D 9 renderer, drawn with a D3DX sprite from a font image:
/// one row of glyphCount equally wide cells, cell k showing character
/// firstChar + k, each as high as the image.
///
///  1. CreateText(file, glyphCount, firstChar, device) after the renderer's
///     Create: the sprite, and the image in the default pool.
///  2. Write(text, x, y, device) between BeginDraw and EndDraw, in back-buffer
///     pixels from the top left. The glyphs are drawn unlit with the device's
///     current states: set blending or alpha test for the font's alpha. A line
///     feed moves down one line and keeps x.
///  3. Release() before a second CreateText and before the renderer's Delete.
class VORN_DIRECT3D9_API TextDX9 {
public:
    /// No font: Write draws nothing until CreateText.
    TextDX9();
    /// Releases nothing: that is Release's job.
    ~TextDX9();
    /// Copies the pointers without adding a reference: both then share one font.
    TextDX9(const TextDX9& other) = default;
    /// Copies the pointers without adding a reference: both then share one font.
    TextDX9& operator=(const TextDX9& other) = default;

    /// Makes the sprite and loads the font image (step 1 above); each failure
    /// shows a message box.
    void CreateText(char* file, int glyphCount, int firstChar, IDirect3DDevice9* device);
    /// Draws text with its first character's top-left corner at (x, y) (step 2
    /// above); nothing without a sprite, text or device.
    void Write(const char* text, float x, float y, IDirect3DDevice9* device);
    /// Releases the sprite and the font texture; a second call does nothing.
    void Release();

    IDirect3DTexture9* fontTexture; ///< the font image; null before CreateText or when it failed
    ID3DXSprite* sprite;            ///< the sprite Write draws with; null when none
    int glyphWidth;                 ///< cell width: image width / glyphCount
    int lineHeight;                 ///< cell height and line advance: image height
    int glyphCount;                 ///< cells in the strip
    int firstChar;                  ///< character shown by the leftmost cell
};
