// Render states, lighting, fog, stencil and the solid shapes.
#include <Vorn/OpenGL/Renderer.h>

#include "RenderCodesGL.h"

#include <Vorn/Platform.h>
#include <VornWin32/win32.h>

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <chrono>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

using Vorn::Translate;

namespace {

// freeglut exits the process when a shape is drawn before glutInit, and
// glutInit exits when it cannot open its display. Give it the display of the
// current context, once. The X server may still refuse that connection for a
// moment (it resets new clients while many come and go), so glutInit's fatal
// error comes back here instead of ending the process, and is tried again.
std::jmp_buf glutFailure;

void GlutFailed(const char*, va_list)
{
    std::longjmp(glutFailure, 1);
}

void GlutErrorAfterInit(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

bool GlutReady()
{
    static bool ready = false;
    if (ready)
        return true;
    const char* display = Vorn::Platform::CurrentGLDisplay();
    if (!display)
        return false; // no context: nothing to draw on
    glutInitErrorFunc(GlutFailed);
    for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
        if (setjmp(glutFailure) == 0) {
            char program[] = "vorn";
            char option[] = "-display";
            std::string name = display;
            char* argv[] = {program, option, &name[0], nullptr};
            int argc = 3;
            glutInit(&argc, argv);
            ready = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * (attempt + 1)));
        }
    }
    glutInitErrorFunc(GlutErrorAfterInit);
    return ready;
}

// freeglut draws from arrays in client memory. A vertex or index buffer left
// bound by StreamSource or BindIndexBuffer would turn its pointers into
// offsets into that buffer, and it changes the client arrays the next
// vertex-buffer draw relies on; the shapes draw as if neither were there.
class ClientArraysForGlut {
public:
    ClientArraysForGlut()
    {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &elementBuffer);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        if (arrayBuffer || elementBuffer) // only then can the entry point exist
            bind = reinterpret_cast<BindProc>(wglGetProcAddress("glBindBufferARB"));
        if (bind) {
            bind(GL_ARRAY_BUFFER_ARB, 0);
            bind(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        }
    }
    ~ClientArraysForGlut()
    {
        glPopClientAttrib();
        if (bind) {
            bind(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(arrayBuffer));
            bind(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLuint>(elementBuffer));
        }
    }
    ClientArraysForGlut(const ClientArraysForGlut&) = delete;
    ClientArraysForGlut& operator=(const ClientArraysForGlut&) = delete;

private:
    using BindProc = void (*)(GLenum, GLuint);
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    BindProc bind = nullptr;
};

} // namespace

