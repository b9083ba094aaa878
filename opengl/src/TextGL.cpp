// Bitmap-font text: one textured quad per character, in window pixels.
#include <Vorn/OpenGL/TextGL.h>

#include "../loaders/Loader.h"

#include <GL/glpng.h>
#include <Vorn/Image.h>

#include <VornWin32/win32.h>

#include <GL/gl.h>
#include <GL/glu.h>


TextGL::TextGL() = default;
TextGL::~TextGL() = default;

void TextGL::CreateText(char* fontFile, int count, int first)
{
    glyphCount = count;
    firstChar = first;
    pngInfo info{}; // left as is by a failed load: the metrics then come from zeros
    fontTexture = pngBind(fontFile, PNG_NOMIPMAPS, PNG_ALPHA, &info, GL_REPEAT, GL_LINEAR,
                          GL_LINEAR);
    lineHeight = static_cast<int>(info.Height) + 2;
    imageWidth = static_cast<int>(info.Width);
    glyphWidth = count > 0 ? static_cast<float>(info.Width + 20) / static_cast<float>(count) : 0;
    if (fontTexture == 0) {
        MessageBoxA(nullptr, fontFile ? fontFile : "", "TextureGL Text Error", MB_OK);
        // The box holds the name alone; the reason goes to stderr, as the
        // texture loaders print theirs. Fonts are read from PNG only.
        Vorn::Image::Decoded decoded;
        if (fontFile && Vorn::Image::LoadPNG(fontFile, decoded) != Vorn::Image::Result::Ok)
            Vorn::Loaders::LogReason("TextGL", fontFile,
                                     (decoded.reason.empty() ? "not read" : decoded.reason) +
                                         " (fonts are PNG images on OpenGL)");
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TextGL::Write(const char* text, float x, float y, HWND window)
{
    RECT rect{};
    // Nothing to draw with before CreateText, nor without a window to place
    // the text in.
    if (!text || glyphCount <= 0 || !GetWindowRect(window, &rect))
        return;

    const bool lighting = glIsEnabled(GL_LIGHTING);
    if (lighting)
        glDisable(GL_LIGHTING);
    const bool culling = glIsEnabled(GL_CULL_FACE);
    if (culling)
        glDisable(GL_CULL_FACE);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, rect.right - rect.left, rect.bottom - rect.top, 0);

    float baseline = y + static_cast<float>(lineHeight);
    float pen = x;
    const float height = static_cast<float>(lineHeight);
    const float count = static_cast<float>(glyphCount);
    for (const char* p = text; *p; ++p) {
        const signed char c = static_cast<signed char>(*p);
        if (c == '\n') {
            baseline += height; // the pen stays: the next line goes on from here
            continue;
        }
        const float s0 = static_cast<float>(c - firstChar) / count;
        const float s1 = static_cast<float>(c - firstChar + 1) / count;
        glBegin(GL_QUADS);
        glTexCoord2f(s1, 0);
        glVertex2f(pen + glyphWidth, baseline - height);
        glTexCoord2f(s1, 1);
        glVertex2f(pen + glyphWidth, baseline);
        glTexCoord2f(s0, 1);
        glVertex2f(pen, baseline);
        glTexCoord2f(s0, 0);
        glVertex2f(pen, baseline - height);
        glEnd();
        pen += glyphWidth;
    }

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (culling)
        glEnable(GL_CULL_FACE);
    if (lighting)
        glEnable(GL_LIGHTING);
}

void TextGL::Release()
{
    glDeleteTextures(1, &fontTexture);
    // The name may be handed out again: a second Release, or a Write, must
    // not reach the texture that gets it.
    fontTexture = 0;
}
