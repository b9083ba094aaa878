/// \file
/// TextDX8, the Direct3D 8 renderer's sprite text.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3dx8.h>

/// Text of one Direct3D 8 renderer, drawn with a D3DX sprite from a font image:
/// one row of glyphCount equally wide cells, cell k showing character
/// firstChar + k, each as high as the image.
///
///  1. CreateText(file, glyphCount, firstChar, device) after the renderer's
///     Create: the sprite, and the image in the default pool.
///  2. Write(text, x, y, device) between BeginDraw and EndDraw, in back-buffer
///     pixels from the top left. The Direct3D 8 sprite draws with states of
///     its own, not the application's: alpha blending on the font's alpha,
///     alpha test, no depth test, no culling, no lighting or fog, linear
///     filtering, texture times white; it puts the device's states back when
///     it ends. A line feed moves down one line and keeps x.
///  3. Release() before a second CreateText and before the renderer's Delete.
class VORN_DIRECT3D8_API TextDX8 {
public:
    /// No font: Write draws nothing until CreateText.
    TextDX8();
    /// Releases nothing: that is Release's job.
    ~TextDX8();
    /// Copies the pointers without adding a reference: both then share one font.
    TextDX8(const TextDX8& other) = default;
    /// Copies the pointers without adding a reference: both then share one font.
    TextDX8& operator=(const TextDX8& other) = default;

    /// Makes the sprite and loads the font image (step 1 above); each failure
    /// shows a message box.
    void CreateText(char* file, int glyphCount, int firstChar, IDirect3DDevice8* device);
    /// Draws text with its first character's top-left corner at (x, y) (step 2
    /// above); nothing without a sprite, text or device.
    void Write(const char* text, float x, float y, IDirect3DDevice8* device);
    /// Releases the sprite and the font texture; a second call does nothing.
    void Release();

    IDirect3DTexture8* fontTexture; ///< the font image; null before CreateText or when it failed
    ID3DXSprite* sprite;            ///< the sprite Write draws with; null when none
    int glyphWidth;                 ///< cell width: image width / glyphCount
    int lineHeight;                 ///< cell height and line advance: image height
    int glyphCount;                 ///< cells in the strip
    int firstChar;                  ///< character shown by the leftmost cell
};