void OpenGL::Light(LIGHT* light)
{
    if (!light)
        return;
    // The record's ambient is the scene's: the last light set decides it.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, light->ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    const GLenum id = GL_LIGHT0 + light->index;
    glLightfv(id, GL_POSITION, light->position); // w = 0: a direction toward the light
    glLightfv(id, GL_DIFFUSE, light->diffuse);
    glLightfv(id, GL_SPECULAR, light->specular);
    glLightf(id, GL_CONSTANT_ATTENUATION, light->attenuation[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, light->attenuation[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light->attenuation[2]);
    glEnable(GL_LIGHTING);
    glEnable(id);
}

void OpenGL::Materiel(MATERIEL* material)
{
    if (!material)
        return;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material->ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material->diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material->specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material->emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->power);
}

void OpenGL::CullingMode(unsigned long mode)
{
    if (mode == Vorn::CULL_NONE) {
        glDisable(GL_CULL_FACE);
        return;
    }
    const unsigned long front = Translate(GLCodes::CullFrontFace, mode, Vorn::kNotInTable);
    if (front == Vorn::kNotInTable) {
        MessageBoxA(nullptr, "Error Param glFrontFace CullingMode !", "Erreur GL", MB_OK);
        return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(static_cast<GLenum>(front));
}

void OpenGL::FillMode(unsigned long mode)
{
    const unsigned long fill = Translate(GLCodes::FillMode, mode, Vorn::kNotInTable);
    if (fill == Vorn::kNotInTable) {
        MessageBoxA(nullptr, "Error Param glPolygonMode FillMode !", "Erreur GL", MB_OK);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(fill));
}

namespace {
// Codes above the table are ignored without a word on OpenGL.
void Switch(unsigned long state, bool on)
{
    if (state == Vorn::STATE_DEPTH_WRITE) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        return;
    }
    const unsigned long cap = Translate(GLCodes::State, state, Vorn::kNotInTable);
    if (cap == Vorn::kNotInTable)
        return;
    if (on)
        glEnable(static_cast<GLenum>(cap));
    else
        glDisable(static_cast<GLenum>(cap));
}
} // namespace

void OpenGL::Enable(unsigned long state) { Switch(state, true); }
void OpenGL::Disable(unsigned long state) { Switch(state, false); }

void OpenGL::BlendingFunc(unsigned long source, unsigned long destination)
{
    glBlendFunc(static_cast<GLenum>(Translate(GLCodes::BlendSource, source,
                                              GLCodes::BlendSourceFallback)),
                static_cast<GLenum>(Translate(GLCodes::BlendDestination, destination,
                                              GLCodes::BlendDestinationFallback)));
}

void OpenGL::AlphaFunc(unsigned long function, float reference)
{
    glAlphaFunc(static_cast<GLenum>(Translate(GLCodes::Compare, function, GL_ALWAYS)),
                reference);
}

unsigned long OpenGL::ColorRGBA(float red, float green, float blue, float alpha)
{
    // Bytes R, G, B, A in memory; unsigned arithmetic so alpha 255 cannot overflow.
    const auto r = static_cast<unsigned int>(static_cast<int>(red * 255.0));
    const auto g = static_cast<unsigned int>(static_cast<int>(green * 255.0));
    const auto b = static_cast<unsigned int>(static_cast<int>(blue * 255.0));
    const auto a = static_cast<unsigned int>(static_cast<int>(alpha * 255.0));
    return a << 24 | b << 16 | g << 8 | r;
}

void OpenGL::Cube(float size)
{
    if (!GlutReady())
        return;
    ClientArraysForGlut arrays;
    glutSolidCube(size);
}

void OpenGL::Sphere(float radius, int slices, int stacks)
{
    if (!GlutReady())
        return;
    ClientArraysForGlut arrays;
    glutSolidSphere(radius, slices, stacks);
}

void OpenGL::Torus(float innerRadius, float outerRadius, int sides, int rings)
{
    if (!GlutReady())
        return;
    ClientArraysForGlut arrays;
    glutSolidTorus(innerRadius, outerRadius, sides, rings);
}

void OpenGL::Teapot(float size)
{
    if (!GlutReady())
        return;
    // The teapot's faces wind clockwise; counter-clockwise is restored after,
    // whatever CullingMode had chosen.
    ClientArraysForGlut arrays;
    glFrontFace(GL_CW);
    glutSolidTeapot(size);
    glFrontFace(GL_CCW);
}

void OpenGL::FogFunc(unsigned long parameter, int value)
{
    if (parameter != Vorn::FOG_MODE)
        return;
    const unsigned long mode = Translate(GLCodes::FogMode, static_cast<unsigned long>(value),
                                         Vorn::kNotInTable);
    if (mode != Vorn::kNotInTable)
        glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
}

void OpenGL::FogFunc(unsigned long parameter, float value)
{
    switch (parameter) {
    case Vorn::FOG_START:
        glFogf(GL_FOG_START, value);
        break;
    case Vorn::FOG_END:
        glFogf(GL_FOG_END, value);
        break;
    case Vorn::FOG_DENSITY:
        glFogf(GL_FOG_DENSITY, value);
        break;
    default:
        break;
    }
}

void OpenGL::FogFunc(unsigned long parameter, float* value)
{
    if (parameter == Vorn::FOG_COLOR && value)
        glFogfv(GL_FOG_COLOR, value);
}

void OpenGL::StencilFunc(unsigned long function, unsigned long reference, unsigned long mask)
{
    glStencilFunc(static_cast<GLenum>(Translate(GLCodes::Compare, function, function)),
                  static_cast<GLint>(reference), static_cast<GLuint>(mask));
}

void OpenGL::StencilMask(unsigned long mask) { glStencilMask(static_cast<GLuint>(mask)); }

void OpenGL::StencilOp(unsigned long fail, unsigned long depthFail, unsigned long pass)
{
    // An unknown code reaches GL as an enumerant it rejects, so the call changes
    // nothing (a code handed on as is could happen to name a real operation).
    const unsigned long bad = GL_INVALID_ENUM;
    glStencilOp(static_cast<GLenum>(Translate(GLCodes::StencilOp, fail, bad)),
                static_cast<GLenum>(Translate(GLCodes::StencilOp, depthFail, bad)),
                static_cast<GLenum>(Translate(GLCodes::StencilOp, pass, bad)));
}
