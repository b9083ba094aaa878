#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <d3dx8.h>

// Text of one Direct3D 8 renderer, drawn with a D3DX sprite from a font image:
// one row of glyphCount equally wide cells, cell k showing character
// firstChar + k, each as high as the image.
//
//  1. CreateText(file, glyphCount, firstChar, device) after the renderer's
//     Create: the sprite, and the image in the default pool.
//  2. Write(text, x, y, device) between BeginDraw and EndDraw, in back-buffer
//     pixels from the top left. The Direct3D 8 sprite draws with states of
//     its own, not the application's: alpha blending on the font's alpha,
//     alpha test, no depth test, no culling, no lighting or fog, linear
//     filtering, texture times white; it puts the device's states back when
//     it ends. A line feed moves down one line and keeps x.
//  3. Release() before a second CreateText and before the renderer's Delete.
class VORN_DIRECT3D8_API TextDX8 {
public:
    TextDX8();
    // Releases nothing: that is Release's job.
    ~TextDX8();
    TextDX8(const TextDX8& other) = default;
    TextDX8& operator=(const TextDX8& other) = default;

    void CreateText(char* file, int glyphCount, int firstChar, IDirect3DDevice8* device);
    void Write(const char* text, float x, float y, IDirect3DDevice8* device);
    void Release();

    IDirect3DTexture8* fontTexture;
    ID3DXSprite* sprite;
    int glyphWidth; // image width / glyphCount
    int lineHeight; // image height
    int glyphCount;
    int firstChar;
};
