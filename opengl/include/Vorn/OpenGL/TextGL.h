#pragma once
#include <VornWin32/types.h>

// Text of one OpenGL renderer, drawn from a strip of glyph cells.
class TextGL {
public:
    TextGL();
    ~TextGL();
    TextGL& operator=(const TextGL& other) = default;

    void CreateText(char* fontFile, int glyphCount, int firstChar);
    void Write(const char* text, float x, float y, HWND window);
    void Release();
};
