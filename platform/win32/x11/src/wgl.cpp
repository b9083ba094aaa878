// GDI pixel formats and WGL contexts on GLX.
#include "internal.h"

#include <Vorn/Platform.h>

#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

using namespace vorn_platform;

namespace {

// What this thread made current, as WGL keeps it: asking GLX instead costs
// the GL dispatch library a getpid() on every call, and devices ask per draw.
thread_local HDC currentDC = nullptr;
thread_local HGLRC currentRC = nullptr;
// This is set after the first successful context; from then on applyHiddenExtensionsToDriver
// returns at once, because the driver has already read its override.
bool contextMade = false;

// These names are hidden from HasGLExtension and wglGetProcAddress. Extensions start out as the
// whitespace-separated words of VORN_HIDE_GL_EXTENSIONS, so "GL_ARB_multitexture
// GL_ARB_vertex_program" gives two entries; entry points come only from HideGLEntryPoint.
struct Hidden {
    std::set<std::string> extensions;
    std::set<std::string> entryPoints;
    Hidden()
    {
        if (const char* names = std::getenv("VORN_HIDE_GL_EXTENSIONS")) {
            std::istringstream in(names);
            std::string name;
            while (in >> name)
                extensions.insert(name);
        }
    }
};
Hidden& hidden()
{
    // The static is built on first use, so the environment variable is read once; setting it after
    // that has no effect.
    static Hidden h;
    return h;
}

// Every frame-buffer configuration of the screen; pixel format n is entry n - 1.
GLXFBConfig* allConfigs(int* count)
{
    // The list is queried once per process and kept, which keeps pixel-format numbers stable; it
    // is never queried again, so a null from the first call stays null and the count stays 0.
    static int total = 0;
    static GLXFBConfig* configs = [] {
        Display* dpy = display();
        return dpy ? glXGetFBConfigs(dpy, DefaultScreen(dpy), &total) : nullptr;
    }();
    *count = configs ? total : 0;
    return configs;
}

// value stays 0 when the query fails, so a failed attribute reads as absent, for example as no
// double buffering.
int attribute(GLXFBConfig config, int name)
{
    int value = 0;
    glXGetFBConfigAttrib(display(), config, name, &value);
    return value;
}

// A DC goes with its window: one of a destroyed window is freed memory, so it
// is looked for among the live windows' DCs, never read.
bool liveDC(HDC dc)
{
    return isLiveDC(dc);
}

std::set<HGLRC>& contexts()
{
    static std::set<HGLRC> live;
    return live;
}

// Only handles registered by wglCreateContext and not yet deleted pass; the check looks the
// pointer up in the set and never dereferences it.
bool liveContext(HGLRC rc)
{
    return rc && contexts().count(rc) != 0;
}

// Configurations a window can take: its visual is fixed when it is created.
bool usableOn(GLXFBConfig config, HWND window)
{
    // All three must hold: the configuration draws to windows, renders RGBA, and has the window's
    // own visual ID.
    return (attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
           (attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
           static_cast<VisualID>(attribute(config, GLX_VISUAL_ID)) == XVisualIDFromVisual(window->visual);
}

// The extension an entry point belongs to, for the families the engine fetches.
const char* extensionOf(const std::string& name)
{
    // The buffer-object names match exactly. Every other family needs the ARB suffix plus a
    // prefix: "glMultiTexCoord2fARB" gives GL_ARB_multitexture, while the core "glMultiTexCoord2f"
    // gets nullptr and is not gated on any extension.
    static const char* const vbo[] = {"glBindBufferARB", "glGenBuffersARB", "glBufferDataARB",
                                      "glBufferSubDataARB", "glGetBufferParameterivARB",
                                      "glDeleteBuffersARB", "glMapBufferARB", "glUnmapBufferARB",
                                      "glIsBufferARB", "glGetBufferSubDataARB",
                                      "glGetBufferPointervARB"};
    for (const char* n : vbo)
        if (name == n)
            return "GL_ARB_vertex_buffer_object";
    auto ends = [&](const char* suffix) {
        size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    // rfind starting at position 0 can match only at the start of the name.
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (!ends("ARB"))
        return nullptr;
    if (starts("glActiveTexture") || starts("glClientActiveTexture") || starts("glMultiTexCoord"))
        return "GL_ARB_multitexture";
    if (starts("glCompressedTex") || starts("glGetCompressedTexImage"))
        return "GL_ARB_texture_compression";
    if (starts("glProgramString") || starts("glBindProgram") || starts("glGenPrograms") ||
        starts("glDeletePrograms") || starts("glProgramEnvParameter") ||
        starts("glProgramLocalParameter") || starts("glGetProgramiv"))
        return "GL_ARB_vertex_program";
    if (starts("glCreateShaderObject") || starts("glShaderSource") || starts("glCompileShader") ||
        starts("glCreateProgramObject") || starts("glAttachObject") || starts("glLinkProgram") ||
        starts("glUseProgramObject") || starts("glGetUniformLocation") || starts("glUniform") ||
        starts("glGetObjectParameter") || starts("glGetInfoLog") || starts("glDeleteObject"))
        return "GL_ARB_shader_objects";
    return nullptr;
}

// Mesa reads its override once per process, when the first context is made.
void applyHiddenExtensionsToDriver()
{
    // The override is written only before the first context and only when something is hidden.
    if (contextMade || hidden().extensions.empty())
        return;
    std::string value;
    if (const char* existing = std::getenv("MESA_EXTENSION_OVERRIDE"))
        value = existing;
    // The set iterates in sorted order, and each name is appended with a leading minus: with no
    // existing value, hiding GL_ARB_vertex_program and GL_ARB_multitexture gives
    // "-GL_ARB_multitexture -GL_ARB_vertex_program".
    for (const std::string& name : hidden().extensions)
        value += (value.empty() ? "-" : " -") + name;
    setenv("MESA_EXTENSION_OVERRIDE", value.c_str(), 1);
}

} // namespace

HDC GetDC(HWND window)
{
    if (!isLiveWindow(window))
        return nullptr;
    // The DC is made on first request and owned by the window, which frees it in DestroyAppWindow;
    // later calls return the same pointer.
    if (!window->dc) {
        window->dc = new HDC__;
        window->dc->owner = window;
    }
    return window->dc;
}

int ReleaseDC(HWND window, HDC dc)
{
    // This returns 1 only for the window's own DC and frees nothing, since the DC lives as long as
    // its window.
    return (isLiveWindow(window) && window->dc == dc) ? 1 : 0;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* want)
{
    if (failing("ChoosePixelFormat") || !liveDC(dc) || !want)
        return 0;
    int count = 0;
    GLXFBConfig* configs = allConfigs(&count);
    int best = 0;
    long bestScore = -1;
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = configs[i];
        if (!usableOn(c, dc->owner))
            continue;
        // Matching the buffering adds 100000, more than the bit counts can add together (at most
        // 10000 + 10000 + 1000). For depth 24 asked, a config with 24 scores 1000, one with 32
        // scores 992, and one with 16 scores 500 - 80 = 420, each then times 10.
        long score = 1;
        const bool doubleBuffer = attribute(c, GLX_DOUBLEBUFFER) != 0;
        if (doubleBuffer == ((want->dwFlags & PFD_DOUBLEBUFFER) != 0))
            score += 100000;
        // Closest to what was asked, preferring more over fewer bits.
        auto closeness = [](int have, int asked) {
            if (have >= asked)
                return 1000 - (have - asked);
            return 500 - (asked - have) * 10;
        };
        score += closeness(attribute(c, GLX_DEPTH_SIZE), want->cDepthBits) * 10;
        score += closeness(attribute(c, GLX_STENCIL_SIZE), want->cStencilBits) * 10;
        score += closeness(attribute(c, GLX_BUFFER_SIZE), want->cColorBits);
        // The strict comparison keeps the lowest-numbered configuration on a tie; formats are
        // numbered from 1, and 0 means none was picked.
        if (score > bestScore) {
            bestScore = score;
            best = i + 1;
        }
    }
    return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    int count = 0;
    GLXFBConfig* configs = allConfigs(&count);
    // format is 1-based and checked against the count, so configs[format - 1] below is in range.
    if (failing("SetPixelFormat") || !liveDC(dc) || format < 1 || format > count)
        return FALSE;
    // As on Windows, a window's pixel format is set once.
    if (dc->pixelFormat != 0)
        return dc->pixelFormat == format;
    if (!usableOn(configs[format - 1], dc->owner))
        return FALSE;
    dc->pixelFormat = format;
    return TRUE;
}

int GetPixelFormat(HDC dc)
{
    return liveDC(dc) ? dc->pixelFormat : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out)
{
    int count = 0;
    GLXFBConfig* configs = allConfigs(&count);
    if (!liveDC(dc) || format < 1 || format > count)
        return 0;
    // The descriptor is filled only when the buffer is large enough. The number of formats is
    // returned either way, so a call with a null out only asks for the count; shift and
    // accumulation fields stay 0.
    if (out && size >= sizeof(PIXELFORMATDESCRIPTOR)) {
        GLXFBConfig c = configs[format - 1];
        std::memset(out, 0, sizeof *out);
        out->nSize = sizeof *out;
        out->nVersion = 1;
        out->dwFlags = PFD_SUPPORT_OPENGL |
                       ((attribute(c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ? PFD_DRAW_TO_WINDOW : 0) |
                       (attribute(c, GLX_DOUBLEBUFFER) ? PFD_DOUBLEBUFFER : 0);
        out->iPixelType = PFD_TYPE_RGBA;
        out->cColorBits = static_cast<BYTE>(attribute(c, GLX_BUFFER_SIZE));
        out->cRedBits = static_cast<BYTE>(attribute(c, GLX_RED_SIZE));
        out->cGreenBits = static_cast<BYTE>(attribute(c, GLX_GREEN_SIZE));
        out->cBlueBits = static_cast<BYTE>(attribute(c, GLX_BLUE_SIZE));
        out->cAlphaBits = static_cast<BYTE>(attribute(c, GLX_ALPHA_SIZE));
        out->cDepthBits = static_cast<BYTE>(attribute(c, GLX_DEPTH_SIZE));
        out->cStencilBits = static_cast<BYTE>(attribute(c, GLX_STENCIL_SIZE));
        out->cAuxBuffers = static_cast<BYTE>(attribute(c, GLX_AUX_BUFFERS));
    }
    return count;
}

BOOL SwapBuffers(HDC dc)
{
    if (!liveDC(dc))
        return FALSE;
    glXSwapBuffers(display(), dc->owner->window);
    return TRUE;
}

HGLRC wglCreateContext(HDC dc)
{
    int count = 0;
    GLXFBConfig* configs = allConfigs(&count);
    // A pixel format must have been set by SetPixelFormat first; it selects the configuration for
    // the context.
    if (failing("wglCreateContext") || !liveDC(dc) || dc->pixelFormat < 1 ||
        dc->pixelFormat > count)
        return nullptr;
    // This must come before glXCreateNewContext, because the driver reads the override when the
    // first context is made.
    applyHiddenExtensionsToDriver();
    GLXContext context =
        glXCreateNewContext(display(), configs[dc->pixelFormat - 1], GLX_RGBA_TYPE, nullptr, True);
    if (!context)
        return nullptr;
    contextMade = true;
    HGLRC rc = new HGLRC__;
    rc->context = context;
    contexts().insert(rc);
    return rc;
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc)
{
    Display* dpy = display();
    if (!dpy)
        return FALSE;
    // A null context releases whatever this thread has current, whatever dc is passed.
    if (!rc) {
        glXMakeCurrent(dpy, None, nullptr);
        currentDC = nullptr;
        currentRC = nullptr;
        return TRUE;
    }
    if (!liveDC(dc) || !liveContext(rc))
        return FALSE;
    if (!glXMakeCurrent(dpy, dc->owner->window, rc->context))
        return FALSE;
    // The thread-locals change only after GLX accepts, so wglGetCurrentContext never reports a
    // context GLX refused.
    currentDC = dc;
    currentRC = rc;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC rc)
{
    if (!liveContext(rc))
        return FALSE;
    // If this thread has the context current, it is released first, so currentRC cannot point at
    // the handle freed below.
    if (rc == currentRC)
        wglMakeCurrent(nullptr, nullptr);
    // The handle is erased before it is freed, so liveContext rejects the stale pointer
    // afterwards.
    contexts().erase(rc);
    glXDestroyContext(display(), rc->context);
    delete rc;
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return currentRC;
}

HDC wglGetCurrentDC()
{
    return currentDC;
}

PROC wglGetProcAddress(LPCSTR name)
{
    // Any current context will do, one made through GLX directly too.
    if (!name || !glXGetCurrentContext() || hidden().entryPoints.count(name))
        return nullptr;
    // A name from a gated family is refused when its extension is absent or hidden, because
    // HasGLExtension also checks the hidden set.
    if (const char* extension = extensionOf(name))
        if (!Vorn::Platform::HasGLExtension(extension))
            return nullptr;
    // glXGetProcAddress answers for any name at all; only what the GL library
    // really exports is an entry point.
    if (!dlsym(RTLD_DEFAULT, name))
        return nullptr;
    return reinterpret_cast<PROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

namespace Vorn {
namespace Platform {

void HideGLExtension(const char* name)
{
    // After the first context is made, hiding affects only HasGLExtension and wglGetProcAddress;
    // the driver's override is no longer written.
    if (name)
        hidden().extensions.insert(name);
}

void HideGLEntryPoint(const char* name)
{
    if (name)
        hidden().entryPoints.insert(name);
}

void ShowAllGLExtensions()
{
    // Both sets are cleared, but an override already written to MESA_EXTENSION_OVERRIDE stays in
    // the environment.
    hidden().extensions.clear();
    hidden().entryPoints.clear();
}

bool HasGLExtension(const char* name)
{
    // glGetString needs a current context, hence the check; a hidden name is reported absent
    // without querying GL.
    if (!name || !glXGetCurrentContext() || hidden().extensions.count(name))
        return false;
    return Vorn::Platform::ListsName(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

const char* CurrentGLDisplay()
{
    Display* display = glXGetCurrentDisplay();
    // This is the display of this thread's current GLX context, or null when none is current.
    return display ? DisplayString(display) : nullptr;
}

} // namespace Platform
} // namespace Vorn
