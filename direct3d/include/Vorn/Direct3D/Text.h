/// \file
/// Vorn::Direct3D::Text, a Direct3D renderer's sprite text.
#pragma once

namespace Vorn {
namespace Direct3D {

/// Text of one Direct3D renderer of a Face, drawn with a D3DX sprite from a
/// font image: one row of glyphCount equally wide cells, cell k showing
/// character firstChar + k, each as high as the image.
///
///  1. CreateText(file, glyphCount, firstChar, device) after the renderer's
///     Create: the sprite, and the image in the default pool.
///  2. Write(text, x, y, device) between BeginDraw and EndDraw, in back-buffer
///     pixels from the top left. The glyphs are drawn unlit. Direct3D 9's
///     sprite draws with the device's current states: set blending or alpha
///     test for the font's alpha. Direct3D 8's draws with states of its own:
///     alpha blending on the font's alpha, alpha test, no depth test, no
///     culling, no lighting or fog, linear filtering, texture times white; it
///     puts the device's states back when it ends. A line feed moves down one
///     line and keeps x.
///  3. Release() before a second CreateText and before the renderer's Delete.
template <class Face>
class Text {
public:
    /// No font: Write draws nothing until CreateText.
    Text();
    /// Releases nothing: that is Release's job.
    ~Text();
    /// Copies the pointers without adding a reference: both then share one font.
    Text(const Text& other) = default;
    /// Copies the pointers without adding a reference: both then share one font.
    Text& operator=(const Text& other) = default;

    /// Makes the sprite and loads the font image (step 1 above); each failure
    /// shows a message box.
    void CreateText(char* file, int glyphCount, int firstChar, typename Face::Device* device);
    /// Draws text with its first character's top-left corner at (x, y) (step 2
    /// above); nothing without a sprite, text or device.
    void Write(const char* text, float x, float y, typename Face::Device* device);
    /// Releases the sprite and the font texture; a second call does nothing.
    void Release();

    typename Face::Texture* fontTexture; ///< the font image; null before CreateText or when it failed
    typename Face::Sprite* sprite;       ///< the sprite Write draws with; null when none
    int glyphWidth;                      ///< cell width: image width / glyphCount
    int lineHeight;                      ///< cell height and line advance: image height
    int glyphCount;                      ///< cells in the strip
    int firstChar;                       ///< character shown by the leftmost cell
};

} // namespace Direct3D
} // namespace Vorn
