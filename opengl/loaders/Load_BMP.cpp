#include <Vorn/OpenGL/TextureGL.h>

#include <VornWin32/types.h>

long TextureGL::Load_BMP(const char*, unsigned int*) { return E_FAIL; }
