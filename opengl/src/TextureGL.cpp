#include <Vorn/OpenGL/TextureGL.h>

TextureGL::TextureGL() = default;
TextureGL::~TextureGL() = default;
unsigned int* TextureGL::Create(const char*) { return nullptr; }
void TextureGL::Bind(void*, int) {}
void TextureGL::ParamTex(int, int) {}
void TextureGL::TextureStageState(unsigned long, unsigned long) {}
void TextureGL::UnBind() {}
void TextureGL::Delete(void*) {}
