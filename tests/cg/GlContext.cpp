/*
 * Implements the test GL context's helpers. makeFramebuffer sets up an off-screen RGBA framebuffer
 * of kSize by kSize pixels on the current context and leaves it bound. compile and link wrap
 * shader and program creation: each returns 0 and hands back the driver's log when it fails.
 * drawQuad fills the viewport with one quad, and pixel reads a single pixel back. Drawing and
 * reading both use whatever framebuffer is bound, so they give meaningful pixels only after
 * makeFramebuffer has succeeded.
 */
#include "GlContext.h"

// Creates a colour renderbuffer and a combined depth-stencil renderbuffer, both kSize square. It
// attaches them and leaves the framebuffer bound, so every later draw and glReadPixels goes to it.
// If the framebuffer is incomplete, the reason goes into why_ and the result is false.
bool GlContext::makeFramebuffer() {
    GLuint fbo = 0, rb[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why_ = "incomplete framebuffer";
        return false;
    }
    // The viewport matches the 16 by 16 renderbuffers, so the quad drawn from -1 to 1 covers every
    // pixel that pixel() can read.
    glViewport(0, 0, kSize, kSize);
    return true;
}

// A function-local static: it is built on the first call and kept until the program exits, so
// every test shares one context.
GlContext& GlContext::shared() {
    static GlContext context;
    return context;
}

GLuint GlContext::compile(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint status = 0, len = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The log is sized to the length the driver reports and is left empty when that length is
    // zero. It is filled whether or not compilation succeeded, so warnings reach the caller too.
    log.assign(static_cast<size_t>(len > 0 ? len : 0), '\0');
    if (len > 0) glGetShaderInfoLog(s, len, nullptr, &log[0]);
    // A failed shader is deleted here, so the caller only ever sees 0 and has nothing to clean up.
    if (!status) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint GlContext::link(GLuint vs, GLuint fs, std::string& log,
                       const std::vector<std::pair<std::string, int>>& attributes) {
    GLuint p = glCreateProgram();
    if (vs) glAttachShader(p, vs);
    if (fs) glAttachShader(p, fs);
    // Attribute locations only take effect if they are bound before glLinkProgram, hence this
    // order.
    for (const auto& a : attributes) glBindAttribLocation(p, static_cast<GLuint>(a.second), a.first.c_str());
    glLinkProgram(p);
    GLint status = 0, len = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &status);
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    log.assign(static_cast<size_t>(len > 0 ? len : 0), '\0');
    if (len > 0) glGetProgramInfoLog(p, len, nullptr, &log[0]);
    if (!status) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void GlContext::drawQuad(const std::array<float, 4>& color) {
    // Clears to transparent black, so pixels the quad does not touch read back as all zero.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(color[0], color[1], color[2], color[3]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    // glFinish waits until drawing completes, so a following pixel() call reads the finished
    // image.
    glFinish();
}

std::array<int, 4> GlContext::pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    // Reads one pixel as unsigned bytes, giving channel values from 0 to 255.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// Mesa's driver keeps a few allocations until it is unloaded at exit, where the leak
// checker can no longer name them; leaks of our own code are checked by the GL-free
// test programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
