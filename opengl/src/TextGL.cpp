#include <Vorn/OpenGL/TextGL.h>

TextGL::TextGL() = default;
TextGL::~TextGL() = default;
void TextGL::CreateText(char*, int, int) {}
void TextGL::Write(const char*, float, float, HWND) {}
void TextGL::Release() {}
