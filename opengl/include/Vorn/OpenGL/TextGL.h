/// \file
/// TextGL, the OpenGL renderer's bitmap-font text.
#pragma once
#include <VornWin32/types.h>

/// Text of one OpenGL renderer, drawn from a bitmap font: a PNG holding one
/// row of equally wide glyph cells, cell k drawing character firstChar + k.
///
///  1. CreateText("font.png", glyphCount, firstChar) loads the strip (alpha
///     kept, no mipmaps, repeat, linear) and sets the metrics: each character
///     is drawn glyphWidth = (image width + 20) / glyphCount pixels wide and
///     lineHeight = image height + 2 pixels high.
///  2. Write(text, x, y, window) draws one quad per character in pixels of the
///     window's outer rectangle, (x, y) the top-left corner of the first one,
///     y down. A line feed moves down one line and keeps the pen where it is.
///     Characters count as signed 8-bit codes; codes outside the strip wrap
///     around it. Lighting and culling come back as they were; texturing ends
///     disabled with no texture bound. Blending or alpha test (the caller's)
///     let the scene show around the glyphs.
///  3. Release() deletes the font texture.
///
/// Before the first CreateText the fields are zero and Write draws nothing.
class TextGL {
public:
    /// No font: Write draws nothing until CreateText.
    TextGL();
    /// Leaves the font texture to Release.
    ~TextGL();
    /// Copies every field: both then name the same texture.
    TextGL& operator=(const TextGL& other) = default;

    /// Loads the PNG strip and sets the metrics (step 1 above); a file that
    /// cannot be loaded shows a message box and leaves no texture.
    void CreateText(char* fontFile, int glyphCount, int firstChar);
    /// Draws text at (x, y) pixels of the window (step 2 above); null text does nothing.
    void Write(const char* text, float x, float y, HWND window);
    /// Deletes the font texture; a second call does nothing.
    void Release();

    unsigned int fontTexture = 0; ///< GL texture name; 0 when the font image could not be loaded
    float glyphWidth = 0;         ///< on-screen cell width, pixels
    int imageWidth = 0;           ///< width of the font image as stored
    int lineHeight = 0;           ///< on-screen cell height and line advance, pixels
    int glyphCount = 0;           ///< cells in the strip
    int firstChar = 0;            ///< character drawn by the leftmost cell
};
