// Render states, lighting and the solid shapes (filled in with the render codes).
#include <Vorn/OpenGL/Renderer.h>

void OpenGL::Light(LIGHT*) {}
void OpenGL::Materiel(MATERIEL*) {}
void OpenGL::CullingMode(unsigned long) {}
void OpenGL::FillMode(unsigned long) {}
void OpenGL::Enable(unsigned long) {}
void OpenGL::Disable(unsigned long) {}
void OpenGL::BlendingFunc(unsigned long, unsigned long) {}
void OpenGL::AlphaFunc(unsigned long, float) {}
unsigned long OpenGL::ColorRGBA(float, float, float, float) { return 0; }
void OpenGL::Cube(float) {}
void OpenGL::Sphere(float, int, int) {}
void OpenGL::Torus(float, float, int, int) {}
void OpenGL::Teapot(float) {}
void OpenGL::FogFunc(unsigned long, int) {}
void OpenGL::FogFunc(unsigned long, float) {}
void OpenGL::FogFunc(unsigned long, float*) {}
void OpenGL::StencilFunc(unsigned long, unsigned long, unsigned long) {}
void OpenGL::StencilMask(unsigned long) {}
void OpenGL::StencilOp(unsigned long, unsigned long, unsigned long) {}
