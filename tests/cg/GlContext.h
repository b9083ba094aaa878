// A real GL context for the Cg tests (a GLX pbuffer on the display named by
// DISPLAY, ":11" when unset; on Windows a WGL context on a hidden window), drawing
// into a framebuffer of its own, with helpers to compile GLSL and to draw a quad
// and read it back.
#ifndef VORN_TESTS_CG_GLCONTEXT_H
#define VORN_TESTS_CG_GLCONTEXT_H

#include <VornWin32/gl.h>

#include <array>
#include <string>
#include <vector>

class GlContext {
public:
    static const int kSize = 16;

    GlContext();
    ~GlContext();
    // One context for the whole test program (X connections are not free).
    static GlContext& shared();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

    // Compiles one shader; returns 0 and fills log on failure.
    GLuint compile(GLenum type, const std::string& source, std::string& log);
    // Links the given shaders (0 entries are skipped); returns 0 and fills log on failure.
    GLuint link(GLuint vs, GLuint fs, std::string& log,
                const std::vector<std::pair<std::string, int>>& attributes = {});

    // Clears to black and draws a quad covering the viewport with texture coordinates
    // 0..1 on unit 0, and the given vertex colour.
    void drawQuad(const std::array<float, 4>& color = {1, 1, 1, 1});
    // RGBA of the pixel at (x, y), bottom-left origin.
    std::array<int, 4> pixel(int x, int y);

private:
    // Our own RGBA framebuffer on the current context: the drawable may have
    // no alpha, and its pixels would travel through the window system.
    bool makeFramebuffer();

    bool ok_ = false;
    std::string why_;
    void* display_ = nullptr;
    unsigned long pbuffer_ = 0;
    void* context_ = nullptr;
};

#endif
