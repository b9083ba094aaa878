#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <d3dx9.h>

// Text of one Direct3D 9 renderer, drawn with a D3DX sprite from a font image:
// one row of glyphCount equally wide cells, cell k showing character
// firstChar + k, each as high as the image.
//
//  1. CreateText(file, glyphCount, firstChar, device) after the renderer's
//     Create: the sprite, and the image in the default pool.
//  2. Write(text, x, y, device) between BeginDraw and EndDraw, in back-buffer
//     pixels from the top left. The glyphs are drawn unlit with the device's
//     current states: set blending or alpha test for the font's alpha. A line
//     feed moves down one line and keeps x.
//  3. Release() before a second CreateText and before the renderer's Delete.
class VORN_DIRECT3D9_API TextDX9 {
public:
    TextDX9();
    // Releases nothing: that is Release's job.
    ~TextDX9();
    TextDX9(const TextDX9& other) = default;
    TextDX9& operator=(const TextDX9& other) = default;

    void CreateText(char* file, int glyphCount, int firstChar, IDirect3DDevice9* device);
    void Write(const char* text, float x, float y, IDirect3DDevice9* device);
    void Release();

    IDirect3DTexture9* fontTexture;
    ID3DXSprite* sprite;
    int glyphWidth; // image width / glyphCount
    int lineHeight; // image height
    int glyphCount;
    int firstChar;
};
