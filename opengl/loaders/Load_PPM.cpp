#include <Vorn/OpenGL/TextureGL.h>

#include <VornWin32/types.h>

long TextureGL::Load_PPM(const char*, unsigned int*) { return E_FAIL; }
